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

using Lists = std::vector<std::vector<int>>;  // one list per base cell

// The element lists of the crossed base cells as set_levels left them, in the
// order the cells were found: each crossed cell's ordinal and the lists.
struct FoundCrossings {
    std::vector<int> ordinal;  // per base cell; 0 for a cell not crossed
    Table<int, 2, 2> ISFB;
    Table<int, 1> ISFE;
};

// Takes the found element lists out of the grid and clears BASE_GROUPS (which
// held the ordinals until now) for the counting of the group lists.
FoundCrossings take_found_crossings(Run& r) {
    Grid& G = r.grid;
    FoundCrossings f;
    f.ordinal.assign(static_cast<std::size_t>(r.prob.NDIVX * r.prob.NDIVY), 0);
    for (int i = 1; i <= r.prob.NDIVX; ++i)
        for (int j = 1; j <= r.prob.NDIVY; ++j) {
            if (G.IBASE(BASE_CODE, j, i) == 0) f.ordinal[base_cell_index(r, i, j)] = G.IBASE(BASE_GROUPS, j, i);
            G.IBASE(BASE_GROUPS, j, i) = 0;
        }
    f.ISFB = G.ISFB;
    f.ISFE = G.ISFE;
    return f;
}

// The sample points of group k's region, listing the group in the base cells
// they fall in.
class GroupSampler {
public:
    GroupSampler(Run& r, Lists& IGS, int k) : r_(r), IGS_(IGS), rule_(base_cell_rule(r)), k_(k) {}

    // Lists the group in the base cell of (x, y) unless the point lies outside
    // the working section or k is listed there already (groups are sampled in
    // order, so a group already listed in a cell is that cell's last entry; the
    // cell of the point before, which most points share, is one of them).
    [[gnu::always_inline]] void at(float x, float y) {
        const Problem& p = r_.prob;
        if (x < p.XMIN || x > p.XMAX || y < p.YMIN || y > p.YMAX) return;
        const BaseCell b = base_cell(rule_, F2(x, y));
        const std::size_t n = base_cell_index(r_, b.i, b.j);
        if (n != last_) list_in(n, b);
    }

private:
    [[gnu::noinline]] void list_in(std::size_t n, BaseCell b) {
        last_ = n;
        auto& list = IGS_[n];
        if (!list.empty() && list.back() == k_) return;
        list.push_back(k_);
        ++r_.grid.IBASE(BASE_GROUPS, b.j, b.i);
        ++r_.grid.NIGS;
    }

    Run& r_;
    Lists& IGS_;
    const BaseCellRule rule_;
    const int k_;
    std::size_t last_ = static_cast<std::size_t>(-1);  // the base cell that lists k last, once one does
};

// The directions of the polar lattice about a corner: WEDGE_ANGLE_STEPS + 1
// angles over a full turn, the last repeating the first.
struct Directions {
    std::vector<float> cosines, sines;
};
Directions wedge_directions() {
    Directions d;
    d.cosines.resize(WEDGE_ANGLE_STEPS + 1);
    d.sines.resize(WEDGE_ANGLE_STEPS + 1);
    for (int l = 1; l <= WEDGE_ANGLE_STEPS + 1; ++l) {
        const float th = static_cast<float>(l - 1) * TWOPI / static_cast<float>(WEDGE_ANGLE_STEPS);
        d.cosines[static_cast<std::size_t>(l - 1)] = std::cos(th);
        d.sines[static_cast<std::size_t>(l - 1)] = std::sin(th);
    }
    return d;
}

// Samples the wedge of vertex group k (v = k - NSEL) on the polar lattice of
// REGION_STEPS + 1 radii up to depth D and the directions about its corner.
void sample_wedge(Run& r, Lists& IGS, const Directions& dir, int k, float D) {
    const Geometry& g = r.geom;
    const int v = k - g.NSEL;
    const float px = g.XPT(g.IVG(v)), py = g.YPT(g.IVG(v));
    GroupSampler sample(r, IGS, k);
    for (int m = 1; m <= REGION_STEPS + 1; ++m) {
        const float rad = static_cast<float>(m - 1) * D / static_cast<float>(REGION_STEPS);
        for (std::size_t l = 0; l < dir.cosines.size(); ++l) {
            const float x = px + rad * dir.cosines[l], y = py + rad * dir.sines[l];
            if (line_value(g.VGA, v, x, y) + g.GTOL > 0.0f && line_value(g.VGB, v, x, y) + g.GTOL > 0.0f)
                sample.at(x, y);
        }
    }
}

