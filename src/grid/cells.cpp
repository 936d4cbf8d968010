// Cell generation: the surface groups that overlap each base cell, the
// numbering of base and layer cells, the layer lookup table, the final level
// codes and the base cells cut off by the flow-disturbance boundary.
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"
#include "grid/surfaces.hpp"

namespace vorta {

namespace {

// The surface to which surface group k belongs (an element strip or a vertex group).
int group_surface(const Geometry& g, int k) {
    return k <= g.NSEL ? g.IPTSF(g.ISEL(1, k)) : g.IPTSF(g.IVG(k - g.NSEL));
}

// The first half of set_cells: group lists, numbering, layer table, level codes.
void build_cells(Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    Grid& G = r.grid;
    const int NX = p.NDIVX, NY = p.NDIVY;
    auto cell_of = [NY](int i, int j) { return static_cast<std::size_t>((i - 1) * NY + (j - 1)); };

    r.kit->text(100, 2400, "Setting the geometry and cell structure");
    r.kit->end_line();
    r.kit->text(100, 2700, "Please wait.........");
    r.kit->end_line();

    // The element lists of the crossed base cells, left by set_levels in the
    // order the cells were found (IBASE(1) holds that ordinal until now).
    std::vector<int> found(static_cast<std::size_t>(NX * NY), 0);
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            if (G.IBASE(3, j, i) == 0) found[cell_of(i, j)] = G.IBASE(1, j, i);
            G.IBASE(1, j, i) = 0;
        }
    const Table<int, 2> ISFB_found = G.ISFB;
    const Table<int, 1> ISFE_found = G.ISFE;

    // Group lists: sample the region of every surface group densely and list the
    // group in every base cell that a sample point falls in. Groups are sampled
    // in order, so a group already listed in a cell is that cell's last entry.
    std::vector<std::vector<int>> IGS(static_cast<std::size_t>(NX * NY));
    G.NIGS = 0;
    const float fx = static_cast<float>(NX), fy = static_cast<float>(NY);
    auto enter = [&](int k, float x, float y) {
        if (x < p.XMIN || x > p.XMAX || y < p.YMIN || y > p.YMAX) return;
        const int i = std::min(static_cast<int>(fx * (x - p.XMIN + g.GTOL) / g.XLEN + 1.0f), NX);
        const int j = std::min(static_cast<int>(fy * (y - p.YMIN + g.GTOL) / g.YLEN + 1.0f), NY);
        auto& list = IGS[cell_of(i, j)];
        if (!list.empty() && list.back() == k) return;
        list.push_back(k);
        ++G.IBASE(1, j, i);
        ++G.NIGS;
    };
    // Vertex groups: a polar lattice of 301 radii and 1001 angles about the corner.
    std::vector<float> cosl(1001), sinl(1001);
    for (int l = 1; l <= 1001; ++l) {
        const float th = static_cast<float>(l - 1) * TWOPI / 1000.0f;
        cosl[static_cast<std::size_t>(l - 1)] = std::cos(th);
        sinl[static_cast<std::size_t>(l - 1)] = std::sin(th);
    }
    for (int k = 1; k <= g.NSGRP; ++k) {
        const float D = p.DEPTH(group_surface(g, k));
        if (k > g.NSEL) {
            const int v = k - g.NSEL;
            const float px = g.XPT(g.IVG(v)), py = g.YPT(g.IVG(v));
            for (int m = 1; m <= 301; ++m) {
                const float rad = static_cast<float>(m - 1) * D / 300.0f;
                for (std::size_t l = 0; l < 1001; ++l) {
                    const float x = px + rad * cosl[l], y = py + rad * sinl[l];
                    if (line_value(g.VGA, v, x, y) + g.GTOL > 0.0f && line_value(g.VGB, v, x, y) + g.GTOL > 0.0f)
                        enter(k, x, y);
                }
            }
        } else {
            // Element strips: 301 lines parallel to the element, each sampled at
            // 301 points between the two side lines.
            const float a = g.SEL(1, k), b = g.SEL(2, k), c = g.SEL(3, k), L = g.SEL(4, k);
            const float As = g.SELS(1, k), Bs = g.SELS(2, k), Cs = g.SELS(3, k);
            const float Ae = g.SELE(1, k), Be = g.SELE(2, k), Ce = g.SELE(3, k);
            const float dets = a * Bs - As * b, dete = a * Be - Ae * b;
            if (dets == 0.0f || dete == 0.0f) continue;  // a side line along the element: no strip
            for (int m = 1; m <= 301; ++m) {
                const float cp = c - static_cast<float>(m - 1) * L * D / 300.0f;
                const float sx = (b * Cs - Bs * cp) / dets, sy = (As * cp - a * Cs) / dets;
                const float ex = (b * Ce - Be * cp) / dete, ey = (Ae * cp - a * Ce) / dete;
                for (int l = 1; l <= 301; ++l) {
                    const float f = static_cast<float>(l - 1);
                    enter(k, sx + f * (ex - sx) / 300.0f, sy + f * (ey - sy) / 300.0f);
                }
            }
        }
    }
    poll_close(r);

