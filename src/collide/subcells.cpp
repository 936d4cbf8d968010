#include "collide/subcells.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/numerics.hpp"

namespace vorta {

namespace {

// Row and column of every sub-cell of the grids that small cells use.
constexpr auto subcell_rows_columns() {
    std::array<std::array<SubcellPlace, SUBCELL_BYTE_CELLS + 1>, SUBCELL_BYTE_SIDE + 1> t{};
    for (int nsc = 1; nsc <= SUBCELL_BYTE_SIDE; ++nsc)
        for (int k = 1; k <= nsc * nsc; ++k) t[nsc][k] = {(k - 1) / nsc + 1, (k - 1) % nsc + 1};
    return t;
}

}  // namespace

const std::array<std::array<SubcellPlace, SUBCELL_BYTE_CELLS + 1>, SUBCELL_BYTE_SIDE + 1> SUBCELL_PLACES =
    subcell_rows_columns();

int make_subcells(Run& r, int C) {
    Store& s = r.store;
    const auto& RCELL = r.grid.RCELL;
    int n = s.KCELL(COUNT, C);
    s.NSC = 0;
    if (n <= 1) return s.NSC;

    // The slot tables grow only when a cell larger than any before appears, and
    // then with room to spare, so that a slowly filling flow rarely allocates.
    if (n > s.IPS.extent(1)) s.IPS.resize(3, n + n / 2);

    // About one sub-cell per molecule inside the flow part of the bounding box.
    float ratio = RCELL(AREA_RATIO, C) > 0.0f ? RCELL(AREA_RATIO, C) : 1.0f;
    int nsc = static_cast<int>(std::sqrt(static_cast<float>(n) / ratio));
    s.NSC = nsc;
    if (nsc <= 1) return nsc;
    int nsub = nsc * nsc;
    if (nsub > s.ISCH.extent(1)) {
        s.ISCH.resize(2, nsub + nsub / 2);
        s.ISUBRC.resize(2, nsub + nsub / 2);
        s.NSCRC = 0;
    }

    // Sub-cell of every slot of the cell; molecules on or just beyond the far
    // edges of the box fall into the last row or column. Column and row of a
    // point, x and y together: nsc (p - corner) / side + 1, limited to 1 .. nsc.
    const float x0 = RCELL(CELL_XMIN, C), y0 = RCELL(CELL_YMIN, C);
    const F2 corner(x0, y0);
    const F2 inverse(1.0f / (RCELL(CELL_XMAX, C) - x0), 1.0f / (RCELL(CELL_YMAX, C) - y0));
    const F2 fn(static_cast<float>(nsc)), one(1.0f);
    const int* list = &s.MREF(s.KCELL(OFFSET, C) + 1);
    // The positions of the cell's molecules, scattered over the store, are all
    // asked for first, so that they arrive together rather than one by one;
    // with them the velocities and species, which the selections that follow
    // read, and which arrive while the sub-cells are being found.
    for (int m = 0; m < n; ++m) {
        __builtin_prefetch(&s.MPOS(POS_X, list[m]));
        __builtin_prefetch(&s.MVEL(VEL_U, list[m]));
        __builtin_prefetch(&s.MIND(1, list[m]));
    }
    auto subcell = [&](int M) {
        int col, row;
        clamp(fn * (F2::load(&s.MPOS(POS_X, M)) - corner) * inverse + one, one, fn).truncate(col, row);
        return (row - 1) * nsc + col;
    };

    // A small cell: the sub-cell of each slot as a byte, 0 up to the end of the
    // last 16-byte group, where no sub-cell is numbered.
    s.SUBBYTES = n <= SUBCELL_BYTE_SLOTS && nsub <= SUBCELL_BYTE_CELLS;
    if (s.SUBBYTES) {
        int m = 0;
#if defined(__SSE2__)
        // Four molecules at a time, two to a register: the same arithmetic for
        // each as subcell(), the sub-cell number (row - 1) nsc + column as a
        // multiply-add of the 16-bit column and row, packed into four bytes.
        const __m128i weights = _mm_set1_epi32(1 | (nsc << 16));  // 1 for the column, nsc for the row
        const __m128i first_row = _mm_set1_epi32(nsc);
        auto columns_rows = [&](int Ma, int Mb) {
            const F2 p = load_pairs(&s.MPOS(POS_X, Ma), &s.MPOS(POS_X, Mb));
            return _mm_cvttps_epi32(clamp(fn * (p - corner) * inverse + one, one, fn).v);
        };
        for (; m + 4 <= n; m += 4) {
            const __m128i cr = _mm_packs_epi32(columns_rows(list[m], list[m + 1]), columns_rows(list[m + 2], list[m + 3]));
            const __m128i k = _mm_sub_epi32(_mm_madd_epi16(cr, weights), first_row);
            const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(k, k), _mm_setzero_si128()));
            std::memcpy(s.SLOTSUB + m, &bytes, 4);
        }
#endif
        for (; m < n; ++m) s.SLOTSUB[m] = static_cast<std::uint8_t>(subcell(list[m]));
        std::memset(s.SLOTSUB + n, 0, 16);  // to the end of the last 16-byte group, and beyond
        return nsc;
    }

    // A larger cell. Row (upward in y) and column (rightward in x) of every
    // sub-cell: they depend on nsc alone, so they are written only when nsc
    // changes.
    if (nsc != s.NSCRC) {
        for (int i = 1; i <= nsc; ++i)
            for (int j = 1; j <= nsc; ++j) {
                int k = (i - 1) * nsc + j;
                s.ISUBRC(SUB_ROW, k) = i;
                s.ISUBRC(SUB_COLUMN, k) = j;
            }
        s.NSCRC = nsc;
    }

    // The slots counted in their sub-cells, then sorted by them (counting
    // sort): ISCH(SUB_START, k) is the start offset of sub-cell k in the sorted
    // slots, ISCH(SUB_COUNT, k) its number of molecules.
    for (int k = 1; k <= nsub; ++k) s.ISCH(SUB_COUNT, k) = 0;
    for (int m = 1; m <= n; ++m) {
        const int M = list[m - 1];
        s.IPS(MOLECULE, m) = M;
        const int k = subcell(M);
        s.IPS(SUBCELL, m) = k;
        s.ISCH(SUB_COUNT, k) += 1;
    }
    int total = 0;
    for (int k = 1; k <= nsub; ++k) {
        s.ISCH(SUB_START, k) = total;
        total += s.ISCH(SUB_COUNT, k);
        s.ISCH(SUB_COUNT, k) = 0;
    }
    for (int m = 1; m <= n; ++m) {
        int k = s.IPS(SUBCELL, m);
        s.ISCH(SUB_COUNT, k) += 1;
        s.IPS(SORTED_SLOT, s.ISCH(SUB_START, k) + s.ISCH(SUB_COUNT, k)) = m;
    }
    return nsc;
}

}  // namespace vorta
