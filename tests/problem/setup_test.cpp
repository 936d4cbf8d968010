// The run set-up: its figures against values worked out by hand, its grade of
// the memory allowance, its window texts and the problem data file it writes.
#include "problem/setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <utility>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/run.hpp"
#include "problem/data_file.hpp"
#include "support/fixtures.hpp"

using namespace vorta;

namespace {

// Number density whose mean free path (reference diameter 4.0E-10 m) is lambda.
float density_for(double lambda) { return static_cast<float>(1.0 / (std::sqrt(2.0) * 3.14159265 * 1.6e-19 * lambda)); }

// A working section [0, xlen] x [0, ylen] without surfaces, air at 300 K.
CaseDescription box_case(float xlen, float ylen, float mb, double lambda, float u = 1000.0f) {
    CaseDescription c;
    c.memory_mb = mb;
    c.XMAX = xlen;
    c.YMAX = ylen;
    c.SND = density_for(lambda);
    c.STMP = 300.0f;
    c.SVX = u;
    return c;
}

Segment line_to(float xe, float ye) {
    Segment s;
    s.type = 1;
    s.xe = xe;
    s.ye = ye;
    return s;
}

}  // namespace

TEST(SetupFigures, MemoryGivesTenThousandMoleculesPerMegabyte) {
    Options o;
    EXPECT_EQ(estimate_run(box_case(1, 1, 20.0f, 0.005), o).MEMMOL, 200000);
    EXPECT_EQ(estimate_run(box_case(1, 1, 69.9f, 0.005), o).MEMMOL, 699000);
    EXPECT_EQ(estimate_run(box_case(1, 1, 0.5f, 0.005), o).MEMMOL, 5000);
    // 20 MB: the flow starts with a quarter, 50 000 molecules, over the area.
    SetupEstimates e = estimate_run(box_case(1, 1, 20.0f, 0.005), o);
    EXPECT_NEAR(e.FNUM, e.area * density_for(0.005) / 50000.0, 1e-6 * e.FNUM);
}

TEST(SetupFigures, MoleculesPerSquareMeanFreePath) {
    // 1 m x 0.5 m, lambda 5 mm: 20 000 square mean free paths; 20 MB -> 10 each.
    SetupEstimates e = estimate_run(box_case(1.0f, 0.5f, 20.0f, 0.005), Options{});
    EXPECT_NEAR(e.lambda, 0.005, 1e-6);
    EXPECT_NEAR(e.nsq, 10.0, 1e-3);
    // A flow-disturbance boundary cuts off the corner above it.
    CaseDescription c = box_case(1.0f, 0.5f, 20.0f, 0.005);
    c.IFDB = 1;
    c.YFDB = 0.3f;
    c.XFDB = 0.4f;
    EXPECT_NEAR(estimate_run(c, Options{}).area, 0.5 - 0.5 * 0.2 * 0.4, 1e-6);
}

TEST(SetupFigures, BaseGridFollowsTheMeanFreePath) {
    // 100 MB on a unit square: NX = INT(sqrt(1e6/30)) = 182 before the mean free path tests.
    struct Case {
        double cell_in_mfp;  // width of a 182-division cell in mean free paths
        int NX;
    } cases[] = {{0.1, 91}, {1.0, 182}, {8.0, 364}, {0.25, 182}, {3.5, 182}};
    for (auto k : cases) {
        SetupEstimates e = estimate_run(box_case(1, 1, 100.0f, 1.0 / (182.0 * k.cell_in_mfp)), Options{});
        EXPECT_EQ(e.NX, k.NX) << "cell of " << k.cell_in_mfp << " mean free paths";
        EXPECT_EQ(e.NY, k.NX);
        EXPECT_FLOAT_EQ(e.dx, 1.0f / static_cast<float>(k.NX));
    }
    // Allowances below 70 MB get 1.4 times as many divisions: 152 -> 212 at 69.9 MB, none at 70 MB.
    EXPECT_EQ(estimate_run(box_case(1, 1, 69.9f, 1.0 / 152), Options{}).NX, 212);
    EXPECT_EQ(estimate_run(box_case(1, 1, 70.0f, 1.0 / 152), Options{}).NX, 152);
    // A section twice as wide as high: NX = INT(sqrt(1e6/30 * 2)) = 258, NY = 129.
    SetupEstimates w = estimate_run(box_case(2, 1, 100.0f, 2.0 / 258), Options{});
    EXPECT_EQ(w.NX, 258);
    EXPECT_EQ(w.NY, 129);
}

