// Case files: the reader's line format and errors, the search for the
// demonstration cases, and every demonstration case set up and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/run.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"
#include "support/fixtures.hpp"

using namespace vorta;

namespace {

// Goes straight to the source tree instead of through demo_case_path, so a VODEMO file in the
// working directory cannot take the place of the supplied one.
std::string demo_file(int k) { return std::string(VORTA_SOURCE_DIR) + "/data/VODEMO" + std::to_string(k) + ".DAT"; }

// Entry i holds file line i + 1, without its newline. A newline at the end of the file adds no
// empty entry.
std::vector<std::string> lines_of(const std::string& path) {
    std::istringstream in(test::read_text(path));
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Puts back the newlines that lines_of removed, including one after the last line, so an edited
// vector can be written out as a case file again.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

// The Fatal text of reading `text` as a case file, or "" when it reads.
std::string case_error(const std::string& text) {
    // The name is relative and each call overwrites the previous text, so callers create a TempDir
    // first. The expected messages begin with this same name.
    test::write_text("CASE.DAT", text);
    try {
        // The case itself is dropped. An exception of another type than Fatal passes through and
        // fails the calling test.
        read_case("CASE.DAT");
    } catch (const Fatal& e) {
        return e.what();
    }
    return "";
}

// Distance from (x, y) to the segment (x1, y1)-(x2, y2).
double to_segment(double x, double y, double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the segment, held to 0..1 so that points
    // beyond an end measure to that end. For (2, 1) and the segment (0, 0)-(1, 0), t = 2 becomes 1
    // and the distance is hypot(1, 1) = 1.414. A segment of zero length would divide by zero, so t
    // = 0 measures to its start.
    double t = l2 > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(x - x1 - t * dx, y - y1 - t * dy);
}

}  // namespace

// With no surfaces there are no segment or temperature lines to skip. The stream values at the end
// come out right only if the reader stays in step after the count of 0.
TEST(CaseFile, NoSurfacesReadsTheDisturbanceFlagAfterLine33) {
    CaseDescription c = read_case(test::fixture("case_no_surface.DAT"));
    EXPECT_FLOAT_EQ(c.memory_mb, 2.0f);
    EXPECT_EQ(c.flow_type, 0);
    EXPECT_FLOAT_EQ(c.XMIN, -0.1f);
    EXPECT_FLOAT_EQ(c.XMAX, 0.1f);
    EXPECT_FLOAT_EQ(c.YMIN, 0.0f);
    EXPECT_FLOAT_EQ(c.YMAX, 0.1f);
    EXPECT_EQ(c.sides[0], 3);
    EXPECT_EQ(c.sides[1], 4);
    EXPECT_EQ(c.sides[2], 2);
    EXPECT_EQ(c.sides[3], 3);
    EXPECT_TRUE(c.surfaces.empty());
    EXPECT_EQ(c.IFDB, 0);
    EXPECT_FLOAT_EQ(c.SND, 1.0e21f);
    EXPECT_FLOAT_EQ(c.STMP, 250.0f);
    EXPECT_FLOAT_EQ(c.SVX, 600.0f);
    EXPECT_FLOAT_EQ(c.SVY, 0.0f);
}

TEST(CaseFile, TwoArcClosedSurfaceListsItsStartOnce) {
    CaseDescription c = read_case(test::fixture("case_two_arcs.DAT"));
    ASSERT_EQ(c.surfaces.size(), 1u);
    const CaseSurface& s = c.surfaces[0];
    // Fatal on failure, because the checks below index both segments.
    ASSERT_EQ(s.segments.size(), 2u);
    EXPECT_EQ(s.segments[0].type, -2);
    EXPECT_FLOAT_EQ(s.segments[0].xs, 0.01f);
    EXPECT_FLOAT_EQ(s.segments[0].xe, -0.01f);
    // The second arc ends where the first began, which closes the circle of radius 0.01.
    EXPECT_FLOAT_EQ(s.segments[1].xe, 0.01f);
    EXPECT_FLOAT_EQ(s.temperature_code, -2.0f);
    EXPECT_EQ(c.IFDB, 1);
    EXPECT_FLOAT_EQ(c.YFDB, 0.02f);
    EXPECT_FLOAT_EQ(c.XFDB, -0.02f);
    EXPECT_FLOAT_EQ(c.SVX, 700.0f);

    // Set up and read back: a closed circle of points, first and last on (0.01, 0).
    test::TempDir dir;
    // The qualified name is needed inside a test body: testing::Test has its own member named Run,
    // which would be found before the type.
    vorta::Run r;
    // The set-up must come first, since it writes the problem data file that read_problem_data
    // then loads into the same run.
    set_up_run(r, c);
    read_problem_data(r);
    const int n = r.prob.NPTS(1);
    // Points count from 1. The first is the given start and is compared as a float; the last is
    // held to a tolerance of 1e-7, one part in 100000 of the radius.
    EXPECT_FLOAT_EQ(r.prob.XSI(1, 1), 0.01f);
    EXPECT_NEAR(r.prob.XSI(n, 1), 0.01f, 1e-7);
    EXPECT_NEAR(r.prob.YSI(n, 1), 0.0f, 1e-7);
    for (int p = 1; p <= n; ++p) EXPECT_NEAR(std::hypot(r.prob.XSI(p, 1), r.prob.YSI(p, 1)), 0.01, 1e-7);
    EXPECT_EQ(r.prob.IFDB, 1);
    EXPECT_FLOAT_EQ(r.prob.XFDB, -0.02f);
}

TEST(CaseFile, BadFilesNameTheFileLineAndWhatWasExpected) {
    test::TempDir dir;
    const auto good = lines_of(test::fixture("case_two_arcs.DAT"));
    // The unedited file has to read without error; otherwise a message below could come from the
    // fixture and not from the edit.
    ASSERT_EQ(case_error(joined(good)), "");
    // Takes the line number as the messages count it, from 1, and edits a copy, so every case
    // differs from the good file in one line.
    auto with = [&](std::size_t line, const std::string& text) {
        auto v = good;
        v[line - 1] = text;
        return joined(v);
    };
    struct Case {
        std::string text, message;
    } cases[] = {
        {with(6, "four MB"),
         "CASE.DAT, line 6: expected the memory allowance for molecules in MB (a number), found \"four\""},
        {with(7, "2"), "line 7: the flow type must be 0 (plane) or 1 (axially symmetric), found 2"},
        {with(11, "5"), "line 11: the side code at minimum x must be 1, 2, 3 or 4, found 5"},
        {with(15, "-0.05"), "line 15: XMAX must be larger than XMIN"},
        {with(33, "-1"), "line 33: the number of surfaces cannot be negative"},
        {with(35, "0"), "line 35: surface 1 needs at least one segment, found 0"},
        {with(37, "3"), "line 37: the type of segment 1 of surface 1 must be 1, 2 or -2, found 3"},
        {with(42, "y"), "line 42: expected the arc centre y of segment 1 of surface 1 (a number), found \"y\""},
        {with(65, "2"), "line 65: the flow-disturbance boundary flag must be 0 or 1, found 2"},
        {with(71, "0."), "line 71: the stream number density must be positive"},
        {with(71, "1e31"), "line 71: the stream number density must lie between 1 and 1e+30 per m3, found 1e+31"},
        {with(73, "1e-3"), "line 73: the stream temperature must lie between 0.01 and 1e+05 K, found 0.001"},
        {with(75, "1e30"), "line 75: the stream velocity in x must lie between -1e+05 and 1e+05 m/s, found 1e+30"},
        {with(48, "-0.0101"), "line 50: Line 1 arc segment 1 ends are not on circle centered at 0 0"},
        {with(44, "2e6"), "line 44: the start x of surface 1 must lie between -1e+06 and 1e+06 m, found 2e+06"},
        {with(63, "1e-3"),
         "line 63: the wall temperature of surface 1 must lie between 0.01 and 1e+05 K (codes from -1.5 to 0 give "
         "specular reflection), found 0.001"},
        {with(67, "0.05"), "line 67: YFDB must lie between -0.04 and 0.04 m (YMIN and YMAX), found 0.05"},
        {with(33, "10001"), "line 33: the number of surfaces must lie between 0 and 10000, found 10001"},
        {with(15, "1e6"),
         "line 25: the working section, 1000000.06 m by 0.08 m, is more than 1e+07 times as long one way as the other: "
         "the set-up's base cells would not fit in memory"},
        {joined(std::vector<std::string>(good.begin(), good.begin() + 50)),
         "CASE.DAT, line 51: the case file ends where a label line was expected"},
        {joined(std::vector<std::string>(good.begin(), good.begin() + 3)),
         "line 4: the case file ends where the title"},
    };
    for (const auto& k : cases) {
        std::string e = case_error(k.text);
        // A substring search, so most entries can leave out the file name, and the last one stops
        // before the end of the message.
        EXPECT_NE(e.find(k.message), std::string::npos) << "got: " << e;
    }
    // This proves that something is thrown. The try block below checks the wording alone and would
    // pass silently if the read succeeded.
    EXPECT_THROW(read_case("NOSUCH.DAT"), Fatal);
    try {
        read_case("NOSUCH.DAT");
    } catch (const Fatal& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open the case file NOSUCH.DAT");
    }
}

TEST(CaseFile, ArcsFollowTheRuleOfTheProblemDataFile) {
    // An arc end 0.05 % off the circle is taken by the case reader and by the
    // problem data reader after the set-up; 1 % off, the case reader refuses it
    // at the line of the end, before any problem data file is written.
    test::TempDir dir;
    auto v = lines_of(test::fixture("case_two_arcs.DAT"));
    v[47] = "-0.010005";  // end x of segment 1
    test::write_text("CASE.DAT", joined(v));
    vorta::Run r;
    set_up_run(r, read_case("CASE.DAT"));
    EXPECT_NO_THROW(read_problem_data(r));
    v[47] = "-0.0101";
    EXPECT_EQ(case_error(joined(v)), "CASE.DAT, line 50: Line 1 arc segment 1 ends are not on circle centered at 0 0");
}

TEST(DemoCases, FoundInTheWorkingDirectoryFirst) {
    test::TempDir dir;
    // Must be looked up before the local copy is written below, while the search still has to fall
    // back to the installed file.
    std::string installed = demo_case_path(1);
    EXPECT_TRUE(std::filesystem::exists(installed)) << installed;
    EXPECT_NE(installed, "VODEMO1.DAT");
    test::write_text("VODEMO1.DAT", test::read_text(installed));
    EXPECT_EQ(demo_case_path(1), "VODEMO1.DAT");
    // Cases 6 and 7 are not supplied: their names come back for the reader to report.
    EXPECT_EQ(demo_case_path(6), "VODEMO6.DAT");
}

// What each demonstration says it models, in mean free paths of the stream.
struct DemoClaim {
    int k;
    int flow_type;
    double mach;
    double size_in_mfp;  // cylinder diameter, plate length, channel height
};

TEST(DemoCases, RoundTripMatchesTheCase) {
    // Case 3 has size 0 because its branch at the end of the test checks no size; it is also the
    // one axially symmetric case.
    const DemoClaim claims[] = {{1, 0, 2.8, 30}, {2, 0, 2.8, 120}, {3, 1, 5.0, 0}, {4, 0, 0.4, 60}, {5, 0, 3.0, 200}};
    for (const auto& claim : claims) {
        SCOPED_TRACE("demonstration case " + std::to_string(claim.k));
        // Created inside the loop, so a problem data file left by one case cannot be read by the
        // next.
        test::TempDir dir;
        CaseDescription c = read_case(demo_file(claim.k));
        vorta::Run r;
        RecordingKit kit;
        // Has to be attached before set_up_run, so that the box shown during the set-up is
        // recorded for the check on its title.
        r.kit = &kit;
        set_up_run(r, c);
        read_problem_data(r);
        // Computed again from the same case and options, to give the expected cell counts,
        // molecule numbers and time step data for the run that was read back.
        const SetupEstimates e = estimate_run(c, r.opt);

        // The allowance is graded at least "Marginal" and fits a laptop.
        EXPECT_GE(e.nsq, 10.0f);
        EXPECT_LE(c.memory_mb, 50.0f);
        ASSERT_NE(kit.last_box(), nullptr);
        // Leaving out the first letter matches both "Very marginal" and "very marginal".
        EXPECT_EQ(kit.last_box()->title.find("ery marginal"), std::string::npos);

        // The run state is the case.
        const Problem& p = r.prob;
        EXPECT_EQ(p.IAXI, c.flow_type);
        EXPECT_EQ(p.IAXI, claim.flow_type);
        EXPECT_EQ(p.IRWF, c.flow_type);
        EXPECT_FLOAT_EQ(p.XMIN, c.XMIN);
        EXPECT_FLOAT_EQ(p.XMAX, c.XMAX);
        EXPECT_FLOAT_EQ(p.YMIN, c.YMIN);
        EXPECT_FLOAT_EQ(p.YMAX, c.YMAX);
        // The sides count from 0 in the case and from 1 in the run state, so sides[0] is compared
        // with IBS[1].
        for (int k = 0; k < 4; ++k) EXPECT_EQ(p.IBS[k + 1], c.sides[k]);
        EXPECT_FLOAT_EQ(p.SND, c.SND);
        EXPECT_FLOAT_EQ(p.STMP, c.STMP);
        EXPECT_FLOAT_EQ(p.SVX, c.SVX);
        EXPECT_FLOAT_EQ(p.SVY, c.SVY);
        EXPECT_EQ(p.IFDB, c.IFDB);
        EXPECT_EQ(p.NDIVX, e.NX);
        EXPECT_EQ(p.NDIVY, e.NY);
        EXPECT_EQ(r.store.MNM, e.MEMMOL);
        EXPECT_EQ(p.MEMMOL, e.MEMMOL);
        EXPECT_FLOAT_EQ(p.FNUM, e.FNUM);
        EXPECT_FLOAT_EQ(p.TIMREF, e.TIMREF);
        EXPECT_EQ(p.NSPOI, e.NSPOI);
        EXPECT_EQ(r.gas.GASOPT, 1);  // air below 1200 K stagnation temperature
        // Allows for a claim given in rounded form: 2.8 accepts about 2.795 to 2.805.
        EXPECT_NEAR(e.M, claim.mach, 0.005);
        // Fatal on failure, because the loop uses NSURF to index the surfaces of the case.
        ASSERT_EQ(p.NSURF, static_cast<int>(c.surfaces.size()));

        // Every surface: its points run from the first start to the last end and lie on the segments.
        for (int s = 1; s <= p.NSURF; ++s) {
            const CaseSurface& cs = c.surfaces[static_cast<std::size_t>(s - 1)];
            const int n = p.NPTS(s);
            EXPECT_EQ(n, e.surface_points[static_cast<std::size_t>(s - 1)]);
            EXPECT_FLOAT_EQ(p.TSURF(s), cs.temperature_code);
            EXPECT_FLOAT_EQ(p.XSI(1, s), cs.segments.front().xs);
            EXPECT_FLOAT_EQ(p.YSI(1, s), cs.segments.front().ys);
            EXPECT_NEAR(p.XSI(n, s), cs.segments.back().xe, 1e-6);
            EXPECT_NEAR(p.YSI(n, s), cs.segments.back().ye, 1e-6);
            for (int q = 1; q <= n; ++q) {
                // (xs, ys) is the start of the segment being tested. It begins at the surface
                // start and moves to the segment's end after each pass, since a segment starts
                // where the one before it ended.
                double best = 1e30, xs = cs.segments.front().xs, ys = cs.segments.front().ys;
                for (const auto& g : cs.segments) {
                    // A straight segment uses the true distance to the segment. An arc uses the
                    // difference between the point's distance from the centre and the radius,
                    // which is taken from the arc's start, so position along the arc does not
                    // enter.
                    double d = g.type == 1 ? to_segment(p.XSI(q, s), p.YSI(q, s), xs, ys, g.xe, g.ye)
                                           : std::fabs(std::hypot(p.XSI(q, s) - g.xc, p.YSI(q, s) - g.yc) -
                                                       std::hypot(xs - g.xc, ys - g.yc));
                    // The nearest segment counts, so a point need not be matched to the segment
                    // that produced it.
                    best = std::min(best, d);
                    xs = g.xe;
                    ys = g.ye;
                }
                EXPECT_LT(best, 1e-6) << "point " << q;
            }
        }

        // The size the title claims, in stream mean free paths.
        const double lambda = e.lambda;
        if (claim.k <= 2) {
            const Segment& g = c.surfaces[0].segments[0];
            // Twice the radius is the cylinder diameter. The tolerance is 1 % of the claim, so
            // case 1 accepts 29.7 to 30.3 mean free paths.
            EXPECT_NEAR(2.0 * std::hypot(g.xs - g.xc, g.ys - g.yc) / lambda, claim.size_in_mfp,
                        0.01 * claim.size_in_mfp);
            EXPECT_EQ(c.sides[2], 2);  // upper half, plane of symmetry at y = 0
        } else if (claim.k == 4) {
            const Segment& g = c.surfaces[0].segments[0];
            // The segment covers the half of the plate above the symmetry plane, hence the factor
            // 2.
            EXPECT_NEAR(2.0 * (g.ye - g.ys) / lambda, claim.size_in_mfp, 0.01 * claim.size_in_mfp);
            EXPECT_EQ(c.sides[2], 2);
        } else if (claim.k == 5) {
            // Here ye is the height of the wall above the symmetry plane, and doubling it gives
            // the full channel height.
            EXPECT_NEAR(2.0 * c.surfaces[0].segments[0].ye / lambda, claim.size_in_mfp, 0.01 * claim.size_in_mfp);
            EXPECT_EQ(c.sides[2], 2);
        } else {
            EXPECT_EQ(c.sides[2], 1);  // the axis
        }
    }
}
