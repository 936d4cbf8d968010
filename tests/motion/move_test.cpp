#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/kit.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "grid/grid_fixtures.hpp"
#include "motion/initialise.hpp"
#include "motion/motion_helpers.hpp"
#include "motion/move.hpp"

using namespace vorta;
using namespace vorta::test;

// The fraction of a path at which it meets an element, or NO_HIT when it misses:
// beyond either end, behind the start, beyond 1.01 of the path, or parallel.
TEST(CrossElement, FractionOfThePathOrMiss) {
    struct Case {
        const char* what;
        float x1, y1, x2, y2;     // element
        float x0, y0, dx, dy;     // path
        float f;                  // expected fraction
    };
    const Case cases[] = {
        {"flat, met half way", 1, 0, 0, 0, 0.5f, 1, 0, -2, 0.5f},
        {"flat, met at 0.8", 1, 0, 0, 0, 0.25f, 0.8f, 0.1f, -1, 0.8f},
        {"flat, beyond its end", 1, 0, 0, 0, 1.5f, 1, 0, -2, NO_HIT},
        {"flat, behind the start", 1, 0, 0, 0, 0.5f, -0.1f, 0, -1, NO_HIT},
        {"flat, beyond 1.01 of the path", 1, 0, 0, 0, 0.5f, 1.1f, 0, -1, NO_HIT},
        {"flat, just within 1.01", 1, 0, 0, 0, 0.5f, 1.005f, 0, -1, 1.005f},
        {"flat, just beyond 1.01", 1, 0, 0, 0, 0.5f, 1.015f, 0, -1, NO_HIT},
        {"parallel (grazing)", 1, 0, 0, 0, 0.2f, 0, 0.5f, 0, NO_HIT},
        {"steep, met", 0, 0, 0.1f, 1, 1, 0.5f, -2, 0, 0.475f},
        {"steep, above its end", 0, 0, 0.1f, 1, 1, 1.2f, -2, 0, NO_HIT},
        {"diagonal, met from either side", 0, 0, 1, 1, 0, 1, 1, -1, 0.5f},
    };
    for (const Case& c : cases) {
        vorta::Run r;
        make_gas(r, {{6.6e-26f}});
        make_element(r, c.x1, c.y1, c.x2, c.y2, 300.0f);
        EXPECT_NEAR(cross_element(r, 1, c.x0, c.y0, c.dx, c.dy), c.f, 1e-5f) << c.what;
    }
}

namespace {

// A run with one molecule in a 1 x 1 section of 4 x 4 base cells.
vorta::Run box(std::initializer_list<int> sides, int ndiv = 4) {
    vorta::Run r;
    make_gas(r, {{6.6e-26f}});
    hand_empty_grid(r, 0, 1, 0, 1, ndiv, ndiv, sides);
    make_store(r, 100, r.grid.NCELL);
    return r;
}

int put_molecule(vorta::Run& r, float x, float y, float u, float v) {
    Store& s = r.store;
    int N = ++s.NMOL;
    s.MPOS(POS_X, N) = x, s.MPOS(POS_Y, N) = y;
    s.MVEL(VEL_U, N) = u, s.MVEL(VEL_V, N) = v, s.MVEL(VEL_W, N) = 0;
    const Problem& p = r.prob;
    int i = std::min(p.NDIVX, static_cast<int>((x - p.XMIN) / r.geom.DXB) + 1);
    int j = std::min(p.NDIVY, static_cast<int>((y - p.YMIN) / r.geom.DYB) + 1);
    s.MIND(CELL, N) = (j - 1) * p.NDIVX + i;
    add_to_cell(r, s.MIND(CELL, N), N);
    return N;
}

}  // namespace