TEST(SetupFigures, TinyAllowanceStillGivesOneCell) {
    SetupEstimates e = estimate_run(box_case(1, 0.001f, 0.001f, 1.0), Options{});
    EXPECT_EQ(e.MEMMOL, 10);
    EXPECT_GE(e.NX, 1);
    EXPECT_GE(e.NY, 1);
    EXPECT_TRUE(std::isfinite(e.dx));
}

TEST(SetupFigures, ReferenceTimeUsesSoundSpeedOnlyWhenSubsonic) {
    // Unit square: TIMREF = 0.5 (1 + 1) / c = 1 / c; a = sqrt(1.93242E-23 T / 4.81E-26) = 347.167 m/s at 300 K.
    SetupEstimates sub = estimate_run(box_case(1, 1, 100.0f, 1.0 / 182, 100.0f), Options{});
    EXPECT_NEAR(sub.a, 347.167, 0.01);
    EXPECT_NEAR(sub.M, 100.0 / 347.167, 1e-5);
    EXPECT_NEAR(sub.TIMREF, 1.0 / 347.167, 1e-8);
    SetupEstimates sup = estimate_run(box_case(1, 1, 100.0f, 1.0 / 182, 1000.0f), Options{});
    EXPECT_NEAR(sup.TIMREF, 1.0e-3, 1e-9);
    EXPECT_NEAR(sup.T0, (sup.M * sup.M / 5.0 + 1.0) * 300.0, 1e-3);
    // Samples: INT(0.2 TIMREF / (dx / c)) = INT(0.2 * 182) = 36 in both cases.
    EXPECT_EQ(sub.NSPOI, 36);
    EXPECT_EQ(sup.NSPOI, 36);
    EXPECT_NEAR(sup.steady_time, 5.0e-3, 1e-8);
    // A very slow stream on a coarse grid still samples once per interval.
    SetupEstimates coarse = estimate_run(box_case(1, 1, 0.01f, 0.5, 10.0f), Options{});
    EXPECT_EQ(coarse.NSPOI, 1);
}

TEST(SetupFigures, AxiallySymmetricWeighting) {
    // 2 m x 1 m, 100 MB: NX 258, NY 129; reference radius YMAX / NY, FNUM times 5 YMAX / NY.
    CaseDescription c = box_case(2, 1, 100.0f, 2.0 / 258);
    c.flow_type = 1;
    c.sides[2] = 1;
    SetupEstimates e = estimate_run(c, Options{});
    ASSERT_EQ(e.NY, 129);
    EXPECT_FLOAT_EQ(e.RWREF, 1.0f / 129.0f);
    const double plane_fnum = c.SND * 2.0 / 250000.0;
    EXPECT_NEAR(e.FNUM, plane_fnum * 5.0 / 129.0, 1e-5 * e.FNUM);
    c.flow_type = 0;
    EXPECT_NEAR(estimate_run(c, Options{}).FNUM, plane_fnum, 1e-5 * plane_fnum);
}

TEST(SetupFigures, LayersThinWithTheSurfaceCellDivisor) {
    CaseDescription c = box_case(1, 1, 100.0f, 1.0 / 182);
    for (auto [khcell, layers] : {std::pair{1, 8}, {2, 11}, {3, 12}}) {
        Options o;
        o.KHCELL = khcell;
        SetupEstimates e = estimate_run(c, o);
        EXPECT_EQ(e.layers, layers) << "KHCELL " << khcell;
        EXPECT_FLOAT_EQ(e.depth, 7.9f * e.dx);
    }
}

