#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "motion/initialise.hpp"
#include "motion/motion_helpers.hpp"
#include "support/fixtures.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {


// A 2 x 1 plane section of 20 x 10 base cells, argon-like gas, stream sides.
vorta::Run stream_run(float SVX, float SVY, float molecules, std::initializer_list<SpeciesSpec> gas = {{M_ARGON}}) {
    vorta::Run r;
    make_gas(r, gas);
    hand_empty_grid(r, 0, 2, 0, 1, 20, 10, {3, 3, 3, 3});
    stream_case(r, 1e20f, 300.0f, SVX, SVY, 2.0f, molecules);
    return r;
}

}  // namespace

// The stream quantities, time step and entry interval follow from the gas and
// the base cells; the schedule, history and message come out as the run starts.
TEST(Initialise, StreamTimeStepScheduleAndMessages) {
    vorta::Run r = stream_run(800.0f, 0.0f, 20000.0f);
    RecordingKit kit;
    r.kit = &kit;
    initialise(r);
    const Stream& st = r.stream;
    const Clock& c = r.clock;
    double vmp = std::sqrt(2.0 * BOLTZD * 300.0 / M_ARGON);
    EXPECT_NEAR(st.VMP(1), vmp, 1e-5 * vmp);
    EXPECT_NEAR(st.SMACH, 800.0 / std::sqrt(5.0 / 3.0 * BOLTZD * 300.0 / M_ARGON), 1e-4);
    // Hard-sphere-like collision rate of one species: 2 sqrt(pi) d^2 n (T/Tref)^(1-w) sqrt(2k Tref/(m/2)).
    double nu = 2.0 * std::sqrt(M_PI) * 16e-20 * 1e20 * std::pow(300.0 / 273.0, 0.25) *
                std::sqrt(2.0 * BOLTZD * 273.0 / (M_ARGON / 2.0));
    EXPECT_NEAR(st.SNU(1), nu, 1e-4 * nu);
    EXPECT_NEAR(st.SMCT, 1.0 / nu, 1e-4 / nu);
    EXPECT_NEAR(st.SMFP, 2.0 / std::sqrt(M_PI) * vmp / nu, 1e-4 * vmp / nu);
    // Supersonic enough that the stream speed sets the entry interval.
    float tent = std::min(0.25f * 0.1f / 800.0f, 0.25f * st.SMFP / st.VMPMAX);
    EXPECT_FLOAT_EQ(c.TENT, tent);
    EXPECT_FLOAT_EQ(c.DTM, std::min(0.4f * tent, 0.1f * st.SMCT));
    EXPECT_EQ(c.DTMI, c.DTM);
    EXPECT_EQ(c.TNXENT, c.TENT);
    EXPECT_EQ(c.TFLOW, 0.0f);
    EXPECT_FLOAT_EQ(c.TSTOP, 100000.0f * 1e-3f);
    EXPECT_FLOAT_EQ(c.DTOUT, 1e-2f);
    EXPECT_FLOAT_EQ(c.DTSMP, 0.5e-3f);
    EXPECT_FLOAT_EQ(c.TSGAP, 0.5e-2f);
    EXPECT_FLOAT_EQ(c.TNXSMP, 0.5e-2f + 0.5e-3f);
    EXPECT_FLOAT_EQ(c.TSTEADY, 5e-2f);
    for (int C = 1; C <= r.grid.NCELL; ++C) {
        EXPECT_EQ(r.grid.RCELL(CELL_TIME, C), 0.0f);
        EXPECT_EQ(r.grid.RCELL(HALF_INTERVAL, C), c.DTM / 2);
        EXPECT_FLOAT_EQ(r.grid.RCELL(MAX_SIGMA_CR, C), 2.0f * st.VMPMAX * r.gas.SPAIR(CROSS_SECTION, 1, 1));
    }
    // Every molecule time within half an interval of zero.
    for (int N = 1; N <= r.store.NMOL; ++N) ASSERT_LE(std::fabs(r.store.MTIM(N)), c.DTM / 2);

    EXPECT_EQ(kit.line_at(2700), "Initial number of molecules " + fmt::integer(r.store.NMOL, 10));
    ASSERT_NE(kit.last_box(), nullptr);
    EXPECT_EQ(kit.last_box()->title, "Initialization Complete");
    EXPECT_EQ(kit.last_box()->text, "The flow simulation will now start from zero time.");
    EXPECT_EQ(kit.last_box()->icon, ICON_INFO);
    EXPECT_EQ(r.results.HIST(HIST_NMOL, 1), static_cast<float>(r.store.NMOL));
    EXPECT_EQ(r.results.NHIST, 2);
    EXPECT_EQ(c.NMINI, r.store.NMOL);
    EXPECT_EQ(c.NMSI, r.store.NMOL);
    EXPECT_EQ(r.results.VAR.lower(0), 0);
    EXPECT_EQ(r.results.VAR.upper(0), 19);
    EXPECT_EQ(r.results.VAR.extent(1), r.grid.NCELL);
    EXPECT_EQ(r.store.BPOS.size(), 0u);  // no delay buffer in plane flow
}

