// Cell levels, group lists, cell numbering and the layer table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/kit.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "grid/grid_fixtures.hpp"
#include "grid/surfaces.hpp"

namespace vorta {
namespace {

int level(const vorta::Run& r, int i, int j) { return r.grid.IBASE(BASE_CODE, j, i); }

TEST(SetLevels, NoSurfacesGivesLevel100AndOnlyBaseCells) {
    vorta::Run r;
    RecordingKit kit;
    r.kit = &kit;
    test::empty_section(r, 0.0f, 3.0f, 0.0f, 2.0f, 6, 4);
    build_grid(r);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 4; ++j) {
            EXPECT_EQ(level(r, i, j), 100);
            EXPECT_EQ(r.grid.IBASE(BASE_GROUPS, j, i), 0);
        }
    EXPECT_EQ(r.grid.NGCELL, r.geom.NBASE);
    EXPECT_EQ(r.grid.NCELL, 24);
    EXPECT_EQ(r.grid.NSBC, 0);
    EXPECT_EQ(r.grid.LEVSG, 0);
    // The outline: 2 NDIVX + 2 NDIVY + 1 points, the lower left corner twice.
    EXPECT_EQ(r.grid.NLOOP, 1);
    EXPECT_EQ(r.grid.NBOUND, 2 * 6 + 2 * 4 + 1);
    EXPECT_EQ(r.grid.IBLOOP(LOOP_POINTS, 1), r.grid.NBOUND);
    EXPECT_FLOAT_EQ(r.grid.PBPT(POS_X, 1), 0.0f);
    EXPECT_FLOAT_EQ(r.grid.PBPT(POS_Y, 1), 0.0f);
    EXPECT_FLOAT_EQ(r.grid.PBPT(POS_X, r.grid.NBOUND), 0.0f);
    EXPECT_NEAR(r.grid.PBPT(POS_Y, r.grid.NBOUND), 0.0f, 1e-6);
    // The corners have one cell only; a point inside a side has the cells on both sides.
    EXPECT_EQ(r.grid.NBPT(SIDE_1, 1), 0);
    EXPECT_EQ(r.grid.NBPT(SIDE_2, 1), 1);
    EXPECT_EQ(r.grid.NBPT(SIDE_1, 2), 1);
    EXPECT_EQ(r.grid.NBPT(SIDE_2, 2), 7);
    EXPECT_TRUE(kit.has_text("Setting the geometry and cell structure"));
    EXPECT_EQ(kit.line_at(2700), "Please wait......... Please wait.........");
    bool built = false;
    for (const auto& c : kit.calls) built = built || c.kind == "cells";
    EXPECT_TRUE(built);
}

TEST(SetLevels, CylinderInsideIsZeroCrossedNegativeOutsideByDistance) {
    vorta::Run r;
    test::cylinder_problem(r, 0.35f, 41, 20);
    build_grid(r);
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    // Base cells wholly inside the body: no flow; cells that the circle passes through: negative.
    int inside = 0, crossed = 0;
    for (int i = 1; i <= p.NDIVX; ++i)
        for (int j = 1; j <= p.NDIVY; ++j) {
            const float x0 = p.XMIN + (i - 1) * g.DXB, y0 = p.YMIN + (j - 1) * g.DYB;
            float rmin = 1e9f, rmax = 0;
            for (float fx : {0.0f, 1.0f})
                for (float fy : {0.0f, 1.0f}) {
                    const float rr = std::hypot(x0 + fx * g.DXB, y0 + fy * g.DYB);
                    rmax = std::max(rmax, rr);
                }
            const float cx = std::clamp(0.0f, x0, x0 + g.DXB), cy = std::clamp(0.0f, y0, y0 + g.DYB);
            rmin = std::hypot(cx, cy);
            if (rmax < 0.33f) {
                EXPECT_EQ(level(r, i, j), 0) << i << "," << j;
                ++inside;
            } else if (rmin < 0.33f && rmax > 0.37f) {
                EXPECT_LT(level(r, i, j), 0) << i << "," << j;
                ++crossed;
            } else if (rmin > 0.37f) {
                EXPECT_GE(level(r, i, j), 1) << i << "," << j;
            }
        }
    EXPECT_GT(inside, 0);
    EXPECT_GT(crossed, 0);
    // The levels grow by one base cell at a time away from the body.
    EXPECT_LT(level(r, 12, 10), level(r, 16, 10));
    EXPECT_EQ(level(r, 20, 10) - level(r, 19, 10), 1);
    // The element lists of the crossed cells, in base-cell order.
    int n = 0;
    for (int i = 1; i <= p.NDIVX; ++i)
        for (int j = 1; j <= p.NDIVY; ++j)
            if (level(r, i, j) < 0) {
                ++n;
                EXPECT_EQ(level(r, i, j), -n);
                ASSERT_GE(r.grid.ISFB(CROSSINGS, n), 1);
                for (int m = 1; m <= r.grid.ISFB(CROSSINGS, n); ++m) {
                    const int k = r.grid.ISFE(r.grid.ISFB(CROSSINGS_START, n) + m);
                    // The element passes within 1.5 % of (DXB + DYB) of the cell.
                    const float tol = 0.016f * (g.DXB + g.DYB);
                    const float xa = g.XPT(g.ISEL(START_POINT, k)), ya = g.YPT(g.ISEL(START_POINT, k));
                    const float xb = g.XPT(g.ISEL(END_POINT, k)), yb = g.YPT(g.ISEL(END_POINT, k));
                    const float x0 = p.XMIN + (i - 1) * g.DXB - tol, x1 = p.XMIN + i * g.DXB + tol;
                    const float y0 = p.YMIN + (j - 1) * g.DYB - tol, y1 = p.YMIN + j * g.DYB + tol;
                    EXPECT_FALSE(std::max(xa, xb) < x0 || std::min(xa, xb) > x1 || std::max(ya, yb) < y0 ||
                                 std::min(ya, yb) > y1)
                        << "element " << k << " in cell " << i << "," << j;
                }
            }
    EXPECT_EQ(n, r.grid.NSBC);
    EXPECT_GE(r.grid.MXIASS, 2);
    EXPECT_EQ(static_cast<int>(r.grid.ICHECK.size()), 4 * r.grid.MXIASS);
}

TEST(SetLevels, RegionCutOffByOpenSurfacesHasNoFlow) {
    // A wall across the corner at min x, min y shuts off the triangle behind it.
    vorta::Run r;
    test::empty_section(r, 0.0f, 2.0f, 0.0f, 2.0f, 10, 10);
    test::add_surface(r, {{1.3f, 0.0f}, {0.0f, 1.3f}}, 0.2f);  // flow on the right: away from the corner
    build_grid(r);
    EXPECT_EQ(level(r, 1, 1), 0);
    EXPECT_EQ(level(r, 2, 2), 0);
    EXPECT_LT(level(r, 4, 3), 0);  // crossed
    EXPECT_GE(level(r, 8, 8), 1);
    EXPECT_EQ(find_cell(r, 0.1f, 0.1f), -1);
    EXPECT_GT(find_cell(r, 1.9f, 1.9f), 0);
}

TEST(SetLevels, DrawsTwoRandomNumbersPerTracePoint) {
    vorta::Run r, ref;
    test::cylinder_problem(r, 0.3f, 11, 8);
    set_surfaces(r);
    set_levels(r);
    for (int n = 0; n < 2 * 10 * 10001; ++n) ref.rng.next();
    EXPECT_EQ(r.rng.x, ref.rng.x);
}

TEST(SetCells, NumberingOfLayerCellsAndGroups) {
    vorta::Run r;
    test::empty_section(r, 0.0f, 4.0f, 0.0f, 4.0f, 8, 8);
    test::add_surface(r, test::rectangle_points(1, 3, 1, 3, 3), 0.3f, 8, 1);  // 8 elements, 4 convex corners
    test::add_surface(r, {{3.5f, 0}, {3.5f, 0.5f}, {4, 0.5f}}, 0.2f, 5, 3);  // open, one concave corner
    build_grid(r);
    const Geometry& g = r.geom;
    const Grid& G = r.grid;
    ASSERT_EQ(g.NSEL, 10);
    ASSERT_EQ(g.NVG, 16);
    EXPECT_EQ(G.NGCELL, 64 + 8 * 8 + 2 * 5 + 16 * 8);
    EXPECT_EQ(G.IPC(1), 64);
    EXPECT_EQ(G.IPC(2), 72);
    EXPECT_EQ(G.IPC(9), 128);
    EXPECT_EQ(G.IPC(10), 133);
    EXPECT_EQ(G.IPC(11), 138);  // first vertex group
    EXPECT_EQ(G.ICELL(GROUP, 64), 0);
    EXPECT_EQ(G.ICELL(GROUP, 65), 1);
    EXPECT_EQ(G.ICELL(GROUP, 134), 10);
    EXPECT_EQ(G.ICELL(GROUP, 139), 11);
    EXPECT_EQ(G.ICELL(GROUP, G.NGCELL), 26);
    // Each base cell lists its groups once, in group order.
    for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j)
            for (int n = 2; n <= G.IBASE(BASE_GROUPS, j, i); ++n)
                EXPECT_LT(G.INDIV(G.IBASE(BASE_START, j, i) + n - 1),
                          G.INDIV(G.IBASE(BASE_START, j, i) + n));
    EXPECT_EQ(G.IBASE(BASE_START, 8, 8) + G.IBASE(BASE_GROUPS, 8, 8), G.NIGS);
}

