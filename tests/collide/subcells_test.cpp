// Sub-cells: grid size from the population, the counting sort, edge molecules.
#include <gtest/gtest.h>

#include <vector>

#include "collide/box.hpp"
#include "collide/subcells.hpp"

namespace vorta {
namespace {

// One 1 mm x 2 mm cell at (0.01, 0.02) holding n molecules at random positions.
void one_cell(Run& r, int n, float ratio) {
    test::BoxSpec b;
    b.per_cell = n;
    b.ratio = ratio;
    b.dy = 2.0e-3f;
    b.x0 = 0.01f;
    b.y0 = 0.02f;
    test::make_box(r, b);
}

// The slots of every sub-cell 1 .. nsc^2 of cell C in increasing order, and the
// sub-cell of every slot 1 .. n, read through the form make_subcells chose.
struct Sorted {
    std::vector<std::vector<int>> slots;  // [k]: the slots of sub-cell k
    std::vector<int> subcell;             // [m]: the sub-cell of slot m
    std::vector<SubcellPlace> place;      // [k]: the row and column of sub-cell k
};
template <class Subcells>
Sorted read_subcells(const Run& r, int C, int nsc, const Subcells& sub) {
    const Store& s = r.store;
    const int n = s.KCELL(COUNT, C), offset = s.KCELL(OFFSET, C);
    Sorted out{std::vector<std::vector<int>>(nsc * nsc + 1), std::vector<int>(n + 1, 0),
               std::vector<SubcellPlace>(nsc * nsc + 1)};
    for (int m = 1; m <= n; ++m) out.subcell[m] = sub.subcell_of_slot(m);
    for (int k = 1; k <= nsc * nsc; ++k) {
        out.place[k] = sub.place(k);
        const auto g = sub.group(k);
        for (int q = 0; q < sub.count(g); ++q) {
            // The molecule of the q-th slot: find its slot in the cell's list.
            const int M = sub.molecule(g, q);
            int m = 1;
            while (m <= n && s.MREF(offset + m) != M) ++m;
            out.slots[k].push_back(m);
        }
    }
    return out;
}
Sorted read_subcells(const Run& r, int C, int nsc) {
    if (r.store.SUBBYTES) return read_subcells(r, C, nsc, ByteSubcells(r.store, C));
    return read_subcells(r, C, nsc, SortedSubcells{r.store});
}

// Checks that the sub-cells are a consistent sort of the cell's slots: every
// slot once, slots increasing within a sub-cell, each in the sub-cell that its
// slot names, and each molecule inside (or clamped onto) its sub-cell's rectangle.
void check_sort(const Run& r, int C, int nsc) {
    const Store& s = r.store;
    int n = s.KCELL(COUNT, C);
    const Sorted sorted = read_subcells(r, C, nsc);
    std::vector<int> seen(n + 1, 0);
    int total = 0;
    for (int k = 1; k <= nsc * nsc; ++k) {
        EXPECT_EQ(sorted.place[k].row, (k - 1) / nsc + 1);
        EXPECT_EQ(sorted.place[k].column, (k - 1) % nsc + 1);
        int prev = 0;
        for (int m : sorted.slots[k]) {
            ASSERT_GE(m, 1);
            ASSERT_LE(m, n);
            EXPECT_GT(m, prev);
            prev = m;
            seen[m] += 1;
            EXPECT_EQ(sorted.subcell[m], k);
            int M = s.MREF(s.KCELL(OFFSET, C) + m);
            const auto& R = r.grid.RCELL;
            float fx = (s.MPOS(POS_X, M) - R(CELL_XMIN, C)) / (R(CELL_XMAX, C) - R(CELL_XMIN, C)) * nsc;
            float fy = (s.MPOS(POS_Y, M) - R(CELL_YMIN, C)) / (R(CELL_YMAX, C) - R(CELL_YMIN, C)) * nsc;
            int col = std::clamp(static_cast<int>(fx + 1.0f), 1, nsc);
            int row = std::clamp(static_cast<int>(fy + 1.0f), 1, nsc);
            EXPECT_EQ(sorted.place[k].column, col);
            EXPECT_EQ(sorted.place[k].row, row);
        }
        total += static_cast<int>(sorted.slots[k].size());
    }
    EXPECT_EQ(total, n);
    for (int m = 1; m <= n; ++m) EXPECT_EQ(seen[m], 1) << "slot " << m;
}

TEST(MakeSubcells, GridSizeFollowsPopulationAndAreaRatio) {
    // Cells of up to 64 molecules and 255 sub-cells keep them as bytes, larger ones sort them.
    struct Case {
        int n;
        float ratio;
        int nsc;
        bool bytes;
    };
    for (Case c : {Case{1, 1.0f, 0, false}, Case{2, 1.0f, 1, false}, Case{3, 1.0f, 1, false},
                   Case{16, 1.0f, 4, true}, Case{16, 0.5f, 5, true}, Case{64, 1.0f, 8, true},
                   Case{65, 1.0f, 8, false}, Case{100, 1.0f, 10, false}, Case{99, 1.0f, 9, false},
                   Case{2, 0.01f, 14, true}, Case{3, 0.01f, 17, false}}) {
        vorta::Run r;
        one_cell(r, c.n, c.ratio);
        int nsc = make_subcells(r, 1);
        EXPECT_EQ(nsc, c.nsc) << c.n << " molecules, ratio " << c.ratio;
        EXPECT_EQ(r.store.NSC, c.nsc);
        if (nsc <= 1) continue;
        EXPECT_EQ(r.store.SUBBYTES, c.bytes) << c.n << " molecules, ratio " << c.ratio;
        check_sort(r, 1, nsc);
    }
}

TEST(MakeSubcells, EdgeMoleculesFallIntoTheLastRowOrColumn) {
    vorta::Run r;
    one_cell(r, 16, 1.0f);
    const auto& R = r.grid.RCELL;
    Store& s = r.store;
    // On the upper and right edges, just beyond them, and just below the lower left corner.
    s.MPOS(POS_X, 1) = R(CELL_XMAX, 1);
    s.MPOS(POS_Y, 1) = R(CELL_YMAX, 1);
    s.MPOS(POS_X, 2) = R(CELL_XMAX, 1) + 1.0e-7f;
    s.MPOS(POS_Y, 2) = R(CELL_YMIN, 1) + 0.5f * (R(CELL_YMAX, 1) - R(CELL_YMIN, 1));
    s.MPOS(POS_X, 3) = R(CELL_XMIN, 1) - 1.0e-7f;
    s.MPOS(POS_Y, 3) = R(CELL_YMIN, 1) - 1.0e-7f;
    s.MPOS(POS_X, 4) = R(CELL_XMIN, 1);
    s.MPOS(POS_Y, 4) = R(CELL_YMAX, 1) + 1.0e-7f;
    ASSERT_EQ(make_subcells(r, 1), 4);
    check_sort(r, 1, 4);
    const Sorted sorted = read_subcells(r, 1, 4);
    auto sub_of = [&](int M) {
        for (int m = 1; m <= 16; ++m)
            if (s.MREF(s.KCELL(OFFSET, 1) + m) == M) return sorted.subcell[m];
        return 0;
    };
    EXPECT_EQ(sub_of(1), 16);  // row 4, column 4
    EXPECT_EQ(sub_of(2), 12);  // row 3, column 4
    EXPECT_EQ(sub_of(3), 1);   // row 1, column 1
    EXPECT_EQ(sub_of(4), 13);  // row 4, column 1
}

TEST(MakeSubcells, EmptySubcellsHoldNoSlots) {
    // All molecules in the top right corner, in a small cell (bytes) and a larger one (sorted).
    for (int n : {16, 100}) {
        vorta::Run r;
        one_cell(r, n, 1.0f);
        const auto& R = r.grid.RCELL;
        for (int N = 1; N <= n; ++N) {
            r.store.MPOS(POS_X, N) = R(CELL_XMAX, 1) - 1.0e-6f;
            r.store.MPOS(POS_Y, N) = R(CELL_YMAX, 1) - 1.0e-6f;
        }
        const int nsc = make_subcells(r, 1);
        ASSERT_EQ(nsc * nsc, n);
        const Sorted sorted = read_subcells(r, 1, nsc);
        for (int k = 1; k < n; ++k) {
            EXPECT_TRUE(sorted.slots[k].empty()) << "sub-cell " << k;
            // A sorted empty sub-cell starts where the next occupied one starts.
            if (!r.store.SUBBYTES) {
                EXPECT_EQ(r.store.ISCH(SUB_START, k), 0);
            }
        }
        EXPECT_EQ(static_cast<int>(sorted.slots[n].size()), n);
        check_sort(r, 1, nsc);
    }
}

TEST(MakeSubcells, BytesOfAnEarlierLargerCellAreNoSlots) {
    // 64 molecules fill four 16-byte groups; a cell of 17 after it uses two,
    // whose bytes past its last slot must name no sub-cell.
    vorta::Run r;
    one_cell(r, 64, 1.0f);
    ASSERT_EQ(make_subcells(r, 1), 8);
    ASSERT_TRUE(r.store.SUBBYTES);
    r.store.KCELL(COUNT, 1) = 17;
    ASSERT_EQ(make_subcells(r, 1), 4);
    ASSERT_TRUE(r.store.SUBBYTES);
    check_sort(r, 1, 4);
}

TEST(MakeSubcells, TablesGrowOnlyForALargerCell) {
    vorta::Run r;
    one_cell(r, 400, 1.0f);
    r.store.IPS.resize(3, 10);
    r.store.ISCH.resize(2, 4);
    r.store.ISUBRC.resize(2, 4);
    ASSERT_EQ(make_subcells(r, 1), 20);
    // Room for the 400 molecules and 400 sub-cells, with half as much to spare.
    EXPECT_EQ(r.store.IPS.extent(1), 600);
    EXPECT_EQ(r.store.ISCH.extent(1), 600);
    EXPECT_EQ(r.store.ISUBRC.extent(1), 600);
    check_sort(r, 1, 20);
    // A smaller cell reuses the tables as they are.
    const int* before = r.store.IPS.data();
    r.store.KCELL(COUNT, 1) = 50;
    ASSERT_EQ(make_subcells(r, 1), 7);
    EXPECT_EQ(r.store.IPS.data(), before);
    check_sort(r, 1, 7);
}

}  // namespace
}  // namespace vorta