TEST(SetupFigures, SegmentLengths) {
    // Lines by their length; arcs by radius times the angle turned in their own direction.
    CaseSurface s;
    Segment a;
    a.type = 1;
    a.xs = 0;
    a.ys = 0;
    a.xe = 3;
    a.ye = 4;
    s.segments = {a};
    EXPECT_FLOAT_EQ(segment_length(s, 0), 5.0f);

    auto arc = [](int type, float t0, float t1) {
        CaseSurface cs;
        Segment g;
        g.type = type;
        g.xc = 1;
        g.yc = 2;
        g.xs = 1 + 2 * std::cos(t0);
        g.ys = 2 + 2 * std::sin(t0);
        g.xe = 1 + 2 * std::cos(t1);
        g.ye = 2 + 2 * std::sin(t1);
        cs.segments = {g};
        return segment_length(cs, 0);
    };
    const float pi = 3.14159265f;
    EXPECT_NEAR(arc(-2, 0.5f, 2.0f), 2 * 1.5, 1e-5);             // anticlockwise, no wrap
    EXPECT_NEAR(arc(2, 2.0f, 0.5f), 2 * 1.5, 1e-5);              // clockwise, no wrap
    EXPECT_NEAR(arc(2, 0.5f, 2.0f), 2 * (2 * pi - 1.5), 1e-4);   // clockwise through angle 0
    EXPECT_NEAR(arc(-2, 6.0f, 5.9f), 2 * (2 * pi - 0.1), 1e-4);  // anticlockwise through angle 0
    EXPECT_NEAR(arc(-2, 1.0f, 1.0f), 2 * 2 * pi, 1e-4);          // end on start: a full circle
    EXPECT_NEAR(arc(2, 1.0f, 1.0f), 2 * 2 * pi, 1e-4);

    // Later segments start at the end of the one before.
    CaseSurface two;
    two.segments = {a, line_to(3, 10)};
    EXPECT_FLOAT_EQ(segment_length(two, 1), 6.0f);
}

TEST(SetupFigures, PointsPerSegment) {
    // Base cells of 0.01 m: a 0.1 m line gets INT(10 + 1) = 11 points, a half circle of
    // radius 0.05 m INT(15.708 + 1) = 16; the surface has 1 + 11 + 16 points.
    CaseDescription c = box_case(1, 1, 100.0f, 1.0 / 100);
    ASSERT_EQ(estimate_run(c, Options{}).NX, 182);
    c = box_case(1, 1, 100.0f, 0.01 * 182 / 100);  // cells of 1.82 mean free paths: NX stays 182
    CaseSurface s;
    Segment g;
    g.type = 1;
    g.xs = 0.3f;
    g.ys = 0.5f;
    g.xe = 0.4f;
    g.ye = 0.5f;
    Segment h;
    h.type = -2;
    h.xc = 0.4f;
    h.yc = 0.55f;
    h.xe = 0.4f;
    h.ye = 0.6f;
    s.segments = {g, h};
    c.surfaces = {s};
    SetupEstimates e = estimate_run(c, Options{});
    const float dx = 1.0f / 182.0f;
    int n1 = static_cast<int>(0.1f / dx + 1.0f), n2 = static_cast<int>(0.05f * 3.14159265f / dx + 1.0f);
    EXPECT_EQ(n1, 19);
    EXPECT_EQ(n2, 29);
    EXPECT_EQ(e.segment_points[0], (std::vector<int>{n1, n2}));
    EXPECT_EQ(e.surface_points[0], 1 + n1 + n2);
    EXPECT_EQ(e.NOUTST, 25);
}

TEST(SetupGrade, BoundariesOfTheGrades) {
    struct Case {
        float nsq;
        const char* title;
        int icon;
        bool stops;
    } cases[] = {
        {0.99f, "Inadequate computer resources", ICON_ERROR, true},
        {1.0f, "Very marginal computer resources", ICON_WARNING, false},
        {9.99f, "Very marginal computer resources", ICON_WARNING, false},
        {10.0f, "Marginal computer resources", ICON_WARNING, false},
        {29.99f, "Marginal computer resources", ICON_WARNING, false},
        {30.0f, "Adequate computer resources", ICON_INFO, false},
        {99.99f, "Adequate computer resources", ICON_INFO, false},
        {100.0f, "More than adequate computer resources", ICON_INFO, false},
    };
    for (auto k : cases) {
        ResourceGrade g = grade_resources(k.nsq);
        EXPECT_STREQ(g.title, k.title) << k.nsq;
        EXPECT_EQ(g.icon, k.icon) << k.nsq;
        EXPECT_EQ(g.stops, k.stops) << k.nsq;
    }
    EXPECT_STREQ(grade_resources(10.0f).sentence, "  This number should be adequate.");
    EXPECT_STREQ(grade_resources(0.5f).sentence, "  This number is clearly insufficient for a good calculation.");
}

