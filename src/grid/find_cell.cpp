// Cell location: the base cell of a point, then the nearest surface group whose
// region holds it, and the layer of that group at the point's depth.
#include "grid/find_cell.hpp"

#include <cmath>

namespace vorta {

int find_cell(const Run& r, float x, float y) {
    // Base cell; a point on an interior grid line goes to the cell above or to the right.
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    int i = static_cast<int>(static_cast<float>(p.NDIVX) * (x - p.XMIN + g.GTOL) / g.XLEN + 1.0f);
    int j = static_cast<int>(static_cast<float>(p.NDIVY) * (y - p.YMIN + g.GTOL) / g.YLEN + 1.0f);
    i = i < 1 ? 1 : (i > p.NDIVX ? p.NDIVX : i);
    j = j < 1 ? 1 : (j > p.NDIVY ? p.NDIVY : j);
    return find_cell_ij(r, x, y, j, i);
}

int find_cell_ij(const Run& r, float x, float y, int j, int i) {
    const Geometry& g = r.geom;
    const Grid& G = r.grid;
    const int ngroups = G.IBASE(1, j, i);

    // Among the groups listed for the base cell, the one in whose region the
    // point lies at the smallest fraction of the depth (the last one on ties).
    float best = 1.00001f;
    int chosen = 0, surface = 0;
    const int start = G.IBASE(2, j, i);
    for (int n = start + 1; n <= start + ngroups; ++n) {
        const int k = G.INDIV(n);
        if (k > g.NSEL) {
            // Wedge of a vertex group: depth is the distance from the corner.
            const int v = k - g.NSEL;
            const int P = g.IVG(v);
            const int s = g.IPTSF(P);
            const float dx = x - g.XPT(P), dy = y - g.YPT(P);
            const float d = std::sqrt(dx * dx + dy * dy) / r.prob.DEPTH(s);
            if (d <= best && g.VGA(1, v) * x + g.VGA(2, v) * y + g.VGA(3, v) > -g.GTOL &&
                g.VGB(1, v) * x + g.VGB(2, v) * y + g.VGB(3, v) > -g.GTOL) {
                best = d;
                chosen = k;
                surface = s;
            }
        } else {
            // Strip of an element: depth is the distance from the element line.
            if (g.SELS(1, k) * x + g.SELS(2, k) * y + g.SELS(3, k) > -g.GTOL &&
                g.SELE(1, k) * x + g.SELE(2, k) * y + g.SELE(3, k) > -g.GTOL) {
                const int s = g.IPTSF(g.ISEL(1, k));
                const float d = (g.SEL(1, k) * x + g.SEL(2, k) * y + g.SEL(3, k)) / (r.prob.DEPTH(s) * g.SEL(4, k));
                if (d > -1.0e-5f && d <= best) {
                    best = d;
                    chosen = k;
                    surface = s;
                }
            }
        }
    }

    // In no region: the base cell itself, unless the flow cannot reach it.
    if (chosen == 0) return G.IBASE(3, j, i) < 1 ? -1 : (j - 1) * r.prob.NDIVX + i;

    // The layer from the lookup table at the thousandth of the depth.
    int m = static_cast<int>(1000.0f * best);
    m = m < 1 ? 1 : (m > 1000 ? 1000 : m);
    return G.IPC(chosen) + G.LAYIX(m, surface);
}

}  // namespace vorta
