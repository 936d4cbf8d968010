#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "grid/find_cell.hpp"
#include "grid/surfaces.hpp"
#include "motion/move.hpp"
#include "motion/reflect.hpp"
#include "motion/sub_step.hpp"

namespace vorta {

namespace {

// Nearest element of a candidate list that the sub-step meets from the flow
// side: the fraction of the sub-step at which it is met, and the element (0: none).
struct Hit {
    float best = NO_HIT;
    int element = 0;
    bool found() const { return element != 0; }
};

// Element s as a candidate: it becomes the nearest when the sub-step meets it
// sooner than the best so far, moving against its normal (toward the surface).
inline void test_element(const Run& r, int s, float x0, float y0, float dx, float dy, float u, float v, Hit& h) {
    float f = cross_element(r, s, x0, y0, dx, dy);
    float a = r.geom.SEL(NORMAL_X, s) * u + r.geom.SEL(NORMAL_Y, s) * v;  // velocity along the normal into the flow
    if (f < h.best && a <= 0.0f) {
        h.best = f;
        h.element = s;
    }
}

// The path of one sub-step and the time it hands back.
struct SubStep {
    float x0, y0;     // start point [m]
    float u, v;       // in-plane velocity [m/s]
    float dx, dy;     // displacement [m]
    float x1, y1;     // end point [m]
    float T;          // duration [s]
    float Tr;         // time left after the sub-step [s]
    BaseCell b0, b1;  // base cells of the start and end points
};

// The path of a sub-step as the common cases use it: points, velocity and
// displacement as pairs.
struct Path {
    F2 p0, vel, d, p1;  // start point [m], in-plane velocity [m/s], displacement [m], end point [m]
    float T;            // duration [s]
    BaseCell b0, b1;    // base cells of the start and end points
};

// Sub-step limit: a displacement d = vel T longer than the reach along x or y
// is cut to it, along x first, then along y (which shortens the x displacement
// with it).
inline void limit_path(Path& p, const MoveRule& rule) {
    const float u = p.vel.x(), v = p.vel.y(), lx = rule.reach.x(), ly = rule.reach.y();
    float t = p.T;
    float dx = p.d.x();
    if (std::fabs(dx) > lx) {
        dx = std::copysign(lx, dx);
        t = dx / u;
    }
    float dy = v * t;
    if (std::fabs(dy) > ly) {
        dy = std::copysign(ly, dy);
        t = dy / v;
        dx = u * t;
    }
    p.d = F2(dx, dy);
    p.T = t;
}

// The start point, velocity and displacement of molecule N through time T,
// before any limit.
inline Path whole_path(const Store& s, int N, float T) {
    Path p;
    p.p0 = F2::load(&s.MPOS(POS_X, N));
    p.vel = F2::load(&s.MVEL(VEL_U, N));
    p.T = T;
    p.d = p.vel * F2(T);
    return p;
}

// Start point and sub-step limit: the path of molecule N through time T, cut
// short to less than one base cell in each direction, so that only the surface
// elements of at most four base cells can be met. The test takes the magnitude:
// a branch on the sign of a velocity component would go either way at random
// from one molecule to the next.
inline Path start_path(const Store& s, const MoveRule& rule, int N, float T) {
    Path p = whole_path(s, N, T);
    if (greater(abs(p.d), rule.reach) != 0) limit_path(p, rule);
    p.p1 = p.p0 + p.d;
    base_cells(rule.cells, p.p0, p.p1, p.b0, p.b1);
    return p;
}

// The sub-step of path p, of time T, as the surface and side tests take it.
inline SubStep sub_step_of(const Path& p, float T) {
    SubStep m;
    m.x0 = p.p0.x(), m.y0 = p.p0.y();
    m.u = p.vel.x(), m.v = p.vel.y();
    m.dx = p.d.x(), m.dy = p.d.y();
    m.x1 = p.p1.x(), m.y1 = p.p1.y();
    m.T = p.T;
    m.Tr = T - p.T;
    m.b0 = p.b0, m.b1 = p.b1;
    return m;
}

// Geometric cell of a point of the sub-step: looked up within the end point's
// base cell when the point lies in it (the sub-step stays in one base cell, or
// the point is the end point itself), else from scratch.
inline int locate(const Run& r, const SubStep& m, float x, float y, bool in_end_base) {
    return in_end_base ? find_cell_ij(r, x, y, m.b1.j, m.b1.i) : find_cell(r, x, y);
}

// Sets the position of molecule N.
inline void put_at(Store& s, int N, float x, float y) {
    s.MPOS(POS_X, N) = x;
    s.MPOS(POS_Y, N) = y;
}

// Sides: a molecule leaving through an open side is removed (false); one
// reflected by a plane of symmetry ends the sub-step at the reflection point
// and keeps the rest of the sub-step's time.
inline bool cross_sides(Run& r, int& N, int C, SubStep& m) {
    if (well_inside(r.prob, m.x1, m.y1)) return true;
    float f = side_check(r, N, m.x1, m.dx, m.y1, m.dy);
    if (f < 0.0f) {
        leave_flow(r, N, C);
        return false;
    }
    if (f < 1.0f) {  // a side was met
        m.x1 = m.x0 + f * m.dx;
        m.y1 = m.y0 + f * m.dy;
        m.Tr += (1.0f - f) * m.T;
    }
    return true;
}

// No surface met: the sides of the working section, then the cell of the end
// point (a molecule lost there is replaced, the point kept as where it was lost).
// An end point that no side moved lies in the base cell found for it already.
[[gnu::always_inline]] inline Outcome finish_at_sides(Run& r, int& N, int C, SubStep& m, bool same_base) {
    const float x1 = m.x1, y1 = m.y1;
    if (!cross_sides(r, N, C, m)) return Outcome::removed;
    put_at(r.store, N, m.x1, m.y1);
    const bool at_end = m.x1 == x1 && m.y1 == y1;
    if (!cell_update(r, N, C, locate(r, m, m.x1, m.y1, same_base || at_end))) return Outcome::removed;
    return Outcome::moved;
}

// Surface test within one base cell: the nearest element that the sub-step
// meets from the flow side, among those crossing the base cell of (negative) code.
inline Hit nearest_hit_in_base_cell(const Run& r, const SubStep& m, int code) {
    Hit h;
    for_each_element_of_base_cell(r, code, [&](int s) { test_element(r, s, m.x0, m.y0, m.dx, m.dy, m.u, m.v, h); });
    return h;
}

// Surface test across base cells: the nearest element met among those crossing
// the two (or four) base cells the sub-step touches, each element tested once.
inline Hit nearest_hit_across_base_cells(Run& r, const SubStep& m, int code) {
    Hit h;
    for_each_element_across_base_cells(r, m.b0, m.b1, code,
                                       [&](int s) { test_element(r, s, m.x0, m.y0, m.dx, m.dy, m.u, m.v, h); });
    return h;
}

// Hit processing: the molecule stops a hundredth of the sub-step short of the
// element, is reflected and relocated, and keeps the rest of the sub-step's
// time, at least a thousandth of its cell's half interval, to move away.
inline Outcome process_hit(Run& r, int& N, int C, SubStep& m, const Hit& h, bool same_base) {
    r.clock.CREFL += 1.0;
    float f = h.best - HIT_BACKOFF;
    float xh = m.x0 + f * m.dx, yh = m.y0 + f * m.dy;
    put_at(r.store, N, xh, yh);
    reflect_plane(r, N, h.element);
    if (!cell_update(r, N, C, locate(r, m, xh, yh, same_base))) return Outcome::removed;
    m.Tr += (1.0f - f) * m.T;
    float least = HIT_LEAST_TIME * r.grid.RCELL(HALF_INTERVAL, C);
    if (m.Tr < least) m.Tr = least;
    return Outcome::moved;
}

// Same base cell: far from every surface only the sides matter and the cell is
// the base cell; nearer, the elements crossing the base cell come first.
inline Outcome move_in_base_cell(Run& r, int& N, int C, SubStep& m, int code) {
    if (beyond_surface_regions(r.grid, code)) {
        if (!cross_sides(r, N, C, m)) return Outcome::removed;
        put_at(r.store, N, m.x1, m.y1);
        return Outcome::moved;
    }
    Hit h = code < 0 ? nearest_hit_in_base_cell(r, m, code) : Hit{};
    return h.found() ? process_hit(r, N, C, m, h, true) : finish_at_sides(r, N, C, m, true);
}

// Different base cells: a base cell cut off by the flow-disturbance boundary
// takes the molecule out of the flow; otherwise the surfaces of the base cells
// touched, then the sides.
inline Outcome move_across_base_cells(Run& r, int& N, int C, SubStep& m, int code) {
    if (r.grid.IBASE(BASE_START, m.b1.j, m.b1.i) == -1) return leave_flow(r, N, C);
    Hit h = nearest_hit_across_base_cells(r, m, code);
    return h.found() ? process_hit(r, N, C, m, h, false) : finish_at_sides(r, N, C, m, false);
}

// The common cases of a plane sub-step along path p, from a base cell that no
// element crosses to a point well inside the working section: within a plain
// base cell (no surface near) the molecule stays in its cell; into a
// neighbouring plain base cell open to the flow its cell becomes that base
// cell's, and its list update joins the pending ones; within a base cell that
// surface regions reach, its cell becomes the end point's, looked up there
// (the pending updates carried out first when it changes). The molecule is
// moved, C is its cell and T the time left, and true returned; false, with
// nothing changed, for any other sub-step. These are the decisions of
// move_in_base_cell and finish_at_sides for such a sub-step, taken without
// their tests of the surfaces and sides, which it cannot meet.
[[gnu::always_inline]] inline bool common_sub_step(Run& r, const MoveRule& rule, PendingCrossings& pending,
                                                   const Path& p, int N, int& C, float& T) {
    const Grid& G = r.grid;
    const std::uint8_t k0 = G.base_kind(p.b0.i, p.b0.j);
    if ((k0 & KIND_CLEAR) == 0 || !well_inside(rule, p.p1)) return false;
    Store& s = r.store;
    if (!(p.b1 == p.b0)) {
        if (!plain_crossing(G, p.b0, p.b1)) return false;
        p.p1.store(&s.MPOS(POS_X, N));
        pending.add(r, N, C, base_cell_number(r, p.b1.i, p.b1.j));
        T -= p.T;
        if (T > 0.0f) {  // another sub-step follows: it needs the molecule's cell and half interval
            pending.flush(r);
            C = s.MIND(CELL, N);
        }
        return true;
    }
    if ((k0 & KIND_PLAIN) == 0) {
        // Near a surface, though none is met: the cell of the end point (a lost
        // molecule goes the general way, which replaces it).
        if (beyond_surface_regions(G, G.IBASE(BASE_CODE, p.b0.j, p.b0.i))) return false;
        const int e = find_cell_ij(r, p.p1.x(), p.p1.y(), p.b1.j, p.b1.i);
        if (e < 1) return false;
        int Cn = G.ICELL(FLOW_CELL, e);
        if (Cn == 0) Cn = C;
        if (Cn != C) {
            pending.flush(r);
            change_cell(r, N, C, Cn);
            C = Cn;
        }
    }
    p.p1.store(&s.MPOS(POS_X, N));
    T -= p.T;
    return true;
}

// One plane sub-step (see move_plane): the path, then its common cases or what
// it meets in the base cell it stays in or the base cells it crosses (the
// pending list updates carried out first). Inlined into the scheduler's loop,
// where the molecule's number, cell and time stay in registers.
[[gnu::always_inline]] inline void plane_sub_step(Run& r, const MoveRule& rule, PendingCrossings& pending, int& N,
                                                  int& C, float& T) {
    const Path p = start_path(r.store, rule, N, T);
    if (common_sub_step(r, rule, pending, p, N, C, T)) return;
    pending.flush(r);
    const int code = r.grid.IBASE(BASE_CODE, p.b0.j, p.b0.i);
    SubStep m = sub_step_of(p, T);
    Outcome out = m.b1 == m.b0 ? move_in_base_cell(r, N, C, m, code) : move_across_base_cells(r, N, C, m, code);
    if (out == Outcome::moved) {
        C = r.store.MIND(CELL, N);
        T = m.Tr;
    } else {
        T = 0.0f;
    }
}

// Carries out the list updates still pending after molecule N was moved on its
// own: a pending update can only be its last sub-step's, a plain crossing, and C
// then becomes the cell it crossed into.
inline void settle(Run& r, PendingCrossings& pending, int N, int& C) {
    if (pending.empty()) return;
    pending.flush(r);
    C = r.store.MIND(CELL, N);
}

}  // namespace

float cross_element(const Run& r, int s, float x0, float y0, float dx, float dy) {
    const Geometry& g = r.geom;
    float d = g.SEL(LINE_A, s) * dx + g.SEL(LINE_B, s) * dy;
    if (std::fabs(d) <= PARALLEL_LIMIT) return NO_HIT;  // the path runs parallel to the element
    const float n = -line_value(g.SEL, s, x0, y0);
    if (crossing_out_of_reach(n, d)) return NO_HIT;
    float f = n / d;
    if (f < 0.0f || f >= HIT_REACH) return NO_HIT;
    // The crossing of the element's line must lie on the element itself.
    int p1 = g.ISEL(START_POINT, s), p2 = g.ISEL(END_POINT, s);
    float t;
    if (g.ISEL(ORIENTATION, s) == 1)
        t = (x0 + f * dx - g.XPT(p1)) / (g.XPT(p2) - g.XPT(p1));
    else
        t = (y0 + f * dy - g.YPT(p1)) / (g.YPT(p2) - g.YPT(p1));
    if (t < 0.0f || t > 1.0f) return NO_HIT;
    return f;
}

float side_check(Run& r, int N, float& x1, float dx, float& y1, float dy) {
    const Problem& p = r.prob;
    float GTOL = r.geom.GTOL;
    Store& s = r.store;
    float f = NO_SIDE;
    bool leaving = false;

    // A plane of symmetry reflects specularly at the point where the path meets
    // it (the earliest such point wins); any other side lets the molecule leave
    // unless it was already reflected in this sub-step.
    auto side = [&](int k, float bound, float pos, float d, float& end, int vel) {
        if (p.IBS[k] == 2) {
            float g = (bound - pos + d) / d;
            if (g < f) {
                f = std::max(g, SIDE_LEAST_FRACTION);
                end = bound;
                s.MVEL(vel, N) = -s.MVEL(vel, N);
            }
        } else if (f > 1.0f) {
            leaving = true;
        }
    };
    if (x1 <= p.XMIN) side(1, p.XMIN + GTOL, x1, dx, x1, VEL_U);
    if (x1 >= p.XMAX) side(2, p.XMAX - GTOL, x1, dx, x1, VEL_U);
    if (y1 <= p.YMIN) side(3, p.YMIN + GTOL, y1, dy, y1, VEL_V);
    if (y1 >= p.YMAX) side(4, p.YMAX - GTOL, y1, dy, y1, VEL_V);
    return leaving ? -1.0f : f;
}

void move_plane(Run& r, int& N, int& C, float& T) {
    PendingCrossings pending;
    plane_sub_step(r, move_rule(r), pending, N, C, T);
    settle(r, pending, N, C);
}

namespace {

// Sub-steps of `move` until the time T is used up (to a small fraction of the
// cell's interval, MHALF beside the molecule's time) or the molecule is removed
// (no time left; its number may then be that of no molecule).
template <class Move>
[[gnu::always_inline]] inline void advance(Run& r, const MoveRule& rule, PendingCrossings& pending, int& N, int& C,
                                           float T, Move move) {
    const Store& s = r.store;
    int steps = 0;
    while (T > 0.0f && T > MOVE_END_FRACTION * s.MHALF(N)) {
        if (++steps > MAX_SUBSTEPS) {
            pending.flush(r);
            substitute_lost(r, N, C);
            break;
        }
        move(r, rule, pending, N, C, T);
    }
}

// The substitutions of one sweep, watched so that a grid that loses molecules
// for ever (the copy of a lost molecule is lost again, and moved again in the
// same sweep) stops the run instead of the sweep never ending.
struct LostWatch {
    int subs0;      // substitutions before the sweep
    double moves0;  // moves before the sweep
    int next;       // substitution count at which the share of the moves is checked
};

// Where the last lost molecule was, in words: the base cell of the point, and
// what about it can lose a molecule.
std::string lost_point_text(const Run& r) {
    const Clock& clk = r.clock;
    const Grid& G = r.grid;
    const BaseCell b = base_cell(r, clk.LOSTX, clk.LOSTY);
    const int code = G.IBASE(BASE_CODE, b.j, b.i);
    std::string text = "The last was lost from flow cell " + std::to_string(clk.LOSTC) + " at " +
                       point_text(clk.LOSTX, clk.LOSTY) + ", in base cell (" + std::to_string(b.i) + ", " +
                       std::to_string(b.j) + ")";
    if (code > 0) return text + ".";
    if (code == 0) return text + ", which the flow cannot reach: it lies inside a body or behind a surface.";
    // A crossed base cell: name its surfaces and the depths of their regions.
    const Geometry& g = r.geom;
    std::string surfaces, depths;
    int previous = 0, count = 0;
    const int n = -code, first = G.ISFB(CROSSINGS_START, n);
    for (int k = 1; k <= G.ISFB(CROSSINGS, n); ++k) {
        const int s = g.IPTSF(g.ISEL(START_POINT, G.ISFE(first + k)));
        if (s == previous) continue;
        previous = s;
        surfaces += (count == 0 ? "" : " and") + fmt::integer(s, 4);
        depths += (count++ == 0 ? "" : ", ") + fmt::free(r.prob.DEPTH(s));
    }
    return text + ", which surface" + surfaces + (count == 1 ? " crosses" : " cross") +
           ", but in no surface region: behind a surface, or beyond the depth of the region (" + depths +
           " m), which must reach across every base cell its surface crosses (" + fmt::free(g.DXB) + " by " +
           fmt::free(g.DYB) + " m).";
}

// Checks the share of the moves of this sweep that ended in a substitution;
// stops the run once it is too large, else sets the next check.
void check_lost(Run& r, LostWatch& w) {
    const Clock& clk = r.clock;
    const int subs = clk.NSUBS - w.subs0;
    const double moves = clk.CMOVE - w.moves0;
    if (static_cast<double>(subs) <= LOST_MOVES_SHARE * moves) {
        w.next = clk.NSUBS + LOST_MOVES_FLOOR;
        return;
    }
    geometry_error(r, "Molecules are being lost: in the time step to the flow time " + fmt::free(clk.TFLOW) +
                          " s, " + std::to_string(subs) + " of " + std::to_string(std::llround(moves)) +
                          " molecule moves could not be completed (the molecule came to a point in no cell, or "
                          "needed more than " + std::to_string(MAX_SUBSTEPS) +
                          " sub-steps), and each molecule was replaced by a copy of one of its cell. " +
                          lost_point_text(r) + " Check the surfaces near this point.");
}

// Molecules first .. first+63 (up to NMOL) that are due to move, as bits: those
// whose time lags the flow time by more than half their cell's interval.
// Four molecules are judged at once: their times and their cells' half
// intervals (MHALF) lie contiguous.
inline std::uint64_t due_mask(const Run& r, int first) {
    const Store& s = r.store;
    const float tflow = r.clock.TFLOW;
    const int n = std::min(TEST_BITS, s.NMOL - first + 1);
    auto due = [&](int b) { return tflow - s.MTIM(first + b) > s.MHALF(first + b); };
#if defined(__SSE2__)
    const __m128 now = _mm_set1_ps(tflow);
    std::uint64_t bits = 0;
    int b = 0;
    for (; b + 4 <= n; b += 4) {
        const int N = first + b;
        const __m128 lag = _mm_sub_ps(now, _mm_loadu_ps(&s.MTIM(N)));
        bits |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmpgt_ps(lag, _mm_loadu_ps(&s.MHALF(N))))) << b;
    }
    for (; b < n; ++b) bits |= static_cast<std::uint64_t>(due(b)) << b;
    return bits;
#else
    return test_bits(n, due);
#endif
}

