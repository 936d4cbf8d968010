// Pieces that the plane and the axially symmetric sub-steps share: the outcome
// of a sub-step, the cell update after it, removal at the boundary and the
// candidate surface elements of the base cells a sub-step touches. Inline: the
// sub-step is the innermost loop of the program.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/store.hpp"
#include "grid/find_cell.hpp"
#include "motion/move.hpp"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vorta {

// How a sub-step ends: the molecule moved on (perhaps into another cell), or left the store.
enum class Outcome { moved, removed };

// A point strictly inside the working section (x, and y or the radius): no
// side can have been reached on the way to it.
inline bool well_inside(const Problem& p, float x, float y) {
    return x > p.XMIN && x < p.XMAX && y > p.YMIN && y < p.YMAX;
}

// Whether the fraction n / d at which a path crosses an element's line (or a
// disc's plane) is certainly negative or beyond HIT_REACH, told by the signs
// and sizes of its terms: most paths tested with an element miss it so, and
// this decision does not wait for the division.
template <class Real>
inline bool crossing_out_of_reach(Real n, Real d) {
    return (n > 0 && d < 0) || (n < 0 && d > 0) || std::fabs(n) > static_cast<Real>(BEYOND_REACH) * std::fabs(d);
}

// The constants of a sub-step, x and y side by side, taken once for a sweep of
// the store: the base-cell rule, the longest displacement along x and y (just
// under a base cell), and the corners of the working section.
struct MoveRule {
    BaseCellRule cells;
    F2 reach;   // DXB - GTOL, DYB - GTOL [m]
    F2 lo, hi;  // XMIN, YMIN and XMAX, YMAX [m]
};

inline MoveRule move_rule(const Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    return {base_cell_rule(r), F2(g.DXB - g.GTOL, g.DYB - g.GTOL), F2(p.XMIN, p.YMIN), F2(p.XMAX, p.YMAX)};
}

// The same for the point xy with the sweep's constants.
inline bool well_inside(const MoveRule& m, F2 xy) { return (less(m.lo, xy) & less(xy, m.hi)) == 3; }

// Both ends of a move, p0 and p1, in the plain box of its molecule's cell
// (x, y from which; x, y up to which).
[[gnu::always_inline]] inline bool in_plain_box(const float* box, F2 p0, F2 p1) {
#if defined(__SSE2__)
    const __m128 ends = _mm_movelh_ps(p0.v, p1.v);
    const __m128 b = _mm_loadu_ps(box);
    const __m128 in = _mm_and_ps(_mm_cmpge_ps(ends, _mm_movelh_ps(b, b)), _mm_cmplt_ps(ends, _mm_movehl_ps(b, b)));
    return _mm_movemask_ps(in) == 15;
#else
    auto inside = [&](F2 q) { return q.x() >= box[0] && q.y() >= box[1] && q.x() < box[2] && q.y() < box[3]; };
    return inside(p0) && inside(p1);
#endif
}

#if defined(__SSE2__)
// Two molecules' moves at once, a in the low half of the registers and b in the
// high half (x, y of each): the lanes whose start p0 and end p1 both lie in the
// plain box of their molecule's cell, as a mask, with the tests of in_plain_box.
[[gnu::always_inline]] inline __m128 in_plain_boxes(const float* box_a, const float* box_b, __m128 p0, __m128 p1) {
    const __m128 a = _mm_loadu_ps(box_a), b = _mm_loadu_ps(box_b);
    const __m128 lo = _mm_movelh_ps(a, b), hi = _mm_movehl_ps(b, a);
    return _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(p0, lo), _mm_cmplt_ps(p0, hi)),
                      _mm_and_ps(_mm_cmpge_ps(p1, lo), _mm_cmplt_ps(p1, hi)));
}

// Two due molecules of a box pass, a in the low half of the registers and b in
// the high half: their numbers, half intervals (each in both lanes of its
// molecule), whole intervals and start points.
struct DuePair {
    int Na, Nb;
    __m128 halves, T, p0;
};
[[gnu::always_inline]] inline DuePair due_pair(const Store& s, int Na, int Nb) {
    const float ha = s.MHALF(Na), hb = s.MHALF(Nb);
    const __m128 halves = _mm_setr_ps(ha, ha, hb, hb);
    return {Na, Nb, halves, _mm_add_ps(halves, halves),  // 2 half, exactly
            load_pairs(&s.MPOS(POS_X, Na), &s.MPOS(POS_X, Nb))};
}

