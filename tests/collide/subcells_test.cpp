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

// Checks that the sub-cell lists are a consistent sort of the cell's slots:
// every slot once, sub-cells in order, slots increasing within a sub-cell, and
// each molecule inside (or clamped onto) its sub-cell's rectangle.
void check_sort(const Run& r, int C, int nsc) {
    const Store& s = r.store;
    int n = s.KCELL(COUNT, C);
    std::vector<int> seen(n + 1, 0);
    int expected_start = 0;
    for (int k = 1; k <= nsc * nsc; ++k) {
        EXPECT_EQ(s.ISCH(SUB_START, k), expected_start) << "sub-cell " << k;
        EXPECT_EQ(s.ISUBRC(SUB_ROW, k), (k - 1) / nsc + 1);
        EXPECT_EQ(s.ISUBRC(SUB_COLUMN, k), (k - 1) % nsc + 1);
        int prev = 0;
        for (int q = 1; q <= s.ISCH(SUB_COUNT, k); ++q) {
            int m = s.IPS(SORTED_SLOT, s.ISCH(SUB_START, k) + q);
            ASSERT_GE(m, 1);
            ASSERT_LE(m, n);
            EXPECT_GT(m, prev);
            prev = m;
            seen[m] += 1;
            EXPECT_EQ(s.IPS(SUBCELL, m), k);
            int M = s.IPS(MOLECULE, m);
            EXPECT_EQ(M, s.MREF(s.KCELL(OFFSET, C) + m));
            const auto& R = r.grid.RCELL;
            float fx = (s.MPOS(POS_X, M) - R(CELL_XMIN, C)) / (R(CELL_XMAX, C) - R(CELL_XMIN, C)) * nsc;
            float fy = (s.MPOS(POS_Y, M) - R(CELL_YMIN, C)) / (R(CELL_YMAX, C) - R(CELL_YMIN, C)) * nsc;
            int col = std::clamp(static_cast<int>(fx + 1.0f), 1, nsc);
            int row = std::clamp(static_cast<int>(fy + 1.0f), 1, nsc);
            EXPECT_EQ(s.ISUBRC(SUB_COLUMN, k), col);
            EXPECT_EQ(s.ISUBRC(SUB_ROW, k), row);
        }
        expected_start += s.ISCH(SUB_COUNT, k);
    }
    EXPECT_EQ(expected_start, n);
    for (int m = 1; m <= n; ++m) EXPECT_EQ(seen[m], 1) << "slot " << m;
}

TEST(MakeSubcells, GridSizeFollowsPopulationAndAreaRatio) {
    struct Case {
        int n;
        float ratio;
        int nsc;
    };
    for (Case c : {Case{1, 1.0f, 0}, Case{2, 1.0f, 1}, Case{3, 1.0f, 1}, Case{16, 1.0f, 4}, Case{16, 0.5f, 5},
                   Case{100, 1.0f, 10}, Case{99, 1.0f, 9}, Case{2, 0.01f, 14}}) {
        vorta::Run r;
        one_cell(r, c.n, c.ratio);
        int nsc = make_subcells(r, 1);
        EXPECT_EQ(nsc, c.nsc) << c.n << " molecules, ratio " << c.ratio;
        EXPECT_EQ(r.store.NSC, c.nsc);
        if (nsc > 1) check_sort(r, 1, nsc);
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
    auto sub_of = [&](int M) {
        for (int m = 1; m <= 16; ++m)
            if (s.IPS(MOLECULE, m) == M) return s.IPS(SUBCELL, m);
        return 0;
    };
    EXPECT_EQ(sub_of(1), 16);  // row 4, column 4
    EXPECT_EQ(sub_of(2), 12);  // row 3, column 4
    EXPECT_EQ(sub_of(3), 1);   // row 1, column 1
    EXPECT_EQ(sub_of(4), 13);  // row 4, column 1
}

TEST(MakeSubcells, EmptySubcellsStartWhereTheNextOccupiedOneStarts) {
    vorta::Run r;
    one_cell(r, 16, 1.0f);
    const auto& R = r.grid.RCELL;
    // All molecules in the top right corner: 15 sub-cells empty.
    for (int N = 1; N <= 16; ++N) {
        r.store.MPOS(POS_X, N) = R(CELL_XMAX, 1) - 1.0e-6f;
        r.store.MPOS(POS_Y, N) = R(CELL_YMAX, 1) - 1.0e-6f;
    }
    ASSERT_EQ(make_subcells(r, 1), 4);
    for (int k = 1; k <= 15; ++k) {
        EXPECT_EQ(r.store.ISCH(SUB_COUNT, k), 0);
        EXPECT_EQ(r.store.ISCH(SUB_START, k), 0);
    }
    EXPECT_EQ(r.store.ISCH(SUB_COUNT, 16), 16);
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