TEST(SetupRun, TextsBoxAndDataFile) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    r.kit = &kit;
    // 1 m x 0.5 m, lambda 5 mm, 20 MB: 10 molecules per square mean free path.
    CaseDescription c = box_case(1.0f, 0.5f, 20.0f, 0.005, 100.0f);
    set_up_run(r, c);
    EXPECT_EQ(r.prob.MEMMOL, 200000);

    // Texts at their window positions.
    const std::string t1 = "Maximum number of molecules is set to";
    EXPECT_EQ(kit.line_at(300), t1 + " " + std::string("    200000"));
    bool at_offset = false;
    for (const auto& call : kit.calls)
        if (call.kind == "text" && call.y == 300 && call.text == "    200000")
            at_offset = call.x == 100 + kit.text_width(t1) + 150;
    EXPECT_TRUE(at_offset);
    EXPECT_EQ(kit.line_at(600), "(Program can extend this number if memory is available.)");
    EXPECT_NE(kit.line_at(900).find("  divisions in the x, y directions"), std::string::npos);
    EXPECT_EQ(kit.line_at(1200), "");
    EXPECT_EQ(kit.line_at(1500).rfind("Steady flow provisionally set to", 0), 0u);
    EXPECT_NE(kit.line_at(1500).find("seconds"), std::string::npos);
    EXPECT_EQ(kit.line_at(1800), "(Program may reset this time)");
    EXPECT_EQ(kit.line_at(2100), "A two-species ideal gas model is employed");

    // Exactly at the boundary of 10: "Marginal", with the number in 12 characters.
    const auto* box = kit.last_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "Marginal computer resources");
    EXPECT_EQ(box->icon, ICON_WARNING);
    EXPECT_EQ(box->text.rfind("The number of simulated molecules in a square mean free path is ", 0), 0u);
    EXPECT_NE(box->text.find("  This number should be adequate."), std::string::npos);

    // No surfaces: steady flow after one output interval.
    vorta::Run back;
    read_problem_data(back);
    EXPECT_EQ(back.prob.NOUTST, 1);
    EXPECT_EQ(back.prob.ISTEADY, 1);
    EXPECT_FLOAT_EQ(back.prob.OUTINT, 0.2f);
    EXPECT_EQ(back.prob.NMVMCT, 3);
    EXPECT_EQ(back.store.MNM, 200000);
    EXPECT_EQ(back.gas.GASOPT, 1);
}

TEST(SetupRun, HotStreamChoosesTheReactingGas) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    r.kit = &kit;
    // M about 7.2 at 300 K: T0 = 300 (1 + M^2/5) > 3000 K.
    set_up_run(r, box_case(1, 1, 100.0f, 1.0 / 182, 2500.0f));
    EXPECT_EQ(kit.line_at(2100), "A five-species real gas model is employed");
    vorta::Run back;
    read_problem_data(back);
    EXPECT_EQ(back.gas.GASOPT, 4);
    EXPECT_EQ(back.gas.NSPEC, 5);
}

TEST(SetupRun, InsufficientAllowanceStopsAfterTheBox) {
    test::TempDir dir;
    vorta::Run r;
    RecordingKit kit;
    r.kit = &kit;
    // 0.99 molecules per square mean free path.
    CaseDescription c = box_case(1.0f, 0.5f, 1.98f, 0.005);
    try {
        set_up_run(r, c);
        FAIL() << "the set-up went on";
    } catch (const Fatal& e) {
        EXPECT_NE(std::string(e.what()).find("clearly insufficient"), std::string::npos);
    }
    const auto* box = kit.last_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "Inadequate computer resources");
    EXPECT_EQ(box->icon, ICON_ERROR);
    EXPECT_NE(box->text.find("0.990000"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("ZARND.DAT"));  // no half-written data file
}

