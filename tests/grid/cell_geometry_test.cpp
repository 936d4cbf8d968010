// Cell geometry: total flow volumes against the exact volumes of the flow
// region, agreement of every flow cell with the location rule, exact base
// cells, and the boundary loops.
//
// The measurement locates a lattice of 100 x 100 samples per overlapped base
// cell. Only samples whose square straddles a cell boundary can be assigned
// wrongly, so the measured area of a region with boundary length P is within
// P * sqrt(2) * dx of the exact area (dx the sample spacing): the band of
// squares that the boundary crosses. That is the tolerance used below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/kit.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "grid/grid_fixtures.hpp"

namespace vorta {
namespace {

constexpr double PI_D = 3.14159265358979;

// Total of the positive cell volumes.
double total_volume(const vorta::Run& r) {
    double v = 0;
    for (int c = 1; c <= r.grid.NCELL; ++c)
        if (r.grid.RCELL(VOLUME, c) > 0) v += r.grid.RCELL(VOLUME, c);
    return v;
}

// The number shown after "The total flow volume is".
double shown_volume(const RecordingKit& kit, std::string* unit = nullptr) {
    for (std::size_t n = 0; n + 2 < kit.calls.size(); ++n)
        if (kit.calls[n].kind == "text" && kit.calls[n].text == "The total flow volume is") {
            if (unit) *unit = kit.calls[n + 2].text;
            return std::strtod(kit.calls[n + 1].text.c_str(), nullptr);
        }
    return -1;
}

double sample_spacing(const vorta::Run& r) { return std::max(r.geom.DXB, r.geom.DYB) / 100.0; }

TEST(CellGeometry, CylinderFlowVolume) {
    vorta::Run r;
    RecordingKit kit;
    r.kit = &kit;
    const auto circle = test::circle_points(0.0f, 0.0f, 0.35f, 41);
    test::cylinder_problem(r, 0.35f, 41, 20);
    build_grid(r);
    const double exact = 4.0 - test::polygon_area(circle);
    const double perimeter = 2 * PI_D * 0.35;
    const double tol = perimeter * std::sqrt(2.0) * sample_spacing(r);
    EXPECT_NEAR(total_volume(r), exact, tol);
    std::string unit;
    EXPECT_NEAR(shown_volume(kit, &unit), total_volume(r), 1e-5 * exact);
    EXPECT_EQ(unit, "cubic metres");
    EXPECT_GE(r.grid.LEVSG, 1);
}

TEST(CellGeometry, VolumeInCubicFeetWithEngineeringUnits) {
    vorta::Run r;
    RecordingKit kit;
    r.kit = &kit;
    r.opt.IUNITS = 2;
    test::empty_section(r, 0.0f, 2.0f, 0.0f, 1.0f, 4, 2);
    build_grid(r);
    std::string unit;
    EXPECT_NEAR(shown_volume(kit, &unit), 2.0 / 0.02831685, 1e-3);
    EXPECT_EQ(unit, "cubic feet");
}

TEST(CellGeometry, FlatPlateFlowVolume) {
    // A plate of no thickness takes no volume: the whole section is flow.
    vorta::Run r;
    test::flat_plate_problem(r, 0.4f, 9, 20, 10);
    build_grid(r);
    EXPECT_EQ(r.geom.ISURF(CLOSED, 1), 0);
    EXPECT_EQ(r.geom.NVG, 8);  // the fan around the top edge
    const double tol = 2 * 0.4 * std::sqrt(2.0) * sample_spacing(r);
    EXPECT_NEAR(total_volume(r), 2.0, tol);
}

TEST(CellGeometry, AnnulusFlowVolumeInAxiallySymmetricFlow) {
    vorta::Run r;
    const float x0 = -0.1f, x1 = 0.1f, r0 = 0.3f, r1 = 0.5f;
    test::annulus_problem(r, x0, x1, r0, r1, 6, 20, 10);
    build_grid(r);
    const double exact = PI_D * 1.0 * 2.0 - PI_D * (r1 * r1 - r0 * r0) * (x1 - x0);
    // Volume of revolution of the band: its area times 2 pi r at most at r = r1 + dx.
    const double tol = 2 * PI_D * (r1 + 0.01) * 0.8 * std::sqrt(2.0) * sample_spacing(r);
    EXPECT_NEAR(total_volume(r), exact, tol);
}

TEST(CellGeometry, BaseCellBehindASurfaceListedOnlyByTheRandomShiftTakesNoVolume) {
    // The top face of the body lies 0.005 above the grid line y = 3, well within
    // the random shift of the element tracing, so the base cells of the row below
    // (inside the body) are listed as crossed although no surface region reaches
    // them. Like every point of them, they must count as no flow.
    vorta::Run r;
    test::empty_section(r, 0.0f, 4.0f, 0.0f, 4.0f, 16, 16);
    test::add_surface(r, test::rectangle_points(1.1f, 2.9f, 1.1f, 3.005f, 8));  // the set-up's depth
    build_grid(r);
    ASSERT_LT(r.grid.IBASE(BASE_CODE, 12, 7), 0);    // (x 1.5..1.75, y 2.75..3): listed as crossed
    ASSERT_EQ(r.grid.IBASE(BASE_GROUPS, 12, 7), 0);  // but overlapped by no region
    EXPECT_EQ(r.grid.ICELL(FLOW_CELL, base_cell_number(r, 7, 12)), 0);
    const double exact = 16.0 - 1.8 * 1.905;
    EXPECT_NEAR(total_volume(r), exact, 2 * (1.8 + 1.905) * std::sqrt(2.0) * sample_spacing(r));
}

TEST(CellGeometry, ExactBaseCellsAwayFromSurfaces) {
    vorta::Run r;
    test::annulus_problem(r, -0.1f, 0.1f, 0.3f, 0.5f, 6, 20, 10);
    build_grid(r);
    // Base cell (1, 10): x from -1 to -0.9, y from 0.9 to 1, beyond the reach of the regions.
    ASSERT_EQ(r.grid.IBASE(BASE_GROUPS, 10, 1), 0);
    const int c = r.grid.ICELL(FLOW_CELL, base_cell_number(r, 1, 10));
    ASSERT_GT(c, 0);
    EXPECT_NEAR(r.grid.RCELL(VOLUME, c), 3.1415927 * (0.9 + 1.0) * 0.1 * 0.1, 1e-7);
    EXPECT_NEAR(r.grid.RCELL(CENTROID_X, c), -0.95, 1e-6);
    EXPECT_NEAR(r.grid.RCELL(CENTROID_Y, c), 0.95, 1e-6);
    EXPECT_NEAR(r.grid.RCELL(CELL_XMIN, c), -1.0, 1e-6);
    EXPECT_NEAR(r.grid.RCELL(CELL_XMAX, c), -0.9, 1e-6);
    EXPECT_NEAR(r.grid.RCELL(CELL_YMIN, c), 0.9, 1e-6);
    EXPECT_NEAR(r.grid.RCELL(CELL_YMAX, c), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(r.grid.RCELL(AREA_RATIO, c), 1.0f);
}

TEST(CellGeometry, CrossedBaseCellsAndLayerCellsOutsideTheSectionAreNoFlowCells) {
    // A cylinder near the top of the section: the outer layers above its top lie
    // outside the working section.
    vorta::Run r;
    test::empty_section(r, -1.0f, 1.0f, 0.0f, 1.0f, 20, 10);
    test::add_surface(r, test::circle_points(0.0f, 0.5f, 0.3f, 41));
    build_grid(r);
    const Grid& G = r.grid;
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 10; ++j)
            if (G.IBASE(BASE_CODE, j, i) < 1) {
                EXPECT_EQ(G.ICELL(FLOW_CELL, base_cell_number(r, i, j)), 0) << i << "," << j;
            }
    // Element 10 ends at the top of the circle (y = 0.8); depth 0.79 in 8 layers of
    // 0.099: layers 4 to 8 lie wholly above y = 1.
    const int k = 10;
    ASSERT_NEAR(r.geom.YPT(r.geom.ISEL(END_POINT, k)), 0.8f, 1e-5);
    for (int l = 4; l <= 8; ++l) EXPECT_EQ(G.ICELL(FLOW_CELL, G.IPC(k) + l), 0) << l;
    EXPECT_GT(G.ICELL(FLOW_CELL, G.IPC(k) + 1), 0);
    EXPECT_EQ(G.NGCELL, 200 + 40 * 8);
}

// Locates an independent, finer lattice (137 x 137 per base cell) over every base
// cell that surface regions overlap and compares each flow cell's share with its
// measured area, centroid and limits.
void expect_cells_agree_with_location(const vorta::Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    const Grid& G = r.grid;
    constexpr int M = 137;
    const double dxf = g.DXB / M, dyf = g.DYB / M, dA = dxf * dyf;
    std::vector<double> area(static_cast<std::size_t>(G.NCELL + 1)), sx(area.size()), sy(area.size());
    std::vector<bool> exact(area.size(), false);
    double lost = 0;  // area found in cells that are no flow cells
    for (int i = 1; i <= p.NDIVX; ++i)
        for (int j = 1; j <= p.NDIVY; ++j) {
            if (G.IBASE(BASE_GROUPS, j, i) == 0) {
                const int c = G.ICELL(FLOW_CELL, base_cell_number(r, i, j));
                if (c > 0) exact[static_cast<std::size_t>(c)] = true;
                continue;
            }
            for (int k = 1; k <= M; ++k)
                for (int l = 1; l <= M; ++l) {
                    const float x = p.XMIN + (i - 1) * g.DXB + static_cast<float>((k - 0.5) * dxf);
                    const float y = p.YMIN + (j - 1) * g.DYB + static_cast<float>((l - 0.5) * dyf);
                    const int e = find_cell(r, x, y);
                    if (e <= 0) continue;
                    const int c = G.ICELL(FLOW_CELL, e);
                    if (c == 0) {
                        lost += dA;
                        continue;
                    }
                    area[static_cast<std::size_t>(c)] += dA;
                    sx[static_cast<std::size_t>(c)] += x * dA;
                    sy[static_cast<std::size_t>(c)] += y * dA;
                    const float hx = g.DXB / 100, hy = g.DYB / 100;
                    // Limits within the sample spacing, for cells of at least 200 samples:
                    // the lattice resolves slivers narrower than its spacing only in part,
                    // and the tip of a 20-degree wedge for about 3 spacings from its apex.
                    if (G.RCELL(AREA_RATIO, c) * (G.RCELL(CELL_XMAX, c) - G.RCELL(CELL_XMIN, c)) *
                            (G.RCELL(CELL_YMAX, c) - G.RCELL(CELL_YMIN, c)) <
                        200.0f * hx * hy)
                        continue;
                    const float out = std::max({G.RCELL(CELL_XMIN, c) - x, x - G.RCELL(CELL_XMAX, c), 0.0f}) / hx +
                                      std::max({G.RCELL(CELL_YMIN, c) - y, y - G.RCELL(CELL_YMAX, c), 0.0f}) / hy;
                    EXPECT_LE(out, 4.0f) << "sample (" << x << ", " << y << ") outside the limits of flow cell " << c;
                }
        }
    const double h = std::max(g.DXB, g.DYB) / 100.0;
    EXPECT_LT(lost, 0.01 * g.DXB * g.DYB);
    for (int c = 1; c <= G.NCELL; ++c) {
        if (exact[static_cast<std::size_t>(c)]) continue;
        const double w = G.RCELL(CELL_XMAX, c) - G.RCELL(CELL_XMIN, c);
        const double ht = G.RCELL(CELL_YMAX, c) - G.RCELL(CELL_YMIN, c);
        const double measured = G.RCELL(AREA_RATIO, c) * w * ht;
        // Both lattices err only within the band along the cell's boundary.
        const double tol = 2.0 * (w + ht) * 2.0 * std::sqrt(2.0) * h;
        EXPECT_NEAR(area[static_cast<std::size_t>(c)], measured, tol) << "flow cell " << c;
        if (measured >= 200.0 * (g.DXB / 100.0) * (g.DYB / 100.0)) {
            EXPECT_NEAR(sx[static_cast<std::size_t>(c)] / area[static_cast<std::size_t>(c)],
                        G.RCELL(CENTROID_X, c), 0.1 * w + 2 * h)
                << "flow cell " << c;
            EXPECT_NEAR(sy[static_cast<std::size_t>(c)] / area[static_cast<std::size_t>(c)],
                        G.RCELL(CENTROID_Y, c), 0.1 * ht + 2 * h)
                << "flow cell " << c;
        }
    }
}

TEST(CellGeometry, EveryFlowCellAgreesWithTheLocationRuleAroundACylinder) {
    vorta::Run r;
    test::cylinder_problem(r, 0.35f, 41, 12);
    build_grid(r);
    expect_cells_agree_with_location(r);
}

TEST(CellGeometry, EveryFlowCellAgreesWithTheLocationRuleAroundCornersAndAPlate) {
    // The plate's region is 0.3 deep, short of the rectangle 0.4 downstream of it.
    vorta::Run r;
    test::flat_plate_problem(r, 0.4f, 5, 12, 6);
    r.prob.DEPTH(1) = 0.3f;
    test::add_surface(r, test::rectangle_points(0.4f, 0.8f, 0.3f, 0.6f, 3), 0.15f, 8, 2);
    build_grid(r);
    EXPECT_GT(r.geom.NVG, 8);
    expect_cells_agree_with_location(r);
}

TEST(BoundaryPoints, ClosedBodyHasItsOwnLoop) {
    vorta::Run r;
    test::cylinder_problem(r, 0.35f, 41, 20);
    build_grid(r);
    const Grid& G = r.grid;
    ASSERT_EQ(G.NLOOP, 2);
    EXPECT_EQ(G.IBLOOP(LOOP_POINTS, 1), 2 * 20 + 2 * 20 + 1);
    EXPECT_EQ(G.IBLOOP(LOOP_POINTS, 2), 41);
    EXPECT_EQ(G.IBLOOP(LOOP_START, 2), G.IBLOOP(LOOP_POINTS, 1));
    EXPECT_EQ(G.NBOUND, G.IBLOOP(LOOP_POINTS, 1) + 41);
    const int first = G.IBLOOP(LOOP_START, 2) + 1, last = G.IBLOOP(LOOP_START, 2) + 41;
    EXPECT_FLOAT_EQ(G.PBPT(POS_X, first), G.PBPT(POS_X, last));
    EXPECT_FLOAT_EQ(G.PBPT(POS_Y, first), G.PBPT(POS_Y, last));
    // Beside every body point: the flow cells of the elements that start and end there.
    for (int n = first; n <= last; ++n) {
        if (n < last) {
            EXPECT_EQ(G.NBPT(SIDE_1, n), G.ICELL(FLOW_CELL, G.IPC(n - first + 1) + 1)) << n;
        }
        if (n > first) {
            EXPECT_EQ(G.NBPT(SIDE_2, n), G.ICELL(FLOW_CELL, G.IPC(n - first) + 1)) << n;
        }
    }
    EXPECT_EQ(G.NBPT(SIDE_2, first), 0);
    EXPECT_EQ(G.NBPT(SIDE_1, last), 0);
}

TEST(BoundaryPoints, OpenSurfaceIsSplicedIntoTheOutline) {
    // The plate stands on y = 0 at x = 0: its points join the outline where the
    // traverse of the bottom side (from x = 1 towards x = -1) passes x = 0.
    vorta::Run r;
    test::flat_plate_problem(r, 0.4f, 5, 20, 10);
    build_grid(r);
    const Grid& G = r.grid;
    ASSERT_EQ(G.NLOOP, 1);
    int at = 0;
    for (int n = 1; n <= G.NBOUND; ++n)
        if (G.PBPT(POS_X, n) == 0.0f && G.PBPT(POS_Y, n) > 0.05f && G.PBPT(POS_Y, n) < 0.5f) {
            at = n - 1;  // the plate's first point comes just before its second
            break;
        }
    ASSERT_GT(at, 1);
    // The plate's 9 points in surface order, the first and last at its foot.
    const float ys[9] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.3f, 0.2f, 0.1f, 0};
    for (int q = 0; q < 9; ++q) {
        EXPECT_FLOAT_EQ(G.PBPT(POS_X, at + q), 0.0f) << q;
        EXPECT_NEAR(G.PBPT(POS_Y, at + q), ys[q], 1e-6) << q;
    }
    EXPECT_GT(G.PBPT(POS_X, at - 1), -1e-6f);  // side points at x >= 0 come before it
    EXPECT_LT(G.PBPT(POS_X, at + 9), -0.05f);  // those at x < 0 after it
    EXPECT_EQ(G.NBOUND, 2 * 20 + 2 * 10 + 1 + 9);
}

}  // namespace
}  // namespace vorta