// A plane move made at once when it is a single sub-step through the whole
// time T (not cut short) of one of the common cases (common_sub_step). The
// molecules due at the start of a block have had their moves within the plain
// box of their cell made already (box_moves); another molecule's such move
// is one of the common sub-steps too, with the same outcome. The molecule is
// moved and true returned; false, with nothing changed, for any other move,
// which then goes the general way from the start.
[[gnu::always_inline]] inline bool common_plane_move(Run& r, const MoveRule& rule, PendingCrossings& pending, int N,
                                                     int C, float T) {
    Path p = whole_path(r.store, N, T);
    if (greater(abs(p.d), rule.reach) != 0) return false;
    p.p1 = p.p0 + p.d;
    base_cells(rule.cells, p.p0, p.p1, p.b0, p.b1);
    return common_sub_step(r, rule, pending, p, N, C, T);
}

// The commonest plane moves of a block (within the plain box of their cell),
// made before the block's other moves: every molecule of first ..
// first+63 that is due (the bits of due) and whose whole move starts and ends
// in its cell's plain box is moved and its time advanced; these molecules are
// returned as bits. Whether a move stays in its box goes either way at random
// from one molecule to the next, so the outcome is taken without a branch:
// the position and time are written either way, new or as they were. Such a
// move reads and changes only its molecule's position and time, so that
// making it first leaves every molecule as the sweep in store order would
// (the sweep keeps the marks of these molecules when it judges the rest of a
// block afresh). The one exception: a lost molecule replaced by a copy of one
// that has made its box move ahead of the sweep copies it moved, and the copy
// is not moved again in this sweep.
inline std::uint64_t box_moves(Run& r, const MoveRule& rule, int first, std::uint64_t due) {
    Store& s = r.store;
    // One molecule (bit b): whether it made its box move.
    auto one = [&](int b) {
        const int N = first + b;
        const float half = s.MHALF(N), T = 2.0f * half;
        const Path p = whole_path(s, N, T);
        const F2 p1 = p.p0 + p.d;
        // A positive half interval leaves time to move (T > 0 and above its
        // end fraction): the only other way, an infinite one, moves nowhere finite.
        static_assert(MOVE_END_FRACTION < 2.0f, "T = 2 half exceeds the end fraction of half");
        // The three tests are combined bit by bit, each made whatever the others give.
        const bool in = (int{half > 0.0f} & int{greater(abs(p.d), rule.reach) == 0} &
                         int{in_plain_box(&r.grid.plain_box(1, s.MIND(CELL, N)), p.p0, p1)}) != 0;
        select(in, p1, p.p0).store(&s.MPOS(POS_X, N));
        const float t = s.MTIM(N);
        s.MTIM(N) = select(in, F2(t + T), F2(t)).x();
        return static_cast<std::uint64_t>(in) << b;
    };
    std::uint64_t moved = 0;
#if defined(__SSE2__)
    // Two molecules at a time, one in each half of a register, with the
    // arithmetic and tests of one() lane by lane.
    while (due != 0) {
        const int a = std::countr_zero(due);
        due &= due - 1;
        if (due == 0) return moved | one(a);
        const int b = std::countr_zero(due);
        due &= due - 1;
        const auto [Na, Nb, halves, T, p0] = due_pair(s, first + a, first + b);
        const __m128 d = _mm_mul_ps(load_pairs(&s.MVEL(VEL_U, Na), &s.MVEL(VEL_U, Nb)), T);
        const __m128 p1 = _mm_add_ps(p0, d);
        const __m128 within =
            in_plain_boxes(&r.grid.plain_box(1, s.MIND(CELL, Na)), &r.grid.plain_box(1, s.MIND(CELL, Nb)), p0, p1);
        const __m128 short_enough = _mm_cmpngt_ps(abs(F2(d)).v, rule.reach.v);
        const __m128 lanes = _mm_and_ps(_mm_and_ps(within, short_enough), _mm_cmpgt_ps(halves, _mm_setzero_ps()));
        // Both lanes of a molecule, x and y, must pass.
        const __m128 both = of_both_lanes(lanes);
        const __m128 to = _mm_or_ps(_mm_and_ps(both, p1), _mm_andnot_ps(both, p0));
        F2(to).store(&s.MPOS(POS_X, Na));
        F2(_mm_movehl_ps(to, to)).store(&s.MPOS(POS_X, Nb));
        // The times, a in lane 0 and b in lane 2 as the tests.
        const __m128 t = _mm_setr_ps(s.MTIM(Na), 0.0f, s.MTIM(Nb), 0.0f);
        const __m128 t1 = _mm_or_ps(_mm_and_ps(both, _mm_add_ps(t, T)), _mm_andnot_ps(both, t));
        s.MTIM(Na) = _mm_cvtss_f32(t1);
        s.MTIM(Nb) = _mm_cvtss_f32(_mm_movehl_ps(t1, t1));
        const int bits = _mm_movemask_ps(both);
        moved |= static_cast<std::uint64_t>(bits & 1) << a | static_cast<std::uint64_t>(bits >> 2 & 1) << b;
    }
#else
    for (; due != 0; due &= due - 1) moved |= one(std::countr_zero(due));
#endif
    return moved;
}