// Samples the strip of element k: REGION_STEPS + 1 lines parallel to the
// element up to depth D, each at REGION_STEPS + 1 points between the two side
// lines. A side line along the element leaves no strip.
void sample_strip(Run& r, Lists& IGS, int k, float D) {
    const Geometry& g = r.geom;
    const float steps = static_cast<float>(REGION_STEPS);
    const float a = g.SEL(LINE_A, k), b = g.SEL(LINE_B, k), c = g.SEL(LINE_C, k), L = g.SEL(LENGTH, k);
    const float As = g.SELS(LINE_A, k), Bs = g.SELS(LINE_B, k), Cs = g.SELS(LINE_C, k);
    const float Ae = g.SELE(LINE_A, k), Be = g.SELE(LINE_B, k), Ce = g.SELE(LINE_C, k);
    const float dets = a * Bs - As * b, dete = a * Be - Ae * b;
    if (dets == 0.0f || dete == 0.0f) return;
    GroupSampler sample(r, IGS, k);
    for (int m = 1; m <= REGION_STEPS + 1; ++m) {
        const float cp = c - static_cast<float>(m - 1) * L * D / steps;
        const float sx = (b * Cs - Bs * cp) / dets, sy = (As * cp - a * Cs) / dets;
        const float ex = (b * Ce - Be * cp) / dete, ey = (Ae * cp - a * Ce) / dete;
        for (int l = 1; l <= REGION_STEPS + 1; ++l) {
            const float f = static_cast<float>(l - 1);
            sample.at(sx + f * (ex - sx) / steps, sy + f * (ey - sy) / steps);
        }
    }
}

// Group lists: samples the region of every surface group densely, in group
// order, and lists the group in every base cell that a sample point falls in.
// Each group takes a hundred thousand samples or more: the window is polled
// after each.
Lists sample_group_lists(Run& r) {
    const Geometry& g = r.geom;
    Lists IGS(static_cast<std::size_t>(r.prob.NDIVX * r.prob.NDIVY));
    r.grid.NIGS = 0;
    const Directions dir = wedge_directions();
    for (int k = 1; k <= g.NSGRP; ++k) {
        const float D = r.prob.DEPTH(group_surface(g, k));
        if (k > g.NSEL)
            sample_wedge(r, IGS, dir, k, D);
        else
            sample_strip(r, IGS, k, D);
        poll_close(r);
    }
    return IGS;
}

// INDIV: the group lists of all base cells in turn, i outermost, with the start
// of each in BASE_START.
void store_group_lists(Run& r, const Lists& IGS) {
    Grid& G = r.grid;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE INDIV", [&] { G.INDIV.resize(G.NIGS); });
    int n = 0;
    for (int i = 1; i <= r.prob.NDIVX; ++i)
        for (int j = 1; j <= r.prob.NDIVY; ++j) {
            G.IBASE(BASE_START, j, i) = n;
            for (int k : IGS[base_cell_index(r, i, j)]) G.INDIV(++n) = k;
        }
}

// Flow-disturbance boundary from (XMIN, YFDB) to (XFDB, YMAX): base cells wholly
// to its left are outside the disturbed flow (BASE_START -1), and are counted
// per row and column; a cut-off cell that a surface region overlaps stops the run.
void cut_off_base_cells(Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    Grid& G = r.grid;
    const int NX = p.NDIVX, NY = p.NDIVY;
    const int nd = std::max(NX, NY);
    if (G.NDISP.extent(0) != 4 || G.NDISP.extent(1) != nd)
        G.NDISP.resize(4, nd);
    else
        G.NDISP.fill(0);
    if (p.IFDB == 0) return;
    for (int j = NY; j >= 1; --j) {
        const float yb = p.YMIN + static_cast<float>(j - 1) * g.DYB;
        float xb = p.XMIN;
        if (yb > p.YFDB) xb = p.XMIN + (p.XFDB - p.XMIN) * (yb - p.YFDB) / (p.YMAX - p.YFDB);
        for (int i = 1; i <= NX; ++i) {
            if (!(p.XMIN + static_cast<float>(i) * g.DXB < xb)) continue;
            if (G.IBASE(BASE_GROUPS, j, i) > 0)
                geometry_error(r, "The flow disturbance boundary cuts off base cell (" + std::to_string(i) + ", " +
                                      std::to_string(j) + "), which the surface region of surface" +
                                      fmt::integer(group_surface(g, G.INDIV(G.IBASE(BASE_START, j, i) + 1)), 4) +
                                      " overlaps. Move the boundary away from the surfaces.");
            G.IBASE(BASE_START, j, i) = -1;
            ++G.NDISP(CUT_IN_ROW, j);
            ++G.NDISP(CUT_IN_COLUMN, i);
        }
    }
}

