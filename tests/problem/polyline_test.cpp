// Polyline files: the points read in either order, in metres or feet, and the
// messages for a missing, short or bad file and for a point that repeats the
// one before it.
#include <gtest/gtest.h>

#include <string>

#include "core/errors.hpp"
#include "problem/polyline.hpp"
#include "support/fixtures.hpp"

using namespace vorta;

TEST(Polyline, SegmentsJoinThePointsInEitherOrder) {
    // A diamond of 5 points, listed anticlockwise (flow outside on the right when reversed).
    const auto p = read_polyline(test::fixture("polyline_diamond.dat"), 4);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_FLOAT_EQ(p[1].second, 0.05f);
    EXPECT_FLOAT_EQ(p[2].first, -0.1f);

    for (bool reverse : {false, true}) {
        const CaseSurface s = polyline_surface(p, reverse);
        ASSERT_EQ(s.segments.size(), 4u);
        const auto first = reverse ? p[4] : p[0];
        EXPECT_EQ(s.segments[0].xs, first.first);
        EXPECT_EQ(s.segments[0].ys, first.second);
        for (std::size_t i = 0; i < 4; ++i) {
            const auto end = reverse ? p[3 - i] : p[i + 1];
            EXPECT_EQ(s.segments[i].type, 1);
            EXPECT_EQ(s.segments[i].xe, end.first) << "segment " << i + 1 << (reverse ? " reversed" : "");
            EXPECT_EQ(s.segments[i].ye, end.second) << "segment " << i + 1 << (reverse ? " reversed" : "");
        }
    }
}

TEST(Polyline, FeetAreStoredAsMetresAndLaterLinesAreIgnored) {
    const auto p = read_polyline(test::fixture("polyline_diamond.dat"), 2, 0.3048f);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].first, 0.1f * 0.3048f);
    EXPECT_FLOAT_EQ(p[1].second, 0.05f * 0.3048f);
}

TEST(Polyline, BadFilesAreNamedWithTheLineAndWhatWasExpected) {
    test::TempDir dir;
    struct Case {
        const char* text;  // file contents; nullptr: no file
        int n;
        std::string message;
    };
    const Case cases[] = {
        {nullptr, 2, "Cannot open the polyline file P.DAT"},
        {"0 0\n1 1\n", 2, "P.DAT, line 3: the polyline file ends where point 3 of 3 was expected"},
        {"0 0\n1 one\n2 2\n", 2, "P.DAT, line 2: expected point 2 of 3 (two numbers x , y), found \"1 one\""},
        {"0 0\n1\n2 2\n", 2, "P.DAT, line 2: expected point 2 of 3 (two numbers x , y), found \"1\""},
        {"0 0\n\n2 2\n", 2, "P.DAT, line 2: expected point 2 of 3 (two numbers x , y), found \"\""},
        {"0 0\n1 1\n", 0, "A polyline needs at least one segment, found 0"},
        {"0 0\n2e7 1\n", 1, "P.DAT, line 2: x of point 2 of 2 must lie between -1e+06 and 1e+06 m, found 2e+07"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("P.DAT");
        if (c.text) test::write_text("P.DAT", c.text);
        std::string got;
        try {
            read_polyline("P.DAT", c.n);
        } catch (const Fatal& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.message);
    }
}

TEST(Polyline, APointRepeatingTheOneBeforeIsRefusedAtItsLine) {
    // Points 2 and 3 are the same point written in two ways: a segment of no length, in metres as in feet.
    const std::string path = test::fixture("polyline_repeated.dat");
    for (float metres_per_unit : {1.0f, 0.3048f}) {
        std::string got;
        try {
            read_polyline(path, 3, metres_per_unit);
        } catch (const Fatal& e) {
            got = e.what();
        }
        EXPECT_EQ(got, path + ", line 3: point 3 of 4 repeats point 2 (0.5 , 0.5); consecutive points must differ");
    }
    // The points before it make a polyline.
    EXPECT_EQ(read_polyline(path, 1).size(), 2u);
}
