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

int find_cell_ij(const Run& r, float x, float y, int j, int i) {
    const Geometry& g = r.geom;
    const Grid& G = r.grid;
    const int ngroups = G.IBASE(BASE_GROUPS, j, i);

    // Among the groups listed for the base cell, the one in whose region the
    // point lies at the smallest fraction of the depth (the last one on ties).
    float best = 1.0f + DEPTH_SLACK;
    int chosen = 0, surface = 0;
    const int start = G.IBASE(BASE_START, j, i);
    for (int n = start + 1; n <= start + ngroups; ++n) {
        const int k = G.INDIV(n);
        if (k > g.NSEL) {
            // Wedge of a vertex group: depth is the distance from the corner.
            const int v = k - g.NSEL;
            const int P = g.IVG(v);
            const int s = g.IPTSF(P);
            const float dx = x - g.XPT(P), dy = y - g.YPT(P);
            const float d = std::sqrt(dx * dx + dy * dy) / r.prob.DEPTH(s);
            if (d <= best && line_value(g.VGA, v, x, y) > -g.GTOL &&
                line_value(g.VGB, v, x, y) > -g.GTOL) {
                best = d;
                chosen = k;
                surface = s;
            }
        } else {
            // Strip of an element: depth is the distance from the element line.
            if (line_value(g.SELS, k, x, y) > -g.GTOL &&
                line_value(g.SELE, k, x, y) > -g.GTOL) {
                const int s = g.IPTSF(g.ISEL(START_POINT, k));
                const float d = line_value(g.SEL, k, x, y) / (r.prob.DEPTH(s) * g.SEL(LENGTH, k));
                if (d > -DEPTH_SLACK && d <= best) {
                    best = d;
                    chosen = k;
                    surface = s;
                }
            }
        }
    }

    // In no region: the base cell itself, unless the flow cannot reach it.
    if (chosen == 0) return G.IBASE(BASE_CODE, j, i) < 1 ? -1 : base_cell_number(r, i, j);

    // The layer from the lookup table at the thousandth of the depth.
    int m = static_cast<int>(static_cast<float>(LAYER_STEPS) * best);
    m = m < 1 ? 1 : (m > LAYER_STEPS ? LAYER_STEPS : m);
    return G.IPC(chosen) + G.LAYIX(m, surface);
}

}  // namespace vorta
