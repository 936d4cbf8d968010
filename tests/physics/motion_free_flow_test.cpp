// Collisionless flows that must keep their known states: a free stream through
// an empty working section, a closed box of specular walls, and a gas at rest
// around a diffuse body at the gas temperature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "collide/sample.hpp"
#include "core/constants.hpp"
#include "core/store.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "grid/grid_fixtures.hpp"
#include "motion/enter.hpp"
#include "motion/initialise.hpp"
#include "motion/motion_helpers.hpp"
#include "motion/move.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {

constexpr float STMP = 300.0f;

// Every molecule inside the working section, outside every body, in the flow
// cell that its position gives and listed there; an empty text when all hold.
std::string placement_fault(const vorta::Run& r) {
    const Store& s = r.store;
    const Problem& p = r.prob;
    for (int N = 1; N <= s.NMOL; ++N) {
        float x = s.MPOS(POS_X, N), y = s.MPOS(POS_Y, N);
        if (x < p.XMIN || x > p.XMAX || y < p.YMIN || y > p.YMAX)
            return "molecule " + std::to_string(N) + " outside the working section";
        int e = find_cell(r, x, y);
        if (e < 1) return "molecule " + std::to_string(N) + " in no cell (inside a body)";
        int C = r.grid.ICELL(FLOW_CELL, e);
        if (C > 0 && C != s.MIND(CELL, N)) return "molecule " + std::to_string(N) + " indexed in the wrong cell";
    }
    return index_fault(r);
}

struct Moments {
    double n = 0, u = 0, v = 0, w = 0, e = 0;  // count, mean velocity, temperature
};
Moments moments(const vorta::Run& r) {
    const Store& s = r.store;
    Moments m;
    m.n = s.NMOL;
    for (int N = 1; N <= s.NMOL; ++N) m.u += s.MVEL(VEL_U, N), m.v += s.MVEL(VEL_V, N), m.w += s.MVEL(VEL_W, N);
    m.u /= m.n, m.v /= m.n, m.w /= m.n;
    for (int N = 1; N <= s.NMOL; ++N) {
        double du = s.MVEL(VEL_U, N) - m.u, dv = s.MVEL(VEL_V, N) - m.v, dw = s.MVEL(VEL_W, N) - m.w;
        m.e += du * du + dv * dv + dw * dw;
    }
    m.e = M_ARGON * m.e / (3.0 * m.n * BOLTZD);
    return m;
}

}  // namespace

// A stream crossing an empty working section with stream sides all round keeps
// its number of molecules (entry balances exit) and a uniform density.
TEST(MotionFreeStream, NumberAndDensityStayUniform) {
    vorta::Run r;
    empty_section(r, 0.0f, 2.0f, 0.0f, 1.0f, 20, 10);
    make_gas(r, {{M_ARGON}});
    build_grid(r);
    stream_case(r, 1e19f, STMP, 400.0f, 150.0f, 2.0f, 20000.0f);
    initialise(r);
    const int n0 = r.store.NMOL;
    const double sd = std::sqrt(static_cast<double>(n0));

    // Two crossings of the section; checks along the way.
    double crossing = 2.0 / 400.0;
    int steps = static_cast<int>(2.0 * crossing / r.clock.DTM);
    std::vector<double> cols(21, 0.0), rows(11, 0.0);
    double sum = 0;
    int nsum = 0;
    for (int k = 1; k <= steps; ++k) {
        step(r);
        ASSERT_LT(std::fabs(r.store.NMOL - n0), 5 * sd) << "step " << k;
        if (k % 20 == 0) {
            ASSERT_EQ(placement_fault(r), "") << "step " << k;
        }
        if (k > steps / 2) {
            sum += r.store.NMOL, ++nsum;
            for (int C = 1; C <= r.grid.NCELL; ++C) {
                cols[(C - 1) % 20 + 1] += r.store.KCELL(COUNT, C);
                rows[(C - 1) / 20 + 1] += r.store.KCELL(COUNT, C);
            }
        }
    }
    EXPECT_NEAR(sum / nsum, n0, 3 * sd);
    EXPECT_GT(r.clock.CENTER, n0);  // the whole gas has been replaced at least once
    EXPECT_GT(r.clock.CEXIT, n0);
    EXPECT_EQ(r.clock.NSUBS, 0);
    // Columns and rows hold equal shares (each about 1000 or 2000 molecules per
    // step, so a few per cent is several standard deviations of a time average).
    double total = 0;
    for (int i = 1; i <= 20; ++i) total += cols[static_cast<std::size_t>(i)];
    for (int i = 1; i <= 20; ++i) EXPECT_NEAR(cols[static_cast<std::size_t>(i)] / (total / 20), 1.0, 0.04) << "column " << i;
    for (int j = 1; j <= 10; ++j) EXPECT_NEAR(rows[static_cast<std::size_t>(j)] / (total / 10), 1.0, 0.04) << "row " << j;
    Moments m = moments(r);
    EXPECT_NEAR(m.u, 400.0, 0.02 * 400.0);
    EXPECT_NEAR(m.v, 150.0, 0.04 * 150.0);
    EXPECT_NEAR(m.e, STMP, 0.02 * STMP);
}

