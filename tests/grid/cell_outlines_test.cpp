// The outlines of the flow cells of the demonstration grids: together they
// fill the flow region exactly, and each follows the cell that the location
// rule gives, as the set-up measured it with its lattice of located samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/constants.hpp"
#include "core/kit.hpp"
#include "grid/cell_outlines.hpp"
#include "grid/grid_fixtures.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

// Area, first moment about the axis and perimeter of the polygon of cell C.
struct Measure {
    double area = 0, ymom = 0, perimeter = 0;
};

Measure measure(const CellOutlines& o, int C) {
    Measure m;
    const int b = o.end[static_cast<std::size_t>(C - 1)], e = o.end[static_cast<std::size_t>(C)];
    for (int k = b; k < e; ++k) {
        const auto u = static_cast<std::size_t>(o.corners[static_cast<std::size_t>(k)]);
        const auto v = static_cast<std::size_t>(o.corners[static_cast<std::size_t>(k + 1 < e ? k + 1 : b)]);
        const double cr = o.x[u] * o.y[v] - o.x[v] * o.y[u];
        m.area += 0.5 * cr;
        m.ymom += cr * (o.y[u] + o.y[v]) / 6.0;
        m.perimeter += std::hypot(o.x[v] - o.x[u], o.y[v] - o.y[u]);
    }
    return m;
}

TEST(CellOutlines, FillTheFlowRegionAndFollowTheLocatedCells) {
    for (int k = 1; k <= 5; ++k) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        test::set_up_demo_grid(r, k);
        const bool axi = r.prob.IAXI == 1;
        const Geometry& g = r.geom;
        const CellOutlines o = cell_outlines(r);
        ASSERT_EQ(o.end.size(), static_cast<std::size_t>(r.grid.NCELL) + 1) << "demo " << k;

        // Each cell's volume as its polygon gives it, against the volume the
        // set-up measured: samples are misplaced only in the band of sample
        // squares along the cell's sides (none in a base cell that no surface
        // region overlaps, which the set-up measures exactly).
        const double dx = std::max(g.DXB, g.DYB) / CELL_SAMPLES;
        const double ring = axi ? 2 * test::PI_D : 1.0;
        double total = 0, sides = 0;
        int off = 0, worst = 0;
        double worst_miss = 0;
        for (int C = 1; C <= r.grid.NCELL; ++C) {
            const Measure m = measure(o, C);
            const double vol = axi ? ring * m.ymom : m.area;
            const double measured = std::fabs(r.grid.RCELL(VOLUME, C));
            const double band = m.perimeter * std::sqrt(2.0) * dx * (axi ? ring * r.grid.RCELL(CELL_YMAX, C) : 1.0);
            total += vol;
            sides += m.perimeter;
            if (!(m.area > 0) || std::fabs(vol - measured) > band) ++off;
            if (std::fabs(vol - measured) / band > worst_miss) worst_miss = std::fabs(vol - measured) / band, worst = C;
        }
        EXPECT_EQ(off, 0) << "demo " << k << ": cells whose polygon is not the located cell; worst cell " << worst
                          << " misses by " << worst_miss << " sample bands";

        // Together they fill the flow region: its exact volume to within the
        // shift of every side by the corner lattice and the straightening of
        // corners (GTOL each).
        const double exact = test::exact_flow_volume(r);
        const double tol = sides * g.GTOL * (axi ? ring * r.prob.YMAX : 1.0);
        EXPECT_NEAR(total, exact, tol) << "demo " << k << ", " << o.seamed << " cells in several pieces";
    }
}

}  // namespace
}  // namespace vorta