// A lane mask of two molecules where both lanes of each must hold.
[[gnu::always_inline]] inline __m128 of_both_lanes(__m128 m) {
    return _mm_and_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
}
#endif

// Moves the molecule into the cell of finder result e; a molecule that lies in
// no cell is lost and replaced (false).
inline bool cell_update(Run& r, int& N, int C, int e) {
    if (e < 1) {
        substitute_lost(r, N, C);
        return false;
    }
    int Cn = r.grid.ICELL(FLOW_CELL, e);
    if (Cn == 0) Cn = C;
    if (Cn != C) change_cell(r, N, C, Cn);
    return true;
}

// The list updates of plain crossings in a sweep (cell_update of a molecule that
// moved into a plain base cell), carried out a few crossings later, in the order
// they were made. Made at once, each was a chain of cache misses: the flow cell
// of the new base cell, then its record and list, then the molecule whose entry
// fills the gap in the old list; delayed, those are fetched while the next
// molecules move. Everything else that reads or changes the lists, the cells or
// the half intervals of moved molecules (any other cell update, a removal, a
// substitution, another sub-step of the same molecule, the end of the sweep)
// first carries out all that are pending, so that the lists change exactly as
// when each update was made at once.
class PendingCrossings {
public:
    // Molecule N of cell C has moved into the plain base cell whose geometric
    // cell is e (>= 1). Forced inline into the sweep, which the compiler would
    // otherwise call for every fifth move.
    [[gnu::always_inline]] void add(Run& r, int N, int C, int e) {
        if (tail_ - head_ == DEPTH) carry_out(r, q_[head_++ % DEPTH]);
        __builtin_prefetch(&r.grid.ICELL(FLOW_CELL, e));
        q_[tail_++ % DEPTH] = {N, C, e};
        if (tail_ - head_ <= LEAD) return;
        // For the crossing LEAD before this one, whose flow cell has arrived
        // meanwhile, fetch what its update will read: the new cell's list record
        // and half interval, and the record of the molecule that will fill its
        // slot in the old list (the last entry as the list stands now). Written
        // here, not in a function of its own: the compiler takes a function that
        // only prefetches for one without effect and drops its calls.
        const Crossing& x = q_[(tail_ - 1 - LEAD) % DEPTH];
        const int Cn = r.grid.ICELL(FLOW_CELL, x.e);
        if (Cn == 0 || Cn == x.C) return;
        const Store& s = r.store;
        __builtin_prefetch(&s.KCELL(OFFSET, Cn));
        __builtin_prefetch(&r.grid.RCELL(HALF_INTERVAL, Cn));
        const int M = s.MREF(s.KCELL(OFFSET, x.C) + s.KCELL(COUNT, x.C));
        if (M >= 1 && M <= s.NMOL) __builtin_prefetch(&s.MIND(SLOT, M));
    }
    void flush(Run& r) {
        while (head_ != tail_) carry_out(r, q_[head_++ % DEPTH]);
    }
    bool empty() const { return head_ == tail_; }

private:
    struct Crossing {
        int N, C, e;
    };
    static constexpr unsigned DEPTH = 8;  // crossings held at most
    static constexpr unsigned LEAD = 4;   // crossings after its own that a crossing's records are fetched

    static void carry_out(Run& r, Crossing x) { cell_update(r, x.N, x.C, x.e); }

    Crossing q_[DEPTH];
    unsigned head_ = 0, tail_ = 0;  // crossings added before the oldest pending one, and in all
};

// Radial weighting after an axially symmetric sub-step: copies with the
// expectation q (the quotient of the radial weights at its start and end), its
// whole part and one more with the probability of its fraction (false: the
// molecule was removed, and N is one less). The usual outcome, the molecule
// alone, costs a draw and no call.
[[gnu::always_inline]] inline bool keep_share(Run& r, int& N, int C, float q) {
    // The whole part without a loop: whether the molecule moved inward (q > 1)
    // goes either way from one molecule to the next, and a loop on it was
    // mispredicted about as often. A whole q then leaves the fraction 0 instead
    // of 1, which gives the same count. (q - whole is exact.)
    const float whole = std::trunc(q);
    int n = static_cast<int>(whole);
    q -= whole;
    if (random(r) < q) ++n;
    if (n == 0) {
        remove_molecule(r, N, C);
        return false;
    }
    for (int k = 1; k < n; ++k) {
        if (r.prob.ISTEADY == 1)
            buffer_duplicate(r, N);
        else
            duplicate_molecule(r, N, C);
    }
    return true;
}

