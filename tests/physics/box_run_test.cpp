// A closed box of planes of symmetry holding a gas at rest, run through the
// whole chain (problem data file, grid, initialisation and the time loop with
// moves, collisions, sampling and output): the flow must stay the equilibrium
// it starts in, with the collision rate of kinetic theory.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "collide/box.hpp"
#include "core/kit.hpp"
#include "grid/cells.hpp"
#include "motion/initialise.hpp"
#include "problem/data_file.hpp"
#include "run/time_step.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

struct BoxCase {
    const char* name;
    int gas;      // gas preset code of the problem data file
    float T;      // temperature of the gas at rest [K]
    bool vib;     // the preset has vibrating species
};

// The box's problem data file with the gas preset and temperature of the case.
// Line 15 of the file holds the stream temperature, line 18 the gas code.
std::string box_data(const BoxCase& c) {
    std::istringstream in(test::read_text(test::fixture("box_at_rest.DAT")));
    std::ostringstream out;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n == 15) line = std::to_string(c.T);
        if (n == 18) line = std::to_string(c.gas);
        out << line << '\n';
    }
    return out.str();
}

struct BoxResult {
    double mct = 0, ttr = 0, trt = 0, tvb = 0;  // means over the cells
    double collisions = 0;                      // collisions in the final sample
    int molecules = 0;
    double nu = 0;  // collision rate of kinetic theory [1/s]
};

BoxResult run_box(const BoxCase& c, int outputs) {
    test::TempDir dir;
    test::write_text("ZARND.DAT", box_data(c));
    Run r;
    read_problem_data(r);
    build_grid(r);
    initialise(r);
    EXPECT_EQ(r.geom.NENT, 0) << "a closed box has no entry";
    const int n0 = r.store.NMOL;
    for (int k = 0; k < outputs;) {
        if (time_step(r).output) ++k;
        if (r.store.NMOL != n0) ADD_FAILURE() << "molecules lost or gained at flow time " << r.clock.TFLOW;
    }
    BoxResult m;
    m.molecules = r.store.NMOL;
    m.nu = test::kinetic_collision_rate(r, r.prob.SND, c.T);
    const int n = r.grid.NCELL;
    for (int C = 1; C <= n; ++C) {
        m.collisions += r.sums.CNCOL(C);
        m.mct += r.results.VAR(V_MCT, C) / n;
        m.ttr += r.results.VAR(V_TTR, C) / n;
        m.trt += r.results.VAR(V_TRT, C) / n;
        m.tvb += r.results.VAR(V_TVB, C) / n;
    }
    EXPECT_EQ(r.clock.NSUBS, 0);
    EXPECT_EQ(r.clock.CEXIT, 0.0);
    return m;
}

// Tolerances: the sampled collision time has the relative error 1/sqrt(collisions)
// and must agree within 2 %, which the sample makes at least 5 standard
// deviations. Collisions conserve energy, so the temperatures keep the value of
// the initial placement, whose relative error is sqrt(2/(3N)) for translation
// and sqrt(1/N) for two rotational degrees of freedom; both are checked at 4.5
// standard deviations. The vibrational temperature of a mode at temperature T
// near its characteristic temperature is measured about twice as well as its
// quanta are counted, relative error about sqrt((1 + q)/(q N)) / 2 with q the
// mean quanta per molecule (0.2 for nitrogen at 2000 K): 4.5 of those.
void check_box(const BoxCase& c, int outputs) {
    SCOPED_TRACE(c.name);
    BoxResult m = run_box(c, outputs);
    double sigma = 1.0 / std::sqrt(m.collisions);
    EXPECT_GT(0.02, 5.0 * sigma) << "too few collisions for the tolerance";
    EXPECT_NEAR(m.mct * m.nu, 1.0, 0.02) << m.collisions << " collisions";
    const double N = m.molecules;
    const double s_tr = std::sqrt(2.0 / (3.0 * N));
    const bool rot = c.gas == 1 || c.gas == 6;  // the air presets: all molecules rotate
    double t_all = rot ? (3.0 * m.ttr + 2.0 * m.trt) / 5.0 : m.ttr;
    EXPECT_NEAR(t_all / c.T, 1.0, 4.5 * s_tr);
    if (rot) {
        EXPECT_NEAR(m.trt / m.ttr, 1.0, 4.5 * std::sqrt(1.0 / N) + 4.5 * s_tr);
    }
    if (c.vib) {
        const double q = 0.2;
        EXPECT_NEAR(m.tvb / m.ttr, 1.0, 4.5 * std::sqrt((1.0 + q) / (q * N)) / 2.0 + 4.5 * s_tr);
    }
}

const BoxCase CASES[] = {
    {"hard sphere gas", 3, 300, false},
    {"argon", 2, 300, false},
    {"two-species air", 1, 300, false},
};

TEST(BoxRun, GasAtRestKeepsEquilibriumAndTheKineticCollisionRate) {
    for (const BoxCase& c : CASES) check_box(c, 4);
}

TEST(LongBoxRun, GasAtRestKeepsEquilibriumAndTheKineticCollisionRate) {
    for (const BoxCase& c : CASES) check_box(c, 20);
    check_box({"air with vibration", 6, 2000, true}, 20);
}

}  // namespace
}  // namespace vorta
