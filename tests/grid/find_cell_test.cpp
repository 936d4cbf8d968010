// Cell location: base cells, element strips, wedges, bodies, and no allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "core/constants.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "grid/grid_fixtures.hpp"
#include "support/alloc_guard.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

TEST(FindCell, BaseCellsOfAnEmptySection) {
    vorta::Run r;
    test::empty_section(r, 0.0f, 3.0f, 0.0f, 2.0f, 6, 4);
    build_grid(r);
    struct Case {
        float x, y;
        int cell;
    };
    const Case cases[] = {
        {3.0f, 2.0f, 24},    // upper right corner: last base cell in both directions
        {3.0f, 0.7f, 12},    // on x = XMAX
        {1.2f, 2.0f, 21},    // on y = YMAX
        {0.5f, 0.25f, 2},    // on an interior grid line: the cell to the right
        {0.25f, 0.5f, 7},    // the cell above
        {0.0f, 0.0f, 1},
        {-1.0f, 5.0f, 19},   // outside: the nearest border cell in each direction
        {7.0f, -1.0f, 6},
        {1e30f, 1e30f, 24},  // however far outside
        {-1e30f, 0.7f, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_cell(r, c.x, c.y), c.cell) << c.x << "," << c.y;
        const int i = (c.cell - 1) % 6 + 1, j = (c.cell - 1) / 6 + 1;
        EXPECT_EQ(find_cell_ij(r, c.x, c.y, j, i), c.cell);
    }
}

// A square body 1.1..2.9 in [0,4] x [0,4] with 8 x 8 base cells, 7 elements per
// side, depth 0.3 and 8 layers growing to twice the surface layer's thickness.
class SquareBody : public ::testing::Test {
protected:
    void SetUp() override {
        test::empty_section(r, 0.0f, 4.0f, 0.0f, 4.0f, 8, 8);
        test::add_surface(r, test::rectangle_points(1.1f, 2.9f, 1.1f, 2.9f, 8), D, 8, 2);
        build_grid(r);
    }
    int layer_at(float depth_fraction) const {
        return r.grid.LAYIX(std::clamp(static_cast<int>(1000.0f * depth_fraction), 1, 1000), 1);
    }
    vorta::Run r;
    const float D = 0.3f;
};

TEST_F(SquareBody, PointsAboveAnElementGoToItsLayers) {
    // Element 4 runs along the bottom face y = 1.1 from x = 1.87 to 2.13; the flow is below.
    const Geometry& g = r.geom;
    ASSERT_NEAR(g.XPT(g.ISEL(START_POINT, 4)), 1.1f + 3 * 1.8f / 7, 1e-5);
    const float x = 2.0f, y0 = 1.1f;
    const int ipc = r.grid.IPC(4);
    EXPECT_EQ(find_cell(r, x, y0), ipc + 1);                      // on the element: layer 1
    EXPECT_EQ(find_cell(r, x, y0 + 0.5e-5f * D), ipc + 1);        // a hair behind it still counts
    EXPECT_EQ(find_cell(r, x, y0 - D), ipc + 8);                  // at exactly the depth: the outermost layer
    for (float f : {0.03f, 0.2f, 0.45f, 0.7f, 0.9f})
        EXPECT_EQ(find_cell(r, x, y0 - f * D), ipc + layer_at(f)) << f;
    EXPECT_EQ(find_cell(r, x, y0 - 1.001f * D), base_cell_number(r, 5, 2));  // beyond the depth: base cell (5, 2)
    // Layers thicken outwards: 8 layers over the depth, the last twice the first.
    EXPECT_EQ(layer_at(0.03f), 1);
    EXPECT_EQ(layer_at(0.99f), 8);
}

TEST_F(SquareBody, PointsInsideTheBodyHaveNoCell) {
    EXPECT_EQ(find_cell(r, 2.0f, 2.0f), -1);    // the middle
    EXPECT_EQ(find_cell(r, 2.0f, 1.15f), -1);   // just inside, in a base cell the surface crosses
    EXPECT_EQ(find_cell(r, 1.12f, 2.5f), -1);
    EXPECT_LT(r.grid.IBASE(BASE_CODE, 3, 5), 0);  // (the base cell of (2, 1.15) is crossed)
}

TEST_F(SquareBody, WedgeLayersAreAnnularSectors) {
    // The convex corner (2.9, 1.1) is point 8; its fan runs from the normal (0,-1)
    // of the bottom face to the normal (1,0) of the right face, wedges of 20 degrees
    // between rays at -85, -65, -45, -25 and -5 degrees.
    const Geometry& g = r.geom;
    ASSERT_EQ(g.NVG, 16);
    ASSERT_EQ(g.IVG(1), 8);
    const double deg = 3.14159265358979 / 180.0;
    for (int v = 1; v <= 4; ++v)
        for (double a : {-84.0 + 20 * (v - 1), -75.0 + 20 * (v - 1), -66.0 + 20 * (v - 1)})
            for (float f : {0.05f, 0.3f, 0.55f, 0.8f, 0.97f}) {
                const float x = 2.9f + f * D * static_cast<float>(std::cos(a * deg));
                const float y = 1.1f + f * D * static_cast<float>(std::sin(a * deg));
                EXPECT_EQ(find_cell(r, x, y), r.grid.IPC(g.NSEL + v) + layer_at(f)) << v << " " << a << " " << f;
            }
}