// The columns along the stream boundaries, where the molecules enter, hold the
// stream density as the program samples them: at its sampling times, which
// may be locked in phase with the entry passes (a sampling interval of whole
// entry intervals, as the set-up gives it), with time steps shorter than the
// entry interval (cells far from a body in a run whose step a dense region
// sets), and in a supersonic and a hypersonic stream. The first three columns
// behind each stream side are compared with the inner columns; the samples are
// split into 20 batches, each as long as a crossing of the section, and their
// scatter gives the standard error; the check is at 4 of those, and the error
// must be small enough to see a 2 % deviation. Molecules move in whole
// intervals of their cell and sit where their own clocks put them; where an
// interval carries a molecule a tenth of a column at a time (the hypersonic
// case) that shifts a few tenths of a per cent between the first two columns,
// so the deviation allowed is at least 1 %.
TEST(MotionFreeStream, InflowColumnsHoldTheStreamDensity) {
    struct Case {
        float speed;        // stream speed [m/s]
        float step_factor;  // time step as a fraction of the set-up's
        int entries;        // entry intervals per sampling interval
    };
    const Case cases[] = {{500.0f, 1.0f, 4}, {500.0f, 0.25f, 4}, {3000.0f, 0.25f, 4}, {500.0f, 0.25f, 3}};
    for (const Case& c : cases) {
        vorta::Run r;
        empty_section(r, 0.0f, 1.0f, 0.0f, 0.2f, 10, 2);
        for (int m = 3; m <= 4; ++m) r.prob.IBS[m] = 2;
        make_gas(r, {{M_ARGON}});
        build_grid(r);
        stream_case(r, 1e19f, STMP, c.speed, 0.0f, 0.2f, 40000.0f);
        initialise(r);
        Clock& clk = r.clock;
        clk.DTM *= c.step_factor;
        clk.DTSMP = static_cast<float>(c.entries) * clk.TENT;
        clk.TNXSMP = clk.DTSMP;
        r.results.HIST.resize(2, 200);

        // One crossing of the section, then 20 batches of samples at the sampling times.
        const float crossing = 1.0f / c.speed;
        while (clk.TFLOW < crossing) step(r);
        const int batches = 20;
        const float batch_time = crossing;
        std::vector<std::vector<double>> col(batches, std::vector<double>(11, 0.0));
        for (int b = 0; b < batches; ++b) {
            reset_sample(r);
            const float end = clk.TFLOW + batch_time;
            while (clk.TFLOW < end) {
                step(r);
                if (clk.TNXSMP < clk.TFLOW) sample_flow(r);
            }
            for (int C = 1; C <= r.grid.NCELL; ++C) col[b][(C - 1) % 10 + 1] += r.sums.FSUM(F_COUNT, C, 1);
        }

        // Ratio of the first three columns behind each side to the mean of the inner columns 4..7.
        for (int edge : {1, 2, 3, 8, 9, 10}) {
            double mean = 0, sq = 0;
            for (int b = 0; b < batches; ++b) {
                double inner = 0;
                for (int i = 4; i <= 7; ++i) inner += col[b][i] / 4.0;
                double q = col[b][edge] / inner;
                mean += q / batches, sq += q * q / batches;
            }
            double se = std::sqrt((sq - mean * mean) / (batches - 1));
            SCOPED_TRACE("column " + std::to_string(edge) + ", speed " + std::to_string(c.speed) +
                         ", step factor " + std::to_string(c.step_factor) + ", entries per sample " +
                         std::to_string(c.entries));
            EXPECT_LT(4.0 * se, 0.02);
            EXPECT_NEAR(mean, 1.0, std::max(4.0 * se, 0.01));
        }
    }
}

