// The problem data reader: points from segments, the summary sentences of
// every branch, the detailed gas block, and the errors of bad files.
#include "problem/data_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/run.hpp"
#include "support/fixtures.hpp"

using namespace vorta;

namespace {

// A problem data file assembled from its blocks; the defaults are a plane
// flow in [-1, 1] x [0, 1] without surfaces, ideal air, steady sampling.
struct DataText {
    // With the defaults each value has its own line, which fixes the line numbers in the expected
    // messages: head 1, section 2 to 7, surface count 8, fdb 9, sides 10 to 13, stream 14 to 17,
    // gas 18 and control 19 to 26. A longer head or a surface block moves everything below it.
    std::string head = "0\n";                       // flow type [, weighting [, radius]]
    std::string section = "-1\n1\n0\n1\n20\n10\n";  // XMIN XMAX YMIN YMAX NDIVX NDIVY
    // The count is kept apart from the blocks, so a test can announce surfaces that the text does
    // not supply. It must be set along with surfaces, or the reader takes the first surface line
    // for the flow-disturbance flag.
    int nsurf = 0;
    std::string surfaces;  // the surface blocks
    std::string fdb = "0\n";
    // One boundary code for each side. The third is the side at minimum y, where code 1 stands for
    // the axis of symmetry.
    std::string sides = "3\n4\n2\n3\n";
    std::string stream = "1.0E20\n300.\n500.\n0.\n";
    // A code from 1 to 7 is a complete gas block by itself; 0 announces a detailed description on
    // the lines after it.
    std::string gas = "1\n";
    // The third value is the steady flag, and it changes the meaning of later lines. With 1 the
    // sixth value is the number of output intervals before steady flow; with 0 the fifth is the
    // averaging fraction and the sixth the samples per interval. Both forms have eight lines.
    std::string control = "1.0E15\n1.0E-3\n1\n0.2\n5\n25\n3\n1000\n";
    // The blocks are joined as they are, so each must end with a newline, and a block cut short
    // lets the reader run on into the next one.
    std::string str() const {
        return head + section + std::to_string(nsurf) + "\n" + surfaces + fdb + sides + stream + gas + control;
    }
};

// The tail of a surface block after its points.
const std::string SURFACE_TAIL = "300.\n0.\n0.\n0.1\n8\n1\n";

// Reads `text` as ZARND.DAT in a fresh directory; returns the summary lines.
std::vector<std::string> read_text_as_data(vorta::Run& r, const std::string& text) {
    // Both file names are relative, so the calling test must keep a test::TempDir alive around
    // this call; nothing here makes one.
    test::write_text("ZARND.DAT", text);
    read_problem_data(r);
    std::vector<std::string> lines;
    std::string s = test::read_text("ZARND.TXT"), cur;
    // A line is stored when its newline arrives. Empty lines are kept as empty strings, while text
    // after the last newline would be dropped, so the last element is the last complete line.
    for (char ch : s) {
        if (ch == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    return lines;
}

// Whole lines are compared, so a leading blank counts, as in " with an in-plane velocity of 10".
// Neither the position nor the number of occurrences is checked.
bool has_line(const std::vector<std::string>& lines, const std::string& l) {
    for (const auto& x : lines)
        if (x == l) return true;
    return false;
}

// The Fatal text of reading `text`, or "" when it reads.
std::string error_of(const std::string& text) {
    // A new Run for every text keeps tables filled by an earlier call from affecting this one. The
    // files do stay behind, and a later test reads the summary of a refused file from them.
    vorta::Run r;
    test::write_text("ZARND.DAT", text);
    try {
        read_problem_data(r);
    } catch (const Fatal& e) {
        return e.what();
    }
    return "";
}

// One single-segment arc surface about the origin, radius 1, from angle a0 to a1 [deg].
std::string arc_surface(int npts, int type, double a0, double a1, double r_end = 1.0) {
    const double d = 3.14159265358979 / 180.0;
    char buf[256];
    // The lines are point count, one segment, type, centre, start and end; a lone segment has no
    // count of its own because it takes all the points. Nine decimals keep the rounding near
    // 5e-10, far below the offsets of 5e-4 and 2e-3 that r_end puts on the end point to probe the
    // circle check.
    std::snprintf(buf, sizeof buf, "%d\n1\n%d\n0 , 0\n%.9f , %.9f\n%.9f , %.9f\n", npts, type, std::cos(a0 * d),
                  std::sin(a0 * d), r_end * std::cos(a1 * d), r_end * std::sin(a1 * d));
    return buf + SURFACE_TAIL;
}

}  // namespace

TEST(DataPoints, StraightSegmentsAtEqualSpacing) {
    test::TempDir dir;
    vorta::Run r;
    DataText t;
    t.nsurf = 1;
    // (0,0)-(1,0) with 5 points including its start, then (1,0)-(1,1) taking the 3 still missing.
    t.surfaces = "8\n2\n1\n0 , 0\n1 , 0\n5\n1\n1 , 1\n" + SURFACE_TAIL;
    read_text_as_data(r, t.str());
    // Four intervals of 1/4 reach (1, 0). The second segment does not repeat that corner, so its
    // three points stand at 1/3, 2/3 and 3/3 of its length.
    const float xs[] = {0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1};
    const float ys[] = {0, 0, 0, 0, 0, 1.0f / 3, 2.0f / 3, 1};
    ASSERT_EQ(r.prob.NPTS(1), 8);
    ASSERT_EQ(r.prob.MXPTS, 8);
    for (int p = 1; p <= 8; ++p) {
        EXPECT_NEAR(r.prob.XSI(p, 1), xs[p - 1], 1e-6) << p;
        EXPECT_NEAR(r.prob.YSI(p, 1), ys[p - 1], 1e-6) << p;
    }
    EXPECT_EQ(r.prob.NSEGS(1), 2);
}

TEST(DataPoints, ArcsInAllFourDirectionCases) {
    // Single-segment arcs of 4 points: start, then three at equal angles, the last on the end.
    struct Case {
        int type;
        double a0, a1;
        // Angles run on from the start without wrapping. Clockwise from 30 to 120 is a turn of
        // -270 degrees, so three steps of -90 give -60, -150 and -240, the last being the same
        // place as 120. The sine and cosine taken below remove the whole turns.
        double angles[4];
    } cases[] = {
        {-2, 30, 120, {30, 60, 90, 120}},     // start below end, anticlockwise
        {2, 30, 120, {30, -60, -150, -240}},  // start below end, clockwise the long way
        {2, 120, 30, {120, 90, 60, 30}},      // start above end, clockwise
        {-2, 120, 30, {120, 210, 300, 390}},  // start above end, anticlockwise the long way
        {-2, 0, 0, {0, 120, 240, 360}},       // end on start, anticlockwise: a full circle
        {2, 0, 0, {0, -120, -240, -360}},     // end on start, clockwise: a full circle
    };
    for (const auto& k : cases) {
        test::TempDir dir;
        vorta::Run r;
        DataText t;
        t.nsurf = 1;
        t.surfaces = arc_surface(4, k.type, k.a0, k.a1);
        read_text_as_data(r, t.str());
        for (int p = 1; p <= 4; ++p) {
            double a = k.angles[p - 1] * 3.14159265358979 / 180.0;
            EXPECT_NEAR(r.prob.XSI(p, 1), std::cos(a), 2e-6) << k.type << " " << k.a0 << " " << k.a1 << " point " << p;
            EXPECT_NEAR(r.prob.YSI(p, 1), std::sin(a), 2e-6) << k.type << " " << k.a0 << " " << k.a1 << " point " << p;
        }
    }
}

TEST(DataPoints, ArcEndsMustLieOnOneCircle) {
    test::TempDir dir;
    DataText t;
    t.nsurf = 1;
    t.surfaces = arc_surface(10, -2, 0, 90, 1.0005);  // 0.05 % off: accepted
    EXPECT_EQ(error_of(t.str()), "");
    t.surfaces = arc_surface(10, -2, 0, 90, 1.002);  // 0.2 % off: refused with the arc message
    std::string e = error_of(t.str());
    EXPECT_NE(e.find("Line 1 arc segment 1 ends are not on circle centered at 0 0"), std::string::npos) << e;
    EXPECT_NE(e.find("ZARND.DAT, line 14"), std::string::npos) << e;
    t.surfaces = arc_surface(10, -2, 0, 90, 0.998);
    EXPECT_NE(error_of(t.str()).find("ends are not on circle"), std::string::npos);
}

// Every segment but the last states its own count. The last one takes what is left, so the counts
// before it must add up to less than the total for the surface.
TEST(DataPoints, PointCountsMustLeaveRoomForTheLastSegment) {
    test::TempDir dir;
    DataText t;
    t.nsurf = 1;
    // 6 points: the first segment takes 3, the second 3 more, leaving none for the third.
    t.surfaces = "6\n3\n1\n0 , 0\n1 , 0\n3\n1\n1 , 1\n3\n1\n0 , 1\n" + SURFACE_TAIL;
    std::string e = error_of(t.str());
    EXPECT_NE(e.find("before its last segment, but the surface has 6 points"), std::string::npos) << e;
    // One fewer for the second segment fits exactly.
    t.surfaces = "6\n3\n1\n0 , 0\n1 , 0\n3\n1\n1 , 1\n2\n1\n0 , 1\n" + SURFACE_TAIL;
    EXPECT_EQ(error_of(t.str()), "");
    // A first segment must reach beyond its start point.
    t.surfaces = "6\n2\n1\n0 , 0\n1 , 0\n1\n1\n1 , 1\n" + SURFACE_TAIL;
    EXPECT_NE(error_of(t.str()).find("must be at least 2"), std::string::npos);
}

TEST(DataPoints, ListedPointsAndGrowingTables) {
    test::TempDir dir;
    vorta::Run r;
    DataText t;
    t.nsurf = 2;
    // A segment count of 0 means that the points are listed one by one. The second surface mixes
    // the separators, a comma with or without blanks and a blank alone, and each line must still
    // read as a pair.
    t.surfaces = "3\n0\n0 , 0.5\n0.2 , 0.6\n0.4 , 0.5\n" + SURFACE_TAIL +
                 "5\n0\n0,0.1\n0.1,0.1\n0.2 0.1\n0.3, 0.1\n0.4 ,0.1\n" + "-2.\n10.\n20.\n0.05\n4\n3\n";
    auto lines = read_text_as_data(r, t.str());
    EXPECT_EQ(r.prob.MXPTS, 5);
    EXPECT_FLOAT_EQ(r.prob.XSI(2, 1), 0.2f);  // kept when the tables grew for surface 2
    EXPECT_FLOAT_EQ(r.prob.YSI(3, 1), 0.5f);
    EXPECT_FLOAT_EQ(r.prob.XSI(5, 2), 0.4f);
    EXPECT_TRUE(has_line(lines, "The points on line 1 are read individually"));
    EXPECT_TRUE(has_line(lines, "Point 2 is at 0.2 0.6"));
    // Layer weights grow linearly from NLAY-1 by LRATIO-1: 3, 5, 7, 9.
    EXPECT_EQ(r.prob.MXLAY, 8);
    // Surface 2 has 4 layers and ratio 3. The outermost weight is 3 + 3 * 2 = 9, which is 3 times
    // the weight of the surface layer.
    EXPECT_EQ(r.prob.LAYW(1, 2), 3);
    EXPECT_EQ(r.prob.LAYW(4, 2), 9);
    // Surface 1 has 8 layers and ratio 1, so the step is 0 and every layer keeps the starting
    // weight 8 - 1 = 7.
    EXPECT_EQ(r.prob.LAYW(8, 1), 7);
    EXPECT_TRUE(has_line(lines, "Surface 2 is a diffuse adiabatic surface"));
    EXPECT_TRUE(has_line(lines, " with an in-plane velocity of 10"));
    EXPECT_TRUE(has_line(lines, " with an out-of-plane velocity of 20"));
    EXPECT_TRUE(has_line(lines, "The outermost layer is 3 times thicker than the surface layer"));
}

TEST(DataSummary, FlowTypesGasOptionsAndSamplingModes) {
    struct Case {
        std::string head, gas, control;
        std::vector<std::string> lines;
    } cases[] = {
        {"0\n",
         "1\n",
         "",
         {"The flow is two-dimensional", "There are no radial weighting factors", "The gas is ideal air"}},
        {"1\n0\n",
         "2\n",
         "",
         {"The flow is axially symmetric", "There are no radial weighting factors", "The gas is argon"}},
        {"1\n1\n0.01\n",
         "3\n",
         "",
         {"There are radial weighting factors with reference radius 0.01", "The gas is a hard sphere gas"}},
        {"0\n", "4\n", "", {"The gas is real air"}},
        {"0\n", "5\n", "", {"The gas is real nitrogen"}},
        {"0\n", "6\n", "", {"The gas is air with atomic oxygen and vibration"}},
        {"0\n", "7\n", "", {"The gas is air with atomic oxygen"}},
        {"0\n",
         "1\n",
         "1.0E15\n1.0E-3\n0\n0.5\n0.25\n4\n3\n2000\n",
         {"The sampling is for an unsteady flow", "Results are output at intervals of 0.5 times the reference time",
          "Fraction of time interval for time-averaging 0.25", "There are 4 samples in each output interval",
          "The maximum number of molecules is 2000"}},
    };
    for (const auto& k : cases) {
        // A directory for each case leaves no summary of the case before, which has_line could
        // otherwise match by mistake.
        test::TempDir dir;
        vorta::Run r;
        DataText t;
        t.head = k.head;
        t.gas = k.gas;
        if (!k.control.empty()) t.control = k.control;
        auto lines = read_text_as_data(r, t.str());
        for (const auto& l : k.lines)
            EXPECT_TRUE(has_line(lines, l)) << "missing \"" << l << "\" for " << k.head << k.gas;
        EXPECT_EQ(lines.front(), "Data summary for program ZARN");
        EXPECT_EQ(r.gas.GASOPT, std::stoi(k.gas));
        EXPECT_EQ(r.store.MMREF, 6 * r.store.MNM);
        EXPECT_EQ(r.grid.NDISP.size(), 4u * 20u);
        // Only the last case brings its own control block; the others keep the steady default. In
        // the unsteady form no number of intervals before steady flow is read, so the sentence
        // about it must be missing too.
        if (!k.control.empty()) {
            EXPECT_EQ(r.prob.ISTEADY, 0);
            EXPECT_FLOAT_EQ(r.prob.AVGFRAC, 0.25f);
            EXPECT_FALSE(has_line(lines, "Steady flow is assumed after 25 output intervals"));
        } else {
            EXPECT_TRUE(has_line(lines, "The sampling is for an eventual steady flow"));
            EXPECT_TRUE(has_line(lines, "Steady flow is assumed after 25 output intervals"));
        }
    }
}

TEST(DataSummary, StandardSentencesInOrder) {
    test::TempDir dir;
    vorta::Run r;
    DataText t;
    t.head = "1\n1\n0.05\n";
    t.nsurf = 1;
    // An anticlockwise quarter circle of radius 0.5 takes 3 of the 5 points, and the line to (0.1,
    // 0.2) takes the other 2. After it come temperature code -1 and the two surface velocities, 0
    // and 7.5.
    t.surfaces = "5\n2\n-2\n0 , 0\n0.5 , 0\n0 , 0.5\n3\n1\n0.1 , 0.2\n-1.\n0.\n7.5\n0.1\n8\n1\n";
    t.fdb = "1\n0.8\n0.2\n";
    t.sides = "3\n4\n1\n3\n";
    auto lines = read_text_as_data(r, t.str());
    // These opening sentences are compared by position. Most later ones are only looked for with
    // has_line, so their order is not tested.
    const std::vector<std::string> expected = {
        "Data summary for program ZARN",
        "The flow is axially symmetric",
        "There are radial weighting factors with reference radius 0.05",
        "x limits of flowfield are -1, 1",
        "y limits of flowfield are 0, 1",
        "20, 10 divisions in the x,y directions",
        "There are 1 separate surfaces",
        "Surface 1 is defined by 5 points",
        "Surface 1 is comprised of 2 segments",
        "Segment 1 is a circular arc",
        "The arc is in an anticlockwise direction",
        " The arc is a circle with center at 0 0",
        "The segment starts at 0.5 0",
        "The segment ends at 0 0.5",
        "Segment 2 is a straight line",
    };
    ASSERT_GE(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    EXPECT_TRUE(has_line(lines, "Surface 1 is specularly reflecting"));
    // The second surface velocity is read in the same place for both flow types. It is an angular
    // velocity in axially symmetric flow and an out-of-plane velocity in plane flow.
    EXPECT_TRUE(has_line(lines, " with an angular velocity of 7.5"));
    EXPECT_TRUE(has_line(lines, "The flow disturbance boundary is from y= 0.8 on x=XMIN"));
    EXPECT_TRUE(has_line(lines, "to x= 0.2 on y=YMAX"));
    EXPECT_TRUE(has_line(lines, "The side at the minimum y coord is"));
    EXPECT_TRUE(has_line(lines, "the axis of symmetry"));
    EXPECT_TRUE(has_line(lines, "a vacuum boundary"));
    EXPECT_TRUE(has_line(lines, "The number density of the stream or reference gas is 1e+20"));
    EXPECT_TRUE(has_line(lines, "Each simulated molecule represents 1e+15 real molecules"));
    EXPECT_EQ(lines.back(), "The maximum number of molecules is 1000");
    EXPECT_EQ(r.prob.IFDB, 1);
    EXPECT_FLOAT_EQ(r.prob.YFDB, 0.8f);
    EXPECT_FLOAT_EQ(r.prob.RWREF, 0.05f);
    // IBS is counted from 1, so this is the third side code read.
    EXPECT_EQ(r.prob.IBS[3], 1);
}

TEST(DataSummary, TemperatureCodeClasses) {
    struct Case {
        // A positive code is the wall temperature itself. Codes 0 and -1 both give a specular
        // surface, while -1.5 and -2 give an adiabatic one, so -1 is the edge case that must stay
        // on the specular side.
        const char* code;
        const char* line;
    } cases[] = {{"300.", "Surface 1 is diffusely reflecting at temperature 300"},
                 {"0.0", "Surface 1 is specularly reflecting"},
                 {"-1.0", "Surface 1 is specularly reflecting"},
                 {"-1.5", "Surface 1 is a diffuse adiabatic surface"},
                 {"-2.0", "Surface 1 is a diffuse adiabatic surface"}};
    for (auto k : cases) {
        test::TempDir dir;
        vorta::Run r;
        DataText t;
        t.nsurf = 1;
        t.surfaces = std::string("3\n0\n0 , 0\n0 , 0.1\n0 , 0.2\n") + k.code + "\n0.\n0.\n0.1\n8\n1\n";
        EXPECT_TRUE(has_line(read_text_as_data(r, t.str()), k.line)) << k.code;
    }
}

TEST(DataGas, DetailedGasBlock) {
    test::TempDir dir;
    vorta::Run r;
    DataText t;
    // Two species (a vibrating molecule and an atom), one recombination through
    // third-body table 1, one exchange.
    t.gas =
        "0\n2\n1\n2\n1\n"
        "2\n2\n-1\n1\n-1\n"
        "0.\n0.\n3.0E-34\n-0.5\n1.561E-18\n"
        "1\n2\n0\n1\n2\n"
        "1.\n1.0E-19\n2.0E-3\n0.5\n-1.0E-19\n"
        "1.5\n0.5\n"
        "0.9\n4.17E-10\n273.\n0.74\n4.65E-26\n2\n5\n1\n3371.\n9.1\n220.\n"
        "0.1\n3.0E-10\n273.\n0.8\n2.325E-26\n0\n1\n1000.\n50.\n-1.\n";
    // Each reaction has five integers followed by five reals. Reaction 1 is 2 + 2 with kind -1,
    // product 1 and third body -1, where the minus sign picks a table instead of a species.
    // Reaction 2 has kind 0, so its last two integers are the products. The two table entries and
    // the species blocks follow.
    auto lines = read_text_as_data(r, t.str());
    const Gas& g = r.gas;
    EXPECT_EQ(g.GASOPT, 0);
    EXPECT_EQ(g.NSPEC, 2);
    EXPECT_EQ(g.MAXVIB, 1);
    EXPECT_EQ(g.NREAC, 2);
    EXPECT_EQ(g.NTBT, 1);
    EXPECT_EQ(g.REACIN(IN_K, 1), -1);
    EXPECT_EQ(g.REACIN(IN_Q, 2), 2);
    EXPECT_FLOAT_EQ(g.RDATA(PRE_EXP, 1), 3.0e-34f);
    EXPECT_FLOAT_EQ(g.TBEFF(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(g.SPROP(MASS, 1), 4.65e-26f);
    EXPECT_EQ(g.SROT(ZROT, 1), 5);
    // Species 2 has 0 rotational degrees of freedom, so its block holds no relaxation number and
    // the next line is already the number of vibrational modes. The stored number is then 0.
    EXPECT_EQ(g.SROT(ZROT, 2), 0);
    EXPECT_FLOAT_EQ(g.VIBC(VIB_C2, 1, 1), 220.0f);
    EXPECT_EQ(g.NVIBM(1), 1);
    EXPECT_EQ(g.NVIBM(2), 0);  // an atom carries no vibration, whatever was read
    // The reaction lookup is built: the N + N pair has the recombination.
    EXPECT_EQ(g.NRPAIR(2, 2), 1);
    EXPECT_EQ(g.RLIST(1, 2, 2), 1);
    EXPECT_EQ(g.NRPAIR(1, 2), 1);

    // The last sentence comes from species 2, where C2 = -1 turns the 50 before it into a constant
    // collision number; species 1 with C2 = 220 gets the two sentences on C1 and C2 instead. The
    // empty string asks for a blank line anywhere in the summary.
    for (const char* l : {"The gas data is read in detail",
                          "The number of molecular species is 2",
                          "Maximum number of vibrational modes of any species is 1",
                          "The number of chemical reactions is 2",
                          "The number of third-body tables is 1",
                          "",
                          "The following data is for reaction 1",
                          "Species code of one molecule is 2",
                          "The reaction is a recombination",
                          "The post-recombination species code 1",
                          "The code of the third-body table is 1",
                          "The reaction is an exchange reaction",
                          "One post-reaction species code 1",
                          "Other post-collision species code 2",
                          "1.E10 times the pre-exponential parameter 3e-34",
                          "The following data is for third-body probability 1",
                          "That for species 2 is 0.5",
                          "The fraction of species 1 in the stream is 0.9",
                          "Species 1 has 2 rotational degrees of freedom",
                          "and the relaxation collision number is 5",
                          "Species 2 has 0 rotational degrees of freedom",
                          "Species 1 has 1 vibrational modes",
                          "Char. temperature of mode 1 of species 1 is 3371",
                          "The constant C1 in eqn(6.53) is 9.1",
                          "The constant C2 in eqn(6.53) is 220",
                          "The constant vibrational collision number is 50"})
        EXPECT_TRUE(has_line(lines, l)) << "missing \"" << l << "\"";
}

TEST(DataGas, DissociationAndThirdBodySpecies) {
    test::TempDir dir;
    vorta::Run r;
    DataText t;
    t.gas =
        "0\n2\n0\n2\n0\n"
        "1\n1\n2\n2\n1\n1.\n1.561E-18\n0.007968\n-0.5\n-1.561E-18\n"
        "2\n2\n-1\n1\n1\n0.\n0.\n3.0051E-34\n-0.5\n1.561E-18\n"
        "1.\n4.17E-10\n273.\n0.74\n4.65E-26\n2\n5\n"
        "0.\n3.0E-10\n273.\n0.8\n2.325E-26\n0\n";
    // A positive kind is itself the first dissociation product, so 1 + 1 followed by 2, 2, 1 gives
    // 2 + 2 + 1. In the recombination the third body 1 has no minus sign, so it names species 1
    // and needs no table.
    auto lines = read_text_as_data(r, t.str());
    for (const char* l :
         {"First post-reaction species code in the dissociation 2", "Second post-reaction species code 2",
          "Third post-reaction species code 1", "The species code of the third-body is 1"})
        EXPECT_TRUE(has_line(lines, l)) << "missing \"" << l << "\"";
    // With a maximum of 0 modes the species blocks end after the rotational data and no mode count
    // is read. VIBT then has no elements and must not be indexed.
    EXPECT_EQ(r.gas.MAXVIB, 0);
    EXPECT_TRUE(r.gas.VIBT.empty());
}

TEST(DataErrors, BadFilesNameTheFileLineAndWhatWasExpected) {
    test::TempDir dir;
    DataText t;
    const std::string full = t.str();
    struct Case {
        std::string text, message;
    } cases[] = {
        // Ends after the number of surfaces.
        {"0\n-1\n1\n0\n1\n20\n10\n0\n", "ZARND.DAT, line 9: the problem data file ends where the flow-disturbance"},
        {"0\n-1\nabc\n", "ZARND.DAT, line 3: expected XMAX in m (a number), found \"abc\""},
        {"0\n-1\n1\n0\n1\n20.5\n", "line 6: expected the number of x divisions (an integer), found \"20.5\""},
        {"2\n", "line 1: the flow type must be 0 or 1, found 2"},
        {"0\n1\n-1\n", "line 3: XMAX must be larger than XMIN"},
        {full.substr(0, full.find("1\n1.0E15")) + "8\n", "line 18: Gas option 8 has not yet been set"},
        {full.substr(0, full.find("1\n1.0E15")) + "-1\n", "Gas option -1 has not yet been set"},
        {"", "ZARND.DAT, line 1: the problem data file ends where the flow type"},
    };
    for (const auto& k : cases) {
        std::string e = error_of(k.text);
        EXPECT_NE(e.find(k.message), std::string::npos) << "got: " << e;
    }
    // The sentences before the stop stay in the summary.
    error_of(full.substr(0, full.find("1\n1.0E15")) + "9\n");
    // The Run inside error_of is gone, but ZARND.TXT is still in the directory. The y velocity is
    // the last value before the gas option, so its sentence shows that the summary reaches up to
    // the refused line.
    std::string summary = test::read_text("ZARND.TXT");
    EXPECT_NE(summary.find("The velocity component in the y direction is 0"), std::string::npos);

    vorta::Run r;
    try {
        read_problem_data(r, "NOSUCH.DAT", "S.TXT");
        FAIL();
    } catch (const Fatal& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open the problem data file NOSUCH.DAT");
    }
}

// Every value is held to the range the program can hold and the physics makes
// sense of, at its own line; plane flow in [-1, 1] x [0, 1] unless a row says otherwise.
TEST(DataErrors, ValuesOutsideTheirRanges) {
    test::TempDir dir;
    const std::string surface = "3\n0\n0 , 0\n0 , 0.1\n0 , 0.2\n";  // three listed points, lines 9-13
    const std::string air = "0\n1\n0\n0\n1.\n4.17E-10\n273.\n0.74\n4.65E-26\n2\n5\n";  // one species, lines 18-28
    auto species = [&](int line, const std::string& text) {  // the one-species block with line 18 + line replaced
        std::string g;
        std::size_t at = 0;
        for (int k = 0; k < 11; ++k) {
            std::size_t end = air.find('\n', at);
            g += (k == line ? text : air.substr(at, end - at)) + "\n";
            at = end + 1;
        }
        return g;
    };
    const std::string recombination = "0\n2\n0\n1\n0\n2\n2\n-1\n1\n1\n";  // lines 18-27; reals from 28
    struct Case {
        // A pointer to member names the block that the row replaces. The blocks before it keep
        // their defaults, which holds the line numbers steady.
        std::string DataText::*field;
        std::string text;
        int nsurf;
        // Some limits come from earlier values. 40000000 cells over 100000 x divisions leave 400
        // in y; 10 times the longer side of 2 m allows a depth of 20 m; a density of 1e20 over an
        // area of 2 with FNUM = 1e5 gives 2e15 molecules.
        std::string message;
    } cases[] = {
        {&DataText::section, "-2e6\n1\n0\n1\n20\n10\n", 0,
         "line 2: XMIN must lie between -1e+06 and 1e+06 m, found -2e+06"},
        {&DataText::section, "-1\n1\n0\n1e-12\n20\n10\n", 0,
         "line 5: the working section must be at least 1e-09 m long in y, found 1e-12 m"},
        {&DataText::section, "-1\n1\n0\n1\n100000\n401\n", 0,
         "line 7: the number of y divisions must lie between 1 and 400 with 100000 x divisions (the cell tables of "
         "40000000 base cells already take the memory of the largest store), found 401"},
        {&DataText::surfaces, "", 10001, "line 8: the number of surfaces must lie between 0 and 10000, found 10001"},
        {&DataText::surfaces, "3\n3\n", 1,
         "line 10: the number of segments of surface 1 must lie between 0 and 2 (each segment adds a point at "
         "least), found 3"},
        {&DataText::surfaces, "3\n0\n0 , 0\n0 , 2e6\n", 1,
         "line 12: y of point 2 of surface 1 must lie between -1e+06 and 1e+06 m, found 2e+06"},
        {&DataText::surfaces, "3\n0\n1e39 , 0\n", 1,
         "line 11: point 1 of surface 1 is out of range, found \"1e39 , 0\" (a real number is 0 or of a size "
         "between 1.1754944e-38 and 3.4028235e+38)"},
        {&DataText::surfaces, surface + "-2e5\n", 1,
         "line 14: the temperature code of surface 1 must lie between -1e+05 and 1e+05, found -2e+05"},
        {&DataText::surfaces, surface + "300.\n2e5\n", 1,
         "line 15: the in-plane velocity of surface 1 must lie between -1e+05 and 1e+05 m/s, found 2e+05"},
        {&DataText::surfaces, surface + "300.\n0.\n0.\n25\n", 1,
         "line 17: the depth of the surface region of surface 1 must lie between 0 and 20 m (10 times the longer "
         "side of the working section), found 25"},
        {&DataText::fdb, "2\n", 0, "line 9: the flow-disturbance boundary flag must be 0 or 1, found 2"},
        {&DataText::fdb, "1\n1.5\n", 0, "line 10: YFDB must lie between 0 and 1 m (YMIN and YMAX), found 1.5"},
        {&DataText::fdb, "1\n0.5\n-3\n", 0, "line 11: XFDB must lie between -1 and 1 m (XMIN and XMAX), found -3"},
        {&DataText::stream, "0.5\n", 0,
         "line 14: the stream number density must lie between 1 and 1e+30 per m3, found 0.5"},
        {&DataText::stream, "1.0E20\n2e5\n", 0,
         "line 15: the stream temperature must lie between 0.01 and 1e+05 K, found 2e+05"},
        {&DataText::stream, "1.0E20\n300.\n500.\n-2e5\n", 0,
         "line 17: the stream velocity in y must lie between -1e+05 and 1e+05 m/s, found -2e+05"},
        {&DataText::stream, "1.0E20\n300.\n500.\n1e-50\n", 0,
         "line 17: the stream velocity in y in m/s is out of range, found \"1e-50\" (a real number is 0 or of a "
         "size between 1.1754944e-38 and 3.4028235e+38)"},
        {&DataText::control, "1.0E5\n", 0,
         "line 19: FNUM = 1e+05 gives 2e+15 simulated molecules in the working section at the stream density; the "
         "store holds at most 300000000"},
        {&DataText::control, "1.0E15\n1e-20\n", 0,
         "line 20: the reference time must lie between 1e-15 and 1e+09 s, found 1e-20"},
        {&DataText::control, "1.0E15\n1.0E-3\n1\n2e5\n", 0,
         "line 22: the output interval must lie between 0 and 1e+05 reference times (the run stops at 1e+05 "
         "reference times), found 2e+05"},
        {&DataText::control, "1.0E15\n1.0E-3\n1\n0.2\n5\n25\n1001\n", 0,
         "line 25: the molecule moves per mean collision time must lie between 1 and 1000, found 1001"},
        {&DataText::gas, "0\n101\n", 0,
         "line 19: the number of molecular species must lie between 1 and 100, found 101"},
        {&DataText::gas, "0\n1\n11\n", 0,
         "line 20: the maximum number of vibrational modes must lie between 0 and 10, found 11"},
        {&DataText::gas, "0\n1\n0\n1001\n", 0,
         "line 21: the number of chemical reactions must lie between 0 and 1000, found 1001"},
        {&DataText::gas, "0\n2\n0\n1\n2\n", 0,
         "line 22: the number of third-body tables must lie between 0 and 1 (one for each reaction at most), found 2"},
        {&DataText::gas, recombination + "25.\n", 0,
         "line 28: the number of contributing internal degrees of freedom of reaction 1 must lie between 0 and 20, "
         "found 25"},
        {&DataText::gas, recombination + "0.\n-1e-18\n", 0,
         "line 29: the activation energy of reaction 1 must lie between 0 and 1e-16 J, found -1e-18"},
        {&DataText::gas, recombination + "0.\n0.\n3.0E-34\n-8.\n", 0,
         "line 31: the temperature exponent in the rate equation of reaction 1 must lie between -5 and 5, found -8"},
        {&DataText::gas, recombination + "0.\n0.\n3.0E-34\n-0.5\n1.561E-18\n" + air.substr(8) + "2e3\n", 0,
         "line 40: the stream fraction of species 2 must lie between 0 and 1, found 2000"},
        {&DataText::gas, species(4, "0.9"), 0, "line 22: the stream fractions of the 1 species add up to 0.9, not 1"},
        {&DataText::gas, species(5, "1e-7"), 0,
         "line 23: the reference diameter of species 1 must lie between 1e-11 and 1e-08 m, found 1e-07"},
        {&DataText::gas, species(6, "1e6"), 0,
         "line 24: the reference temperature of species 1 must lie between 0.01 and 1e+05 K, found 1e+06"},
        {&DataText::gas, species(7, "0.3"), 0,
         "line 25: the viscosity-temperature power law of species 1 must lie between 0.5 and 1 (hard spheres to "
         "Maxwell molecules), found 0.3"},
        {&DataText::gas, species(8, "1e-20"), 0,
         "line 26: the molecular mass of species 1 must lie between 1e-28 and 1e-22 kg, found 1e-20"},
        {&DataText::gas, species(9, "4"), 0,
         "line 27: the rotational degrees of freedom of species 1 must lie between 0 and 3, found 4"},
        {&DataText::gas, species(10, "-1"), 0,
         "line 28: the rotational relaxation collision number of species 1 must lie between 0 and 100000, found -1"},
        {&DataText::gas, "0\n1\n1\n0\n1.\n4.17E-10\n273.\n0.74\n4.65E-26\n2\n5\n1\n3371.\n-9.1\n", 0,
         "line 31: the constant C1 of mode 1 of species 1 must lie between 0 and 1e+06, found -9.1"},
    };
    for (const auto& k : cases) {
        DataText t;
        // Member access binds tighter than .*, so this is t.*(k.field). The text may stop at the
        // bad value, but the default blocks still follow it, so the reader must refuse that line
        // before it takes the next block for the missing values.
        t.*k.field = k.text;
        t.nsurf = k.nsurf;
        const std::string e = error_of(t.str());
        EXPECT_EQ(e, "ZARND.DAT, " + k.message) << k.text;
    }
}

// In axially symmetric flow the molecules FNUM gives count the volume of
// revolution, thinned beyond RWREF by the radial weight; a spinning surface is
// held to the stream's speeds at the section's largest radius.
TEST(DataErrors, AxiallySymmetricRanges) {
    test::TempDir dir;
    DataText t;
    // pi (0.01^2) + 2 pi 0.01 (1 - 0.01) over a length of 2: 0.125 molecules at FNUM = n.
    t.head = "1\n1\n0.01\n";
    t.control = "1.0E20\n";
    EXPECT_EQ(error_of(t.str()),
              "ZARND.DAT, line 21: FNUM = 1e+20 gives 0.125 simulated molecules in the working section at the stream "
              "density, fewer than one: the flow would hold no molecules");
    t.control = "1.0E19\n1.0E-3\n1\n0.2\n5\n25\n3\n1000\n";
    EXPECT_EQ(error_of(t.str()), "");
    t = DataText{};
    t.head = "1\n0\n";
    t.nsurf = 1;
    t.surfaces = "3\n0\n0 , 0\n0 , 0.1\n0 , 0.2\n300.\n0.\n2e5\n0.1\n8\n1\n";
    EXPECT_EQ(error_of(t.str()),
              "ZARND.DAT, line 17: the angular velocity of surface 1 must lie between -1e+05 and 1e+05 rad/s (a "
              "surface speed of at most 1e+05 m/s within the section), found 2e+05");
}

TEST(DataErrors, BadCodesInTheGasBlock) {
    test::TempDir dir;
    DataText t;
    t.gas = "0\n2\n0\n1\n0\n3\n1\n0\n1\n2\n";  // species code 3 of 2
    EXPECT_NE(error_of(t.str()).find("must be a species code 1..2, found 3"), std::string::npos);
    t.gas = "0\n2\n0\n1\n0\n2\n2\n-1\n1\n-2\n";  // third-body table 2, none given
    // Third body -2 asks for table 2, while the fifth value of the block gives 0 tables. A
    // positive 2 would have named species 2 and needed no table.
    EXPECT_NE(error_of(t.str()).find("the third-body table of reaction 1 is 2 but there are 0 tables"),
              std::string::npos);
    t.gas = "0\n0\n";
    // Zero species gets a message of its own, unlike 101, which is answered with the range from 1
    // to 100.
    EXPECT_NE(error_of(t.str()).find("the number of molecular species must be at least 1"), std::string::npos);
}
