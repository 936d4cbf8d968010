// Transient adaptive sub-cells for the choice of collision partners.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/run.hpp"

namespace vorta {

// Sorts the molecules of cell C into NSC x NSC sub-cells; returns NSC
// (<= 1: no sub-cells, partners come from the whole cell). A small cell's
// sub-cells are kept as the bytes of SLOTSUB (SUBBYTES), a larger one's as the
// counting sort of IPS and ISCH.
int make_subcells(Run& r, int C);

// Row (upward in y) and column (rightward in x) of a sub-cell, from 1.
struct SubcellPlace {
    int row, column;
};

// The place of sub-cell k of the nsc x nsc grid of a small cell:
// SUBCELL_PLACES[nsc][k], for nsc up to SUBCELL_BYTE_SIDE.
inline constexpr int SUBCELL_BYTE_SIDE = 15;  // the largest grid of at most SUBCELL_BYTE_CELLS sub-cells
static_assert(SUBCELL_BYTE_SIDE * SUBCELL_BYTE_SIDE <= SUBCELL_BYTE_CELLS &&
              (SUBCELL_BYTE_SIDE + 1) * (SUBCELL_BYTE_SIDE + 1) > SUBCELL_BYTE_CELLS);
extern const std::array<std::array<SubcellPlace, SUBCELL_BYTE_CELLS + 1>, SUBCELL_BYTE_SIDE + 1> SUBCELL_PLACES;

// The sub-cells of the cell that make_subcells last built, in either form:
// the sub-cell of a slot, the place of a sub-cell, and the slots of a sub-cell
// (a group) with their number and the q-th of them (0-based, in increasing
// slot order) as a molecule.

// Sub-cells of a larger cell: the counting sort of its slots.
struct SortedSubcells {
    const Store& st;
    struct Group {
        int start, count;  // start offset in the sorted slots; slots
    };
    int subcell_of_slot(int m) const { return st.IPS(SUBCELL, m); }
    SubcellPlace place(int t) const { return {st.ISUBRC(SUB_ROW, t), st.ISUBRC(SUB_COLUMN, t)}; }
    Group group(int t) const { return {st.ISCH(SUB_START, t), st.ISCH(SUB_COUNT, t)}; }
    static int count(Group g) { return g.count; }
    int molecule(Group g, int q) const { return st.IPS(MOLECULE, st.IPS(SORTED_SLOT, g.start + q + 1)); }
};

// Sub-cells of a small cell: a byte per slot; a sub-cell's slots are the bits
// of a mask, found by comparing 16 bytes at a time.
struct ByteSubcells {
    const Store& st;
    const int* list;  // the cell's MREF entries: slot m at list[m - 1]
    int chunks;       // 16-byte groups of SLOTSUB that hold the cell's slots
    struct Group {
        std::uint64_t slots;  // bit m - 1 for every slot m of the sub-cell
    };
    ByteSubcells(const Store& s, int C)
        : st(s), list(&s.MREF(s.KCELL(OFFSET, C) + 1)), chunks((s.KCELL(COUNT, C) + 15) / 16) {}
    int subcell_of_slot(int m) const { return st.SLOTSUB[m - 1]; }
    SubcellPlace place(int t) const { return SUBCELL_PLACES[st.NSC][t]; }
    Group group(int t) const {
        std::uint64_t mask = 0;
#if defined(__SSE2__)
        const __m128i key = _mm_set1_epi8(static_cast<char>(t));
        for (int c = 0; c < chunks; ++c) {
            const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(st.SLOTSUB + 16 * c));
            mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, key))))
                    << (16 * c);
        }
#else
        for (int m = 0; m < 16 * chunks; ++m) mask |= static_cast<std::uint64_t>(st.SLOTSUB[m] == t) << m;
#endif
        return {mask};
    }
    static int count(Group g) { return std::popcount(g.slots); }
    int molecule(Group g, int q) const {
        std::uint64_t mask = g.slots;
        for (; q > 0; --q) mask &= mask - 1;
        return list[std::countr_zero(mask)];
    }
};

}  // namespace vorta