// A plane of symmetry reflects at the point where the path meets it; a stream
// or vacuum side lets the molecule leave, unless a plane of symmetry earlier in
// the order reflected it in the same sub-step.
TEST(SideCheck, ReflectsAtSymmetryPlanesAndReleasesAtOpenSides) {
    {
        vorta::Run r = box({2, 3, 3, 3});
        int N = put_molecule(r, 0.1f, 0.5f, -1, 0);
        float x1 = -0.1f, y1 = 0.5f;
        float f = side_check(r, N, x1, -0.2f, y1, 0.0f);
        EXPECT_NEAR(f, (0.1f - r.geom.GTOL) / 0.2f, 1e-5f);
        EXPECT_EQ(r.store.MVEL(VEL_U, N), 1.0f);
        EXPECT_FLOAT_EQ(x1, r.geom.GTOL);
    }
    {
        vorta::Run r = box({3, 3, 3, 3});
        int N = put_molecule(r, 0.1f, 0.5f, -1, 0);
        float x1 = -0.1f, y1 = 0.5f;
        EXPECT_EQ(side_check(r, N, x1, -0.2f, y1, 0.0f), -1.0f);
        float x2 = 0.05f;
        EXPECT_EQ(side_check(r, N, x2, -0.05f, y1, 0.0f), NO_SIDE);  // still inside
    }
    {
        // Through the corner: the plane of symmetry at min x comes first and
        // reflects; the stream side at min y does not then remove the molecule.
        vorta::Run r = box({2, 3, 3, 3});
        int N = put_molecule(r, 0.05f, 0.05f, -1, -1);
        float x1 = -0.05f, y1 = -0.05f;
        float f = side_check(r, N, x1, -0.1f, y1, -0.1f);
        EXPECT_GT(f, 0.0f);
        EXPECT_LT(f, 1.0f);
        EXPECT_EQ(r.store.MVEL(VEL_U, N), 1.0f);
        EXPECT_EQ(r.store.MVEL(VEL_V, N), -1.0f);
    }
}

// A sub-step never carries a molecule across more than one base cell in either
// direction, whatever its speed; the time not used is handed back.
TEST(MovePlane, SubStepsCrossAtMostOneBaseCell) {
    vorta::Run r = box({2, 2, 2, 2});
    for (int k = 0; k < 2000; ++k) {
        r.store.NMOL = 0;
        for (int C = 1; C <= r.grid.NCELL; ++C) r.store.KCELL(COUNT, C) = 0;
        float x = 0.05f + 0.9f * random(r), y = 0.05f + 0.9f * random(r);
        float sp = 2000.0f * random(r), a = 6.2831853f * random(r);
        int N = put_molecule(r, x, y, sp * std::cos(a), sp * std::sin(a));
        int C = r.store.MIND(CELL, N);
        float T = 1e-3f, T0 = T;
        move_plane(r, N, C, T);
        ASSERT_EQ(N, 1);
        float x1 = r.store.MPOS(POS_X, 1), y1 = r.store.MPOS(POS_Y, 1);
        int i0 = static_cast<int>(x * 4), i1 = static_cast<int>(x1 * 4);
        int j0 = static_cast<int>(y * 4), j1 = static_cast<int>(y1 * 4);
        EXPECT_LE(std::abs(i1 - i0), 1);
        EXPECT_LE(std::abs(j1 - j0), 1);
        EXPECT_LT(std::fabs(x1 - x), 0.25f);
        EXPECT_LT(std::fabs(y1 - y), 0.25f);
        EXPECT_GE(T, 0.0f);
        EXPECT_LE(T, T0);
        EXPECT_EQ(index_fault(r), "");
        EXPECT_EQ(C, r.store.MIND(CELL, 1));
    }
}

