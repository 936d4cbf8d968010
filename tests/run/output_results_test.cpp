// Results at an output: surface and flow properties, plot files, time-step
// adaptation, approach to steady flow, drift test and sample reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "collide/box.hpp"
#include "collide/collide.hpp"
#include "run/steering.hpp"
#include "collide/sample.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

int fields(const std::string& line) {
    std::istringstream in(line);
    int n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
}

// A 2 x 1 box of air with one sample and some collisions, one surface of two
// elements with hand-set sums, and one boundary outline of four points.
void make_case(vorta::Run& r, RecordingKit& kit) {
    test::BoxSpec b;
    b.gas = 1;
    b.nx = 2;
    b.per_cell = 40;
    test::make_box(r, b);
    test::set_step(r, 1.0e-6f);
    r.kit = &kit;
    r.clock.IWMODE = 1;
    r.clock.TSTEADY = 1.0f;  // far away
    r.clock.DTOUT = 1.0e-4f;
    r.clock.TSGAP = 5.0e-5f;
    r.clock.TNXOUT = 1.0e-4f;
    r.clock.TNXSMP = 1.0e-4f;
    r.prob.MEMMOL = 0;

    // One surface of two elements.
    Problem& p = r.prob;
    Geometry& g = r.geom;
    p.NSURF = 1;
    g.ISSEL.resize(2, 1);
    g.ISSEL(ELEMENTS, 1) = 2;
    g.ISSEL(ELEMENTS_BEFORE, 1) = 0;
    g.SEL.resize(9, 2);
    g.SEL(AREA, 1) = 2.0e-3f;
    g.SEL(MID_DISTANCE, 1) = 0.5e-3f;
    g.SEL(AREA, 2) = 1.0e-3f;
    g.SEL(MID_DISTANCE, 2) = 1.5e-3f;
    r.sums.SSUM.resize(Range(0, 6), 2, 2);
    r.sums.SADIA.resize(2, 2);
    r.sums.SFORCE.resize(3, 1);
    r.results.VARS.resize(Range(0, 2 + 9), 1, 2);

    // Boundary outline: points 1..4, point 1 and 3 have no cell beside them.
    Grid& gr = r.grid;
    gr.NLOOP = 1;
    gr.IBLOOP.resize(2, 1);
    gr.IBLOOP(LOOP_POINTS, 1) = 4;
    gr.IBLOOP(LOOP_START, 1) = 0;
    gr.NBOUND = 4;
    gr.PBPT.resize(2, 4);
    gr.NBPT.resize(2, 4);
    for (int k = 1; k <= 4; ++k) gr.PBPT(POS_X, k) = 1.0e-3f * k;
    gr.NBPT(SIDE_1, 2) = 1;
    gr.NBPT(SIDE_1, 4) = 1;
    gr.NBPT(SIDE_2, 4) = 2;

    // Start a sample, collide and sample.
    reset_sample(r);
    for (int i = 0; i < 20; ++i) {
        r.clock.TFLOW += r.clock.DTM;
        collide(r);
        sample_flow(r);
    }
    r.sums.SSUM(S_HITS, 1, 1) = 30;
    r.sums.SSUM(S_HITS, 1, 2) = 10;
    for (int i = 1; i <= 6; ++i) r.sums.SSUM(i, 1, 1) = i * 1.0e-20;
    r.sums.SADIA(ADIA_DOF, 2) = 5.0;
    r.sums.SADIA(ADIA_ENERGY, 2) = 5.0 * 0.5 * BOLTZD * 400.0;
}