// A closed box of specular planes of symmetry, with a specular body in it: no
// molecule leaves or enters, none gets into the body, and the kinetic energy of
// the gas is conserved.
TEST(MotionSpecularBox, KeepsEveryMoleculeAndTheEnergy) {
    for (bool body : {false, true}) {
        vorta::Run r;
        empty_section(r, -1.0f, 1.0f, -1.0f, 1.0f, 20, 20);
        for (int m = 1; m <= 4; ++m) r.prob.IBS[m] = 2;
        if (body) add_surface(r, circle_points(0.1f, 0.05f, 0.3f, 33), 0.0f, 8, 1, -1.0f);
        make_gas(r, {{M_ARGON}});
        build_grid(r);
        stream_case(r, 1e19f, STMP, 150.0f, -60.0f, 4.0f, 20000.0f);
        initialise(r);
        ASSERT_EQ(r.geom.NENT, 0);
        const int n0 = r.store.NMOL;
        auto energy = [&] {
            double e = 0;
            for (int N = 1; N <= r.store.NMOL; ++N)
                for (int k = 1; k <= 3; ++k) e += static_cast<double>(r.store.MVEL(k, N)) * r.store.MVEL(k, N);
            return e;
        };
        double e0 = energy();
        float rin = 0.3f * std::cos(3.1415927f / 32.0f);  // inscribed radius of the polygon
        for (int k = 1; k <= 600; ++k) {
            step(r);
            if (k % 50 == 0) {
                ASSERT_EQ(placement_fault(r), "") << "step " << k;
                for (int N = 1; N <= r.store.NMOL && body; ++N) {
                    float dx = r.store.MPOS(POS_X, N) - 0.1f, dy = r.store.MPOS(POS_Y, N) - 0.05f;
                    ASSERT_GT(dx * dx + dy * dy, rin * rin) << "molecule " << N << " inside the body";
                }
            }
        }
        EXPECT_EQ(r.store.NMOL, n0);
        EXPECT_EQ(r.clock.CEXIT, 0.0);
        EXPECT_EQ(r.clock.NSUBS, 0);
        EXPECT_NEAR(energy() / e0, 1.0, body ? 1e-5 : 1e-12);
        if (body) {
            EXPECT_GT(r.clock.CREFL, 1000.0);
        }
    }
}

