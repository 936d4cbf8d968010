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
#include "support/fixtures.hpp"

namespace vorta {
namespace {

TEST(DemoGrids, TotalFlowVolumesAgreeWithTheExactVolumes) {
    for (int k = 1; k <= 5; ++k) {
        vorta::Run r;
        RecordingKit kit;
        r.kit = &kit;
        test::set_up_demo_grid(r, k);
        const Problem& p = r.prob;
        const Geometry& g = r.geom;
        const bool axi = p.IAXI == 1;

        // Exact: the working section less what the surfaces shut off.
        const double exact = test::exact_flow_volume(r);
        const double length = test::surface_length(r);
        // Only samples in the band of squares along the surfaces can be misplaced.
        const double dx = std::max(g.DXB, g.DYB) / 100.0;
        const double tol = length * std::sqrt(2.0) * dx * (axi ? 2 * test::PI_D * p.YMAX : 1.0);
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