TEST(OutputResults, PlotFileHeadersZonesAndRecords) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    make_case(r, kit);
    output_results(r);

    auto su = lines_of(test::read_text("ZARNSU.TEC"));
    ASSERT_EQ(su.size(), 4u);
    EXPECT_EQ(su[0], "VARIABLES = \"S\",\"NF\",\"PR\",\"SSP\",\"SSC\",\"EI\",\"ER\",\"ET\",\"TS\",\"N1\",\"N2\"");
    EXPECT_EQ(su[1], "ZONE I=2 F=POINT");
    EXPECT_EQ(fields(su[2]), 11);
    EXPECT_EQ(fields(su[3]), 11);

    auto ff = lines_of(test::read_text("ZARNFF.TEC"));
    ASSERT_EQ(ff.size(), 1u + 1u + 2u + 1u + 4u);
    EXPECT_EQ(ff[0],
              "VARIABLES = \"X\",\"Y\",\"ND\",\"D\",\"U\",\"V\",\"P\",\"TTR\",\"TRT\",\"TVB\",\"TOV\",\"MA\",\"MC\","
              "\"MCT\",\"MFP\",\"SOF\",\"F1\",\"F2\"");
    EXPECT_EQ(ff[1], "ZONE I=2 F=POINT");
    EXPECT_EQ(ff[4], "ZONE I=4 F=POINT");
    for (size_t k : {2u, 3u, 5u, 6u, 7u, 8u}) EXPECT_EQ(fields(ff[k]), 18) << ff[k];

    // A cell record holds rows 1..16 and the species rows.
    std::istringstream cell2(ff[3]);
    std::vector<double> v;
    for (double x; cell2 >> x;) v.push_back(x);
    EXPECT_NEAR(v[0], r.results.VAR(V_X, 2), 1e-9);
    EXPECT_NEAR(v[2], r.results.VAR(V_ND, 2), 1e-6 * r.results.VAR(V_ND, 2));
    EXPECT_NEAR(v[17], r.results.VAR(V_ANGLE + 2, 2), 1e-4);

    // Boundary points: the first without a cell takes its loop's first cell
    // values, the third repeats the second, the fourth is the mean of cells 1 and 2.
    auto values = [&](size_t k) {
        std::istringstream in(ff[k]);
        std::vector<double> out;
        for (double x; in >> x;) out.push_back(x);
        return out;
    };
    auto p1 = values(5), p2 = values(6), p3 = values(7), p4 = values(8);
    EXPECT_NEAR(p1[0], 1.0e-3, 1e-9);
    for (size_t i = 2; i < p1.size(); ++i) {
        EXPECT_EQ(p1[i], p2[i]);
        EXPECT_EQ(p3[i], p2[i]);
    }
    EXPECT_NEAR(p2[2], r.results.VAR(V_ND, 1), 1e-6 * r.results.VAR(V_ND, 1));
    EXPECT_NEAR(p4[2], 0.5 * (r.results.VAR(V_ND, 1) + r.results.VAR(V_ND, 2)), 1e-6 * r.results.VAR(V_ND, 1));
}

TEST(OutputResults, SurfacePropertiesFromTheSums) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    make_case(r, kit);
    double span = r.clock.TFLOW - r.clock.TSMPI;
    output_results(r);
    const auto& V = r.results.VARS;
    double F = r.prob.FNUM / (span * 2.0e-3);
    EXPECT_FLOAT_EQ(V(0, 1, 1), 40.0f);
    EXPECT_FLOAT_EQ(V(1, 1, 1), 0.5e-3f);
    for (int i = 2; i <= 7; ++i) EXPECT_NEAR(V(i, 1, 1), F * (i - 1) * 1.0e-20, 1e-5 * F * (i - 1) * 1.0e-20);
    EXPECT_NEAR(V(8, 1, 1), F * 11.0e-20, 1e-5 * F * 11.0e-20);
    EXPECT_FLOAT_EQ(V(9, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(V(10, 1, 1), 75.0f);
    EXPECT_FLOAT_EQ(V(11, 1, 1), 25.0f);
    EXPECT_NEAR(V(9, 1, 2), 400.0f, 1e-3);  // diffuse adiabatic temperature
    EXPECT_FLOAT_EQ(V(10, 1, 2), 0.0f);     // no hits: species shares untouched
}

TEST(OutputResults, UnsteadySamplingNumbersItsFiles) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    make_case(r, kit);
    r.prob.ISTEADY = 0;
    for (int k = 1; k <= 10; ++k) {
        sample_flow(r);
        r.clock.TFLOW += 1.0e-5f;
        output_results(r);
    }
    EXPECT_TRUE(std::filesystem::exists("AS0010.TEC"));
    EXPECT_TRUE(std::filesystem::exists("AF0010.TEC"));
    EXPECT_TRUE(std::filesystem::exists("AS0001.TEC"));
    EXPECT_FALSE(std::filesystem::exists("ZARNFF.TEC"));
    EXPECT_EQ(r.clock.NOUT, 10);
}

TEST(OutputResults, WithoutPlotFilesOrSurfacesTheResultsStillFollow) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    make_case(r, kit);
    r.display.ITECP = 1;
    r.prob.NSURF = 0;
    r.grid.NLOOP = 0;
    r.results.VARS.fill(-7.0f);
    float dtm = r.clock.DTM;
    output_results(r);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(r.results.VARS(VS_S, 1, 1), -7.0f);
    EXPECT_GT(r.results.VAR(V_ND, 1), 0.0f);
    EXPECT_NE(r.clock.DTM, dtm);  // adapted to the sampled collision times
    // With plot files: an empty surface file and a flowfield file of one zone.
    r.display.ITECP = 2;
    output_results(r);
    EXPECT_EQ(test::read_text("ZARNSU.TEC"), "");
    EXPECT_EQ(lines_of(test::read_text("ZARNFF.TEC")).size(), 4u);
}

