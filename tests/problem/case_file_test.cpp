// Case files written from a case description read back to the same case, and
// a written case runs in vorta-batch.
#include <gtest/gtest.h>

#include <string>

#include "problem/case_file.hpp"
#include "problem/setup.hpp"
#include "support/fixtures.hpp"

using namespace vorta;

TEST(CaseFileWriter, EveryDemonstrationCaseReadsBackUnchanged) {
    test::TempDir dir;
    for (int k = 1; k <= DEMO_CASES; ++k) {
        const CaseDescription c =
            read_case(std::string(VORTA_SOURCE_DIR) + "/data/VODEMO" + std::to_string(k) + ".DAT");
        // The title carries a line break, and the equality below holds only if neither of its
        // lines is taken for a value of the case on reading.
        save_case("SAVED.DAT", c, "Saved case\nwith a line break in its title");
        EXPECT_TRUE(read_case("SAVED.DAT") == c) << "demonstration case " << k;
    }
}

TEST(CaseFileWriter, ValuesThatNeedEveryDigitAndTheDisturbanceBoundaryReadBack) {
    test::TempDir dir;
    CaseDescription c;
    c.memory_mb = 12.3f;
    c.flow_type = 0;
    // The quotient has no short decimal form. A float can need nine significant digits to read
    // back to the same value, and the comparison at the end uses == instead of a tolerance.
    c.XMIN = -0.1f / 3.0f;
    c.XMAX = 0.3048f * 7.0f;
    c.YMIN = -1.0e-3f;
    c.YMAX = 0.25f;
    c.sides[0] = 3, c.sides[1] = 4, c.sides[2] = 4, c.sides[3] = 3;
    CaseSurface s;
    Segment a;
    // A half circle of radius 0.1 about (0.1, 0.1), anticlockwise from (0.2, 0.1) to (0, 0.1).
    // Segment b gives only its end, since it starts where this one stops.
    a.type = -2, a.xc = 0.1f, a.yc = 0.1f, a.xs = 0.2f, a.ys = 0.1f, a.xe = 0.0f, a.ye = 0.1f;
    Segment b;
    b.type = 1, b.xe = 0.2f, b.ye = 0.1f;
    s.segments = {a, b};
    s.temperature_code = (20.0f + 459.4f) / 1.8f;
    c.surfaces = {s, s};
    c.surfaces[1].temperature_code = -2.0f;
    c.IFDB = 1, c.YFDB = 0.2f, c.XFDB = 1.0f;
    c.SND = 1.0e19f / 0.02831685f, c.STMP = 211.1f, c.SVX = 1000.0f * 0.3048f, c.SVY = -12.5f;
    save_case("SAVED.DAT", c, "");
    EXPECT_TRUE(read_case("SAVED.DAT") == c);
}

TEST(CaseFileWriter, ASavedCaseIsSetUpByTheBatchProgram) {
    test::TempDir dir;
    CaseDescription c = read_case(std::string(VORTA_SOURCE_DIR) + "/data/VODEMO1.DAT");
    c.memory_mb = 2.0f;
    // The test looks for this value in ZARND.DAT after the batch run, so the two must change
    // together.
    c.surfaces[0].temperature_code = 500.0f;
    save_case("MINE.DAT", c, "Cylinder at 500 K");
    const test::BatchResult r = test::run_batch("--case MINE.DAT --setup-only");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(test::read_text("ZARND.DAT").find("500"), std::string::npos);
}
