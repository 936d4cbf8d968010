// Cell location: the base cell of a point, then the nearest surface group whose
// region holds it, and the layer of that group at the point's depth.
#include "grid/find_cell.hpp"

#include <cmath>

#include "core/constants.hpp"

namespace vorta {

int find_cell(const Run& r, float x, float y) {
    // Base cell; a point on an interior grid line goes to the cell above or to the right.
    const BaseCell b = base_cell(r, x, y);
    return find_cell_ij(r, x, y, b.j, b.i);
}

namespace {

// Value a x + b y + c of the line in rows row .. row + 2 of group k's record.
inline float region_line(const Table<float, 2, 10>& t, int row, int k, float x, float y) {
    return t(row, k) * x + t(row + 1, k) * y + t(row + 2, k);
}

// Rows row .. row + 2 of group k's record from column c of a line table.
void copy_line(Table<float, 2, 10>& t, int row, int k, const Table<float, 2>& from, int c) {
    t(row, k) = from(LINE_A, c);
    t(row + 1, k) = from(LINE_B, c);
    t(row + 2, k) = from(LINE_C, c);
}

}  // namespace

void set_group_regions(Run& r) {
    const Geometry& g = r.geom;
    Table<float, 2, 10>& t = r.grid.regions;
    t.resize(10, g.NSGRP);
    for (int k = 1; k <= g.NSGRP; ++k) {
        const float depth = r.prob.DEPTH(group_surface(g, k));
        if (k <= g.NSEL) {
            copy_line(t, REGION_START_SIDE, k, g.SELS, k);
            copy_line(t, REGION_END_SIDE, k, g.SELE, k);
            copy_line(t, REGION_DEPTH_LINE, k, g.SEL, k);
            t(REGION_PER_DEPTH, k) = 1.0f / (depth * g.SEL(LENGTH, k));
        } else {
            const int v = k - g.NSEL, P = g.IVG(v);
            copy_line(t, REGION_START_SIDE, k, g.VGA, v);
            copy_line(t, REGION_END_SIDE, k, g.VGB, v);
            t(REGION_DEPTH_LINE, k) = g.XPT(P);
            t(REGION_DEPTH_LINE + 1, k) = g.YPT(P);
            t(REGION_PER_DEPTH, k) = 1.0f / depth;
        }
    }
}

void set_base_kinds(Run& r) {
    Grid& G = r.grid;
    const int ndivx = r.prob.NDIVX, ndivy = r.prob.NDIVY;
    G.base_kind.resize(ndivx, ndivy);
    for (int j = 1; j <= ndivy; ++j)
        for (int i = 1; i <= ndivx; ++i) G.base_kind(i, j) = base_kind_of(G, i, j);
}

int find_cell_ij(const Run& r, float x, float y, int j, int i) {
    const Grid& G = r.grid;
    const auto& R = G.regions;
    const int nsel = r.geom.NSEL;
    const float outside = -r.geom.GTOL;
    const int ngroups = G.IBASE(BASE_GROUPS, j, i);

    // Among the groups listed for the base cell, the one in whose region the
    // point lies at the smallest fraction of the depth (the last one on ties).
    float best = 1.0f + DEPTH_SLACK;
    int chosen = 0;
    const int start = G.IBASE(BASE_START, j, i);
    for (int n = start + 1; n <= start + ngroups; ++n) {
        const int k = G.INDIV(n);
        if (!(region_line(R, REGION_START_SIDE, k, x, y) > outside && region_line(R, REGION_END_SIDE, k, x, y) > outside))
            continue;
        if (k > nsel) {
            // Wedge of a vertex group: depth is the distance from the corner.
            const float dx = x - R(REGION_DEPTH_LINE, k), dy = y - R(REGION_DEPTH_LINE + 1, k);
            const float d = std::sqrt(dx * dx + dy * dy) * R(REGION_PER_DEPTH, k);
            if (d <= best) {
                best = d;
                chosen = k;
            }
        } else {
            // Strip of an element: depth is the distance from the element line.
            const float d = region_line(R, REGION_DEPTH_LINE, k, x, y) * R(REGION_PER_DEPTH, k);
            if (d > -DEPTH_SLACK && d <= best) {
                best = d;
                chosen = k;
            }
        }
    }

    // In no region: the base cell itself, unless the flow cannot reach it.
    if (chosen == 0) return G.IBASE(BASE_CODE, j, i) < 1 ? -1 : base_cell_number(r, i, j);

    // The layer from the lookup table at the thousandth of the depth.
    int m = static_cast<int>(static_cast<float>(LAYER_STEPS) * best);
    m = m < 1 ? 1 : (m > LAYER_STEPS ? LAYER_STEPS : m);
    return G.IPC(chosen) + G.LAYIX(m, group_surface(r.geom, chosen));
}

}  // namespace vorta
