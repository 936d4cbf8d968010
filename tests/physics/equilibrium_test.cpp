// Gas at rest in closed cells: collision rates against kinetic theory, and the
// equilibrium of translation, rotation and vibration kept by the collisions.
#include <gtest/gtest.h>

#include <cmath>

#include "collide/box.hpp"
#include "collide/collide.hpp"
#include "run/steering.hpp"
#include "collide/sample.hpp"

namespace vorta {
namespace {

struct Measured {
    double mct = 0;         // mean of the cells' sampled mean collision times [s]
    double ttr = 0;         // mean translational temperature [K]
    double trt = 0;         // mean rotational temperature [K]
    double tvb = 0;         // mean vibrational temperature [K]
    double collisions = 0;  // collisions in the sample
};

// Warms up for `warm` steps, then collides and samples `steps` steps of dt and
// computes the results; returns the cell means of the results. Before every
// step the molecules take new random places in their cells, as free motion
// would give them.
Measured run_box(vorta::Run& r, float dt, int warm, int steps) {
    test::set_step(r, dt);
    r.display.ITECP = 1;
    r.clock.IWMODE = 0;
    r.prob.ISTEADY = 1;
    for (int i = 0; i < warm; ++i) {
        r.clock.TFLOW += dt;
        test::scatter_in_cells(r);
        collide(r);
    }
    reset_sample(r);
    for (int i = 0; i < steps; ++i) {
        r.clock.TFLOW += dt;
        test::scatter_in_cells(r);
        collide(r);
        sample_flow(r);
    }
    Measured m;
    for (int C = 1; C <= r.grid.NCELL; ++C) m.collisions += r.sums.CNCOL(C);
    output_results(r);
    int n = r.grid.NCELL;
    for (int C = 1; C <= n; ++C) {
        m.mct += r.results.VAR(V_MCT, C) / n;
        m.ttr += r.results.VAR(V_TTR, C) / n;
        m.trt += r.results.VAR(V_TRT, C) / n;
        m.tvb += r.results.VAR(V_TVB, C) / n;
    }
    return m;
}

struct RateCase {
    const char* name;
    int gas;
    float T;
};

// The sampled mean collision time equals 1 / (n <sigma c_r>) of the variable hard
// sphere model. Its statistical error is about 1/sqrt(collisions); with some
// 2e5 collisions that is 0.22 %, so the required 2 % is over 8 standard deviations.
void check_collision_rate(const RateCase& c, int cells, int per_cell, int steps) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = c.gas;
    b.T = c.T;
    b.nx = cells;
    b.per_cell = per_cell;
    test::make_box(r, b);
    double nu = test::kinetic_collision_rate(r, b.nd, b.T);
    Measured m = run_box(r, static_cast<float>(0.25 / nu), 20, steps);
    double sigma = 1.0 / std::sqrt(m.collisions);
    SCOPED_TRACE(c.name);
    EXPECT_GT(0.02, 5.0 * sigma) << "too few collisions for the tolerance";
    EXPECT_NEAR(m.mct * nu, 1.0, 0.02) << m.collisions << " collisions";
    // Translational energy is conserved by elastic collisions, so the temperature
    // stays at the initial sample's; that differs from T by at most about
    // 4 sqrt(2 / (3 N)).
    double tol = 4.0 * std::sqrt(2.0 / (3.0 * cells * per_cell));
    double tr = b.T;
    if (r.store.NVEL == 4) tr = (3.0 * m.ttr + 2.0 * m.trt) / 5.0;  // ideal air: all molecules rotate
    EXPECT_NEAR(tr / b.T, 1.0, tol);
}

TEST(Equilibrium, CollisionRateMatchesKineticTheory) {
    for (RateCase c : {RateCase{"hard sphere gas", 3, 300}, RateCase{"argon", 2, 300}, RateCase{"argon hot", 2, 1500},
                       RateCase{"ideal air", 1, 300}})
        check_collision_rate(c, 10, 200, 400);
}

TEST(LongEquilibrium, CollisionRateMatchesKineticTheory) {
    for (RateCase c : {RateCase{"hard sphere gas", 3, 300}, RateCase{"argon", 2, 300}, RateCase{"argon hot", 2, 1500},
                       RateCase{"ideal air", 1, 300}, RateCase{"air with vibration", 6, 2000}})
        check_collision_rate(c, 40, 500, 1000);
}

// Rotation (and vibration) started in equilibrium with translation stays there.
// One snapshot of N molecules gives the rotational temperature to 1/sqrt(N) and
// the translational one to sqrt(2/(3N)); the tolerance is 4.5 times their
// combined error for the samples, counted as independent only once every
// five collision times (rotational relaxation takes about five collisions).
void check_equipartition(int gas, float T, int cells, int per_cell, int mcts, bool fast_vib) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = gas;
    b.T = T;
    b.nx = cells;
    b.per_cell = per_cell;
    test::make_box(r, b);
    if (fast_vib)
        for (int L = 1; L <= r.gas.NSPEC; ++L) {  // vibrational collision number 5
            r.gas.VIBC(VIB_C1, 1, L) = 5.0f;
            r.gas.VIBC(VIB_C2, 1, L) = -1.0f;
        }
    double nu = test::kinetic_collision_rate(r, b.nd, b.T);
    const int per_mct = 2;
    Measured m = run_box(r, static_cast<float>(1.0 / (per_mct * nu)), 10 * per_mct, mcts * per_mct);
    double N = static_cast<double>(cells) * per_cell;
    double independent = std::max(1.0, mcts / 5.0);
    double tol = 4.5 * std::sqrt(5.0 / (3.0 * N) / independent);
    EXPECT_NEAR(m.trt / m.ttr, 1.0, tol) << "gas " << gas;
    if (r.gas.MAXVIB > 0) {
        // Vibrational energy is rarer: about 2.3 / sqrt(p N) relative error of the
        // energy with p the excited fraction, halved in temperature.
        EXPECT_NEAR(m.tvb / m.ttr, 1.0, std::max(tol, 4.5 * 1.2 / std::sqrt(0.15 * N * independent)))
            << "gas " << gas;
    }
}