// A molecule without x velocity is limited by the y rule alone, and one moving
// along an interior grid line stays in the base cell the GTOL shift gives it.
TEST(MovePlane, LimitsAlongOneAxis) {
    vorta::Run r = box({2, 2, 2, 2});
    int N = put_molecule(r, 0.5f, 0.1f, 0.0f, 1000.0f);
    int C = r.store.MIND(CELL, N);
    float T = 1e-3f;
    move_plane(r, N, C, T);
    EXPECT_EQ(r.store.MPOS(POS_X, 1), 0.5f);
    EXPECT_NEAR(r.store.MPOS(POS_Y, 1), 0.1f + 0.25f - r.geom.GTOL, 1e-6f);
    EXPECT_NEAR(T, 1e-3f - (0.25f - r.geom.GTOL) / 1000.0f, 1e-8f);
    EXPECT_EQ(C, 7);  // x = 0.5 goes to column 3; y = 0.35 to row 2
}

// A plane of symmetry mirrors the path, whichever way the sub-step reaches it:
// after a whole move the molecule sits at the mirror image (about the plane,
// moved GTOL into the flow) of its free-flight end point, its normal velocity
// reversed, nothing removed.
TEST(MovePlane, PlaneOfSymmetryMirrorsThePath) {
    struct Case {
        const char* what;
        float x, y, u, v;
        int levsg;  // highest level of a surface-region base cell: 100 puts every base cell near a surface
    };
    const Case cases[] = {
        {"same base cell, far from surfaces", 0.05f, 0.4f, -100.0f, 0.0f, 0},
        {"same base cell, near a surface", 0.05f, 0.4f, -100.0f, 0.0f, 100},
        {"into the next base cell", 0.05f, 0.27f, -100.0f, -100.0f, 0},
    };
    for (const Case& c : cases) {
        vorta::Run r = box({2, 3, 3, 3});
        r.grid.LEVSG = c.levsg;
        for (int k = 1; k <= r.grid.NCELL; ++k) r.grid.RCELL(HALF_INTERVAL, k) = 0.5e-3f;
        int N = put_molecule(r, c.x, c.y, c.u, c.v);
        int C = r.store.MIND(CELL, N);
        const float T = 1e-3f;
        advance_molecule(r, N, C, T);
        ASSERT_EQ(N, 1) << c.what;
        const float plane = r.geom.GTOL;
        EXPECT_NEAR(r.store.MPOS(POS_X, 1), 2.0f * plane - (c.x + c.u * T), 1e-5f) << c.what;
        EXPECT_NEAR(r.store.MPOS(POS_Y, 1), c.y + c.v * T, 1e-5f) << c.what;
        EXPECT_EQ(r.store.MVEL(VEL_U, 1), -c.u) << c.what;
        EXPECT_EQ(r.store.MVEL(VEL_V, 1), c.v) << c.what;
        EXPECT_EQ(r.clock.CEXIT, 0.0) << c.what;
        EXPECT_EQ(C, r.store.MIND(CELL, 1)) << c.what;
        EXPECT_EQ(index_fault(r), "") << c.what;
    }
}

// Molecules leaving through stream or vacuum sides are removed and counted;
// the store and the index stay consistent.
TEST(MovePlane, LeavingMoleculesAreRemoved) {
    vorta::Run r = box({3, 4, 3, 4});
    int N1 = put_molecule(r, 0.02f, 0.5f, -100.0f, 0);
    put_molecule(r, 0.5f, 0.5f, 1.0f, 0);
    put_molecule(r, 0.98f, 0.98f, 10.0f, 10.0f);
    int C = r.store.MIND(CELL, N1);
    float T = 1e-3f;
    move_plane(r, N1, C, T);
    EXPECT_EQ(N1, 0);
    EXPECT_EQ(T, 0.0f);
    EXPECT_EQ(r.store.NMOL, 2);
    EXPECT_EQ(r.clock.CEXIT, 1.0);
    EXPECT_EQ(index_fault(r), "");
    // The scheduler removes the third (now in slot 1) and keeps the slow one.
    r.grid.RCELL.fill(0);
    for (int c = 1; c <= r.grid.NCELL; ++c) r.grid.RCELL(HALF_INTERVAL, c) = 0.5e-2f;
    refresh_half_intervals(r);
    r.clock.TFLOW = 1.0f;
    move_molecules(r);
    EXPECT_EQ(r.store.NMOL, 1);
    EXPECT_EQ(r.clock.CEXIT, 2.0);
    EXPECT_EQ(r.clock.CMOVE, 2.0);
    EXPECT_NEAR(r.store.MPOS(POS_X, 1), 0.51f, 1e-5f);
    EXPECT_EQ(index_fault(r), "");
}

