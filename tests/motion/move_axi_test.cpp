// The axially symmetric move: the three-dimensional flight turned back into the
// meridian plane, surfaces of revolution, and the radial weighting with its
// delay buffer.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/constants.hpp"
#include "core/store.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "motion/motion_helpers.hpp"
#include "motion/initialise.hpp"
#include "motion/move.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"
#include "support/fixtures.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {

// One molecule at (x, r) with velocity (u, v, w) in an axially symmetric
// section 0..1 x 0..1 of ndiv x ndiv base cells: the axis below, planes of
// symmetry elsewhere, radial weighting with reference radius rwref (0: none).
vorta::Run axi_box(float x, float r0, float u, float v, float w, int ndiv = 1, float rwref = 0.0f) {
    vorta::Run r;
    make_gas(r, {{6.6e-26f}});
    hand_empty_grid(r, 0, 1, 0, 1, ndiv, ndiv, {2, 2, 1, 2});
    r.prob.IAXI = 1;
    r.prob.IRWF = rwref > 0.0f ? 1 : 0;
    r.prob.RWREF = rwref;
    make_store(r, 1000, r.grid.NCELL);
    Store& s = r.store;
    s.NMOL = 1;
    s.MPOS(POS_X, 1) = x, s.MPOS(POS_Y, 1) = r0;
    s.MVEL(VEL_U, 1) = u, s.MVEL(VEL_V, 1) = v, s.MVEL(VEL_W, 1) = w;
    for (int C = 1; C <= r.grid.NCELL; ++C) r.grid.RCELL(HALF_INTERVAL, C) = 1.0f;
    s.MIND(CELL, 1) = base_cell_number(r, base_cell(r, x, r0).i, base_cell(r, x, r0).j);
    reindex(r);
    return r;
}

}  // namespace

// A molecule moving only around the axis drifts outward: after time T its radius
// is sqrt(r0^2 + (wT)^2), and its velocity, turned into the frame of the new
// point, has gained a radial component while keeping its speed.
TEST(MoveAxi, CircumferentialMotionDriftsOutward) {
    const float r0 = 0.3f, w = 2.0f, T = 0.1f;
    vorta::Run r = axi_box(0.5f, r0, 0.0f, 0.0f, w);
    int N = 1, C = r.store.MIND(CELL, 1);
    float t = T;
    move_axi(r, N, C, t);
    const float r1 = std::sqrt(r0 * r0 + (w * T) * (w * T));
    EXPECT_NEAR(r.store.MPOS(POS_Y, 1), r1, 1e-6f);
    EXPECT_NEAR(r.store.MVEL(VEL_V, 1), w * (w * T) / r1, 1e-5f);  // radial
    EXPECT_NEAR(r.store.MVEL(VEL_W, 1), w * r0 / r1, 1e-5f);       // circumferential
    EXPECT_FLOAT_EQ(t, 0.0f);
}

// A flight toward the axis passes its point of least radius and moves out again
// within one sub-step; the radial limit of a sub-step applies to the net change
// of radius only, cutting the flight where it first regains that radius.
TEST(MoveAxi, PathPastTheAxis) {
    // Unlimited: net change 0.09 - 0.01 within a base cell of 1.
    {
        vorta::Run r = axi_box(0.5f, 0.01f, 0.0f, -1.0f, 0.1f);
        int N = 1, C = 1;
        float t = 0.1f;
        move_axi(r, N, C, t);
        EXPECT_NEAR(r.store.MPOS(POS_Y, 1), std::sqrt(0.09f * 0.09f + 0.01f * 0.01f), 1e-6f);
        EXPECT_FLOAT_EQ(t, 0.0f);
    }
    // Base cells of 0.05: the outward net change is limited to 0.05 - GTOL.
    {
        vorta::Run r = axi_box(0.5f, 0.01f, 0.0f, -1.0f, 0.1f, 20);
        int N = 1, C = r.store.MIND(CELL, 1);
        float t = 0.1f;
        move_axi(r, N, C, t);
        const float R = 0.01f + r.geom.DYB - r.geom.GTOL;
        EXPECT_NEAR(r.store.MPOS(POS_Y, 1), R, 1e-6f);
        // Time to reach R on the way out: |(0.01 - t, 0.1 t)| = R.
        const double c2 = 1.01, b = -0.01;
        const double tR = (-b + std::sqrt(b * b - c2 * (0.01 * 0.01 - R * R))) / c2;
        EXPECT_NEAR(t, 0.1 - tR, 1e-6);
    }
}