// The molecules fill the cells from the stream's equilibrium: their number is
// the sum of the expected numbers rounded down, every cell holds its share, the
// velocities have the stream's mean and temperature, and the index is sound.
TEST(Initialise, FillsTheCellsFromTheStream) {
    vorta::Run r = stream_run(300.0f, -100.0f, 20000.5f);
    initialise(r);
    const Store& s = r.store;
    double expected = 200 * (r.grid.RCELL(VOLUME, 1) * 1e20 / r.prob.FNUM);
    EXPECT_NEAR(s.NMOL, std::floor(expected), 1.0);
    EXPECT_EQ(index_fault(r), "");
    double su = 0, sv = 0, sw = 0, e = 0;
    for (int N = 1; N <= s.NMOL; ++N) {
        int C = s.MIND(CELL, N);
        ASSERT_GE(s.MPOS(POS_X, N), r.grid.RCELL(CELL_XMIN, C));
        ASSERT_LE(s.MPOS(POS_X, N), r.grid.RCELL(CELL_XMAX, C));
        ASSERT_GE(s.MPOS(POS_Y, N), r.grid.RCELL(CELL_YMIN, C));
        ASSERT_LE(s.MPOS(POS_Y, N), r.grid.RCELL(CELL_YMAX, C));
        su += s.MVEL(VEL_U, N), sv += s.MVEL(VEL_V, N), sw += s.MVEL(VEL_W, N);
    }
    double n = s.NMOL, ub = su / n, vb = sv / n, wb = sw / n;
    for (int N = 1; N <= s.NMOL; ++N) {
        double du = s.MVEL(VEL_U, N) - ub, dv = s.MVEL(VEL_V, N) - vb, dw = s.MVEL(VEL_W, N) - wb;
        e += du * du + dv * dv + dw * dw;
    }
    double T = M_ARGON * e / (3.0 * n * BOLTZD);
    double sdv = std::sqrt(BOLTZD * 300.0 / M_ARGON / n);  // standard deviation of a mean component
    EXPECT_NEAR(ub, 300.0, 4 * sdv);
    EXPECT_NEAR(vb, -100.0, 4 * sdv);
    EXPECT_NEAR(wb, 0.0, 4 * sdv);
    EXPECT_NEAR(T, 300.0, 4 * 300.0 * std::sqrt(2.0 / (3.0 * n)));
    for (int C = 1; C <= r.grid.NCELL; ++C) {
        EXPECT_GE(s.KCELL(COUNT, C), 99);
        EXPECT_LE(s.KCELL(COUNT, C), 101);
    }
}

// Cells whose expected number is below one receive molecules only as the
// running remainder carries over: the total is still the rounded-down sum.
TEST(Initialise, CarriesFractionsAcrossCells) {
    vorta::Run r = stream_run(0.0f, 0.0f, 70.5f);  // 0.3525 molecules per cell
    initialise(r);
    EXPECT_EQ(r.store.NMOL, 70);
    int empty = 0;
    for (int C = 1; C <= r.grid.NCELL; ++C) empty += r.store.KCELL(COUNT, C) == 0;
    EXPECT_EQ(empty, 130);
    EXPECT_EQ(index_fault(r), "");
}

