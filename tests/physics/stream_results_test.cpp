// Results of a uniform stream: the sampled macroscopic values equal the stream
// values within their statistical errors.
#include <gtest/gtest.h>

#include <cmath>

#include "collide/box.hpp"
#include "collide/collide.hpp"
#include "run/steering.hpp"
#include "collide/sample.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

// Cells hold N molecules each, so a cell's mean velocity has the error
// sqrt(kT/m/N) and its translational temperature sqrt(2/(3N)) relative.
// Collisions conserve both in a closed cell, so the samples add no independent
// information: the errors are those of one snapshot. Each cell is checked at
// 4.5 standard deviations, the mean over the cells at 4.5 standard deviations
// of the mean.
TEST(StreamResults, UniformStreamGivesTheStreamValues) {
    struct Case {
        int gas;
        float T, vx, vy;
    };
    for (Case c : {Case{2, 300, 500, -80}, Case{1, 250, 700, 120}, Case{3, 1000, -300, 0}}) {
        test::TempDir dir;
        vorta::Run r;
        test::BoxSpec b;
        b.gas = c.gas;
        b.T = c.T;
        b.vx = c.vx;
        b.vy = c.vy;
        b.nx = 5;
        b.ny = 4;
        b.per_cell = 400;
        test::make_box(r, b);
        double nu = test::kinetic_collision_rate(r, b.nd, b.T);
        float dt = static_cast<float>(0.5 / nu);
        test::set_step(r, dt);
        r.clock.IWMODE = 0;
        reset_sample(r);
        for (int i = 0; i < 5; ++i) {
            r.clock.TFLOW += dt;
            test::scatter_in_cells(r);
            collide(r);
            sample_flow(r);
        }
        output_results(r);

        // Stream values.
        const Gas& g = r.gas;
        double mbar = 0, ftot = 0, zrot = 0;
        for (int L = 1; L <= g.NSPEC; ++L) {
            mbar += g.SFRAC(L) * g.SPROP(MASS, L);
            zrot += g.SFRAC(L) * g.SROT(ROT_DOF, L);
            ftot += g.SFRAC(L);
        }
        mbar /= ftot;
        zrot /= ftot;
        double N = b.per_cell;
        double su = std::sqrt(BOLTZD * c.T / mbar / N);
        double st = std::sqrt(2.0 / (3.0 * N));
        double speed = std::hypot(c.vx, c.vy);
        double gamma = (5.0 + zrot) / (3.0 + zrot);
        double mach = speed / std::sqrt(gamma * BOLTZD * c.T / mbar);
        double angle = std::atan2(c.vy, c.vx) * 180.0 / M_PI;

        const auto& V = r.results.VAR;
        int cells = r.grid.NCELL;
        double mu = 0, mv = 0, mt = 0, mr = 0;
        for (int C = 1; C <= cells; ++C) {
            SCOPED_TRACE("gas " + std::to_string(c.gas) + " cell " + std::to_string(C));
            EXPECT_NEAR(V(V_ND, C) / b.nd, 1.0, 1e-5);  // the number is exact in closed cells
            EXPECT_NEAR(V(V_U, C), c.vx, 4.5 * su);
            EXPECT_NEAR(V(V_V, C), c.vy, 4.5 * su);
            EXPECT_NEAR(V(V_TTR, C) / c.T, 1.0, 4.5 * st);
            EXPECT_NEAR(V(V_MC, C), N, 1e-3);
            EXPECT_NEAR(V(V_MA, C), mach, 4.5 * (su / std::sqrt(gamma * BOLTZD * c.T / mbar) + 0.5 * st * mach));
            double turn = std::remainder(V(V_ANGLE, C) - angle, 360.0);  // angles differ modulo a full turn
            EXPECT_NEAR(turn, 0.0, 4.5 * su / speed * 180.0 / M_PI);
            EXPECT_NEAR(V(V_SPEED, C), speed, 4.5 * su);
            if (zrot > 0) {
                EXPECT_NEAR(V(V_TRT, C) / c.T, 1.0, 4.5 * std::sqrt(1.0 / N + 2.0 / (3.0 * N)));
            } else {
                EXPECT_FLOAT_EQ(V(V_TOV, C), V(V_TTR, C));  // a monatomic gas: overall = translational
            }
            EXPECT_NEAR(V(V_P, C), b.nd * BOLTZD * V(V_TOV, C), 1e-4 * V(V_P, C));
            mu += V(V_U, C) / cells;
            mv += V(V_V, C) / cells;
            mt += V(V_TTR, C) / cells;
            mr += V(V_TRT, C) / cells;
        }
        double root = std::sqrt(static_cast<double>(cells));
        EXPECT_NEAR(mu, c.vx, 4.5 * su / root);
        EXPECT_NEAR(mv, c.vy, 4.5 * su / root);
        EXPECT_NEAR(mt / c.T, 1.0, 4.5 * st / root);
        if (zrot > 0) {
            EXPECT_NEAR(mr / c.T, 1.0, 4.5 * std::sqrt(1.0 / N) / root);
        }
    }
}

}  // namespace
}  // namespace vorta
