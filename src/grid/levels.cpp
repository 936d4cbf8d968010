// Cell levels: the surface elements that cross each base cell, and the level
// code of every base cell (crossed by surfaces, shut off from the flow, or its
// distance in base cells from the surfaces).
#include <algorithm>
#include <array>
#include <vector>

#include "core/errors.hpp"
#include "core/kit.hpp"
#include "core/numerics.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"

namespace vorta {

namespace {

void build_levels(Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    Grid& G = r.grid;
    const int NX = p.NDIVX, NY = p.NDIVY;

    // Elements and vertex groups at each surface point: elements as +k, vertex groups as -v.
    std::vector<std::vector<int>> IGRP;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE IGRP", [&] {
        IGRP.resize(static_cast<std::size_t>(g.NPTOT + 1));
        for (int k = 1; k <= g.NSEL; ++k) {
            IGRP[static_cast<std::size_t>(g.ISEL(1, k))].push_back(k);
            IGRP[static_cast<std::size_t>(g.ISEL(2, k))].push_back(k);
        }
        for (int v = 1; v <= g.NVG; ++v) IGRP[static_cast<std::size_t>(g.IVG(v))].push_back(-v);
        G.IBASE.resize(3, NY, NX);
    });

    // All level codes start unknown (-1), or 100 everywhere when there are no surfaces.
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) G.IBASE(3, j, i) = p.NSURF == 0 ? 100 : -1;

    // Elements crossing each base cell, found by tracing every element with 10001
    // points, each shifted at random by up to 500 GTOL in x and y, so that an
    // element passing close to a cell edge is listed on both sides of it.
    auto cell_of = [NY](int i, int j) { return static_cast<std::size_t>((i - 1) * NY + (j - 1)); };
    std::vector<std::vector<int>> IASS(static_cast<std::size_t>(NX * NY));
    std::vector<int> order;  // base cells crossed by elements, in the order found
    G.MXIASS = 2;
    G.NSBC = 0;
    const float fx = static_cast<float>(NX), fy = static_cast<float>(NY);
    for (int k = 1; k <= g.NSEL; ++k) {
        const float x1 = g.XPT(g.ISEL(1, k)), y1 = g.YPT(g.ISEL(1, k));
        const float dx = g.XPT(g.ISEL(2, k)) - x1, dy = g.YPT(g.ISEL(2, k)) - y1;
        for (int m = 1; m <= 10001; ++m) {
            const float x = x1 + static_cast<float>(m - 1) * dx / 10000.0f;
            const float y = y1 + static_cast<float>(m - 1) * dy / 10000.0f;
            const float u1 = random(r), u2 = random(r);
            int i = static_cast<int>(1.0f + fx * (x - p.XMIN + (1000.0f * u1 - 500.0f) * g.GTOL) / g.XLEN);
            int j = static_cast<int>(1.0f + fy * (y - p.YMIN + (1000.0f * u2 - 500.0f) * g.GTOL) / g.YLEN);
            i = std::clamp(i, 1, NX);
            j = std::clamp(j, 1, NY);
            // Elements are traced in order, so k is listed already only as the last entry.
            auto& list = IASS[cell_of(i, j)];
            if (!list.empty() && list.back() == k) continue;
            if (list.empty()) {
                G.IBASE(3, j, i) = 0;
                ++G.NSBC;
                G.IBASE(1, j, i) = G.NSBC;
                order.push_back(static_cast<int>(cell_of(i, j)));
            }
            list.push_back(k);
            G.MXIASS = std::max(G.MXIASS, static_cast<int>(list.size()));
        }
    }
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE ICHECK", [&] { G.ICHECK.resize(4 * G.MXIASS); });

    // Keep the element lists in ISFB/ISFE in the order the cells were found;
    // the cell set-up renumbers them in base-cell order.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE LEV1C", [&] { G.ISFB.resize(2, G.NSBC); });
    int total = 0;
    for (int n = 1; n <= G.NSBC; ++n) {
        const auto& list = IASS[static_cast<std::size_t>(order[static_cast<std::size_t>(n - 1)])];
        G.ISFB(1, n) = static_cast<int>(list.size());
        G.ISFB(2, n) = total;
        total += static_cast<int>(list.size());
    }
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE IASS", [&] { G.ISFE.resize(total); });
    for (int n = 1; n <= G.NSBC; ++n) {
        const auto& list = IASS[static_cast<std::size_t>(order[static_cast<std::size_t>(n - 1)])];
        for (std::size_t m = 0; m < list.size(); ++m) G.ISFE(G.ISFB(2, n) + 1 + static_cast<int>(m)) = list[m];
    }
    poll_close(r);

    // Corner flags of the crossed base cells: a corner is flagged when it lies on
    // the flow side of a nearby element strip or vertex wedge (depth not tested).
    // Corners: 1 lower left, 2 upper left, 3 upper right, 4 lower right.
    std::vector<std::array<bool, 5>> LEV1C;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE LEV1C", [&] { LEV1C.resize(static_cast<std::size_t>(NX * NY)); });
    auto in_group = [&](int e, float x, float y) {
        if (e > 0)
            return line_value(g.SEL, e, x, y) > 0.0f && line_value(g.SELS, e, x, y) > 0.0f &&
                   line_value(g.SELE, e, x, y) > 0.0f;
        return line_value(g.VGA, -e, x, y) > 0.0f && line_value(g.VGB, -e, x, y) > 0.0f;
    };
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            if (G.IBASE(3, j, i) != 0) continue;
            const float x0 = p.XMIN + static_cast<float>(i - 1) * g.DXB, x1 = x0 + g.DXB;
            const float y0 = p.YMIN + static_cast<float>(j - 1) * g.DYB, y1 = y0 + g.DYB;
            const float cx[5] = {0, x0, x0, x1, x1}, cy[5] = {0, y0, y1, y1, y0};
            auto& flags = LEV1C[cell_of(i, j)];
            for (int c = 1; c <= 4; ++c) {
                flags[static_cast<std::size_t>(c)] = false;
                for (int k : IASS[cell_of(i, j)]) {
                    for (int end = 1; end <= 2 && !flags[static_cast<std::size_t>(c)]; ++end)
                        for (int e : IGRP[static_cast<std::size_t>(g.ISEL(end, k))])
                            if (in_group(e, cx[c], cy[c])) {
                                flags[static_cast<std::size_t>(c)] = true;
                                break;
                            }
                    if (flags[static_cast<std::size_t>(c)]) break;
                }
            }
        }

    // Level 1: the edge neighbours of a crossed base cell whose shared edge has
    // both corners on the flow side.
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            if (G.IBASE(3, j, i) != 0) continue;
            const auto& f = LEV1C[cell_of(i, j)];
            auto seed = [&](int ii, int jj, bool ok) {
                if (ok && ii >= 1 && ii <= NX && jj >= 1 && jj <= NY && G.IBASE(3, jj, ii) == -1)
                    G.IBASE(3, jj, ii) = 1;
            };
            seed(i - 1, j, f[1] && f[2]);
            seed(i, j + 1, f[2] && f[3]);
            seed(i + 1, j, f[3] && f[4]);
            seed(i, j - 1, f[4] && f[1]);
        }

    // Flooding: level L spreads to the eight neighbours until nothing changes;
    // crossed base cells (code 0) stop the flood.
    for (int L = 2;; ++L) {
        bool changed = false;
        for (int i = 1; i <= NX; ++i)
            for (int j = 1; j <= NY; ++j) {
                if (G.IBASE(3, j, i) != L - 1) continue;
                for (int ii = std::max(1, i - 1); ii <= std::min(NX, i + 1); ++ii)
                    for (int jj = std::max(1, j - 1); jj <= std::min(NY, j + 1); ++jj)
                        if (G.IBASE(3, jj, ii) == -1) {
                            G.IBASE(3, jj, ii) = L;
                            changed = true;
                        }
            }
        if (!changed) break;
    }
    poll_close(r);
}

}  // namespace

void set_levels(Run& r) {
    // The element lists of the base cells grow while the elements are traced.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE IASS", [&] { build_levels(r); });
}

}  // namespace vorta