// A store too small for the initial molecules grows instead of overflowing.
TEST(Initialise, GrowsTheStoreWhenItIsTooSmall) {
    TempDir dir;
    vorta::Run r = stream_run(0.0f, 0.0f, 5000.5f);
    r.store.MNM = 1000;
    r.store.MMREF = 6000;
    initialise(r);
    EXPECT_EQ(r.store.NMOL, 5000);
    EXPECT_GE(r.store.MNM, 5000);
    EXPECT_EQ(index_fault(r), "");
    EXPECT_EQ(r.store.IPS.extent(1), 2 * r.store.MNM / r.grid.NCELL);
}

// A mixture with one rotating species: four velocity rows, the rotational
// energy zero for the atoms; three index rows carrying the species.
TEST(Initialise, MixtureLayout) {
    vorta::Run r = stream_run(0.0f, 0.0f, 10000.5f, {{M_ARGON}, {4.65e-26f, 2}});
    initialise(r);
    const Store& s = r.store;
    ASSERT_EQ(s.NVEL, 4);
    ASSERT_EQ(s.NIND, 3);
    int n1 = 0;
    double erot = 0;
    for (int N = 1; N <= s.NMOL; ++N) {
        if (s.MIND(SPECIES, N) == 1) {
            ++n1;
            EXPECT_EQ(s.MVEL(EROT, N), 0.0f);
        } else {
            EXPECT_EQ(s.MIND(SPECIES, N), 2);
            erot += s.MVEL(EROT, N);
        }
    }
    EXPECT_NEAR(n1, s.NMOL / 2, 2);
    int n2 = s.NMOL - n1;
    EXPECT_NEAR(erot / n2, BOLTZD * 300.0, 4 * BOLTZD * 300.0 / std::sqrt(n2));
    EXPECT_EQ(index_fault(r), "");
}

// Entry numbers: the flux of a Maxwellian stream through each side; a side from
// which the stream moves away at ten most probable speeds admits nothing, one
// it moves toward at that speed gets F = s.
TEST(Initialise, EntryNumbersFollowTheStreamFlux) {
    for (float ratio : {0.0f, 1.0f, 10.0f}) {
        vorta::Run r = stream_run(0.0f, 0.0f, 20000.0f);
        float vmp = std::sqrt(2.0f * BOLTZ * 300.0f / M_ARGON);
        r.prob.SVX = ratio * vmp;
        initialise(r);
        auto flux = [](double s) {
            if (s >= 9.9) return s;
            if (s <= -9.9) return 0.0;
            return (std::exp(-s * s) + std::sqrt(M_PI) * s * (1 + std::erf(s))) / (2 * std::sqrt(M_PI));
        };
        double base = 1e20 * r.stream.VMP(1) * r.clock.TENT / r.prob.FNUM;
        for (int k = 1; k <= r.geom.NENT; ++k) {
            double len = std::fabs(r.geom.ENTR(ENT_EXTENT, k));
            double s = r.geom.IENTS(k) == 1 ? ratio : r.geom.IENTS(k) == 2 ? -ratio : 0.0;
            EXPECT_NEAR(r.stream.ENTN(PER_INTERVAL, 1, k), base * len * flux(s), 1e-3 * base * len * flux(s) + 1e-30)
                << "side " << r.geom.IENTS(k) << " at s = " << ratio;
            EXPECT_EQ(r.stream.ENTN(REMAINDER, 1, k), 0.0f);
        }
        if (ratio == 10.0f) {
            EXPECT_EQ(r.stream.ENTN(PER_INTERVAL, 1, 2), 0.0f);
            EXPECT_NEAR(r.stream.ENTN(PER_INTERVAL, 1, 1), base * 10.0, 1e-5 * base * 10.0);
        }
        EXPECT_FLOAT_EQ(r.stream.ENTC(SPEED_RATIO, 1, 2), -ratio);
    }
}

// A close request between the phases stops the initialisation.
TEST(Initialise, StopsWhenTheWindowIsClosed) {
    vorta::Run r = stream_run(0.0f, 0.0f, 2000.0f);
    RecordingKit kit;
    kit.close_after_polls = 1;
    r.kit = &kit;
    EXPECT_THROW(initialise(r), Closed);
    EXPECT_EQ(kit.last_box(), nullptr);
}