// A sweep moves every due molecule through one interval, however far behind
// it is, and only once: also the last molecule, which a removal brings into the
// slot of the molecule that left, after it had made its move in its own slot.
TEST(MoveMolecules, EachDueMoleculeMovesOncePerSweep) {
    vorta::Run r = box({3, 4, 3, 4});
    put_molecule(r, 0.02f, 0.5f, -100.0f, 0);  // leaves through the side at x = 0
    put_molecule(r, 0.30f, 0.60f, 1.0f, 0);
    put_molecule(r, 0.60f, 0.30f, 0, 1.0f);  // the last one, taken into slot 1
    r.grid.RCELL.fill(0);
    for (int c = 1; c <= r.grid.NCELL; ++c) r.grid.RCELL(HALF_INTERVAL, c) = 0.5e-2f;
    refresh_half_intervals(r);
    for (int N = 1; N <= 3; ++N) r.store.MTIM(N) = -5.0f;  // a thousand intervals behind
    r.clock.TFLOW = 1.0f;
    move_molecules(r);
    const Store& s = r.store;
    ASSERT_EQ(s.NMOL, 2);
    EXPECT_EQ(r.clock.CMOVE, 3.0);
    EXPECT_FLOAT_EQ(s.MPOS(POS_Y, 1), 0.31f);
    EXPECT_FLOAT_EQ(s.MPOS(POS_X, 2), 0.31f);
    EXPECT_FLOAT_EQ(s.MTIM(1), -4.99f);
    EXPECT_FLOAT_EQ(s.MTIM(2), -4.99f);
    EXPECT_EQ(index_fault(r), "");
}

// Far from every surface, a sub-step into the next base cell gives the molecule
// that base cell's flow cell, or takes it out of the flow when the base cell is
// cut off by the flow-disturbance boundary; one into a diagonal neighbour across
// a corner base cell that the flow cannot reach goes the long way round the
// surface tests and still keeps its cell right.
TEST(MovePlane, FarFieldCrossingsOfBaseCells) {
    struct Case {
        const char* what;
        float u, v;
        int cut_i, cut_j;        // base cell cut off (0: none)
        int corner_i, corner_j;  // base cell of code 0 (0: none)
        int cell;                // flow cell after the sub-step (0: removed)
    };
    const Case cases[] = {
        {"into the open neighbour", 200.0f, 0.0f, 0, 0, 0, 0, 15},
        {"into a cut-off neighbour", 200.0f, 0.0f, 3, 2, 0, 0, 0},
        {"diagonally past a closed corner", 200.0f, 200.0f, 0, 0, 2, 3, 16},
    };
    for (const Case& c : cases) {
        vorta::Run r = box({2, 2, 2, 2});
        // The end cells' flow cells numbered apart from their geometric cells.
        r.grid.ICELL(FLOW_CELL, 7) = 15;
        r.grid.ICELL(FLOW_CELL, 11) = 16;
        if (c.cut_i > 0) r.grid.IBASE(BASE_START, c.cut_j, c.cut_i) = -1;
        if (c.corner_i > 0) r.grid.IBASE(BASE_CODE, c.corner_j, c.corner_i) = 0;
        vorta::set_base_kinds(r);
        const int N0 = put_molecule(r, 0.45f, 0.45f, c.u, c.v);  // base cell (2, 2)
        int N = N0, C = r.store.MIND(CELL, N);
        float T = 0.5e-3f;  // 0.1 m: into column 3 (and row 3)
        move_plane(r, N, C, T);
        expect_crossing(r, N, C, N0, c.cell, c.what);
    }
}

