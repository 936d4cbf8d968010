// Geometry that the grid cannot represent is refused at set-up, in the
// "Geometry Error in Data" box, naming the surfaces and points concerned; the
// close calls that it can represent are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/kit.hpp"
#include "grid/cells.hpp"
#include "grid/grid_fixtures.hpp"

namespace vorta {
namespace {

using test::Pt;
using Outline = std::vector<Pt>;

// The section [0, 3] x [0, 3] of 6 x 6 base cells with the given surfaces, each
// with a region 0.3 deep.
void section_with(Run& r, const std::vector<Outline>& surfaces) {
    // The section is 3 by 3 in 6 x 6 base cells, so each base cell is 0.5 wide, more than the
    // region depth of 0.3.
    test::empty_section(r, 0.0f, 3.0f, 0.0f, 3.0f, 6, 6);
    // The order of the list gives the surface numbers that the expected messages quote: the first
    // outline is surface 1, the second surface 2.
    for (const Outline& s : surfaces) test::add_surface(r, s, 0.3f);
}

// Takes the outline by value, so the caller's points keep their order. Reversing the order swaps
// the side of the surface on which its region is laid.
Outline reversed(Outline pts) {
    std::reverse(pts.begin(), pts.end());
    return pts;
}

// Each case must make build_grid throw a Fatal whose text begins with the expected message, and
// the same text must have reached the kit as an error box.
TEST(BadGeometry, IsRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::vector<Outline> surfaces;
        // Cases whose later text depends on computed coordinates stop short of them, as in "point
        // 2 at (".
        const char* message;  // the start of the message
    };
    // An arc swept through -pi from angle 0 dips below y = 0. Of its 9 points the two ends lie on
    // the side and do not count as outside, hence the 7 in the expected message.
    const float pi = 3.1415927f;
    // The distances decide the close cases. The cylinders at x = 1 and 1.9 with radius 0.4 leave a
    // gap of 0.1, and the channel from y = 1 to 1.2 is 0.2 wide; both are less than the depth of
    // 0.3, so a region reaches the other surface.
    const std::vector<Case> cases = {
        {"a body beyond a side",
         {test::circle_points(3.5f, 1.5f, 0.3f, 21)},
         "Surface   1 has 21 points outside the working section (x from 0 to 3, y from 0 to 3): the first is "
         "point 1 at (3.8, 1.5)."},
        {"a half cylinder on the plane of symmetry given clockwise",
         {test::arc_points(1.5f, 0.0f, 0.5f, 0.0f, -pi, 9)},
         "Surface   1 has 7 points outside the working section (x from 0 to 3, y from 0 to 3): the first is "
         "point 2 at ("},
        {"an open surface touching a side between its ends",
         {{{0, 1}, {1, 1}, {1.5f, 0}, {2, 1}, {3, 1}}},
         "Surface   1 is open and touches a side of the working section at point 3 (1.5, 0); an open surface "
         "meets the sides only at its first and last points."},
        {"an open surface along a side",
         {{{1, 0}, {2, 0}}},
         "Surface   1 is open and runs along a side of the working section from point 1 (1, 0) to point 2 (2, 0)"},
        {"a closed surface touching a side",
         {{{1, 1}, {1.5f, 0}, {2, 1}, {1.5f, 1.5f}, {1, 1}}},
         "Surface   1 is closed and touches a side of the working section at point 2 (1.5, 0); a closed surface "
         "lies inside the working section"},
        {"a bow-tie plate",
         {{{1, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 1}}},
         "Surface   1 crosses itself: its segment from point 3 (2, 1) to point 4 (1, 2) meets its segment from "
         "point 1 (1, 1) to point 2 (2, 2) at (1.5, 1.5)."},
        {"overlapping cylinders",
         {test::circle_points(1.2f, 1.5f, 0.4f, 21), test::circle_points(1.7f, 1.5f, 0.4f, 21)},
         "Surface   2 crosses surface   1: its segment from point "},
        {"squares meeting at a corner",
         {test::rectangle_points(0.5f, 1, 0.5f, 1, 2), test::rectangle_points(1, 1.5f, 1, 1.5f, 2)},
         "Surface   2 touches surface   1: its segment from point "},
        {"a wall along another one",
         {{{0, 1}, {3, 1}}, {{0, 1}, {1.5f, 1}, {1.5f, 3}}},
         "Surface   2 runs along surface   1: its segment from point 1 (0, 1) to point 2 (1.5, 1) meets the "
         "segment from point 1 (0, 1) to point 2 (3, 1) of surface   1"},
        {"a surface given twice",
         {test::circle_points(1.5f, 1.5f, 0.4f, 21), test::circle_points(1.5f, 1.5f, 0.4f, 21)},
         "Surface   2 repeats surface   1 point for point; each surface is given once."},
        {"a plate 0.2 thick outlined clockwise",
         {reversed(test::rectangle_points(1, 1.2f, 1, 2, 6))},
         "The surface region of surface   1 reaches across surface   1: at its segment from point "},
        {"cylinders closer than their regions are deep",
         {test::circle_points(1, 1.5f, 0.4f, 21), test::circle_points(1.9f, 1.5f, 0.4f, 21)},
         "The surface region of surface   1 reaches across surface   2: "},
        {"a channel narrower than the regions are deep",
         {{{0, 1.2f}, {3, 1.2f}}, {{3, 1}, {0, 1}}},
         "The surface region of surface   1 reaches across surface   2: at its segment from point 1 (0, 1.2) to "
         "point 2 (3, 1.2) the region is 0.3 m deep, but the segment from point 1 (3, 1) to point 2 (0, 1) of "
         "surface   2 lies only 0.2"},
    };
    for (const Case& c : cases) {
        // A fresh run and kit for each case keep surfaces and recorded boxes of one case out of
        // the next.
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        section_with(r, c.surfaces);
        std::string text;
        try {
            build_grid(r);
            // Reached only if build_grid returns. The failure is recorded without ending the test,
            // and the loop moves on because there is no message to compare.
            ADD_FAILURE() << c.what << ": accepted";
            continue;
        } catch (const Fatal& e) {
            text = e.what();
        }
        // Searching backwards from position 0 can match only at the start, so the result is 0 for
        // a message with this beginning and npos otherwise.
        EXPECT_EQ(text.rfind(c.message, 0), 0u) << c.what << ":\n" << text;
        const RecordingKit::Call* box = kit.last_box();
        // This ends the whole test on failure, since the lines below dereference the box.
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(box->title, "Geometry Error in Data") << c.what;
        // The box must carry the full text of the exception, not just the expected beginning.
        EXPECT_EQ(box->text, text) << c.what;
        EXPECT_EQ(box->icon, ICON_ERROR) << c.what;
    }
}

// The counterpart of the refused cases: similar outlines that stay just within what the grid can
// hold, so a check made too strict fails here.
TEST(BadGeometry, CloseCallsThatTheGridRepresentsAreBuilt) {
    const float pi = 3.1415927f;
    struct Case {
        const char* what;
        std::vector<Outline> surfaces;
    };
    // The two cylinders are 2.1 - 0.9 - 2 * 0.35 = 0.5 apart: less than two depths (0.6), so their
    // regions overlap, but more than one (0.3), so neither reaches the other surface. The
    // clockwise box is 2 wide and has room for the region inside it, unlike the clockwise plate
    // 0.2 thick.
    const std::vector<Case> cases = {
        {"a plate of no thickness, its faces back to back",
         {{{1.5f, 0}, {1.5f, 0.5f}, {1.5f, 1}, {1.5f, 0.5f}, {1.5f, 0}}}},
        {"an open surface whose ends meet on a side", {{{1, 0}, {1.5f, 1}, {1, 1}, {1, 0}}}},
        {"a half cylinder on a side", {test::arc_points(1.5f, 0.0f, 0.5f, 0.0f, pi, 13)}},
        {"a wall from corner to corner", {{{0, 0}, {3, 3}}}},
        {"cylinders whose regions overlap in the flow between them",
         {test::circle_points(0.9f, 1.5f, 0.35f, 21), test::circle_points(2.1f, 1.5f, 0.35f, 21)}},
        {"gas inside a box outlined clockwise", {reversed(test::rectangle_points(0.5f, 2.5f, 0.5f, 2.5f, 5))}},
    };
    for (const Case& c : cases) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        section_with(r, c.surfaces);
        try {
            build_grid(r);
        } catch (const Fatal& e) {
            // Catching the refusal here reports its reason and lets the remaining cases run.
            ADD_FAILURE() << c.what << ": " << e.what();
            continue;
        }
        EXPECT_GT(r.grid.NCELL, 0) << c.what;
        // Every recorded call is searched, not just the last box, so a geometry error shown
        // without an exception also fails; boxes with other titles are allowed.
        for (const auto& call : kit.calls) EXPECT_NE(call.title, "Geometry Error in Data") << c.what;
    }
}

}  // namespace
}  // namespace vorta