TEST(SetCells, LayerTable) {
    vorta::Run r;
    test::empty_section(r, 0.0f, 4.0f, 0.0f, 4.0f, 4, 4);
    test::add_surface(r, {{0, 2}, {4, 2}}, 0.5f, 8, 1);   // weights all 7
    test::add_surface(r, {{0, 1}, {4, 1}}, 0.5f, 11, 2);  // weights 10, 11, ..., 20
    test::add_surface(r, {{0, 3}, {4, 3}}, 0.5f, 3, 4);   // weights 2, 5, 8
    build_grid(r);
    const Table<int, 2>& L = r.grid.LAYIX;
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(L(125 * (k - 1) + 1, 1), k);
        EXPECT_EQ(L(125 * k, 1), k);
    }
    // Weights 10..20 of 165: boundaries at 60, 60+66, ... , last layer up to 1000.
    EXPECT_EQ(L(60, 2), 1);
    EXPECT_EQ(L(61, 2), 2);
    EXPECT_EQ(L(126, 2), 2);
    EXPECT_EQ(L(127, 2), 3);
    EXPECT_EQ(L(1000, 2), 11);
    // Weights 2, 5, 8 of 15: 133, 133 + 333 = 466, 1000.
    EXPECT_EQ(L(133, 3), 1);
    EXPECT_EQ(L(134, 3), 2);
    EXPECT_EQ(L(466, 3), 2);
    EXPECT_EQ(L(467, 3), 3);
    EXPECT_EQ(L(1000, 3), 3);
}

