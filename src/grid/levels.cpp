// Cell levels: the surface elements that cross each base cell, and the level
// code of every base cell (crossed by surfaces, shut off from the flow, or its
// distance in base cells from the surfaces).
#include <algorithm>
#include <array>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/kit.hpp"
#include "core/numerics.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "grid/surfaces.hpp"

namespace vorta {

namespace {

using Lists = std::vector<std::vector<int>>;  // one list per surface point or per base cell

// Elements and vertex groups at each surface point: elements as +k, vertex
// groups as -v. The base-cell table is sized in the same request.
Lists point_groups(Run& r) {
    const Geometry& g = r.geom;
    Lists IGRP;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE IGRP", [&] {
        IGRP.resize(static_cast<std::size_t>(g.NPTOT + 1));
        for (int k = 1; k <= g.NSEL; ++k) {
            IGRP[static_cast<std::size_t>(g.ISEL(START_POINT, k))].push_back(k);
            IGRP[static_cast<std::size_t>(g.ISEL(END_POINT, k))].push_back(k);
        }
        for (int v = 1; v <= g.NVG; ++v) IGRP[static_cast<std::size_t>(g.IVG(v))].push_back(-v);
        r.grid.IBASE.resize(3, r.prob.NDIVY, r.prob.NDIVX);
    });
    return IGRP;
}

// Elements crossing each base cell, found by tracing every element with
// TRACE_STEPS + 1 points, each shifted at random by up to TRACE_SHIFT_GTOLS GTOL
// in x and y, so that an element passing close to a cell edge is listed on both
// sides of it. The crossed cells get level code 0 and, in BASE_GROUPS, the
// ordinal in which they were found; `order` lists them in that order.
void trace_elements(Run& r, Lists& IASS, std::vector<std::size_t>& order) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    Grid& G = r.grid;
    const int NX = p.NDIVX, NY = p.NDIVY;
    G.MXIASS = 2;
    G.NSBC = 0;
    const float fx = static_cast<float>(NX), fy = static_cast<float>(NY);
    const float steps = static_cast<float>(TRACE_STEPS);
    for (int k = 1; k <= g.NSEL; ++k) {
        const float x1 = g.XPT(g.ISEL(START_POINT, k)), y1 = g.YPT(g.ISEL(START_POINT, k));
        const float dx = g.XPT(g.ISEL(END_POINT, k)) - x1, dy = g.YPT(g.ISEL(END_POINT, k)) - y1;
        for (int m = 1; m <= TRACE_STEPS + 1; ++m) {
            const float x = x1 + static_cast<float>(m - 1) * dx / steps;
            const float y = y1 + static_cast<float>(m - 1) * dy / steps;
            const float u1 = random(r), u2 = random(r);
            const float sx = 2.0f * TRACE_SHIFT_GTOLS * u1 - TRACE_SHIFT_GTOLS;
            const float sy = 2.0f * TRACE_SHIFT_GTOLS * u2 - TRACE_SHIFT_GTOLS;
            int i = static_cast<int>(1.0f + fx * (x - p.XMIN + sx * g.GTOL) / g.XLEN);
            int j = static_cast<int>(1.0f + fy * (y - p.YMIN + sy * g.GTOL) / g.YLEN);
            i = std::clamp(i, 1, NX);
            j = std::clamp(j, 1, NY);
            // Elements are traced in order, so k is listed already only as the last entry.
            auto& list = IASS[base_cell_index(r, i, j)];
            if (!list.empty() && list.back() == k) continue;
            if (list.empty()) {
                G.IBASE(BASE_CODE, j, i) = 0;
                ++G.NSBC;
                G.IBASE(BASE_GROUPS, j, i) = G.NSBC;
                order.push_back(base_cell_index(r, i, j));
            }
            list.push_back(k);
            G.MXIASS = std::max(G.MXIASS, static_cast<int>(list.size()));
        }
        poll_close(r);
    }
}

// Keeps the element lists in ISFB/ISFE in the order the cells were found; the
// cell set-up renumbers them in base-cell order.
void store_crossings(Run& r, const Lists& IASS, const std::vector<std::size_t>& order) {
    Grid& G = r.grid;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE LEV1C", [&] { G.ISFB.resize(2, G.NSBC); });
    int total = 0;
    for (int n = 1; n <= G.NSBC; ++n) {
        const auto& list = IASS[order[static_cast<std::size_t>(n - 1)]];
        G.ISFB(CROSSINGS, n) = static_cast<int>(list.size());
        G.ISFB(CROSSINGS_START, n) = total;
        total += static_cast<int>(list.size());
    }
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE IASS", [&] { G.ISFE.resize(total); });
    for (int n = 1; n <= G.NSBC; ++n) {
        const auto& list = IASS[order[static_cast<std::size_t>(n - 1)]];
        for (std::size_t m = 0; m < list.size(); ++m)
            G.ISFE(G.ISFB(CROSSINGS_START, n) + 1 + static_cast<int>(m)) = list[m];
    }
}

