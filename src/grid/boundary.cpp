// Boundary points: the outline of the flow region (the working section with the
// open surfaces spliced in) and the outline of every closed body, each point
// with the flow cells on either side of it.
#include <cmath>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"

namespace vorta {

namespace {

struct BoundaryPoint {
    float x, y;   // position [m]
    int c1, c2;   // cells towards smaller and larger position along the outline (0: none)
    int side;     // 1 min x, 2 max y, 3 max x, 4 min y, 0 not on the working-section boundary
};

}  // namespace

CellPair surface_point_cells(const Run& r, int gp) {
    // The element that starts at the point and the one that ends there, each
    // located a little off its mid point on the flow side.
    const Geometry& g = r.geom;
    const float h = BESIDE_GTOLS * g.GTOL;
    const int s = g.IPTSF(gp);
    const int q = gp - g.ISURF(POINTS_BEFORE, s);
    auto beside = [&](int k) {
        const float xm = 0.5f * (g.XPT(g.ISEL(START_POINT, k)) + g.XPT(g.ISEL(END_POINT, k)));
        const float ym = 0.5f * (g.YPT(g.ISEL(START_POINT, k)) + g.YPT(g.ISEL(END_POINT, k)));
        return find_cell(r, xm + h * g.SEL(NORMAL_X, k), ym + h * g.SEL(NORMAL_Y, k));
    };
    CellPair c;
    if (q < r.prob.NPTS(s)) c.c1 = beside(g.ISSEL(ELEMENTS_BEFORE, s) + q);
    if (q > 1) c.c2 = beside(g.ISSEL(ELEMENTS_BEFORE, s) + q - 1);
    return c;
}

namespace {

void build_boundary_points(Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    Grid& G = r.grid;
    const float GTOL = g.GTOL, h = BESIDE_GTOLS * GTOL;
    std::vector<BoundaryPoint> loop1;
    loop1.reserve(static_cast<std::size_t>(2 * (p.NDIVX + p.NDIVY) + 5 + g.NPTOT));

    // Loop 1: the grid points of the sides, clockwise from the lower left corner,
    // where the flow reaches the side.
    auto candidate = [&](float x, float y, int side) {
        float ix = 0, iy = 0;  // unit step into the working section
        float ax = 0, ay = 0;  // unit step along the side towards larger x or y
        float lo, hi, pos;     // the side's extent and the point's position along it
        switch (side) {
            case 1: ix = 1; ay = 1; lo = p.YMIN; hi = p.YMAX; pos = y; break;
            case 2: iy = -1; ax = 1; lo = p.XMIN; hi = p.XMAX; pos = x; break;
            case 3: ix = -1; ay = 1; lo = p.YMIN; hi = p.YMAX; pos = y; break;
            default: iy = 1; ax = 1; lo = p.XMIN; hi = p.XMAX; pos = x; break;
        }
        if (find_cell(r, x + GTOL * ix, y + GTOL * iy) <= 0) return;
        BoundaryPoint b{x, y, 0, 0, side};
        if (pos - lo >= GTOL) b.c1 = find_cell(r, x + h * ix - h * ax, y + h * iy - h * ay);
        if (hi - pos >= GTOL) b.c2 = find_cell(r, x + h * ix + h * ax, y + h * iy + h * ay);
        loop1.push_back(b);
    };
    for (int k = 1; k <= p.NDIVY + 1; ++k) candidate(p.XMIN, p.YMIN + static_cast<float>(k - 1) * g.DYB, 1);
    for (int k = 1; k <= p.NDIVX - 1; ++k) candidate(p.XMIN + static_cast<float>(k) * g.DXB, p.YMAX, 2);
    for (int k = 1; k <= p.NDIVY + 1; ++k) candidate(p.XMAX, p.YMAX - static_cast<float>(k - 1) * g.DYB, 3);
    for (int k = 1; k <= p.NDIVX; ++k) candidate(p.XMAX - static_cast<float>(k) * g.DXB, p.YMIN, 4);

    // Open surfaces are spliced into loop 1 where their first point lies along
    // the outline; their points on the working-section boundary are left out
    // except the two ends.
    auto side_code = [&](float x, float y) {
        int c = 0;
        if (std::fabs(x - p.XMIN) < GTOL) c = 1;
        if (std::fabs(y - p.YMAX) < GTOL) c = 2;
        if (std::fabs(x - p.XMAX) < GTOL) c = 3;
        if (std::fabs(y - p.YMIN) < GTOL) c = 4;
        return c;
    };
    auto further = [&](const BoundaryPoint& b, float x, float y, int code) {
        switch (code) {
            case 1: return b.y > y + GTOL;
            case 2: return b.x > x + GTOL;
            case 3: return b.y < y - GTOL;
            default: return b.x < x - GTOL;
        }
    };
    auto surface_point = [&](int gp) {
        const CellPair c = surface_point_cells(r, gp);
        const float x = g.XPT(gp), y = g.YPT(gp);
        return BoundaryPoint{x, y, c.c1, c.c2, side_code(x, y)};
    };
    for (int s = 1; s <= p.NSURF; ++s) {
        if (g.ISURF(CLOSED, s) != 0) continue;
        const int gf = g.ISURF(POINTS_BEFORE, s) + 1, gl = g.ISURF(POINTS_BEFORE, s) + p.NPTS(s);
        const float xf = g.XPT(gf), yf = g.YPT(gf);
        const int code = side_code(xf, yf);
        std::size_t at = loop1.size();
        for (std::size_t m = 0; m < loop1.size(); ++m)
            if (loop1[m].side > code || (loop1[m].side == code && further(loop1[m], xf, yf, code))) {
                at = m;
                break;
            }
        std::vector<BoundaryPoint> piece;
        for (int gp = gf; gp <= gl; ++gp) {
            const BoundaryPoint b = surface_point(gp);
            if (gp == gf || gp == gl || b.side == 0) piece.push_back(b);
        }
        loop1.insert(loop1.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
    }

    // One loop for each closed surface: all its points, the last repeating the first.
    std::vector<BoundaryPoint> all = loop1;
    std::vector<int> counts{static_cast<int>(loop1.size())};
    for (int s = 1; s <= p.NSURF; ++s) {
        if (g.ISURF(CLOSED, s) != 1) continue;
        for (int q = 1; q <= p.NPTS(s); ++q) all.push_back(surface_point(g.ISURF(POINTS_BEFORE, s) + q));
        counts.push_back(p.NPTS(s));
    }

    // Store the loops with the flow cells beside each point (0 where there is none).
    G.NLOOP = static_cast<int>(counts.size());
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE BOUNDARY POINTS", [&] {
        G.IBLOOP.resize(2, G.NLOOP);
        G.PBPT.resize(2, static_cast<int>(all.size()));
        G.NBPT.resize(2, static_cast<int>(all.size()));
    });
    int before = 0;
    for (int l = 1; l <= G.NLOOP; ++l) {
        G.IBLOOP(LOOP_POINTS, l) = counts[static_cast<std::size_t>(l - 1)];
        G.IBLOOP(LOOP_START, l) = before;
        before += G.IBLOOP(LOOP_POINTS, l);
    }
    G.NBOUND = static_cast<int>(all.size());
    auto flow_cell = [&](int c) { return c > 0 ? G.ICELL(FLOW_CELL, c) : 0; };
    for (int n = 1; n <= G.NBOUND; ++n) {
        const BoundaryPoint& b = all[static_cast<std::size_t>(n - 1)];
        G.PBPT(POS_X, n) = b.x;
        G.PBPT(POS_Y, n) = b.y;
        G.NBPT(SIDE_1, n) = flow_cell(b.c1);
        G.NBPT(SIDE_2, n) = flow_cell(b.c2);
    }
}

}  // namespace

void set_boundary_points(Run& r) {
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE TEMPORARY BOUNDARY POINTS", [&] { build_boundary_points(r); });
}

}  // namespace vorta