TEST(SetupRun, SurfaceRegionAndLayersReachTheDataFile) {
    for (int khcell : {1, 2, 3}) {
        test::TempDir dir;
        vorta::Run r;
        r.opt.KHCELL = khcell;
        CaseDescription c = box_case(1, 1, 100.0f, 1.0 / 182);
        CaseSurface s;
        Segment g;
        g.type = -2;
        g.xc = 0.5f;
        g.yc = 0.5f;
        g.xs = 0.6f;
        g.ys = 0.5f;
        g.xe = 0.6f;
        g.ye = 0.5f;
        s.segments = {g};
        s.temperature_code = 500.0f;
        c.surfaces = {s};
        set_up_run(r, c);
        read_problem_data(r);
        const int layers[] = {0, 8, 11, 12};
        EXPECT_EQ(r.prob.NLAY(1), layers[khcell]);
        EXPECT_EQ(r.prob.LRATIO(1), khcell);
        EXPECT_EQ(r.prob.LAYW(1, 1), layers[khcell] - 1);
        EXPECT_EQ(r.prob.LAYW(layers[khcell], 1), (layers[khcell] - 1) * khcell);
        EXPECT_FLOAT_EQ(r.prob.DEPTH(1), 7.9f / 182.0f);
        EXPECT_EQ(r.prob.NOUTST, 25);
        // A full circle of radius 0.1 on cells of 1/182 m: 1 + INT(0.6283 * 182 + 1) points.
        EXPECT_EQ(r.prob.NPTS(1), 1 + static_cast<int>(0.62831855f * 182.0f + 1.0f));
        EXPECT_FLOAT_EQ(r.prob.TSURF(1), 500.0f);
    }
}

TEST(SetupRun, RefusesAnImpossibleCase) {
    test::TempDir dir;
    vorta::Run r;
    CaseDescription c = box_case(1, 1, 10.0f, 0.01);
    c.XMAX = c.XMIN;
    EXPECT_THROW(set_up_run(r, c), Fatal);
    c = box_case(1, 1, 10.0f, 0.01);
    c.STMP = 0.0f;
    EXPECT_THROW(set_up_run(r, c), Fatal);
    c = box_case(1, 1, 10.0f, 0.01);
    c.surfaces.push_back(CaseSurface{});
    EXPECT_THROW(set_up_run(r, c), Fatal);
    // More molecules than the store can number, and a surface of 10^9 cell widths.
    c = box_case(1, 1, 1.0e6f, 0.01);
    EXPECT_THROW(set_up_run(r, c), Fatal);
    c = box_case(1, 1, 10.0f, 0.01);
    CaseSurface s;
    Segment g;
    g.xe = 1.0e7f;
    s.segments = {g};
    c.surfaces = {s};
    EXPECT_THROW(set_up_run(r, c), Fatal);
    EXPECT_FALSE(std::filesystem::exists("ZARND.DAT"));
}

// A case the readers accept but whose grid or surface points the tables could
// not hold is refused before anything is written; the most elongated section
// accepted still gives a grid within the base-cell limit of the problem data.
TEST(SetupRun, RefusesWhatTheTablesCannotHold) {
    for (auto [xlen, ylen] : {std::pair{1.0f, 1.0e-7f}, std::pair{1.0e-7f, 1.0f}}) {
        SetupEstimates e = estimate_run(box_case(xlen, ylen, MAX_MEMORY_MB, 1.0e-9), Options{});
        EXPECT_LE(static_cast<double>(e.NX) * e.NY, MAX_BASE_CELLS) << xlen << " x " << ylen;
    }
    try {
        estimate_run(box_case(1.0f, 1.0e-8f, 100.0f, 0.01), Options{});
        FAIL() << "a section 1e8 times as long as high was set up";
    } catch (const Fatal& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Data Error: the working section is more than 1e+07 times as long one way as the other: the base "
                  "cells would not fit in memory");
    }

    // Twenty surfaces share 10 million points: 500 000 each. A line of 3000 m at
    // base cells of 1/182 m needs some 546 000.
    CaseDescription c = box_case(1, 1, 100.0f, 0.01 * 182 / 100);
    ASSERT_EQ(estimate_run(c, Options{}).NX, 182);
    for (int s = 0; s < 20; ++s) {
        CaseSurface surface;
        surface.segments = {line_to(s == 0 ? 3000.0f : 0.5f, 0.0f)};
        c.surfaces.push_back(surface);
    }
    try {
        estimate_run(c, Options{});
        FAIL() << "a surface of more points than the tables hold was set up";
    } catch (const Fatal& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Data Error: surface 1 would have more than 500000 points at one "
                                              "base-cell width (",
                                              0),
                  0u)
            << e.what();
    }
    c.surfaces.resize(2);  // 5 million points each
    EXPECT_EQ(estimate_run(c, Options{}).surface_points[0], 1 + static_cast<int>(3000.0f / (1.0f / 182.0f) + 1.0f));
}