// Corner flags of the crossed base cells: a corner is flagged when it lies on
// the flow side of a nearby element strip or vertex wedge (depth not tested).
// Corners: 1 lower left, 2 upper left, 3 upper right, 4 lower right.
std::vector<std::array<bool, 5>> corner_flags(Run& r, const Lists& IASS, const Lists& IGRP) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    const Grid& G = r.grid;
    std::vector<std::array<bool, 5>> LEV1C;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE LEV1C",
                     [&] { LEV1C.resize(static_cast<std::size_t>(p.NDIVX * p.NDIVY)); });
    auto in_group = [&](int e, float x, float y) {
        if (e > 0)
            return line_value(g.SEL, e, x, y) > 0.0f && line_value(g.SELS, e, x, y) > 0.0f &&
                   line_value(g.SELE, e, x, y) > 0.0f;
        return line_value(g.VGA, -e, x, y) > 0.0f && line_value(g.VGB, -e, x, y) > 0.0f;
    };
    for (int i = 1; i <= p.NDIVX; ++i) {
        poll_close(r);
        for (int j = 1; j <= p.NDIVY; ++j) {
            if (G.IBASE(BASE_CODE, j, i) != 0) continue;
            const float x0 = p.XMIN + static_cast<float>(i - 1) * g.DXB, x1 = x0 + g.DXB;
            const float y0 = p.YMIN + static_cast<float>(j - 1) * g.DYB, y1 = y0 + g.DYB;
            const float cx[5] = {0, x0, x0, x1, x1}, cy[5] = {0, y0, y1, y1, y0};
            auto& flags = LEV1C[base_cell_index(r, i, j)];
            for (int c = 1; c <= 4; ++c) {
                flags[static_cast<std::size_t>(c)] = false;
                for (int k : IASS[base_cell_index(r, i, j)]) {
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
    }
    return LEV1C;
}

// Level 1: the edge neighbours of a crossed base cell whose shared edge has
// both corners on the flow side.
void seed_level_one(Run& r, const std::vector<std::array<bool, 5>>& LEV1C) {
    const int NX = r.prob.NDIVX, NY = r.prob.NDIVY;
    Grid& G = r.grid;
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            if (G.IBASE(BASE_CODE, j, i) != 0) continue;
            const auto& f = LEV1C[base_cell_index(r, i, j)];
            auto seed = [&](int ii, int jj, bool ok) {
                if (ok && ii >= 1 && ii <= NX && jj >= 1 && jj <= NY && G.IBASE(BASE_CODE, jj, ii) == -1)
                    G.IBASE(BASE_CODE, jj, ii) = 1;
            };
            seed(i - 1, j, f[1] && f[2]);
            seed(i, j + 1, f[2] && f[3]);
            seed(i + 1, j, f[3] && f[4]);
            seed(i, j - 1, f[4] && f[1]);
        }
}

// Flooding: level L spreads to the eight neighbours until nothing changes;
// crossed base cells (code 0) stop the flood. A large grid takes as many
// passes as it is wide, each over every base cell: the window is polled
// between them.
void flood_levels(Run& r) {
    const int NX = r.prob.NDIVX, NY = r.prob.NDIVY;
    Grid& G = r.grid;
    for (int L = 2;; ++L) {
        poll_close(r);
        bool changed = false;
        for (int i = 1; i <= NX; ++i)
            for (int j = 1; j <= NY; ++j) {
                if (G.IBASE(BASE_CODE, j, i) != L - 1) continue;
                for (int ii = std::max(1, i - 1); ii <= std::min(NX, i + 1); ++ii)
                    for (int jj = std::max(1, j - 1); jj <= std::min(NY, j + 1); ++jj)
                        if (G.IBASE(BASE_CODE, jj, ii) == -1) {
                            G.IBASE(BASE_CODE, jj, ii) = L;
                            changed = true;
                        }
            }
        if (!changed) break;
    }
}

// The element lists of the crossed base cells, then the level code of every
// base cell: crossed, level 1 beside the flow side of a surface, then flooded.
void build_levels(Run& r) {
    const Problem& p = r.prob;
    Grid& G = r.grid;
    const Lists IGRP = point_groups(r);

    // All level codes start unknown (-1), or 100 everywhere when there are no surfaces.
    for (int i = 1; i <= p.NDIVX; ++i)
        for (int j = 1; j <= p.NDIVY; ++j) G.IBASE(BASE_CODE, j, i) = p.NSURF == 0 ? 100 : -1;

    Lists IASS(static_cast<std::size_t>(p.NDIVX * p.NDIVY));
    std::vector<std::size_t> order;  // base cells crossed by elements, in the order found
    trace_elements(r, IASS, order);
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE ICHECK", [&] { G.ICHECK.resize(4 * G.MXIASS); });
    store_crossings(r, IASS, order);
    poll_close(r);
    check_region_clearance(r);

    seed_level_one(r, corner_flags(r, IASS, IGRP));
    flood_levels(r);
    poll_close(r);
}

}  // namespace

void set_levels(Run& r) {
    // The element lists of the base cells grow while the elements are traced.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE IASS", [&] { build_levels(r); });
}

}  // namespace vorta
