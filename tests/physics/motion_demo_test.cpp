// The demonstration cases set up and initialised, then moved without collisions
// for a few hundred steps: initial molecule numbers, time step, entry interval
// and round-off substitutions, printed for the record. Long: run with
//   test_physics --gtest_filter='LongMotionDemos.*'
#include <gtest/gtest.h>

#include <cstdio>

#include "core/store.hpp"
#include "grid/cells.hpp"
#include "motion/enter.hpp"
#include "motion/initialise.hpp"
#include "motion/motion_helpers.hpp"
#include "motion/move.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"
#include "support/fixtures.hpp"

using namespace vorta;
using namespace vorta::test;

// Takes five demonstration cases, each with a fresh run, from case file through problem data and
// grid to placed molecules; plane cases then alternate entry and movement. Most figures are only
// printed: the assertions cover the molecule index and the share of substitutions.
TEST(LongMotionDemos, InitialiseAndMoveWithoutCollisions) {
    const int steps = 300;
    for (int k = 1; k <= 5; ++k) {
        // Declared before the run, so it is destroyed after it.
        TempDir dir;
        vorta::Run r;
        set_up_run(r, read_case(demo_case_path(k)));
        read_problem_data(r);
        build_grid(r);
        initialise(r);
        // A fault here ends the whole test, so later cases are not tried.
        ASSERT_EQ(index_fault(r), "");
        const int n0 = r.store.NMOL;
        std::printf("demo %d: %s flow, %d flow cells, MNM %d, initial molecules %d, DTM %.4g s, TENT %.4g s\n", k,
                    r.prob.IAXI == 1 ? "axially symmetric" : "plane", r.grid.NCELL, r.store.MNM, n0, r.clock.DTM,
                    r.clock.TENT);
        // Such a case passes on the initial index check alone.
        if (r.prob.IAXI == 1) {
            std::printf("demo %d: axially symmetric move not yet available; not moved\n", k);
            continue;
        }
        for (int s = 1; s <= steps; ++s) {
            // The loop advances the flow time itself, since it does not go through time_step.
            r.clock.TFLOW += r.clock.DTM;
            enter(r);
            move_molecules(r);
        }
        EXPECT_EQ(index_fault(r), "") << "demo " << k;
        std::printf("demo %d: after %d steps %d molecules, moves %.0f, reflections %.0f, entered %.0f, exited %.0f, "
                    "round-off substitutions %d\n",
                    k, steps, r.store.NMOL, r.clock.CMOVE, r.clock.CREFL, r.clock.CENTER, r.clock.CEXIT,
                    r.clock.NSUBS);
        // Fewer than one substitution per 10 000 moves: 2 000 000 moves allow at most 199. The
        // comparison is strict, so zero moves would fail.
        EXPECT_LT(r.clock.NSUBS, 1e-4 * r.clock.CMOVE) << "demo " << k;
    }
}
