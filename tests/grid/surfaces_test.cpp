// Surface geometry: classification, corner fans and vertex groups, side lines,
// entry elements and the stops for bad geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/kit.hpp"
#include "grid/grid_fixtures.hpp"
#include "grid/surfaces.hpp"

namespace vorta {
namespace {

using test::Pt;

float value(const Table<float, 2>& t, int k, float x, float y) {
    return t(LINE_A, k) * x + t(LINE_B, k) * y + t(LINE_C, k);
}

constexpr double DEG = 3.14159265358979 / 180.0;

TEST(CornerAngle, SignFollowsTheTurnOfTheNormal) {
    EXPECT_NEAR(corner_angle(1, 0, 0, 1), 0.5 * 3.14159265, 1e-6);    // convex: anticlockwise turn
    EXPECT_NEAR(corner_angle(0, 1, 1, 0), -0.5 * 3.14159265, 1e-6);   // concave
    EXPECT_NEAR(corner_angle(2, 0, 5, 0), 0.0, 1e-7);                  // scale of the normals does not matter
    EXPECT_NEAR(std::fabs(corner_angle(1, 0, -1, 0)), 3.14159265, 1e-6);  // reversal
}

TEST(RayEnd, BisectorAndReversal) {
    // Normals (1,0) and (0,1) at P = (1,1), D = 2: the bisector ray.
    const Point2 P{1, 1};
    const float c = std::cos(0.25f * 3.1415927f);
    Point2 e = ray_end({3, 1}, {1, 3}, P, 2.0f, c, c);
    EXPECT_NEAR(e.x, 1 + std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(e.y, 1 + std::sqrt(2.0f), 1e-5);
    // Opposed normals (1,0) and (-1,0): the ray at 90 degrees turns anticlockwise.
    e = ray_end({3, 1}, {-1, 1}, P, 2.0f, 0.0f, 0.0f);
    EXPECT_NEAR(e.x, 1.0f, 1e-5);
    EXPECT_NEAR(e.y, 3.0f, 1e-5);
}

// Section [0,3] x [0,3] with 3 x 3 base cells and a surface of three points.
void three_point_surface(Run& r, std::vector<Pt> pts, float depth) {
    test::empty_section(r, 0.0f, 3.0f, 0.0f, 3.0f, 3, 3);
    test::add_surface(r, pts, depth);
    set_surfaces(r);
}

TEST(SetSurfaces, ConvexRightAngleInTheMiddleGetsFiveRays) {
    // Up the face x = 1 and left along y = 1: the flow lies outside the corner (1,1).
    vorta::Run r;
    const float D = 0.2f;
    three_point_surface(r, {{1, 0}, {1, 1}, {0, 1}}, D);
    const Geometry& g = r.geom;
    ASSERT_EQ(g.NSEL, 2);
    ASSERT_EQ(g.NVG, 4);
    EXPECT_EQ(g.NSGRP, 6);
    EXPECT_EQ(g.ISURF(CLOSED, 1), 0);
    // Rays at 5, 25, 45, 65, 85 degrees from the normal (1,0) of the first element;
    // wedge v lies between rays v and v+1.
    const float px = 1, py = 1;
    for (int v = 1; v <= 4; ++v) {
        EXPECT_EQ(g.IVG(v), 2);
        const double a = (5 + 20 * (v - 1)) * DEG, b = a + 20 * DEG, m = 0.5 * (a + b);
        EXPECT_NEAR(value(g.VGA, v, px + D * std::cos(a), py + D * std::sin(a)), 0.0f, 2e-6) << v;
        EXPECT_NEAR(value(g.VGB, v, px + D * std::cos(b), py + D * std::sin(b)), 0.0f, 2e-6) << v;
        EXPECT_GT(value(g.VGA, v, px + 0.1f * std::cos(m), py + 0.1f * std::sin(m)), 0.0f);
        EXPECT_GT(value(g.VGB, v, px + 0.1f * std::cos(m), py + 0.1f * std::sin(m)), 0.0f);
    }
    // The strips end at the outer rays of the fan.
    EXPECT_NEAR(value(g.SELE, 1, px + D * std::cos(5 * DEG), py + D * std::sin(5 * DEG)), 0.0f, 2e-6);
    EXPECT_NEAR(value(g.SELS, 2, px + D * std::cos(85 * DEG), py + D * std::sin(85 * DEG)), 0.0f, 2e-6);
    // At the ends the strips run along the boundary: the side lines are the boundary lines.
    EXPECT_NEAR(value(g.SELS, 1, 2.0f, 0.0f), 0.0f, 1e-6);
    EXPECT_GT(value(g.SELS, 1, 1.1f, 0.5f), 0.0f);
    EXPECT_NEAR(value(g.SELE, 2, 0.0f, 2.0f), 0.0f, 1e-6);
    EXPECT_GT(value(g.SELE, 2, 0.5f, 1.1f), 0.0f);
    // Element data: normals into the flow, lengths, distances along the surface.
    EXPECT_FLOAT_EQ(g.SEL(NORMAL_X, 1), 1.0f);
    EXPECT_FLOAT_EQ(g.SEL(NORMAL_Y, 2), 1.0f);
    EXPECT_FLOAT_EQ(g.SEL(AREA, 1), 1.0f);
    EXPECT_FLOAT_EQ(g.SEL(MID_DISTANCE, 1), 0.5f);
    EXPECT_FLOAT_EQ(g.SEL(MID_DISTANCE, 2), 1.5f);
    EXPECT_EQ(g.ISEL(ORIENTATION, 1), 2);  // steep
    EXPECT_EQ(g.ISEL(ORIENTATION, 2), 1);  // flat
}

TEST(SetSurfaces, ConcaveCornerGetsOneRayOnTheBisector) {
    // Right along y = 1 and down x = 1: the flow fills the corner below and left.
    vorta::Run r;
    const float D = 0.2f;
    three_point_surface(r, {{0, 1}, {1, 1}, {1, 0}}, D);
    const Geometry& g = r.geom;
    EXPECT_EQ(g.NVG, 0);
    const float ex = 1 - D * std::sqrt(0.5f), ey = 1 - D * std::sqrt(0.5f);
    EXPECT_NEAR(value(g.SELE, 1, ex, ey), 0.0f, 2e-6);
    EXPECT_NEAR(value(g.SELS, 2, ex, ey), 0.0f, 2e-6);
}

TEST(SetSurfaces, ShallowCornerGetsOneRay) {
    // A turn of 19 degrees is below the fan angle.
    vorta::Run r;
    const float t = static_cast<float>(19 * DEG);
    three_point_surface(r, {{1, 0}, {1, 1}, {1 - 2 * std::tan(t), 3}}, 0.2f);
    EXPECT_EQ(r.geom.NVG, 0);
}

TEST(SetSurfaces, ClosedSurfaceHasItsCornerAtTheLastPoint) {
    vorta::Run r;
    test::empty_section(r, 0.0f, 4.0f, 0.0f, 4.0f, 4, 4);
    const float D = 0.3f;
    test::add_surface(r, test::rectangle_points(1, 3, 1, 3, 2), D);  // (1,1) (3,1) (3,3) (1,3) (1,1)
    set_surfaces(r);
    const Geometry& g = r.geom;
    EXPECT_EQ(g.ISURF(CLOSED, 1), 1);
    ASSERT_EQ(g.NVG, 16);
    for (int v = 1; v <= 16; ++v) EXPECT_EQ(g.IVG(v), 2 + (v - 1) / 4) << v;  // points 2..5, never 1
    // The first element starts at the last ray of the closing point's fan, which
    // turns from the normal (-1,0) of the last element: 265 degrees.
    EXPECT_NEAR(value(g.SELS, 1, 1 + D * std::cos(265 * DEG), 1 + D * std::sin(265 * DEG)), 0.0f, 2e-6);
    EXPECT_NEAR(value(g.SELE, 4, 1 + D * std::cos(185 * DEG), 1 + D * std::sin(185 * DEG)), 0.0f, 2e-6);
    EXPECT_TRUE(r.prob.XSI.empty());  // the points now live in XPT, YPT
    EXPECT_FLOAT_EQ(g.XPT(5), 1.0f);
}

TEST(SetSurfaces, ClosedSurfaceInLineAtItsClosingPoint) {
    // A circle closing in the middle of a straight run (first and last elements in line).
    vorta::Run r;
    test::empty_section(r, 0.0f, 4.0f, 0.0f, 4.0f, 4, 4);
    std::vector<Pt> pts = {{2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}, {2, 1}};
    test::add_surface(r, pts, 0.3f);
    set_surfaces(r);
    EXPECT_EQ(r.geom.NVG, 16);
    // The last point's single ray ends at the offset start of element 1, (2, 0.7).
    EXPECT_NEAR(value(r.geom.SELS, 1, 2.0f, 0.7f), 0.0f, 1e-6);
    EXPECT_NEAR(value(r.geom.SELE, 5, 2.0f, 0.7f), 0.0f, 1e-6);
}

TEST(SetSurfaces, OpenAndClosedClassification) {
    struct Case {
        const char* what;
        std::vector<Pt> pts;
        int closed;  // -1: neither
    };
    const std::vector<Case> cases = {
        {"ends on two different sides", {{0, 1}, {1, 1}, {1, 0}}, 0},
        {"open surface whose ends coincide on a side", {{1, 0}, {1, 1}, {1.5f, 1}, {1, 0}}, 0},
        {"ends at corners of the section", {{0, 0}, {1, 1}, {3, 3}}, 0},
        {"closed triangle", {{1, 1}, {2, 1}, {1.5f, 2}, {1, 1}}, 1},
        {"one end in the flow", {{0, 1}, {1, 1}, {1, 2}}, -1},
        {"both ends in the flow, apart", {{1, 1}, {2, 1}, {2, 2}}, -1},
    };
    for (const Case& c : cases) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        test::empty_section(r, 0.0f, 3.0f, 0.0f, 3.0f, 3, 3);
        test::add_surface(r, c.pts, 0.2f);
        test::add_surface(r, {{3, 0.5f}, {2.5f, 0}}, 0.2f);  // the problem surface is number 1 of 2
        if (c.closed < 0) {
            const std::string text =
                "Surface   1 is neither open or closed!  (A closed surface requires coincident endpoints. "
                "Open surface must begin and end on a boundary.)";
            try {
                set_surfaces(r);
                ADD_FAILURE() << c.what << ": accepted";
            } catch (const Fatal& e) {
                EXPECT_EQ(std::string(e.what()), text) << c.what;
            }
            ASSERT_NE(kit.last_box(), nullptr) << c.what;
            EXPECT_EQ(kit.last_box()->title, "Geometry Error in Data");
            EXPECT_EQ(kit.last_box()->text, text);
            EXPECT_EQ(kit.last_box()->icon, ICON_ERROR);
        } else {
            set_surfaces(r);
            EXPECT_EQ(r.geom.ISURF(CLOSED, 1), c.closed) << c.what;
            EXPECT_EQ(kit.last_box(), nullptr) << c.what;
        }
    }
}

TEST(SetSurfaces, BadGeometryStopsWithAMessageNamingTheSurface) {
    struct Case {
        const char* what;
        std::vector<Pt> pts;
        float depth;
        const char* expect;  // part of the message
    };
    const std::vector<Case> cases = {
        {"equal consecutive points", {{0, 1}, {1, 1}, {1, 1}, {1, 0}}, 0.2f, "Surface   2 has equal consecutive points 2 and 3 at (1, 1)"},
        {"zero depth", {{0, 1}, {1, 1}, {1, 0}}, -0.5f, "Surface   2 has a depth of the surface region of -0.5"},
        {"single point", {{0, 1}}, 0.2f, "Surface   2 has 1 points"},
    };
    for (const Case& c : cases) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        test::empty_section(r, 0.0f, 3.0f, 0.0f, 3.0f, 3, 3);
        test::add_surface(r, {{2.5f, 0}, {2.5f, 3}}, 0.2f);
        test::add_surface(r, c.pts, 0.2f);
        r.prob.DEPTH(2) = c.depth;
        try {
            set_surfaces(r);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Fatal& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
        ASSERT_NE(kit.last_box(), nullptr) << c.what;
        EXPECT_EQ(kit.last_box()->title, "Geometry Error in Data");
    }
}

TEST(SetSurfaces, GridConstantsAndSurfaceSums) {
    vorta::Run r;
    test::cylinder_problem(r, 0.25f, 21, 20);
    r.prob.NDIVY = 10;
    r.gas.NSPEC = 2;
    set_surfaces(r);
    const Geometry& g = r.geom;
    EXPECT_FLOAT_EQ(g.DXB, 0.1f);
    EXPECT_FLOAT_EQ(g.DYB, 0.2f);
    EXPECT_EQ(g.NBASE, 200);
    EXPECT_FLOAT_EQ(g.GTOL, 3.0e-5f * 0.3f);
    EXPECT_FLOAT_EQ(g.FANANG, 0.34906587f);
    EXPECT_EQ(g.NSEL, 20);
    EXPECT_EQ(g.NPTOT, 21);
    EXPECT_EQ(g.NVG, 0);  // 18-degree corners need no fans
    EXPECT_EQ(r.sums.SSUM.lower(0), 0);
    EXPECT_EQ(r.sums.SSUM.upper(0), 6);
    EXPECT_EQ(r.sums.SSUM.extent(1), 20);
    EXPECT_EQ(r.sums.SSUM.extent(2), 2);
    EXPECT_EQ(r.sums.SADIA.extent(1), 20);
    EXPECT_EQ(r.sums.SFORCE.extent(1), 1);
}

TEST(SetSurfaces, AxiallySymmetricElementAreaIsTheSweptArea) {
    vorta::Run r;
    test::annulus_problem(r, -0.1f, 0.1f, 0.2f, 0.3f, 2);
    set_surfaces(r);
    // Element 1 runs along y = 0.2 from x = -0.1 to 0.1.
    EXPECT_NEAR(r.geom.SEL(AREA, 1), 3.1415927f * 0.4f * 0.2f, 1e-6);
}

// Entry elements: expected x1, y1, x2, y2, w and side.
struct Ent {
    float x1, y1, x2, y2, w;
    int side;
};

void expect_entries(const Run& r, const std::vector<Ent>& want, const char* what) {
    const Geometry& g = r.geom;
    ASSERT_EQ(g.NENT, static_cast<int>(want.size())) << what;
    for (int e = 1; e <= g.NENT; ++e) {
        const Ent& w = want[static_cast<std::size_t>(e - 1)];
        EXPECT_NEAR(g.ENTR(ENT_X1, e), w.x1, 1e-5) << what << " entry " << e;
        EXPECT_NEAR(g.ENTR(ENT_Y1, e), w.y1, 1e-5) << what << " entry " << e;
        EXPECT_NEAR(g.ENTR(ENT_X2, e), w.x2, 1e-5) << what << " entry " << e;
        EXPECT_NEAR(g.ENTR(ENT_Y2, e), w.y2, 1e-5) << what << " entry " << e;
        EXPECT_NEAR(g.ENTR(ENT_EXTENT, e), w.w, 1e-5) << what << " entry " << e;
        EXPECT_EQ(g.IENTS(e), w.side) << what << " entry " << e;
    }
}

TEST(SetSurfaces, EntryElementsOfSidesWithoutSurfaces) {
    vorta::Run r;
    test::empty_section(r, 0.0f, 2.0f, 0.0f, 1.0f, 4, 2);
    r.prob.IBS[3] = 2;  // a plane of symmetry has no entry
    set_surfaces(r);
    const float t = r.geom.GTOL;
    expect_entries(r, {{t, 0, t, 1, 1, 1}, {2 - t, 1, 2 - t, 0, -1, 2}, {0, 1 - t, 2, 1 - t, 2, 4}}, "plane");

    vorta::Run a;
    test::empty_section(a, 0.0f, 2.0f, 0.0f, 1.0f, 4, 2, 1);  // axis at min y
    a.prob.YMIN = 0.5f;
    a.prob.YMAX = 1.5f;
    set_surfaces(a);
    const float u = a.geom.GTOL;
    expect_entries(a, {{u, 0.5f, u, 1.5f, 2.0f, 1}, {2 - u, 1.5f, 2 - u, 0.5f, -2.0f, 2}, {0, 1.5f - u, 2, 1.5f - u, 2, 4}},
                   "axially symmetric");
}

TEST(SetSurfaces, EntryElementsAroundOpenSurfaceEnds) {
    // Only the side at min x takes in the stream.
    auto build = [](vorta::Run& r, const std::vector<std::vector<Pt>>& surfaces) {
        test::empty_section(r, 0.0f, 2.0f, 0.0f, 2.0f, 4, 4);
        r.prob.IBS[2] = r.prob.IBS[3] = r.prob.IBS[4] = 4;
        for (const auto& s : surfaces) test::add_surface(r, s, 0.1f);
        set_surfaces(r);
    };
    const std::vector<Pt> starts = {{0, 0.5f}, {1, 0.5f}, {1, 0}};     // starts on the side at y = 0.5
    const std::vector<Pt> ends = {{1, 2}, {1, 1.5f}, {0, 1.5f}};       // ends on the side at y = 1.5
    vorta::Run r1;
    build(r1, {starts});
    const float t = r1.geom.GTOL;
    expect_entries(r1, {{t, 0, t, 0.5f, 0.5f, 1}}, "a surface starts on the side");
    vorta::Run r2;
    build(r2, {ends, starts});
    expect_entries(r2, {{t, 0, t, 0.5f, 0.5f, 1}, {t, 1.5f, t, 2, 0.5f, 1}}, "one starts and one ends on it");
    vorta::Run r3;
    build(r3, {ends});
    expect_entries(r3, {{t, 1.5f, t, 2, 0.5f, 1}}, "a surface ends on the side");
}

TEST(SetSurfaces, EntryElementsOnTheOtherSidesRunWithTheSectionOnTheRight) {
    // A plate standing on min y at x = 1 (its two ends coincide there) and one
    // hanging from max y at x = 0.5 splits those sides.
    vorta::Run r;
    test::empty_section(r, 0.0f, 2.0f, 0.0f, 2.0f, 4, 4);
    r.prob.IBS[1] = r.prob.IBS[2] = 4;
    test::add_surface(r, {{1, 0}, {1, 1}, {1, 0}}, 0.1f);
    test::add_surface(r, {{0.5f, 2}, {0.5f, 1.5f}, {0.5f, 2}}, 0.1f);
    set_surfaces(r);
    const float t = r.geom.GTOL;
    expect_entries(r,
                   {{2, t, 1, t, -1, 3}, {1, t, 0, t, -1, 3},
                    {0, 2 - t, 0.5f, 2 - t, 0.5f, 4}, {0.5f, 2 - t, 2, 2 - t, 1.5f, 4}},
                   "plates on min y and max y");
}

}  // namespace
}  // namespace vorta