TEST(SetCells, FlowDisturbanceBoundaryExcludesBaseCells) {
    // The boundary from (0, 0.5) to (1, 2) cuts off the upper left corner of [0,4] x [0,2].
    vorta::Run r;
    test::empty_section(r, 0.0f, 4.0f, 0.0f, 2.0f, 8, 4);
    r.prob.IFDB = 1;
    r.prob.YFDB = 0.5f;
    r.prob.XFDB = 1.0f;
    build_grid(r);
    const Grid& G = r.grid;
    // Row 4 (y from 1.5): xb = 2/3, so cell 1 (right edge 0.5) is out; row 3: xb = 1/3, none.
    EXPECT_EQ(G.IBASE(BASE_START, 4, 1), -1);
    EXPECT_NE(G.IBASE(BASE_START, 4, 2), -1);
    EXPECT_NE(G.IBASE(BASE_START, 3, 1), -1);
    EXPECT_EQ(G.NDISP(CUT_IN_ROW, 4), 1);
    EXPECT_EQ(G.NDISP(CUT_IN_COLUMN, 1), 1);
    EXPECT_EQ(G.NDISP(CUT_IN_ROW, 3), 0);
    EXPECT_EQ(level(r, 1, 4), 100);  // keeps its level code
    // Still a flow cell, with a negative volume that the total leaves out.
    const int c = G.ICELL(FLOW_CELL, base_cell_number(r, 1, 4));
    ASSERT_GT(c, 0);
    EXPECT_FLOAT_EQ(G.RCELL(VOLUME, c), -0.25f);
    EXPECT_EQ(G.NCELL, 32);
}