// Cell numbering: the base cells, then the layers of each group in turn.
void number_cells(Run& r) {
    const Geometry& g = r.geom;
    Grid& G = r.grid;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE IPC", [&] { G.IPC.resize(g.NSGRP); });
    G.NGCELL = g.NBASE;
    for (int k = 1; k <= g.NSGRP; ++k) {
        G.IPC(k) = G.NGCELL;
        G.NGCELL += r.prob.NLAY(group_surface(g, k));
    }
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE ICELL", [&] { G.ICELL.resize(2, G.NGCELL); });
}

// Layer lookup table: the layer at each LAYER_STEPS-th of the depth, the layer
// thicknesses in the proportions LAYW.
void layer_table(Run& r) {
    const Problem& p = r.prob;
    Grid& G = r.grid;
    G.LAYIX.resize(LAYER_STEPS, p.NSURF);
    for (int s = 1; s <= p.NSURF; ++s) {
        int W = 0;
        for (int k = 1; k <= p.NLAY(s); ++k) W += p.LAYW(k, s);
        int t0 = 0;
        for (int k = 1; k <= p.NLAY(s); ++k) {
            int t1 = t0 + p.LAYW(k, s) * LAYER_STEPS / W;
            if (k == p.NLAY(s)) t1 = LAYER_STEPS;
            for (int m = t0 + 1; m <= t1; ++m) G.LAYIX(m, s) = k;
            t0 = t1;
        }
    }
}

// Final level codes: unreached base cells become 0 (no flow), crossed ones -n
// with their element lists renumbered in base-cell order.
void final_level_codes(Run& r, const FoundCrossings& f) {
    const int NX = r.prob.NDIVX, NY = r.prob.NDIVY;
    Grid& G = r.grid;
    int total = 0, nsbc = 0;
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j)
            if (G.IBASE(BASE_CODE, j, i) == 0) total += f.ISFB(CROSSINGS, f.ordinal[base_cell_index(r, i, j)]);
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE ISFE", [&] {
        G.ISFB.resize(2, G.NSBC);
        G.ISFE.resize(total);
    });
    total = 0;
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            int& code = G.IBASE(BASE_CODE, j, i);
            if (code == -1) {
                code = 0;
            } else if (code == 0) {
                const int n = f.ordinal[base_cell_index(r, i, j)];
                ++nsbc;
                code = -nsbc;
                G.ISFB(CROSSINGS, nsbc) = f.ISFB(CROSSINGS, n);
                G.ISFB(CROSSINGS_START, nsbc) = total;
                for (int m = 1; m <= f.ISFB(CROSSINGS, n); ++m)
                    G.ISFE(total + m) = f.ISFE(f.ISFB(CROSSINGS_START, n) + m);
                total += f.ISFB(CROSSINGS, n);
            }
        }
}

// The first half of set_cells: group lists, numbering, layer table, level codes.
void build_cells(Run& r) {
    r.kit->text(100, 2400, "Setting the geometry and cell structure");
    r.kit->end_line();
    r.kit->text(100, 2700, "Please wait.........");
    r.kit->end_line();

    const FoundCrossings found = take_found_crossings(r);
    {
        const Lists IGS = sample_group_lists(r);
        poll_close(r);
        store_group_lists(r, IGS);
        cut_off_base_cells(r);
    }  // the group lists are released here
    number_cells(r);
    layer_table(r);
    set_group_regions(r);
    final_level_codes(r, found);
    set_base_kinds(r);
    r.kit->cells_built();
    poll_close(r);
}

}  // namespace

void set_cells(Run& r) {
    // The group lists of the base cells grow while the regions are sampled.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE INITIAL IGS", [&] { build_cells(r); });
    set_cell_geometry(r);
    set_plain_boxes(r);  // the flow cells are numbered now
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