TEST(FindCell, SmallestFractionOfTheDepthWinsWhereRegionsOverlap) {
    // A channel between a wall at y = 1 (flow below, depth 0.3) and one at y = 0.6
    // (flow above, depth 0.38): their regions overlap from y = 0.7 to 0.98, and
    // neither reaches the other wall. Four layers of a quarter of the depth each.
    vorta::Run r;
    test::empty_section(r, 0.0f, 3.0f, 0.0f, 3.0f, 6, 6);
    test::add_surface(r, {{0, 1}, {3, 1}}, 0.3f, 4, 1);
    test::add_surface(r, {{3, 0.6f}, {0, 0.6f}}, 0.38f, 4, 1);
    build_grid(r);
    const int a = r.grid.IPC(1), b = r.grid.IPC(2);
    EXPECT_EQ(find_cell(r, 1.3f, 0.95f), a + 1);  // 1/6 of A's depth, 0.92 of B's
    EXPECT_EQ(find_cell(r, 1.3f, 0.8f), b + 3);   // equally far from both walls: 2/3 of A's depth, 0.53 of B's
    EXPECT_EQ(find_cell(r, 1.3f, 0.65f), b + 1);
    EXPECT_EQ(find_cell(r, 1.3f, 0.74f), b + 2);  // 0.14/0.38 = 0.37 of B's depth, 0.87 of A's
}

// The raster answers as the search of the regions does, on the grids of the
// demonstrations (strips and wedges, plane and axially symmetric): points all
// over each base cell that regions reach and just beyond it, and points on
// either side of every side and corner of the raster's squares, where the
// rounding of the square's number matters.
TEST(FindCell, RasterAnswersAsTheSearchOnTheDemonstrationGrids) {
    for (int k = 1; k <= 5; ++k) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        test::set_up_demo_grid(r, k);
        Grid& G = r.grid;
        const Problem& p = r.prob;
        const Geometry& g = r.geom;
        constexpr int R = LOCATION_RASTER;
        struct Point {
            float x, y;
            int i, j, cell;
        };
        std::vector<Point> points;
        std::mt19937 gen(static_cast<unsigned>(k));
        std::uniform_real_distribution<float> spread(-0.02f, 1.02f);
        int squares = 0, resolved = 0, layered = 0;
        for (int j = 1; j <= p.NDIVY; ++j)
            for (int i = 1; i <= p.NDIVX; ++i) {
                const int at = G.location_start(i, j);
                if (at < 0) continue;
                for (int q = 0; q < R * R; ++q) {
                    ++squares;
                    const int cell = raster_cell(G, at, q);
                    resolved += cell > CELL_VARIES;
                    layered += cell < CELL_VARIES;
                }
                const float x0 = p.XMIN + static_cast<float>(i - 1) * g.DXB;
                const float y0 = p.YMIN + static_cast<float>(j - 1) * g.DYB;
                for (int n = 0; n < 200; ++n)
                    points.push_back({x0 + spread(gen) * g.DXB, y0 + spread(gen) * g.DYB, i, j, 0});
                for (int a = 0; a <= R; ++a)
                    for (int b = 0; b <= R; ++b) {
                        const float x = x0 + g.DXB * static_cast<float>(a) / R;
                        const float y = y0 + g.DYB * static_cast<float>(b) / R;
                        for (const float dx : {std::nextafter(x, -1e30f), x, std::nextafter(x, 1e30f)})
                            for (const float dy : {std::nextafter(y, -1e30f), y, std::nextafter(y, 1e30f)})
                                points.push_back({dx, dy, i, j, 0});
                    }
            }
        for (Point& q : points) q.cell = find_cell_ij(r, q.x, q.y, q.j, q.i);
        // Without the raster every point is searched for.
        for (int j = 1; j <= p.NDIVY; ++j)
            for (int i = 1; i <= p.NDIVX; ++i) G.location_start(i, j) = -1;
        int differ = 0;
        for (const Point& q : points)
            if (find_cell_ij(r, q.x, q.y, q.j, q.i) != q.cell && ++differ <= 5)
                ADD_FAILURE() << "demo " << k << ": the raster puts (" << q.x << ", " << q.y << ") of base cell ("
                              << q.i << ", " << q.j << ") in cell " << q.cell << ", the search in "
                              << find_cell_ij(r, q.x, q.y, q.j, q.i);
        EXPECT_EQ(differ, 0) << "demo " << k << ", of " << points.size() << " points";
        // The raster must settle most squares, or it only adds a step; of the
        // others, some vary only with the depth in one group, and know it.
        EXPECT_GT(resolved, squares / 2) << "demo " << k;
        EXPECT_GT(layered, 0) << "demo " << k;
    }
}

