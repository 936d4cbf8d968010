// The axially symmetric sub-step: a straight three-dimensional flight from the
// point (x, r, 0) of the meridian plane, after which the position is turned back
// into the plane and the velocity into the frame of the new point; surfaces of
// revolution, cylinders of symmetry, and the radial weighting that keeps the
// number of simulated molecules per cell from growing with the radius.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "grid/find_cell.hpp"
#include "motion/move.hpp"
#include "motion/reflect.hpp"
#include "motion/sub_step.hpp"

namespace vorta {

namespace {

// The three-dimensional flight of one sub-step and the time it hands back.
struct Flight {
    float x0, r0;     // start point in the meridian plane [m]
    float u, v, w;    // axial, radial and circumferential velocity at the start [m/s]
    float T;          // duration [s]
    float dx, dy, dz; // displacement along x, the start radius and across it [m]
    float x1, r1;     // end point in the meridian plane [m] (r1: the limit radius when the flight was cut to it)
    float y1, rf;     // end point along the start radius, and its radius, as flown [m]
    float Tr;         // time left after the sub-step [s]
    float W0;         // radial weight at the start
    BaseCell b0, b1;  // base cells of the start and end points
    int side = 0;     // plane (or cylinder) of symmetry met: 1..4, 0 none
};

// Displacements and end radius of the flight after time T.
inline void fly(Flight& f, float T) {
    f.T = T;
    f.dx = f.u * T, f.dy = f.v * T, f.dz = f.w * T;
    f.x1 = f.x0 + f.dx;
    f.y1 = f.r0 + f.dy;
    f.rf = std::sqrt(f.dz * f.dz + f.y1 * f.y1);
    f.r1 = f.rf;
}

// Time [s] at which a flight from radius r0 with radial and circumferential
// velocity v, w first reaches radius R: outward the later root, inward the
// earlier one of |(r0 + v t, w t)| = R. (The magnitude under the root guards
// against round-off when the path only grazes R.)
inline float time_to_radius(float r0, float v, float w, float R, bool outward) {
    const float c2 = v * v + w * w;
    if (!(c2 > 0.0f)) return 0.0f;  // no motion across the axis: the radius stays
    const float root = std::sqrt(std::fabs((v * r0) * (v * r0) - c2 * (r0 * r0 - R * R)));
    return (-v * r0 + (outward ? root : -root)) / c2;
}

// Start point and sub-step limit: the flight of molecule N through time T, cut
// short to less than one base cell along the axis and in radius.
inline Flight start_flight(const Run& r, const MoveRule& rule, int N, float T) {
    const Store& s = r.store;
    Flight f;
    f.x0 = s.MPOS(POS_X, N), f.r0 = s.MPOS(POS_Y, N);
    f.u = s.MVEL(VEL_U, N), f.v = s.MVEL(VEL_V, N), f.w = s.MVEL(VEL_W, N);
    f.W0 = radial_weight_factor(r, f.r0);
    f.b0 = base_cell(rule.cells, F2::load(&s.MPOS(POS_X, N)));

    // Along the axis as in plane flow.
    const float lx = rule.reach.x(), ly = rule.reach.y();
    float t = T;
    float dx = f.u * t;
    if (std::fabs(dx) > lx) t = std::copysign(lx, dx) / f.u;
    fly(f, t);

    // In radius: the net change of radius, however near the axis the path passes.
    const float dr = f.r1 - f.r0;
    if (std::fabs(dr) > ly) {
        const bool outward = dr > 0.0f;
        const float R = outward ? f.r0 + ly : f.r0 - ly;
        fly(f, time_to_radius(f.r0, f.v, f.w, R, outward));
        f.r1 = R;
    }
    f.Tr = T - f.T;
    f.b1 = base_cell(rule.cells, F2(f.x1, f.r1));
    return f;
}

// End of the flight: the position turned back into the meridian plane, the
// velocity into the frame of the new point, and the component normal to a
// plane (or cylinder) of symmetry that was met reversed.
inline void end_flight(Store& s, int N, const Flight& f) {
    const float y = f.y1, r1 = f.rf;
    s.MPOS(POS_X, N) = f.x1;
    s.MPOS(POS_Y, N) = r1;
    float vr = f.v, vt = f.w;
    if (r1 > 0.0f) {
        vr = (f.v * y + f.w * f.dz) / r1;
        vt = (f.w * y - f.v * f.dz) / r1;
    }
    float u = f.u;
    if (f.side == 1 || f.side == 2) u = -u;
    if (f.side == 3 || f.side == 4) vr = -vr;
    s.MVEL(VEL_U, N) = u;
    s.MVEL(VEL_V, N) = vr;
    s.MVEL(VEL_W, N) = vt;
}

// Sides: a molecule leaving through an open side is removed; one that meets a
// plane (or cylinder) of symmetry ends the sub-step there and keeps the rest of
// the sub-step's time. The flight then ends.
[[gnu::always_inline]] inline Outcome cross_sides_axi(Run& r, int& N, int C, Flight& f) {
    const float frac =
        well_inside(r.prob, f.x1, f.r1) ? NO_SIDE : side_check_axi(r, f.x1, f.dx, f.r1, f.r0, f.v, f.w, f.T, f.side);
    if (frac < 0.0f) return leave_flow(r, N, C);
    if (frac < 1.0f) {
        f.Tr += (1.0f - frac) * f.T;
        fly(f, frac * f.T);
    } else {
        f.side = 0;
    }
    end_flight(r.store, N, f);
    return Outcome::moved;
}

// Geometric cell of a point of the sub-step: looked up within the end point's
// base cell when the point lies in it (the sub-step stays in one base cell, or
// the point is the end point itself), else from scratch.
inline int locate(const Run& r, const Flight& f, float x, float y, bool in_end_base) {
    return in_end_base ? find_cell_ij(r, x, y, f.b1.j, f.b1.i) : find_cell(r, x, y);
}

// The nearest surface of revolution met from the flow side: fraction of the
// flight and element (0: none), with the hit point.
struct AxiHit {
    float best = NO_SIDE;
    int element = 0;
    float xh = 0, yh = 0, zh = 0, rh = 0;
    bool found() const { return element != 0; }
};

// Element s as a candidate: it becomes the nearest when the flight meets its
// surface of revolution sooner than the best so far, moving toward it.
inline void test_element_axi(const Run& r, int s, const Flight& f, AxiHit& h) {
    float xh, yh, zh, rh;
    const float frac = cross_element_axi(r, s, f.x0, f.r0, f.dx, f.dy, f.dz, xh, yh, zh, rh);
    if (!(frac < h.best)) return;
    const float vr = rh > 0.0f ? (f.w * zh + f.v * yh) / rh : f.v;  // radial velocity at the hit point
    if (r.geom.SEL(NORMAL_Y, s) * vr + r.geom.SEL(NORMAL_X, s) * f.u > 0.0f) return;
    h.best = frac;
    h.element = s;
}

// Hit processing: the molecule stops a hundredth of the flight short of the
// surface, is reflected with its weight at the start of the sub-step and
// relocated, and keeps the rest of the time, at least a thousandth of its
// cell's half interval, to move away.
inline Outcome process_hit_axi(Run& r, int& N, int C, Flight& f, const AxiHit& h, bool same_base) {
    r.clock.CREFL += 1.0;
    const float frac = h.best - HIT_BACKOFF;
    const float xh = f.x0 + f.dx * frac, yh = f.r0 + f.dy * frac, zh = f.dz * frac;
    const float rh = std::sqrt(yh * yh + zh * zh);
    reflect_axi(r, N, h.element, xh, yh, zh, rh, f.W0);
    r.store.MPOS(POS_X, N) = xh;
    r.store.MPOS(POS_Y, N) = rh;
    if (!cell_update(r, N, C, locate(r, f, xh, rh, same_base))) return Outcome::removed;
    f.Tr += (1.0f - frac) * f.T;
    const float least = HIT_LEAST_TIME * r.grid.RCELL(HALF_INTERVAL, C);
    if (f.Tr < least) f.Tr = least;
    return Outcome::moved;
}

// No surface met: the sides, then the cell of the end point.
[[gnu::always_inline]] inline Outcome finish_at_sides_axi(Run& r, int& N, int C, Flight& f, bool same_base) {
    const float x1 = f.x1, r1 = f.r1;  // the point whose base cell is b1
    if (cross_sides_axi(r, N, C, f) == Outcome::removed) return Outcome::removed;
    const Store& s = r.store;
    const float x = s.MPOS(POS_X, N), y = s.MPOS(POS_Y, N);
    if (!cell_update(r, N, C, locate(r, f, x, y, same_base || (x == x1 && y == r1)))) return Outcome::removed;
    return Outcome::moved;
}

// Same base cell: far from every surface only the sides matter and the cell is
// the base cell; nearer, the elements crossing the base cell come first. This
// and the next are kept out of line: the common flights of move_axi then save
// fewer registers at every call.
[[gnu::noinline]] Outcome flight_in_base_cell(Run& r, int& N, int C, Flight& f, int code) {
    if (beyond_surface_regions(r.grid, code)) return cross_sides_axi(r, N, C, f);
    AxiHit h;
    if (code < 0) for_each_element_of_base_cell(r, code, [&](int s) { test_element_axi(r, s, f, h); });
    if (h.found()) return process_hit_axi(r, N, C, f, h, true);
    return finish_at_sides_axi(r, N, C, f, true);
}

// Different base cells: a base cell cut off by the flow-disturbance boundary
// takes the molecule out of the flow; otherwise the surfaces of the base cells
// touched, then the sides.
[[gnu::noinline]] Outcome flight_across_base_cells(Run& r, int& N, int C, Flight& f, int code) {
    if (r.grid.IBASE(BASE_START, f.b1.j, f.b1.i) == -1) return leave_flow(r, N, C);
    AxiHit h;
    for_each_element_across_base_cells(r, f.b0, f.b1, code, [&](int s) { test_element_axi(r, s, f, h); });
    if (h.found()) return process_hit_axi(r, N, C, f, h, false);
    return finish_at_sides_axi(r, N, C, f, false);
}

// A root f of the surface equation is a hit when it lies on the flight and its
// point strictly between the ends of the element along the axis.
inline bool on_cone(const Geometry& g, int s, double f, double x0, double dx) {
    if (f < 0.0 || f >= HIT_REACH) return false;
    const int p1 = g.ISEL(START_POINT, s);
    const double t = -((x0 + f * dx) - g.XPT(p1)) / g.SEL(LINE_B, s);
    return t > 0.0 && t < 1.0;
}

}  // namespace

float radial_weight_factor(const Run& r, float radius) {
    if (r.prob.IRWF != 1) return 1.0f;
    // Within RWREF the quotient is at most 1 and the weight is 1: the larger of
    // the two, rather than a branch on the radius that goes either way from one
    // molecule to the next.
    return std::max(1.0f, radius / r.prob.RWREF);
}

float side_check_axi(const Run& r, float x1, float dx, float r1, float r0, float v, float w, float T, int& side) {
    const Problem& p = r.prob;
    const float GTOL = r.geom.GTOL;
    float f = NO_SIDE;
    bool leaving = false;
    side = 0;
    // A plane (or cylinder) of symmetry is met at the earliest point of the
    // flight that reaches it; any other side lets the molecule leave unless a
    // symmetry was met first. The axis itself is never reached: the flight
    // keeps the radius positive.
    auto meet = [&](int k, float g) {
        if (p.IBS[k] == 2) {
            if (g < f) {
                f = std::max(g, SIDE_LEAST_FRACTION);
                side = k;
            }
        } else if (p.IBS[k] != 1 && f > 1.0f) {
            leaving = true;
        }
    };
    if (x1 <= p.XMIN) meet(1, (p.XMIN + GTOL - x1 + dx) / dx);
    if (x1 >= p.XMAX) meet(2, (p.XMAX - GTOL - x1 + dx) / dx);
    if (r1 <= p.YMIN) meet(3, time_to_radius(r0, v, w, p.YMIN, false) / T);
    if (r1 >= p.YMAX) meet(4, time_to_radius(r0, v, w, p.YMAX, true) / T);
    return leaving ? -1.0f : f;
}

float cross_element_axi(const Run& r, int s, float x0, float r0, float dx, float dy, float dz, float& xh,
                        float& yh, float& zh, float& rh) {
    const Geometry& g = r.geom;
    const double a = g.SEL(LINE_A, s), b = g.SEL(LINE_B, s), c = g.SEL(LINE_C, s);
    double best = NO_HIT;

    if (std::fabs(b) <= RADIAL_ELEMENT_LIMIT) {
        // A disc or annulus at constant x: the flight's crossing of its plane,
        // within the element's radii.
        if (std::fabs(a * dx) <= PARALLEL_LIMIT) return NO_HIT;
        const double n = -(a * x0 + c), d = a * dx;
        if (crossing_out_of_reach(n, d)) return NO_HIT;
        const double f = n / d;
        if (f < 0.0 || f >= HIT_REACH) return NO_HIT;
        const double y = r0 + f * dy, z = f * dz;
        const double t = (std::sqrt(y * y + z * z) - g.YPT(g.ISEL(START_POINT, s))) / a;
        if (t < 0.0 || t > 1.0) return NO_HIT;
        best = f;
    } else {
        // A cone (or cylinder): the roots of (a x + c)^2 = b^2 (y^2 + z^2) on the
        // flight, the nearer one that lies on the element.
        const double A = (a * dx) * (a * dx) - b * b * (dy * dy + dz * dz);
        const double B = (c + a * x0) * a * dx - b * b * r0 * dy;
        const double K = c * c + 2.0 * a * c * x0 - b * b * r0 * r0 + (a * x0) * (a * x0);
        const double D = B * B - A * K;
        if (!(D > 0.0) || std::fabs(A) <= PARALLEL_LIMIT) return NO_HIT;
        const double sq = std::sqrt(D);
        const double f1 = (-B + sq) / A, f2 = (-B - sq) / A;
        if (on_cone(g, s, f1, x0, dx)) best = f1;
        if (on_cone(g, s, f2, x0, dx) && f2 < best) best = f2;
        if (best >= NO_HIT) return NO_HIT;
    }
    xh = static_cast<float>(x0 + best * dx);
    yh = static_cast<float>(r0 + best * dy);
    zh = static_cast<float>(best * dz);
    rh = std::sqrt(yh * yh + zh * zh);
    return static_cast<float>(best);
}

void move_axi(Run& r, const MoveRule& rule, int& N, int& C, float& T) {
    // The flight, then what it meets in the base cell it stays in or the base cells
    // it crosses. The common cases first, from a base cell that no element
    // crosses to an end well inside the working section. Within that base cell
    // the flight meets nothing, and the cell of the end point is looked up only
    // where surface regions reach; into a neighbouring plain base cell, it ends
    // in that base cell's cell (the end radius must then be the one flown, which
    // a flight cut short at a radius need not be). These are the general way's
    // decisions, without its tests of the surfaces and sides.
    Flight f = start_flight(r, rule, N, T);
    Outcome out = Outcome::moved;
    const Grid& G = r.grid;
    const bool clear_inside = clear_base_cell(G, f.b0) && well_inside(rule, F2(f.x1, f.r1));
    if (clear_inside && f.b1 == f.b0) {
        end_flight(r.store, N, f);
        if (!plain_base_cell(G, f.b0) && !beyond_surface_regions(G, G.IBASE(BASE_CODE, f.b0.j, f.b0.i)) &&
            !cell_update(r, N, C, find_cell_ij(r, f.x1, f.rf, f.b1.j, f.b1.i)))
            out = Outcome::removed;
    } else if (clear_inside && f.rf == f.r1 && plain_crossing(G, f.b0, f.b1)) {
        end_flight(r.store, N, f);
        cell_update(r, N, C, base_cell_number(r, f.b1.i, f.b1.j));
    } else {
        const int code = G.IBASE(BASE_CODE, f.b0.j, f.b0.i);
        out = f.b1 == f.b0 ? flight_in_base_cell(r, N, C, f, code) : flight_across_base_cells(r, N, C, f, code);
    }

    // Radial weighting: a molecule that moved inward stands for fewer real ones
    // and is multiplied, one that moved outward for more and may be removed.
    if (out == Outcome::moved && r.prob.IRWF == 1) {
        const float W1 = radial_weight_factor(r, r.store.MPOS(POS_Y, N));
        if (!keep_share(r, N, r.store.MIND(CELL, N), f.W0 / W1)) out = Outcome::removed;
    }
    if (out == Outcome::moved) {
        C = r.store.MIND(CELL, N);
        T = f.Tr;
    } else {
        T = 0.0f;
    }
}

std::uint64_t box_moves_axi(Run& r, const MoveRule& rule, int first, std::uint64_t due, float* share) {
    // Each molecule's flight through its whole interval as start_flight makes
    // it, and whether that is move_axi's commonest case in its plain box: not
    // cut short along the axis or in radius, and both ends in the box of its
    // cell. Both then lie in one base cell that no element crosses, well inside
    // the working section, and the end point in the molecule's cell: the
    // flight ends there (end_flight) and its time is used up. Whether it does
    // goes either way at random from one molecule to the next, so the outcome
    // is taken without a branch: position and velocity are written either way,
    // new or as they were. Such a flight reads and changes only its molecule,
    // so that making it first leaves the store as the sweep in store order
    // would; the one exception is a lost molecule replaced by a copy of one
    // that has flown ahead of the sweep: the copy starts where that one ended.
    Store& s = r.store;
    const bool weighted = r.prob.IRWF == 1;
    std::uint64_t moved = 0;
    // One molecule (bit b).
    auto one = [&](int b) {
        const int N = first + b;
        const float half = s.MHALF(N), T = 2.0f * half;
        // fly(): the displacement, the end point along x and the start radius,
        // and the end radius, with the circumferential displacement dz.
        const F2 p0 = F2::load(&s.MPOS(POS_X, N)), vw = F2::load(&s.MVEL(VEL_V, N));
        const F2 d = F2::load(&s.MVEL(VEL_U, N)) * F2(T), e = p0 + d;
        const float r0 = p0.y(), y1 = e.y(), v = vw.x(), w = vw.y(), dz = w * T;
        const float rf = std::sqrt(dz * dz + y1 * y1);
        const F2 p1(e.x(), rf);
        const bool in = (int{half > 0.0f} & int{!(std::fabs(d.x()) > rule.reach.x())} &
                         int{!(std::fabs(rf - r0) > rule.reach.y())} &
                         int{in_plain_box(&r.grid.plain_box(1, s.MIND(CELL, N)), p0, p1)}) != 0;
        // end_flight(): the radial and circumferential velocity in the frame of
        // the end point (whose radius is positive in the box).
        const F2 turned = F2(v * y1 + w * dz, w * y1 - v * dz) / F2(rf);
        select(in, p1, p0).store(&s.MPOS(POS_X, N));
        select(in, turned, vw).store(&s.MVEL(VEL_V, N));
        // radial_weight_factor() at both ends, max(1, radius / RWREF).
        if (weighted) {
            const F2 W = clamp(F2(r0, rf) / F2(r.prob.RWREF), F2(1.0f), F2(INFINITY));
            share[b] = W.x() / W.y();
        }
        return static_cast<std::uint64_t>(in) << b;
    };
#if defined(__SSE2__)
    // Two molecules at a time, a in the low half of a register and b in the
    // high half, with the arithmetic and tests of one() lane by lane: x in the
    // even lanes, the radius in the odd ones.
    const __m128 rwref = _mm_set1_ps(r.prob.RWREF);
    const __m128 odd = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, -1));  // the lanes of the radius
    // a where the mask m is set, else b, lane by lane (one instruction from SSE4.1 on).
    auto pick = [](__m128 m, __m128 a, __m128 b) {
#if defined(__SSE4_1__)
        return _mm_blendv_ps(b, a, m);
#else
        return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
#endif
    };
    // Each molecule's odd lane in both of its lanes.
    auto odd_lanes = [](__m128 a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1)); };
    while (due != 0) {
        const int a = std::countr_zero(due);
        due &= due - 1;
        if (due == 0) return moved | one(a);
        const int b = std::countr_zero(due);
        due &= due - 1;
        const auto [Na, Nb, halves, T, p0] = due_pair(s, first + a, first + b);
        const __m128 vw = load_pairs(&s.MVEL(VEL_V, Na), &s.MVEL(VEL_V, Nb));
        const __m128 d = _mm_mul_ps(load_pairs(&s.MVEL(VEL_U, Na), &s.MVEL(VEL_U, Nb)), T);
        const __m128 e = _mm_add_ps(p0, d);                    // x1, y1
        const __m128 wT = _mm_mul_ps(vw, T);                   // dz in the odd lanes
        const __m128 sq = _mm_add_ps(_mm_mul_ps(wT, wT), _mm_mul_ps(e, e));
        const __m128 p1 = pick(odd, _mm_sqrt_ps(sq), e);  // x1, rf
        // Not cut short: |dx| and |rf - r0| within the reach.
        const __m128 span = pick(odd, _mm_sub_ps(p1, p0), d);
        const __m128 short_enough = _mm_cmpngt_ps(abs(F2(span)).v, rule.reach.v);
        const __m128 within =
            in_plain_boxes(&r.grid.plain_box(1, s.MIND(CELL, Na)), &r.grid.plain_box(1, s.MIND(CELL, Nb)), p0, p1);
        const __m128 lanes = _mm_and_ps(_mm_and_ps(within, short_enough), _mm_cmpgt_ps(halves, _mm_setzero_ps()));
        // Both lanes of a molecule must pass.
        const __m128 both = of_both_lanes(lanes);
        // The turned velocity: v y1 + w dz and w y1 - v dz (the sum with the
        // negated product, exactly), over rf.
        const __m128 y1 = odd_lanes(e), dz = odd_lanes(wT), rf = odd_lanes(p1);
        const __m128 along = _mm_mul_ps(vw, y1);
        const __m128 across = _mm_mul_ps(_mm_shuffle_ps(vw, vw, _MM_SHUFFLE(2, 3, 0, 1)), dz);
        const __m128 negated = _mm_xor_ps(across, _mm_and_ps(odd, _mm_set1_ps(-0.0f)));
        const __m128 turned = _mm_div_ps(_mm_add_ps(along, negated), rf);
        const __m128 to = pick(both, p1, p0), vel = pick(both, turned, vw);
        F2(to).store(&s.MPOS(POS_X, Na));
        F2(_mm_movehl_ps(to, to)).store(&s.MPOS(POS_X, Nb));
        F2(vel).store(&s.MVEL(VEL_V, Na));
        F2(_mm_movehl_ps(vel, vel)).store(&s.MVEL(VEL_V, Nb));
        if (weighted) {
            // Weights at the starts (r0 of a, b) and the ends (rf of a, b), and their quotients.
            const __m128 radii = _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 W = _mm_max_ps(_mm_div_ps(radii, rwref), _mm_set1_ps(1.0f));
            const __m128 q = _mm_div_ps(W, _mm_movehl_ps(W, W));
            share[a] = _mm_cvtss_f32(q);
            share[b] = _mm_cvtss_f32(_mm_shuffle_ps(q, q, 1));
        }
        const int bits = _mm_movemask_ps(both);
        moved |= static_cast<std::uint64_t>(bits & 1) << a | static_cast<std::uint64_t>(bits >> 2 & 1) << b;
    }
#else
    for (; due != 0; due &= due - 1) moved |= one(std::countr_zero(due));
#endif
    return moved;
}

void move_axi(Run& r, int& N, int& C, float& T) { move_axi(r, move_rule(r), N, C, T); }

bool radial_weight(Run& r, int& N, int C, float W0, float W1) { return keep_share(r, N, C, W0 / W1); }

void buffer_duplicate(Run& r, int N) {
    Store& s = r.store;
    // A molecule buffered earlier re-enters the flow where and when it was
    // buffered; the molecule that asked for the duplicate takes its place.
    int k = 1;
    if (s.NBUF > 0) {
        k = std::min(static_cast<int>(1.0f + static_cast<float>(s.NBUF) * random(r)), s.NBUF);
        if (s.NMOL >= s.MNM) extend_mnm(r, 1.1f);
        s.NMOL += 1;
        release_buffered(s, r.gas.MAXVIB, k, s.NMOL);
        s.MIND(SLOT, s.NMOL) = 0;
        add_to_cell(r, s.MIND(CELL, s.NMOL), s.NMOL);
    }
    if (s.NBUF < s.MBUF) k = ++s.NBUF;
    buffer_molecule(s, r.gas.MAXVIB, N, k);
}

}  // namespace vorta
