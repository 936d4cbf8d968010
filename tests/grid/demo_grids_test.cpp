// The grids of the five demonstration cases, set up as a new run sets them up
// (case file, run set-up, problem data file): their total flow volumes against
// the exact volumes of the flow regions bounded by the surfaces' polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/kit.hpp"
#include "grid/cells.hpp"
#include "grid/grid_fixtures.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

constexpr double PI_D = 3.14159265358979;

// The region that surface s shuts off from the flow, as a polygon traversed
// anticlockwise: the surface itself (flow on its right, so the region on its
// left), closed for an open surface by the working-section boundary, followed
// anticlockwise from its last point back to its first.
std::vector<test::Pt> shut_off_polygon(const vorta::Run& r, int s) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    std::vector<test::Pt> poly;
    for (int q = 1; q <= p.NPTS(s); ++q) {
        const int gp = g.ISURF(POINTS_BEFORE, s) + q;
        poly.push_back({g.XPT(gp), g.YPT(gp)});
    }
    if (g.ISURF(CLOSED, s) == 1) return poly;
    // Position along the boundary, anticlockwise from the lower left corner.
    const double X = g.XLEN, Y = g.YLEN, per = 2 * (X + Y);
    auto along = [&](test::Pt a) {
        const double t = g.GTOL;
        if (std::fabs(a.y - p.YMIN) < t && a.x < p.XMAX - t) return static_cast<double>(a.x - p.XMIN);
        if (std::fabs(a.x - p.XMAX) < t && a.y < p.YMAX - t) return X + (a.y - p.YMIN);
        if (std::fabs(a.y - p.YMAX) < t && a.x > p.XMIN + t) return X + Y + (p.XMAX - a.x);
        return 2 * X + Y + (p.YMAX - a.y);
    };
    const test::Pt corners[4] = {{p.XMAX, p.YMIN}, {p.XMAX, p.YMAX}, {p.XMIN, p.YMAX}, {p.XMIN, p.YMIN}};
    const double corner_t[4] = {X, X + Y, 2 * X + Y, per};
    const double t1 = along(poly.back());
    double t2 = along(poly.front());
    if (t2 < t1) t2 += per;
    for (int lap = 0; lap < 2; ++lap)
        for (int c = 0; c < 4; ++c) {
            const double tc = corner_t[c] + lap * per;
            if (tc > t1 && tc < t2) poly.push_back(corners[c]);
        }
    poly.push_back(poly.front());
    return poly;
}

// Area and first moment about the axis (integral of y dA) of a closed polygon.
void polygon_moments(const std::vector<test::Pt>& poly, double& area, double& ymom) {
    area = ymom = 0;
    for (std::size_t k = 0; k + 1 < poly.size(); ++k) {
        const double cr = static_cast<double>(poly[k].x) * poly[k + 1].y - static_cast<double>(poly[k + 1].x) * poly[k].y;
        area += 0.5 * cr;
        ymom += cr * (static_cast<double>(poly[k].y) + poly[k + 1].y) / 6.0;
    }
}

TEST(DemoGrids, TotalFlowVolumesAgreeWithTheExactVolumes) {
    for (int k = 1; k <= 5; ++k) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        {
            test::TempDir dir;
            const CaseDescription c = read_case(demo_case_path(k));
            set_up_run(r, c);
            read_problem_data(r);
        }
        build_grid(r);
        const Problem& p = r.prob;
        const Geometry& g = r.geom;
        const bool axi = p.IAXI == 1;

        // Exact: the working section less what the surfaces shut off.
        double exact = axi ? PI_D * (static_cast<double>(p.YMAX) * p.YMAX - static_cast<double>(p.YMIN) * p.YMIN) * g.XLEN
                           : static_cast<double>(g.XLEN) * g.YLEN;
        double length = 0;
        for (int s = 1; s <= p.NSURF; ++s) {
            double area, ymom;
            polygon_moments(shut_off_polygon(r, s), area, ymom);
            exact -= axi ? 2 * PI_D * ymom : area;
            for (int e = g.ISSEL(ELEMENTS_BEFORE, s) + 1; e <= g.ISSEL(ELEMENTS_BEFORE, s) + g.ISSEL(ELEMENTS, s); ++e)
                length += g.SEL(LENGTH, e);
        }
        // Only samples in the band of squares along the surfaces can be misplaced.
        const double dx = std::max(g.DXB, g.DYB) / 100.0;
        const double tol = length * std::sqrt(2.0) * dx * (axi ? 2 * PI_D * p.YMAX : 1.0);
        double total = 0;
        for (int c = 1; c <= r.grid.NCELL; ++c)
            if (r.grid.RCELL(VOLUME, c) > 0) total += r.grid.RCELL(VOLUME, c);
        EXPECT_NEAR(total, exact, tol) << "demo " << k << ": " << grid_summary(r);
        EXPECT_LT(std::fabs(total - exact), 0.01 * exact) << "demo " << k;
        EXPECT_TRUE(kit.has_text("The total flow volume is")) << "demo " << k;
    }
}

}  // namespace
}  // namespace vorta