// Far from every surface, a flight into the next base cell gives the molecule
// that base cell's flow cell (also when the flight was cut short at a radius),
// or takes it out of the flow when the base cell is cut off by the
// flow-disturbance boundary; one into a diagonal neighbour across a corner base
// cell that the flow cannot reach goes the long way round and keeps its cell right.
TEST(MoveAxi, FarFieldCrossingsOfBaseCells) {
    struct Case {
        const char* what;
        float u, v, w;
        int cut_i, cut_j;        // base cell cut off (0: none)
        int corner_i, corner_j;  // base cell of code 0 (0: none)
        int cell;                // flow cell after the flight (0: removed)
    };
    const Case cases[] = {
        {"along the axis into the open neighbour", 200.0f, 0.0f, 0.0f, 0, 0, 0, 0, 15},
        {"into a cut-off neighbour", 200.0f, 0.0f, 0.0f, 3, 2, 0, 0, 0},
        {"diagonally past a closed corner", 200.0f, 200.0f, 0.0f, 0, 0, 2, 3, 16},
        {"outward, cut short at a radius", 0.0f, 1000.0f, 300.0f, 0, 0, 0, 0, 14},
    };
    for (const Case& c : cases) {
        vorta::Run r = axi_box(0.45f, 0.45f, c.u, c.v, c.w, 4);  // base cell (2, 2)
        // The end cells' flow cells numbered apart from their geometric cells.
        r.grid.ICELL(FLOW_CELL, 7) = 15;
        r.grid.ICELL(FLOW_CELL, 11) = 16;
        r.grid.ICELL(FLOW_CELL, 10) = 14;
        if (c.cut_i > 0) r.grid.IBASE(BASE_START, c.cut_j, c.cut_i) = -1;
        if (c.corner_i > 0) r.grid.IBASE(BASE_CODE, c.corner_j, c.corner_i) = 0;
        vorta::set_base_kinds(r);
        int N = 1, C = r.store.MIND(CELL, 1);
        float T = 0.5e-3f;  // 0.1 m along x and y: into column 3 (and row 3)
        move_axi(r, N, C, T);
        expect_crossing(r, N, C, 1, c.cell, c.what);
    }
}

// Radial weighting: a molecule moving from 2 to 4 reference radii survives with
// probability 1/2; one moving from 4 to 2 is kept and gets one copy (its weight
// halves); inside the reference radius nothing changes.
TEST(MoveAxi, RadialWeightingKeepsTheWeightedNumber) {
    struct Case {
        float W0, W1;
        double mean;  // molecules left per molecule
    };
    for (Case c : {Case{2.0f, 4.0f, 0.5}, Case{4.0f, 2.0f, 2.0}, Case{1.0f, 1.0f, 1.0}, Case{3.0f, 2.0f, 1.5}}) {
        vorta::Run r = axi_box(0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1, 0.1f);
        r.prob.ISTEADY = 0;
        const int trials = 20000;
        long left = 0;
        for (int k = 0; k < trials; ++k) {
            int N = 1;
            r.store.NMOL = 1;
            reindex(r);
            left += radial_weight(r, N, 1, c.W0, c.W1) ? r.store.NMOL : 0;
        }
        const double sd = std::sqrt(0.25 / trials);
        EXPECT_NEAR(static_cast<double>(left) / trials, c.mean, 4.0 * sd) << c.W0 << " -> " << c.W1;
        if (c.W0 == c.W1) {
            EXPECT_EQ(left, trials);
        }
    }
}

// With steady sampling the copies pass through the delay buffer: the first
// request only stores the molecule; from the second on, the flow receives a
// molecule buffered earlier, where and when it was buffered.
TEST(MoveAxi, FirstBufferedDuplicate) {
    vorta::Run r = axi_box(0.5f, 0.5f, 1.0f, 2.0f, 3.0f, 1, 0.1f);
    Store& s = r.store;
    r.prob.ISTEADY = 1;
    s.MBUF = 3;
    for_each_buffer_table(s, 0, [&](auto&, auto& b, int rows) { size_molecule_table(b, rows, s.MBUF); });
    s.MTIM(1) = 7.0f;
    buffer_duplicate(r, 1);
    EXPECT_EQ(s.NMOL, 1);
    EXPECT_EQ(s.NBUF, 1);
    s.MPOS(POS_X, 1) = 0.25f;  // the molecule moves on
    s.MTIM(1) = 8.0f;
    buffer_duplicate(r, 1);
    ASSERT_EQ(s.NMOL, 2);
    EXPECT_EQ(s.NBUF, 2);
    EXPECT_FLOAT_EQ(s.MPOS(POS_X, 2), 0.5f);  // as it was when buffered
    EXPECT_FLOAT_EQ(s.MTIM(2), 7.0f);
    EXPECT_FLOAT_EQ(s.MVEL(VEL_W, 2), 3.0f);
    EXPECT_EQ(index_fault(r), "");
}