    // INDIV: the group lists of all base cells in turn, i outermost.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE INDIV", [&] { G.INDIV.resize(G.NIGS); });
    int n = 0;
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            G.IBASE(2, j, i) = n;
            for (int k : IGS[cell_of(i, j)]) G.INDIV(++n) = k;
        }

    // Flow-disturbance boundary from (XMIN, YFDB) to (XFDB, YMAX): base cells wholly
    // to its left are outside the disturbed flow, and are counted per row and column.
    const int nd = std::max(NX, NY);
    if (G.NDISP.extent(0) != 4 || G.NDISP.extent(1) != nd)
        G.NDISP.resize(4, nd);
    else
        G.NDISP.fill(0);
    if (p.IFDB != 0) {
        for (int j = NY; j >= 1; --j) {
            const float yb = p.YMIN + static_cast<float>(j - 1) * g.DYB;
            float xb = p.XMIN;
            if (yb > p.YFDB) xb = p.XMIN + (p.XFDB - p.XMIN) * (yb - p.YFDB) / (p.YMAX - p.YFDB);
            for (int i = 1; i <= NX; ++i) {
                if (!(p.XMIN + static_cast<float>(i) * g.DXB < xb)) continue;
                if (G.IBASE(1, j, i) > 0) {
                    const std::string text =
                        "The flow disturbance boundary cuts off base cell (" + std::to_string(i) + ", " +
                        std::to_string(j) + "), which the surface region of surface" +
                        fmt::integer(group_surface(g, G.INDIV(G.IBASE(2, j, i) + 1)), 4) +
                        " overlaps. Move the boundary away from the surfaces.";
                    r.kit->message_box("Geometry Error in Data", text, ICON_ERROR);
                    throw Fatal(text);
                }
                G.IBASE(2, j, i) = -1;
                ++G.NDISP(1, j);
                ++G.NDISP(4, i);
            }
        }
    }
    IGS.clear();
    IGS.shrink_to_fit();

    // Cell numbering: the base cells, then the layers of each group in turn.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE IPC", [&] { G.IPC.resize(g.NSGRP); });
    G.NGCELL = g.NBASE;
    for (int k = 1; k <= g.NSGRP; ++k) {
        G.IPC(k) = G.NGCELL;
        G.NGCELL += p.NLAY(group_surface(g, k));
    }
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE ICELL", [&] { G.ICELL.resize(2, G.NGCELL); });

    // Layer lookup table: the layer at each thousandth of the depth, the layer
    // thicknesses in the proportions LAYW.
    G.LAYIX.resize(1000, p.NSURF);
    for (int s = 1; s <= p.NSURF; ++s) {
        int W = 0;
        for (int k = 1; k <= p.NLAY(s); ++k) W += p.LAYW(k, s);
        int t0 = 0;
        for (int k = 1; k <= p.NLAY(s); ++k) {
            int t1 = t0 + p.LAYW(k, s) * 1000 / W;
            if (k == p.NLAY(s)) t1 = 1000;
            for (int m = t0 + 1; m <= t1; ++m) G.LAYIX(m, s) = k;
            t0 = t1;
        }
    }

    // Final level codes: unreached base cells become 0 (no flow), crossed ones -n
    // with their element lists renumbered in base-cell order.
    int total = 0, nsbc = 0;
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j)
            if (G.IBASE(3, j, i) == 0) total += ISFB_found(1, found[cell_of(i, j)]);
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE ISFE", [&] {
        G.ISFB.resize(2, G.NSBC);
        G.ISFE.resize(total);
    });
    total = 0;
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            int& code = G.IBASE(3, j, i);
            if (code == -1) {
                code = 0;
            } else if (code == 0) {
                const int f = found[cell_of(i, j)];
                ++nsbc;
                code = -nsbc;
                G.ISFB(1, nsbc) = ISFB_found(1, f);
                G.ISFB(2, nsbc) = total;
                for (int m = 1; m <= ISFB_found(1, f); ++m) G.ISFE(total + m) = ISFE_found(ISFB_found(2, f) + m);
                total += ISFB_found(1, f);
            }
        }
    r.kit->cells_built();
    poll_close(r);
}

}  // namespace

void set_cells(Run& r) {
    // The group lists of the base cells grow while the regions are sampled.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE INITIAL IGS", [&] { build_cells(r); });
    set_cell_geometry(r);
}

void build_grid(Run& r) {
    set_surfaces(r);
    set_levels(r);
    set_cells(r);
}

std::string grid_summary(const Run& r) {
    return "Grid: " + std::to_string(r.geom.NBASE) + " base cells, " + std::to_string(r.grid.NGCELL) + " cells, " +
           std::to_string(r.grid.NCELL) + " flow cells, " + std::to_string(r.geom.NSEL) + " surface elements, " +
           std::to_string(r.geom.NVG) + " vertex groups, " + std::to_string(r.geom.NENT) + " entry elements, " +
           std::to_string(r.grid.NBOUND) + " boundary points";
}

}  // namespace vorta