TEST(Equilibrium, RotationStaysInEquilibriumWithTranslation) { check_equipartition(1, 300, 10, 1000, 40, false); }

TEST(Equilibrium, VibrationStaysInEquilibriumWithTranslation) { check_equipartition(6, 2000, 10, 1000, 40, false); }

TEST(Equilibrium, FastVibrationalExchangeKeepsEquilibrium) { check_equipartition(6, 2000, 10, 1000, 40, true); }

TEST(LongEquilibrium, EquipartitionOverLongRuns) {
    check_equipartition(1, 300, 20, 2000, 200, false);
    check_equipartition(6, 2000, 20, 2000, 200, true);
}

// Rotation and vibration started cold relax to a common temperature with
// translation; energy is conserved on the way.
TEST(Equilibrium, ColdInternalModesRelaxToACommonTemperature) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = 6;
    b.T = 4000;
    b.nx = 10;
    b.per_cell = 1000;
    test::make_box(r, b);
    for (int L = 1; L <= r.gas.NSPEC; ++L) {
        r.gas.VIBC(VIB_C1, 1, L) = 5.0f;
        r.gas.VIBC(VIB_C2, 1, L) = -1.0f;
    }
    Store& s = r.store;
    for (int N = 1; N <= s.NMOL; ++N) {
        s.MVEL(EROT, N) = 0.0f;
        s.MVIB(1, N) = 0;
    }
    double nu = test::kinetic_collision_rate(r, b.nd, b.T);
    Measured m = run_box(r, static_cast<float>(0.5 / nu), 200, 100);
    EXPECT_LT(m.ttr, 0.8 * b.T);
    EXPECT_NEAR(m.trt / m.ttr, 1.0, 0.02);
    EXPECT_NEAR(m.tvb / m.ttr, 1.0, 0.03);
}

}  // namespace
}  // namespace vorta