TEST(SetCells, FlowDisturbanceBoundaryOverSurfaceRegionsIsRejected) {
    vorta::Run r;
    RecordingKit kit;
    r.kit = &kit;
    test::empty_section(r, 0.0f, 4.0f, 0.0f, 2.0f, 8, 4);
    test::add_surface(r, {{0.2f, 2.0f}, {0.2f, 1.0f}, {0.0f, 1.0f}}, 0.3f);
    r.prob.IFDB = 1;
    r.prob.YFDB = 0.5f;
    r.prob.XFDB = 1.0f;
    try {
        build_grid(r);
        ADD_FAILURE() << "accepted";
    } catch (const Fatal& e) {
        EXPECT_NE(std::string(e.what()).find("The flow disturbance boundary cuts off base cell (1, 4)"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("surface   1"), std::string::npos) << e.what();
    }
    ASSERT_NE(kit.last_box(), nullptr);
    EXPECT_EQ(kit.last_box()->title, "Geometry Error in Data");
}

TEST(SetCells, ClosingTheWindowStopsTheSetUp) {
    vorta::Run r;
    RecordingKit kit;
    kit.close_after_polls = 2;
    r.kit = &kit;
    test::cylinder_problem(r, 0.3f, 21, 10);
    EXPECT_THROW(build_grid(r), Closed);
}


// A kit that records every poll of the window among its calls.
class PollRecordingKit : public RecordingKit {
public:
    bool close_requested() override {
        calls.push_back({"poll", 0, 0, 0, "", ""});
        return false;
    }
};

// The window stays responsive through the long phases of the grid set-up: the
// surfaces are traced element by element, the surface regions sampled group by
// group and the cells measured column by column, with a poll after each (so a
// close request is taken within milliseconds, however large the grid).
TEST(SetCells, PollsTheWindowThroughoutTheLongPhases) {
    vorta::Run r;
    PollRecordingKit kit;
    r.kit = &kit;
    test::cylinder_problem(r, 0.3f, 41, 10);
    build_grid(r);
    // Polls before the texts that open the region sampling, the cell measurement and the volume.
    std::vector<int> polls;
    int n = 0;
    for (const auto& c : kit.calls) {
        if (c.kind == "poll") ++n;
        if (c.kind == "text" && (c.text == "Setting the geometry and cell structure" ||
                                 c.text == "Calculating cell coordinates, limits and volumes" ||
                                 c.text == "The total flow volume is"))
            polls.push_back(n);
    }
    ASSERT_EQ(polls.size(), 3u);
    EXPECT_GE(polls[0], r.geom.NSEL);                          // tracing the elements
    EXPECT_GE(polls[1] - polls[0], r.geom.NSGRP);              // sampling the regions
    EXPECT_GE(polls[2] - polls[1], r.prob.NDIVX);              // measuring the cells
}

// A body outlined in the wrong direction puts the flow inside it; the set-up
// warns with the likely cause when the flow region is less than half the
// section, and stays silent for the same body outlined anticlockwise.
TEST(SetCells, FlowRegionMuchSmallerThanTheSectionIsReported) {
    struct Case {
        bool reversed;
        bool warned;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        test::empty_section(r, -1.0f, 1.0f, -1.0f, 1.0f, 20, 20);
        auto pts = test::circle_points(0.0f, 0.0f, 0.5f, 41);
        if (c.reversed) std::reverse(pts.begin(), pts.end());
        test::add_surface(r, pts);
        build_grid(r);
        const RecordingKit::Call* box = kit.last_box();
        if (!c.warned) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title, "Geometry Warning");
        EXPECT_EQ(box->icon, ICON_WARNING);
        EXPECT_NE(box->text.find("The flow region is only 20 % of the working section"), std::string::npos)
            << box->text;
        EXPECT_NE(box->text.find("anticlockwise"), std::string::npos);
    }
}

}  // namespace
}  // namespace vorta