TEST(OutputResults, CellEdgeCasesAndTimeIntervals) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    test::BoxSpec b;
    b.nx = 4;
    b.per_cell = 3;
    test::make_box(r, b);
    test::set_step(r, 1.0e-6f);
    r.kit = &kit;
    r.display.ITECP = 1;
    r.clock.TSTEADY = 1.0f;
    reset_sample(r);
    r.clock.TFLOW = 1.0e-4f;
    // Cell 1: a single molecule sample; cell 2: few collisions; cell 3: many
    // collisions; cell 4: outside the flow-disturbance boundary.
    r.clock.NSAMPL = 1;
    r.sums.FSUM(F_COUNT, 1, 1) = 1;
    r.sums.FSUM(F_WEIGHT, 1, 1) = 1;
    r.sums.FSUM(F_U, 1, 1) = 10;
    r.sums.FSUM(F_UU, 1, 1) = 100;
    for (int C = 2; C <= 3; ++C) {
        r.sums.FSUM(F_COUNT, C, 1) = r.sums.FSUM(F_WEIGHT, C, 1) = 20;
        r.sums.FSUM(F_UU, C, 1) = r.sums.FSUM(F_VV, C, 1) = r.sums.FSUM(F_WW, C, 1) = 20 * 1.0e5;
    }
    r.sums.CNCOL(2) = 2;
    r.sums.CSEP(2) = 1.0e-4;
    r.sums.CNCOL(3) = 500;
    r.sums.CSEP(3) = 500 * 1.0e-5;
    r.grid.RCELL(VOLUME, 4) = 0.0f;
    r.prob.SVX = 100.0f;
    r.stream.SMACH = 0.3f;
    output_results(r);
    const auto& V = r.results.VAR;
    EXPECT_FLOAT_EQ(V(8, 1), 1.0f);  // translational temperature of a single sample
    EXPECT_FLOAT_EQ(V(14, 2), 1.0e10f);
    EXPECT_FLOAT_EQ(V(16, 2), 0.0f);
    EXPECT_GT(V(15, 2), 1.0e10f);
    EXPECT_FLOAT_EQ(r.grid.RCELL(HALF_INTERVAL, 2), 2.0f * r.clock.DTMI);
    // Cell 3: mean collision time 20 * 0.5 * 1e-4 / 500, interval a third of it.
    float mct = 20.0f * 0.5f * 1.0e-4f / 500.0f;
    EXPECT_FLOAT_EQ(V(14, 3), mct);
    EXPECT_FLOAT_EQ(r.grid.RCELL(HALF_INTERVAL, 3), mct / 6.0f);
    float mfp = 0.92132f * std::sqrt(3.0e5f) * mct;
    EXPECT_NEAR(V(15, 3), mfp, 1e-5 * mfp);
    EXPECT_NEAR(V(16, 3), 1.0e-5f / mfp, 1e-5f / mfp * 1e-5);
    EXPECT_FLOAT_EQ(r.clock.WCSMFP, V(16, 3));
    // DTM: the smallest whole interval, at most twice its old value.
    EXPECT_FLOAT_EQ(r.clock.DTM, std::min(2.0e-6f, mct / 3.0f));
    // Cell 4 holds the stream.
    EXPECT_FLOAT_EQ(V(3, 4), r.prob.SND);
    EXPECT_FLOAT_EQ(V(5, 4), 100.0f);
    EXPECT_FLOAT_EQ(V(12, 4), 0.3f);
    EXPECT_FLOAT_EQ(V(14, 4), -1.0f);
    EXPECT_FLOAT_EQ(V(19, 4), 100.0f);
}

TEST(OutputResults, SampleDriftTest) {
    struct Case {
        float tsmpi;     // start of the sample; TFLOW = 1.0
        int nmsi;
        const char* message;  // nullptr: no reset
    };
    const char* six = "Sample reset due to molecule number change by six standard deviations";
    const char* eight = "Sample reset due to molecule number change by eight standard deviations";
    for (Case c : {Case{0.6f, 10700, six}, Case{0.4f, 10700, nullptr}, Case{0.4f, 10900, eight},
                   Case{0.6f, 10500, nullptr}, Case{0.6f, 9300, six}}) {
        test::TempDir dir;
        vorta::Run r;
        RecordingKit kit;
        test::BoxSpec b;
        b.per_cell = 3;
        test::make_box(r, b);
        r.kit = &kit;
        r.display.ITECP = 1;
        r.prob.ISTEADY = 1;
        r.clock.IWMODE = 0;
        r.clock.TSTEADY = 0.5f;  // steady: the sample is kept unless the test resets it
        r.clock.TFLOW = 1.0f;
        r.clock.TSMPI = c.tsmpi;
        r.clock.NMSI = c.nmsi;
        r.clock.NSAMPL = 7;
        r.store.NMOL = 10000;
        output_results(r);
        std::string logged;
        for (const auto& call : kit.calls)
            if (call.kind == "log") logged = call.text;
        if (c.message) {
            EXPECT_EQ(logged, c.message);
            EXPECT_EQ(r.clock.NSAMPL, 0);
            EXPECT_EQ(r.clock.NMSI, 10000);
        } else {
            EXPECT_EQ(logged, "");
            EXPECT_EQ(r.clock.NSAMPL, 7);
        }
        ASSERT_FALSE(kit.calls.empty());
        EXPECT_EQ(kit.calls.back().kind, "output");
        r.store.NMOL = 3;
    }
}