// The sweep makes the commonest axially symmetric moves, those within the
// plain box of their molecule's cell, ahead of the rest of each block of the
// store, and weighs them radially when it reaches them. On demonstration 3 (an
// annulus near the axis, radial weighting with the delay buffer), a number of
// sweeps leaves the store as moving every due molecule the general way, one
// after the other in store order, does: the same molecules in the same slots,
// with the same positions, velocities, cells and times to the last bit, and
// the generator at the same draw. Removals by the weighting bring the last
// molecule of the store, box move made or not, into the slot of the one removed.
TEST(MoveMolecules, AxiBoxMovesAsMovingEachMoleculeInTurn) {
    TempDir dir;
    vorta::Run r;
    set_up_run(r, read_case(demo_case_path(3)));
    read_problem_data(r);
    build_grid(r);
    initialise(r);
    ASSERT_EQ(r.prob.IAXI, 1);
    ASSERT_EQ(r.prob.IRWF, 1);
    ASSERT_EQ(r.grid.plain_box.extent(1), r.grid.NCELL) << "the grid has its plain boxes";
    vorta::Run q = r;
    Store& s = q.store;
    for (int step = 1; step <= 12; ++step) {
        r.clock.TFLOW = q.clock.TFLOW = r.clock.TFLOW + r.clock.DTM;
        move_molecules(r);
        for (int N = 1; N <= s.NMOL; ++N) {
            if (!(q.clock.TFLOW - s.MTIM(N) > s.MHALF(N))) continue;
            int C = s.MIND(CELL, N);
            const float T = 2.0f * s.MHALF(N);
            s.MTIM(N) += T;
            advance_molecule(q, N, C, T);  // a removed molecule leaves N one less: its slot is judged again
        }
    }
    ASSERT_EQ(r.store.NMOL, s.NMOL);
    EXPECT_EQ(r.store.NBUF, s.NBUF);
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    int differ = 0, first = 0;
    for (int N = 1; N <= s.NMOL; ++N) {
        const Store& a = r.store;
        const bool same = bits(a.MPOS(POS_X, N)) == bits(s.MPOS(POS_X, N)) &&
                          bits(a.MPOS(POS_Y, N)) == bits(s.MPOS(POS_Y, N)) &&
                          bits(a.MVEL(VEL_U, N)) == bits(s.MVEL(VEL_U, N)) &&
                          bits(a.MVEL(VEL_V, N)) == bits(s.MVEL(VEL_V, N)) &&
                          bits(a.MVEL(VEL_W, N)) == bits(s.MVEL(VEL_W, N)) && bits(a.MTIM(N)) == bits(s.MTIM(N)) &&
                          a.MIND(CELL, N) == s.MIND(CELL, N);
        if (!same && differ++ == 0) first = N;
    }
    EXPECT_EQ(differ, 0) << "molecules differ, the first in slot " << first;
    EXPECT_EQ(bits(random(r)), bits(random(q)));
    EXPECT_EQ(index_fault(r), "");
}

// A flight meets a cone, a cylinder and a disc where the surfaces of revolution
// of their elements lie, up to HIT_REACH of its length, and misses a cone it
// passes beside and a disc behind it or beyond its reach.
TEST(CrossElementAxi, SurfacesOfRevolution) {
    struct Case {
        const char* what;
        float x1, y1, x2, y2;          // element (flow on its right)
        float x0, r0, dx, dy, dz;      // flight
        float f;                       // expected fraction
    };
    const Case cases[] = {
        {"disc at x = 1, met head on", 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.2f, 1.0f, 0.0f, 0.0f, 0.5f},
        {"disc, flight beyond its rim", 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.2f, 1.0f, 0.0f, 1.0f, NO_HIT},
        {"disc behind the flight", 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.2f, -1.0f, 0.0f, 0.0f, NO_HIT},
        {"disc met just within the flight's reach", 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.2f, 0.4975f, 0.0f, 0.0f,
         0.5f / 0.4975f},
        {"disc just beyond the flight's reach", 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.2f, 0.4926f, 0.0f, 0.0f, NO_HIT},
        {"disc far beyond the flight", 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.2f, 0.1f, 0.0f, 0.0f, NO_HIT},
        {"cylinder r = 0.5, met across the axis", 1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.3f, 0.0f, 0.0f, 0.8f,
         0.4f / 0.8f},
        {"cone r = x, met radially", 0.0f, 0.0f, 1.0f, 1.0f, 0.6f, 0.2f, 0.0f, 1.0f, 0.0f, 0.4f},
    };
    for (const Case& c : cases) {
        vorta::Run r;
        make_gas(r, {{6.6e-26f}});
        make_element(r, c.x1, c.y1, c.x2, c.y2, 300.0f);
        r.prob.IAXI = 1;
        float xh, yh, zh, rh;
        EXPECT_NEAR(cross_element_axi(r, 1, c.x0, c.r0, c.dx, c.dy, c.dz, xh, yh, zh, rh), c.f, 1e-5f) << c.what;
    }
}