// The plain box of a flow cell holds exactly the points of its plain base cell
// (by the base-cell rule) that lie strictly inside the working section: at
// each side of the box, the last float in and the first float out. Every plain
// base cell has its box. The box of any other cell lies in a base cell that no
// element crosses, and every point of it, to the last float at each side, is
// located in that cell.
TEST(FindCell, PlainBoxesHoldTheirBaseCellsInsideTheSection) {
    for (int k = 1; k <= 5; ++k) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        test::set_up_demo_grid(r, k);
        const Grid& G = r.grid;
        const Problem& p = r.prob;
        const BaseCellRule rule = base_cell_rule(r);
        std::vector<int> plain_cell(G.NCELL + 1, 0);  // base cell number of each plain base cell's flow cell
        for (int j = 1; j <= p.NDIVY; ++j)
            for (int i = 1; i <= p.NDIVX; ++i)
                if ((G.base_kind(i, j) & KIND_PLAIN) != 0)
                    plain_cell[G.ICELL(FLOW_CELL, base_cell_number(r, i, j))] = base_cell_number(r, i, j);
        auto in_cell = [&](float x, float y, int e) {
            const BaseCell b = base_cell(rule, F2(x, y));
            return base_cell_number(r, b.i, b.j) == e && x > p.XMIN && x < p.XMAX && y > p.YMIN && y < p.YMAX;
        };
        // A point of a box that is no plain base cell's: in a base cell that no
        // element crosses, and located in cell C.
        auto located_in = [&](float x, float y, int C) {
            const BaseCell b = base_cell(rule, F2(x, y));
            const int e = find_cell(r, x, y);
            return (G.base_kind(b.i, b.j) & KIND_CLEAR) != 0 && e >= 1 && G.ICELL(FLOW_CELL, e) == C &&
                   x > p.XMIN && x < p.XMAX && y > p.YMIN && y < p.YMAX;
        };
        int boxes = 0, region_boxes = 0, wrong = 0;
        for (int C = 1; C <= G.NCELL; ++C) {
            const float x0 = G.plain_box(1, C), y0 = G.plain_box(2, C), x1 = G.plain_box(3, C), y1 = G.plain_box(4, C);
            const int e = plain_cell[C];
            if (e == 0) {
                if (!(x0 < x1 && y0 < y1)) continue;
                ++region_boxes;
                const float xs[] = {x0, 0.25f * (3 * x0 + x1), 0.5f * (x0 + x1), 0.25f * (x0 + 3 * x1),
                                    std::nextafter(x1, -INFINITY)};
                const float ys[] = {y0, 0.25f * (3 * y0 + y1), 0.5f * (y0 + y1), 0.25f * (y0 + 3 * y1),
                                    std::nextafter(y1, -INFINITY)};
                bool ok = true;
                for (float x : xs)
                    for (float y : ys) ok = ok && located_in(x, y, C);
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << "demo " << k << ": the box of cell " << C << " (" << x0 << ", " << y0 << ") to ("
                                  << x1 << ", " << y1 << ") holds points of another cell or near an element";
                continue;
            }
            ++boxes;
            const float xm = 0.5f * (x0 + x1), ym = 0.5f * (y0 + y1);
            const float xl = std::nextafter(x1, -INFINITY), yl = std::nextafter(y1, -INFINITY);
            const bool ok = in_cell(x0, ym, e) && in_cell(xl, ym, e) && in_cell(xm, y0, e) && in_cell(xm, yl, e) &&
                            !in_cell(std::nextafter(x0, -INFINITY), ym, e) && !in_cell(x1, ym, e) &&
                            !in_cell(xm, std::nextafter(y0, -INFINITY), e) && !in_cell(xm, y1, e);
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << "demo " << k << ": the box of cell " << C << " (" << x0 << ", " << y0 << ") to (" << x1
                              << ", " << y1 << ") is not that of its base cell " << e;
        }
        EXPECT_EQ(wrong, 0) << "demo " << k;
        EXPECT_GT(boxes, 0) << "demo " << k;
        EXPECT_GT(region_boxes, 0) << "demo " << k;
    }
}

TEST_F(SquareBody, LocationAllocatesNothing) {
    test::AllocationCount allocations;
    int sum = 0;
    for (int n = 0; n < 10000; ++n) {
        const float x = 0.0004f * static_cast<float>(n), y = 4.0f - 0.0003f * static_cast<float>(n);
        sum += find_cell(r, x, y) + find_cell_ij(r, x, y, 3, 3);
    }
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_NE(sum, 0);
}

}  // namespace
}  // namespace vorta