// One cell of 400 molecules with memory for 1600 (three quarters: 1200, factor
// 3), steady flow provisionally from 1 ms, at flow time 0.6 ms.
void make_approach_case(vorta::Run& r, RecordingKit& kit) {
    test::BoxSpec b;
    b.per_cell = 400;
    test::make_box(r, b);
    test::set_step(r, 1.0e-6f);
    r.kit = &kit;
    r.display.ITECP = 1;
    r.prob.MEMMOL = 1600;
    r.clock.TSTEADY = 1.0e-3f;
    r.clock.TFLOW = 0.6e-3f;
}

TEST(OutputResults, ApproachToSteadyFlowRefinesTheStepAndFillsTheMemory) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    make_approach_case(r, kit);
    r.clock.NMINI = 401;
    r.clock.TSMPI = 0.5e-3f;
    r.clock.NMSI = 400;
    float fnum = r.prob.FNUM;
    // Without the windowed mode no steady decision is taken.
    r.clock.IWMODE = 0;
    output_results(r);
    EXPECT_EQ(r.prob.NMVMCT, 3);
    EXPECT_FLOAT_EQ(r.clock.TSTEADY, 1.0e-3f);
    // Settled molecule number after half the steady time.
    r.clock.IWMODE = 1;
    r.clock.NMINI = 401;
    float dtm = r.clock.DTM * 2.0f;  // no cell has collision times: DTM doubles first
    output_results(r);
    EXPECT_FLOAT_EQ(r.clock.TSTEADY, 0.6e-3f / 0.85f);
    EXPECT_EQ(r.prob.NMVMCT, 6);
    EXPECT_FLOAT_EQ(r.clock.DTM, 3.0f * dtm / 6.0f);
    EXPECT_NEAR(r.store.NMOL, 1200, 60);
    EXPECT_FLOAT_EQ(r.prob.FNUM, fnum / 3.0f);
    bool told = false;
    for (const auto& call : kit.calls)
        told = told || call.text == "Molecules are being increased by factor  3.00000    ";
    EXPECT_TRUE(told);
    // Steady now: the sample reset at the end happens only after a drift.
    EXPECT_EQ(r.clock.NMINI, 400);
}

// What the start of a run says about the steady flow to come agrees with the
// approach: TSTEADY never comes before the earliest steady time forecast, and
// the approach fills the memory allowance with the molecules forecast.
TEST(OutputResults, ForecastsOfTheApproachToSteadyFlow) {
    struct Case {
        const char* name;
        int iwmode, nmvmct;
        float tflow;
        float earliest;  // forecast steady time [s] for TSTEADY 1e-3 s
        int molecules;   // forecast molecules for 400 now and 1600 allowed
    };
    const Case cases[] = {
        {"approach to come, before half the steady time", 1, 3, 0.3e-3f, 0.5e-3f / 0.85f, 1200},
        {"approach to come, after half the steady time", 1, 3, 0.6e-3f, 0.6e-3f / 0.85f, 1200},
        {"approach made", 1, 6, 0.6e-3f, 1.0e-3f, 400},
        {"no steering", 0, 3, 0.6e-3f, 1.0e-3f, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        vorta::Run r;
        RecordingKit kit;
        make_approach_case(r, kit);
        r.prob.NMVMCT = c.nmvmct;
        r.clock.IWMODE = c.iwmode;
        r.clock.TFLOW = c.tflow;
        r.clock.TSMPI = 0.5f * c.tflow;
        r.clock.NMSI = r.clock.NMINI = r.store.NMOL;
        EXPECT_FLOAT_EQ(earliest_steady_time(r), c.earliest);
        EXPECT_EQ(molecules_after_approach(r), c.molecules);
        // A settled molecule number at this output moves TSTEADY no earlier than forecast.
        const float earliest = earliest_steady_time(r);
        output_results(r);
        EXPECT_GE(r.clock.TSTEADY, earliest);
    }
}

}  // namespace
}  // namespace vorta