// A molecule that would need more sub-steps than the bound in one move is
// replaced by a copy of a molecule of its cell and counted as a substitution.
TEST(MoveMolecules, BoundsTheSubStepsOfOneMove) {
    vorta::Run r = box({2, 2, 2, 2}, 1);  // one cell, so the copy comes from the slow molecule
    r.grid.RCELL(HALF_INTERVAL, 1) = 0.5f;  // interval 1 s
    int fast = put_molecule(r, 0.5f, 0.5f, 1e6f, 0.0f);  // needs ~a million sub-steps
    put_molecule(r, 0.6f, 0.6f, 0.0f, 0.0f);  // a slow molecule of the same cell
    r.store.MTIM(1) = -2.0f;
    r.store.MTIM(2) = 10.0f;
    r.clock.TFLOW = 0.0f;
    (void)fast;
    move_molecules(r);
    EXPECT_EQ(r.clock.NSUBS, 1);
    EXPECT_EQ(r.store.NMOL, 2);
    EXPECT_EQ(r.store.MVEL(VEL_U, 1), 0.0f);
    EXPECT_EQ(r.store.MVEL(VEL_U, 2), 0.0f);  // the copy of the slow one
    EXPECT_EQ(index_fault(r), "");
}

// A grid in which every move ends in no cell: each lost molecule is replaced by
// a copy of one of its cell that has not moved yet, which is lost in turn, so
// that the sweep would never end. The run stops instead, naming the cell and
// the point. (A child process under an alarm runs it, so that a sweep that does
// not end fails the test rather than hanging it.)
TEST(MoveMoleculesDeathTest, EndlessSubstitutionStopsTheRun) {
    vorta::Run r = box({2, 2, 2, 2});
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) r.grid.IBASE(BASE_CODE, j, i) = 0;  // no base cell the flow reaches
    vorta::set_base_kinds(r);
    for (int C = 1; C <= r.grid.NCELL; ++C) r.grid.RCELL(HALF_INTERVAL, C) = 0.5e-3f;
    for (int n = 0; n < 40; ++n) put_molecule(r, 0.1f + 0.02f * static_cast<float>(n), 0.3f, 100.0f, 50.0f);
    r.clock.TFLOW = 1.0f;
    RecordingKit kit;
    r.kit = &kit;
    EXPECT_EXIT(
        {
            alarm(60);
            try {
                move_molecules(r);
            } catch (const Fatal&) {
                std::cerr << kit.last_box()->title << ": " << kit.last_box()->text << '\n';
                std::exit(1);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "^Geometry Error in Data: Molecules are being lost: in the time step to the flow time 1 s, [0-9]+ of "
        "[0-9]+ molecule moves could not be completed .* The last was lost from flow cell [0-9]+ at "
        "\\(0\\.[0-9]+, 0\\.[0-9]+\\), in base cell \\([1-4], [1-4]\\), which the flow cannot reach");
}

namespace {

// A square body |x|, |y| <= 0.25 (flow outside) in the section [-1, 1]^2 of
// 20 x 20 base cells, surfaces with temperature code Ts; half intervals of 1 s.
vorta::Run square_body(float Ts) {
    vorta::Run r;
    empty_section(r, -1.0f, 1.0f, -1.0f, 1.0f, 20, 20);
    add_surface(r, rectangle_points(-0.25f, 0.25f, -0.25f, 0.25f, 6), 0.0f, 8, 1, Ts);
    make_gas(r, {{6.6e-26f}});
    build_grid(r);
    make_store(r, 1000, r.grid.NCELL);
    for (int C = 1; C <= r.grid.NCELL; ++C) r.grid.RCELL(HALF_INTERVAL, C) = 1.0f;
    return r;
}

int place(vorta::Run& r, float x, float y, float u, float v) {
    Store& s = r.store;
    int N = ++s.NMOL;
    s.MPOS(POS_X, N) = x, s.MPOS(POS_Y, N) = y;
    s.MVEL(VEL_U, N) = u, s.MVEL(VEL_V, N) = v, s.MVEL(VEL_W, N) = 0;
    int e = find_cell(r, x, y);
    EXPECT_GT(e, 0);
    s.MIND(CELL, N) = r.grid.ICELL(FLOW_CELL, e);
    add_to_cell(r, s.MIND(CELL, N), N);
    return N;
}

}  // namespace

// A molecule moving parallel to a surface element, or away from it, is not
// reflected.
TEST(MovePlane, GrazingMoleculeIsNotReflected) {
    vorta::Run r = square_body(300.0f);
    struct Case {
        float x, y, u, v;
    };
    for (Case c : {Case{-0.2f, 0.2505f, 500.0f, 0.0f}, Case{0.2505f, -0.2f, 0.0f, 700.0f},
                   Case{0.0f, 0.2502f, 100.0f, 300.0f}}) {
        r.store.NMOL = 0;
        for (int C = 1; C <= r.grid.NCELL; ++C) r.store.KCELL(COUNT, C) = 0;
        int N = place(r, c.x, c.y, c.u, c.v);
        int C = r.store.MIND(CELL, N);
        float T = 1e-4f;
        move_plane(r, N, C, T);
        EXPECT_EQ(r.clock.CREFL, 0.0);
        EXPECT_FLOAT_EQ(r.store.MPOS(POS_X, 1), c.x + c.u * 1e-4f);
        EXPECT_FLOAT_EQ(r.store.MPOS(POS_Y, 1), c.y + c.v * 1e-4f);
        EXPECT_EQ(r.store.MVEL(VEL_U, 1), c.u);
        EXPECT_EQ(r.store.MVEL(VEL_V, 1), c.v);
        EXPECT_EQ(index_fault(r), "");
    }
}

// A hit stops the molecule a hundredth of the sub-step short of the element and
// leaves it at least a thousandth of its cell's half interval to move away.
TEST(MovePlane, ReflectionLeavesTimeToMoveAway) {
    for (float Ts : {300.0f, -1.0f}) {
        vorta::Run r = square_body(Ts);
        int N = place(r, 0.1f, 0.251f, 0.0f, -100.0f);
        int C = r.store.MIND(CELL, N);
        float half = r.grid.RCELL(HALF_INTERVAL, C);
        float T = 2e-5f;  // to y = 0.249: the face is met half way
        move_plane(r, N, C, T);
        EXPECT_EQ(r.clock.CREFL, 1.0);
        EXPECT_EQ(T, 0.001f * half);
        EXPECT_NEAR(r.store.MPOS(POS_Y, 1), 0.251f - 0.49f * 0.002f, 1e-6f);
        EXPECT_GT(r.store.MVEL(VEL_V, 1), 0.0f);
        EXPECT_EQ(r.sums.SSUM(S_HITS, 12, 1), 1.0);  // the element of the top face from x = 0.15 to 0.05
        EXPECT_EQ(index_fault(r), "");

        // A hit early in a sub-step keeps the rest of the sub-step (above the floor).
        for (int c = 1; c <= r.grid.NCELL; ++c) r.grid.RCELL(HALF_INTERVAL, c) = 0.01f;
        r.store.MPOS(POS_X, 1) = -0.1f, r.store.MPOS(POS_Y, 1) = 0.27f;
        r.store.MVEL(VEL_U, 1) = 0.0f, r.store.MVEL(VEL_V, 1) = -100.0f;
        r.store.MIND(CELL, 1) = r.grid.ICELL(FLOW_CELL, find_cell(r, -0.1f, 0.27f));
        reindex(r);
        N = 1;
        C = r.store.MIND(CELL, 1);
        T = 5e-4f;  // the face is met at 0.4 of the path
        move_plane(r, N, C, T);
        EXPECT_EQ(r.clock.CREFL, 2.0);
        EXPECT_NEAR(T, 5e-4f * (1.0f - 0.39f), 1e-8f);
    }
}
