#include <algorithm>
#include <cmath>

#include "core/errors.hpp"
#include "core/store.hpp"
#include "grid/find_cell.hpp"
#include "motion/move.hpp"
#include "motion/reflect.hpp"

namespace vorta {

namespace {

// A molecule that needs more sub-steps than this in one move (trapped between
// surfaces, or cycling through round-off) is replaced like a lost one.
constexpr int MAX_SUBSTEPS = 1000;

enum class Outcome { undecided, moved, removed };

// Nearest element of a candidate list that the sub-step meets from the flow
// side: fraction `best` (a hit when <= 1.01) and the element (0: none).
struct Hit {
    float best = 1.1f;
    int element = 0;
    bool found() const { return best <= 1.01f; }
};

inline void test_element(const Run& r, int s, float x0, float y0, float dx, float dy, float u, float v, Hit& h) {
    float f = cross_element(r, s, x0, y0, dx, dy);
    float a = r.geom.SEL(NORMAL_X, s) * u + r.geom.SEL(NORMAL_Y, s) * v;  // velocity along the normal into the flow
    if (f < h.best && a <= 0.0f) {
        h.best = f;
        h.element = s;
    }
}

// The elements that cross base cell (i, j), when its code marks one.
inline void test_base_cell(const Run& r, int code, float x0, float y0, float dx, float dy, float u, float v,
                           Hit& h) {
    const Grid& gr = r.grid;
    int n = -code;
    int first = gr.ISFB(CROSSINGS_START, n);
    for (int k = 1; k <= gr.ISFB(CROSSINGS, n); ++k) test_element(r, gr.ISFE(first + k), x0, y0, dx, dy, u, v, h);
}

// Moves the molecule into the cell of finder result e; a molecule that lies in
// no cell is lost and replaced (false).
inline bool cell_update(Run& r, int& N, int C, int e) {
    if (e < 1) {
        substitute_lost(r, N, C);
        return false;
    }
    int Cn = r.grid.ICELL(FLOW_CELL, e);
    if (Cn == 0) Cn = C;
    if (Cn != C) {
        r.store.MIND(CELL, N) = Cn;
        remove_from_cell(r, C, N);
        add_to_cell(r, Cn, N);
    }
    return true;
}

}  // namespace

float cross_element(const Run& r, int s, float x0, float y0, float dx, float dy) {
    const Geometry& g = r.geom;
    float d = g.SEL(LINE_A, s) * dx + g.SEL(LINE_B, s) * dy;
    if (std::fabs(d) <= 1e-20f) return 1.2f;  // the path runs parallel to the element
    float f = -line_value(g.SEL, s, x0, y0) / d;
    if (f < 0.0f || f >= 1.01f) return 1.2f;
    // The crossing of the element's line must lie on the element itself.
    int p1 = g.ISEL(START_POINT, s), p2 = g.ISEL(END_POINT, s);
    float t;
    if (g.ISEL(ORIENTATION, s) == 1)
        t = (x0 + f * dx - g.XPT(p1)) / (g.XPT(p2) - g.XPT(p1));
    else
        t = (y0 + f * dy - g.YPT(p1)) / (g.YPT(p2) - g.YPT(p1));
    if (t < 0.0f || t > 1.0f) return 1.2f;
    return f;
}

float side_check(Run& r, int N, float& x1, float dx, float& y1, float dy) {
    const Problem& p = r.prob;
    float GTOL = r.geom.GTOL;
    Store& s = r.store;
    float f = 1.1f;
    bool leaving = false;

    // A plane of symmetry reflects specularly at the point where the path meets
    // it (the earliest such point wins); any other side lets the molecule leave
    // unless it was already reflected in this sub-step.
    auto side = [&](int k, float bound, float pos, float d, float& end, int vel) {
        if (p.IBS[k] == 2) {
            float g = (bound - pos + d) / d;
            if (g < f) {
                f = std::max(g, 1e-5f);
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
    Store& s = r.store;
    const Geometry& g = r.geom;
    Grid& gr = r.grid;
    Clock& clk = r.clock;
    const int C0 = C;

    // Start point and velocity.
    float T0 = T;
    float x0 = s.MPOS(POS_X, N), y0 = s.MPOS(POS_Y, N);
    BaseCell b0 = base_cell(r, x0, y0);
    float u = s.MVEL(VEL_U, N), v = s.MVEL(VEL_V, N);

    // Limit the sub-step to less than one base cell in each direction, so that
    // only the surface elements of at most four base cells can be met.
    float lx = g.DXB - g.GTOL, ly = g.DYB - g.GTOL;
    float dx = u * T;
    if (dx > 0.0f && dx > lx) {
        dx = lx;
        T = dx / u;
    } else if (dx <= 0.0f && -dx > lx) {
        dx = -lx;
        T = dx / u;
    }
    float dy = v * T;
    if (dy > 0.0f && dy > ly) {
        dy = ly;
        T = dy / v;
        dx = u * T;
    } else if (dy <= 0.0f && -dy > ly) {
        dy = -ly;
        T = dy / v;
        dx = u * T;
    }

    // End point and the time left after this sub-step.
    float x1 = x0 + dx, y1 = y0 + dy;
    float Tr = T0 - T;
    BaseCell b1 = base_cell(r, x1, y1);
    int code = gr.IBASE(BASE_CODE, b0.j, b0.i);
    Outcome out = Outcome::undecided;

    // A surface hit: stop a hundredth of the sub-step short of the element,
    // reflect, relocate, and leave at least a thousandth of the half interval to
    // move away from the surface.
    auto process_hit = [&](const Hit& h, bool local) {
        float f = h.best - 0.01f;
        float xh = x0 + f * dx, yh = y0 + f * dy;
        s.MPOS(POS_X, N) = xh;
        s.MPOS(POS_Y, N) = yh;
        reflect_plane(r, N, h.element);
        int e = local ? find_cell_ij(r, xh, yh, b1.j, b1.i) : find_cell(r, xh, yh);
        if (!cell_update(r, N, C, e)) {
            out = Outcome::removed;
            return;
        }
        Tr += (1.0f - f) * T;
        float least = 0.001f * gr.RCELL(HALF_INTERVAL, C0);
        if (Tr < least) Tr = least;
        out = Outcome::moved;
    };

    // No surface met: the sides of the working section, then the new cell.
    auto finish_at_sides = [&](bool local) {
        float f = side_check(r, N, x1, dx, y1, dy);
        if (f < 0.0f) {
            remove_molecule(r, N, C);
            clk.CEXIT += 1.0;
            out = Outcome::removed;
            return;
        }
        if (f < 0.99999f) {
            x1 = x0 + f * dx;
            y1 = y0 + f * dy;
            Tr += (1.0f - f) * T;
        }
        int e = local ? find_cell_ij(r, x1, y1, b1.j, b1.i) : find_cell(r, x1, y1);
        if (!cell_update(r, N, C, e)) {
            out = Outcome::removed;
            return;
        }
        s.MPOS(POS_X, N) = x1;
        s.MPOS(POS_Y, N) = y1;
        out = Outcome::moved;
    };

    if (b1 == b0) {
        if (code > gr.LEVSG + 1) {
            // Far from every surface: only the sides matter, the cell is the base cell.
            float f = side_check(r, N, x1, dx, y1, dy);
            if (f < 0.0f) {
                remove_molecule(r, N, C);
                clk.CEXIT += 1.0;
                out = Outcome::removed;
            } else {
                if (f < 1.0f) {
                    x1 = x0 + f * dx;
                    y1 = y0 + f * dy;
                    Tr += (1.0f - f) * T;
                }
                s.MPOS(POS_X, N) = x1;
                s.MPOS(POS_Y, N) = y1;
                out = Outcome::moved;
            }
        } else {
            if (code < 0) {
                Hit h;
                test_base_cell(r, code, x0, y0, dx, dy, u, v, h);
                if (h.found()) {
                    clk.CREFL += 1.0;
                    process_hit(h, true);
                }
            }
            if (out == Outcome::undecided) finish_at_sides(true);
        }
    } else if (gr.IBASE(BASE_START, b1.j, b1.i) == -1) {
        // Into a base cell cut off by the flow-disturbance boundary.
        remove_molecule(r, N, C);
        clk.CEXIT += 1.0;
        out = Outcome::removed;
    } else {
        // Surface test over the two (or four) base cells of the sub-step, each
        // element once.
        BaseCell cells[4] = {b0, b1, {b0.i, b1.j}, {b1.i, b0.j}};
        int ncells = (b0.i != b1.i && b0.j != b1.j) ? 4 : 2;
        int lowest = code;
        for (int k = 1; k < ncells; ++k) lowest = std::min(lowest, gr.IBASE(BASE_CODE, cells[k].j, cells[k].i));
        if (lowest < 1) {
            Hit h;
            int nchk = 0;
            const int cap = static_cast<int>(gr.ICHECK.size());
            for (int k = 0; k < ncells; ++k) {
                int ck = gr.IBASE(BASE_CODE, cells[k].j, cells[k].i);
                if (ck >= 0) continue;
                int n = -ck, first = gr.ISFB(CROSSINGS_START, n);
                for (int m = 1; m <= gr.ISFB(CROSSINGS, n); ++m) {
                    int el = gr.ISFE(first + m);
                    bool seen = false;
                    for (int q = 1; q <= nchk && !seen; ++q) seen = gr.ICHECK(q) == el;
                    if (seen) continue;
                    if (nchk < cap) gr.ICHECK(++nchk) = el;
                    test_element(r, el, x0, y0, dx, dy, u, v, h);
                }
            }
            if (h.found()) {
                process_hit(h, false);
                clk.CREFL += 1.0;
            }
        }
        if (out == Outcome::undecided) finish_at_sides(false);
    }

    if (out == Outcome::moved) {
        C = s.MIND(CELL, N);
        T = Tr;
    } else {
        T = 0.0f;
    }
}

namespace {

// Sub-steps of `move` until the time T is used up (to a small fraction of the
// cell's interval) or the molecule is removed.
template <class Move>
void advance(Run& r, int& N, int& C, float T, Move move) {
    const Table<float, 2>& RCELL = r.grid.RCELL;
    int steps = 0;
    while (T > 3e-5f * RCELL(HALF_INTERVAL, C)) {
        if (++steps > MAX_SUBSTEPS) {
            substitute_lost(r, N, C);
            break;
        }
        move(r, N, C, T);
    }
}

// One sweep over the store: every molecule whose time lags the flow time by
// more than half its cell's interval moves through one whole interval.
template <class Move>
void sweep(Run& r, Move move) {
    Store& s = r.store;
    Clock& clk = r.clock;
    const Table<float, 2>& RCELL = r.grid.RCELL;
    for (int N = 1; N <= s.NMOL; ++N) {
        int C = s.MIND(CELL, N);
        if (clk.TFLOW - s.MTIM(N) > RCELL(HALF_INTERVAL, C)) {
            float T = 2.0f * RCELL(HALF_INTERVAL, C);
            s.MTIM(N) += T;
            clk.CMOVE += 1.0;
            advance(r, N, C, T, move);
        }
    }
}

void require_plane(const Run& r) {
    if (r.prob.IAXI == 1) throw Fatal("Axially symmetric flow is not yet available in this version");
}

// The plane move as a type of its own, so that the sub-step loops call it
// directly rather than through a function pointer.
constexpr auto plane_move = [](Run& r, int& N, int& C, float& T) { move_plane(r, N, C, T); };

}  // namespace

void advance_molecule(Run& r, int& N, int& C, float T) {
    require_plane(r);
    advance(r, N, C, T, plane_move);
}

void move_molecules(Run& r) {
    require_plane(r);
    sweep(r, plane_move);
}

}  // namespace vorta
