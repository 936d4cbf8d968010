// The hot paths (moves, cell location, entry, sub-cells, collisions, sampling)
// allocate nothing once their work tables have reached the size of the largest
// cell.
#include <gtest/gtest.h>

#include "collide/box.hpp"
#include "collide/collide.hpp"
#include "collide/sample.hpp"
#include "core/options.hpp"
#include "grid/cells.hpp"
#include "motion/initialise.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"
#include "run/time_step.hpp"
#include "support/alloc_guard.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

TEST(HotPaths, CollideAndSampleAllocateNothingAfterWarmUp) {
    for (int gas : {3, 1, 6}) {
        vorta::Run r;
        test::BoxSpec b;
        b.gas = gas;
        b.T = 1500;
        b.nx = 4;
        b.per_cell = 300;
        test::make_box(r, b);
        double nu = test::kinetic_collision_rate(r, b.nd, b.T);
        float dt = static_cast<float>(0.5 / nu);
        test::set_step(r, dt);
        r.results.HIST.resize(2, 200);
        auto step = [&] {
            r.clock.TFLOW += dt;
            collide(r);
            sample_flow(r);
        };
        step();  // the sub-cell tables reach the size of the largest cell
        double before = r.clock.CCOLL;
        {
            test::AllocationCount allocations;
            for (int i = 0; i < 20; ++i) step();
            EXPECT_EQ(allocations.count(), 0) << "gas " << gas;
        }
        EXPECT_GT(r.clock.CCOLL, before + 100) << "gas " << gas;
    }
}

// Whole time steps of a flow past a body: entry, moves with reflections,
// collisions and samples. Only the output steps (results, plot files) allocate,
// and the sub-cell work tables when a cell fuller than any before appears, as
// the flow is still developing; each such growth leaves half as much room to
// spare, so it happens in a few steps, where an allocation per step or per
// molecule would show in every one.
TEST(HotPaths, TimeStepsBetweenOutputsAllocateNothing) {
    test::TempDir dir;
    vorta::Run r;
    read_options(r.opt, *r.kit);
    set_up_run(r, read_case(demo_case_path(1)));
    read_problem_data(r);
    r.display.ITECP = 1;
    build_grid(r);
    initialise(r);
    while (!time_step(r).output) {
    }
    const double moves = r.clock.CMOVE, refl = r.clock.CREFL, entered = r.clock.CENTER;
    int quiet_steps = 0, allocating_steps = 0;
    for (int i = 0; i < 300; ++i) {
        test::AllocationCount allocations;
        StepReport rep = time_step(r);
        if (rep.output) continue;
        ++quiet_steps;
        if (allocations.count() > 0) ++allocating_steps;
    }
    EXPECT_GT(quiet_steps, 250);
    EXPECT_LE(allocating_steps, 3);
    EXPECT_GT(r.clock.CMOVE, moves + 1e6);
    EXPECT_GT(r.clock.CREFL, refl + 100);
    EXPECT_GT(r.clock.CENTER, entered + 1000);
}

}  // namespace
}  // namespace vorta