// One sweep over the store: every molecule whose time lags the flow time by
// more than half its cell's interval moves through one whole interval, in the
// order of the store. The due molecules of a block of TEST_BITS are found
// together; a move that removes its molecule (the last one taking its place) or
// adds molecules at the end has the rest of the block found again, so that
// every molecule is judged as it stands when the sweep reaches it.
template <bool PLANE, class Move>
void sweep(Run& r, Move move) {
    Store& s = r.store;
    Clock& clk = r.clock;
    LostWatch watch{clk.NSUBS, clk.CMOVE, clk.NSUBS + LOST_MOVES_FLOOR};
    const MoveRule rule = move_rule(r);
    PendingCrossings pending;
#ifndef NDEBUG
    for (int i = 1; i <= r.prob.NDIVX; ++i)
        for (int j = 1; j <= r.prob.NDIVY; ++j)
            assert(r.grid.base_kind(i, j) == base_kind_of(r.grid, i, j) && "the base kinds follow IBASE");
    for (int N = 1; N <= s.NMOL; ++N)
        assert(std::bit_cast<std::uint32_t>(s.MHALF(N)) ==
                   std::bit_cast<std::uint32_t>(r.grid.RCELL(HALF_INTERVAL, s.MIND(CELL, N))) &&
               "MHALF follows the molecule's cell");
#endif
    // The plain boxes, when a grid has them for its cells (set_plain_boxes).
    const bool boxes = r.grid.plain_box.extent(1) == r.grid.NCELL;
    // Moves are counted here and added to CMOVE (exact: whole numbers) when the
    // lost molecules are checked and at the end of the sweep; nothing else in
    // the sweep reads it.
    std::int64_t moved = 0;
    // The axially symmetric box moves leave their molecules due: the sweep
    // advances their time and weighs them radially (with the quotient of their
    // weights in share) when it reaches them.
    const bool weighted = r.prob.IRWF == 1;
    float share[TEST_BITS] = {};
    for (int first = 1; first <= s.NMOL; first += TEST_BITS) {
        std::uint64_t due = due_mask(r, first);
        std::uint64_t boxed = 0;  // slots of the block whose molecules have made their box moves
        if (boxes) {
            if constexpr (PLANE) {
                boxed = box_moves(r, rule, first, due);
                moved += std::popcount(boxed);
                due &= ~boxed;
            } else {
                boxed = box_moves_axi(r, rule, first, due, share);
            }
        }
        while (due != 0) {
            const int b = std::countr_zero(due);
            due &= due - 1;
            int N = first + b;
            const int N0 = N, nmol = s.NMOL;
            int C = s.MIND(CELL, N);
            const bool box_move_made = !PLANE && (boxed >> b & 1) != 0;
            // The last entry of the cell's list moves into this molecule's slot if it
            // changes cell: fetched now, while the move computes.
            if (!box_move_made) __builtin_prefetch(&s.MREF(s.KCELL(OFFSET, C) + s.KCELL(COUNT, C)));
            float T = 2.0f * s.MHALF(N);
            s.MTIM(N) += T;
            ++moved;
            if constexpr (PLANE)
                if (boxes && T > MOVE_END_FRACTION * s.MHALF(N) && T > 0.0f && common_plane_move(r, rule, pending, N, C, T))
                    continue;
            if (!box_move_made)
                advance(r, rule, pending, N, C, T, move);
            else if (weighted)
                keep_share(r, N, C, share[b]);  // the radial weighting of the axially symmetric box move
            if (clk.NSUBS > watch.next) {
                clk.CMOVE += static_cast<double>(moved);
                moved = 0;
                check_lost(r, watch);
            }
            if (N != N0 || s.NMOL != nmol) {
                // Slot N0 holds another molecule now (when this one was removed), or the
                // store has grown into the block: judge the rest of the block afresh.
                // The molecules that made their box moves have moved in this sweep, as
                // they would have by the time the sweep reached them, however far behind
                // they still are; the last molecule, which the removal brought into slot
                // N0, takes its mark along.
                if (N != N0) {
                    // (A removed molecule may have made its axially symmetric box move.)
                    const unsigned at = static_cast<unsigned>(N0 - first), last = static_cast<unsigned>(nmol - first);
                    if constexpr (!PLANE) boxed &= ~(std::uint64_t{1} << at);
                    if (last < TEST_BITS) {
                        boxed |= (boxed >> last & 1) << at;
                        boxed &= ~(std::uint64_t{1} << last);
                        if constexpr (!PLANE) share[at] = share[last];
                    }
                }
                // Molecules whose plane box moves are made are no longer due; the
                // axially symmetric ones still are, until the sweep reaches them.
                const std::uint64_t finished = PLANE ? boxed : 0;
                const int from = N + 1 - first;
                due = from < TEST_BITS ? (due_mask(r, first) & ~finished) >> from << from : 0;
            }
        }
    }
    pending.flush(r);
    clk.CMOVE += static_cast<double>(moved);
}

// The plane and the axially symmetric moves as types of their own, so that the
// sub-step loops call them directly rather than through a function pointer; the
// flow type is chosen once, outside the loops. The plane sub-step is inlined
// into them whole (the compiler would otherwise call it). The axially
// symmetric move updates the lists at once and leaves nothing pending.
constexpr auto plane_move = [](Run& r, const MoveRule& rule, PendingCrossings& pending, int& N, int& C, float& T)
                                __attribute__((always_inline)) { plane_sub_step(r, rule, pending, N, C, T); };
constexpr auto axi_move = [](Run& r, const MoveRule& rule, PendingCrossings&, int& N, int& C, float& T) {
    move_axi(r, rule, N, C, T);
};

}  // namespace

void advance_molecule(Run& r, int& N, int& C, float T) {
    PendingCrossings pending;
    if (r.prob.IAXI == 1)
        advance(r, move_rule(r), pending, N, C, T, axi_move);
    else
        advance(r, move_rule(r), pending, N, C, T, plane_move);
    settle(r, pending, N, C);
}

void move_molecules(Run& r) {
    if (r.prob.IAXI == 1)
        sweep<false>(r, axi_move);
    else
        sweep<true>(r, plane_move);
}

}  // namespace vorta