// A molecule leaving the flow (through an open side, or into a base cell cut off
// by the flow-disturbance boundary) is removed and counted.
inline Outcome leave_flow(Run& r, int& N, int C) {
    remove_molecule(r, N, C);
    r.clock.CEXIT += 1.0;
    return Outcome::removed;
}

// A base cell that no surface element crosses (a positive level code).
inline bool clear_base_cell(const Grid& G, BaseCell b) { return (G.base_kind(b.i, b.j) & KIND_CLEAR) != 0; }

// A base cell of level code `code` beyond the level of every base cell that
// surface regions reach: a sub-step within it meets nothing but the sides, and
// its one cell is the base cell itself.
inline bool beyond_surface_regions(const Grid& G, int code) { return code > G.LEVSG + 1; }

// A base cell that no surface element crosses and no surface region reaches
// into (a positive level code, no groups): a sub-step within it meets nothing,
// and its one cell is the base cell itself.
inline bool plain_base_cell(const Grid& G, BaseCell b) { return (G.base_kind(b.i, b.j) & KIND_PLAIN) != 0; }

// A sub-step from base cell b0, which no element crosses, into another base
// cell b1 that no surface can reach either and whose cell is known without a
// lookup: b1 is plain and open to the flow, and the flow reaches both corner
// base cells of a diagonal step (no element crosses them). The end cell is then
// b1's base cell.
inline bool plain_crossing(const Grid& G, BaseCell b0, BaseCell b1) {
    constexpr std::uint8_t plain_open = KIND_PLAIN | KIND_OPEN;
    return (G.base_kind(b1.i, b1.j) & plain_open) == plain_open &&
           (b0.i == b1.i || b0.j == b1.j || (G.base_kind(b0.i, b1.j) & G.base_kind(b1.i, b0.j) & KIND_CLEAR) != 0);
}

// Calls test(element) for every surface element crossing the base cell of
// (negative) code.
template <class Test>
inline void for_each_element_of_base_cell(const Run& r, int code, Test&& test) {
    const Grid& gr = r.grid;
    const int n = -code, first = gr.ISFB(CROSSINGS_START, n);
    for (int k = 1; k <= gr.ISFB(CROSSINGS, n); ++k) test(gr.ISFE(first + k));
}

// Calls test(element) once for every surface element crossing the two (or four)
// base cells that a sub-step from base cell b0 (of code) to b1 touches; ICHECK
// lists the elements already tested.
template <class Test>
inline void for_each_element_across_base_cells(Run& r, BaseCell b0, BaseCell b1, int code, Test&& test) {
    Grid& gr = r.grid;
    const BaseCell cells[4] = {b0, b1, {b0.i, b1.j}, {b1.i, b0.j}};
    const int ncells = (b0.i != b1.i && b0.j != b1.j) ? 4 : 2;
    int lowest = code;
    for (int k = 1; k < ncells; ++k) lowest = std::min(lowest, gr.IBASE(BASE_CODE, cells[k].j, cells[k].i));
    if (lowest >= 1) return;  // every base cell clear of the surfaces
    int nchk = 0;
    const int cap = static_cast<int>(gr.ICHECK.size());
    for (int k = 0; k < ncells; ++k) {
        const int ck = gr.IBASE(BASE_CODE, cells[k].j, cells[k].i);
        if (ck >= 0) continue;
        const int n = -ck, first = gr.ISFB(CROSSINGS_START, n);
        for (int q = 1; q <= gr.ISFB(CROSSINGS, n); ++q) {
            const int el = gr.ISFE(first + q);
            bool seen = false;
            for (int p = 1; p <= nchk && !seen; ++p) seen = gr.ICHECK(p) == el;
            if (seen) continue;
            if (nchk < cap) gr.ICHECK(++nchk) = el;
            test(el);
        }
    }
}

}  // namespace vorta