// A gas at rest around a body whose diffuse surface has the gas temperature
// stays in equilibrium: no drift, the same temperature, a uniform density right
// up to the surface, the pressure n k T on the surface and no heat transfer.
TEST(MotionDiffuseBody, GasAtRestStaysInEquilibrium) {
    vorta::Run r;
    cylinder_problem(r, 0.25f, 41);
    r.prob.TSURF(1) = STMP;
    make_gas(r, {{M_ARGON}});
    build_grid(r);
    const float rc = 0.25f;
    double body_area = 40.0 / 2.0 * rc * rc * std::sin(2 * 3.1415927 / 40.0);
    stream_case(r, 1e19f, STMP, 0.0f, 0.0f, static_cast<float>(4.0 - body_area), 20000.0f);
    initialise(r);
    const int n0 = r.store.NMOL;
    for (int k = 1; k <= 600; ++k) {
        step(r);
        if (k % 50 == 0) {
            ASSERT_EQ(placement_fault(r), "") << "step " << k;
        }
    }
    Moments m = moments(r);
    double sdv = std::sqrt(BOLTZD * STMP / M_ARGON / m.n);
    EXPECT_NEAR(m.u, 0.0, 4 * sdv);
    EXPECT_NEAR(m.v, 0.0, 4 * sdv);
    EXPECT_NEAR(m.w, 0.0, 4 * sdv);
    EXPECT_NEAR(m.e, STMP, 4 * STMP * std::sqrt(2.0 / (3.0 * m.n)));
    EXPECT_NEAR(r.store.NMOL, n0, 5 * std::sqrt(n0));
    EXPECT_EQ(r.clock.NSUBS, 0);

    // Density in the layer cells against the stream density.
    double near = 0, vol = 0;
    for (int e = r.grid.NGCELL; e > r.geom.NBASE; --e) {
        int C = r.grid.ICELL(FLOW_CELL, e);
        if (C < 1) continue;
        near += r.store.KCELL(COUNT, C);
        vol += r.grid.RCELL(VOLUME, C);
    }
    double nd = near * r.prob.FNUM / vol;
    EXPECT_NEAR(nd / 1e19, 1.0, 4 / std::sqrt(near));

    // Pressure on the surface and heat transfer over the sample since the start.
    double t = r.clock.TFLOW, mom = 0, ein = 0, eout = 0, hits = 0, area = 0;
    for (int s = 1; s <= r.geom.NSEL; ++s) {
        mom += r.sums.SSUM(S_NORMAL, s, 1);
        ein += r.sums.SSUM(S_INCIDENT, s, 1);
        eout += r.sums.SSUM(S_REFLECTED, s, 1);
        hits += r.sums.SSUM(S_HITS, s, 1);
        area += r.geom.SEL(AREA, s);
    }
    double pressure = mom * r.prob.FNUM / (area * t);
    double pexp = 1e19 * BOLTZD * STMP;
    // (Compound Poisson: the relative variance of the momentum per hit is about
    // 0.14 beyond the Poisson variance of the number of hits.)
    EXPECT_NEAR(pressure / pexp, 1.0, 4 * std::sqrt(1.14 / hits));
    EXPECT_NEAR((ein + eout) / ein, 0.0, 4 * std::sqrt(2.0 / hits));
}

// A supersonic stream past a diffuse cylinder, with a plane of symmetry below:
// entry, exits and surface hits together never put a molecule inside the body
// or out of its cell, and the index stays sound.
TEST(MotionStreamPastBody, MoleculesStayInTheFlowAndInTheirCells) {
    vorta::Run r;
    cylinder_problem(r, 0.25f, 41);
    r.prob.IBS[3] = 2;
    make_gas(r, {{M_ARGON}});
    build_grid(r);
    stream_case(r, 1e19f, STMP, 1000.0f, 0.0f, 3.8f, 20000.0f);
    initialise(r);
    float rin = 0.25f * std::cos(3.1415927f / 40.0f);
    for (int k = 1; k <= 400; ++k) {
        step(r);
        if (k % 25 == 0) {
            ASSERT_EQ(placement_fault(r), "") << "step " << k;
            for (int N = 1; N <= r.store.NMOL; ++N) {
                float x = r.store.MPOS(POS_X, N), y = r.store.MPOS(POS_Y, N);
                ASSERT_GT(x * x + y * y, rin * rin) << "molecule " << N << " inside the body at step " << k;
            }
        }
    }
    EXPECT_GT(r.clock.CREFL, 1000.0);
    EXPECT_GT(r.clock.CEXIT, 1000.0);
    EXPECT_LT(r.clock.NSUBS, 1e-4 * r.clock.CMOVE);
}
