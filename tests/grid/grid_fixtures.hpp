// Small problems for the tests of the grid and of the molecule motion that runs
// on it: they fill the problem data of a Run by hand, as the data reader would,
// so that set_surfaces, set_levels and set_cells (build_grid) can run on them.
//
//   vorta::Run r;
//   vorta::test::cylinder_problem(r, 0.25f, 41);   // a closed circle in a 2 x 2 section
//   vorta::build_grid(r);
//
// Header only, so that benchmarks can use it too.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/run.hpp"

namespace vorta::test {

struct Pt {
    float x, y;
};

// An empty working section with the gas tables sized for one species without
// vibration. Sides (min x, max x, min y, max y) default to stream boundaries, and
// for axially symmetric flow (iaxi = 1) the side at min y is the axis.
inline void empty_section(Run& r, float xmin, float xmax, float ymin, float ymax, int ndivx, int ndivy,
                          int iaxi = 0) {
    Problem& p = r.prob;
    p = Problem{};
    p.IAXI = iaxi;
    p.XMIN = xmin;
    p.XMAX = xmax;
    p.YMIN = ymin;
    p.YMAX = ymax;
    p.NDIVX = ndivx;
    p.NDIVY = ndivy;
    p.NSURF = 0;
    p.MXPTS = 0;
    p.MXLAY = 0;
    p.IBS[1] = 3;
    p.IBS[2] = 3;
    p.IBS[3] = iaxi == 1 ? 1 : 3;
    p.IBS[4] = 3;
    p.IFDB = 0;
    r.gas.NSPEC = 1;
    r.gas.MAXVIB = 0;
    r.grid.NDISP.resize(4, std::max(ndivx, ndivy));
}

// The depth that the run set-up gives every surface region: 7.9 base-cell widths.
inline float default_depth(const Run& r) {
    return 7.9f * (r.prob.XMAX - r.prob.XMIN) / static_cast<float>(r.prob.NDIVX);
}

// Appends a surface with the given points (flow on the right as they are
// traversed), region depth (<= 0: the default depth), layer count and
// outermost-layer factor, and temperature code. Returns its number.
inline int add_surface(Run& r, const std::vector<Pt>& pts, float depth = 0.0f, int nlay = 8, int lratio = 1,
                       float tsurf = 300.0f) {
    Problem& p = r.prob;
    const int s = ++p.NSURF;
    const int n = static_cast<int>(pts.size());
    p.MXPTS = std::max(p.MXPTS, n);
    p.MXLAY = std::max(p.MXLAY, nlay);
    p.NPTS.grow(s);
    p.XSI.grow(p.MXPTS, s);
    p.YSI.grow(p.MXPTS, s);
    p.TSURF.grow(s);
    p.VSURF.grow(2, s);
    p.DEPTH.grow(s);
    p.NLAY.grow(s);
    p.LRATIO.grow(s);
    p.LAYW.grow(p.MXLAY, s);
    p.NSEGS.grow(s);
    p.NPTS(s) = n;
    for (int q = 1; q <= n; ++q) {
        p.XSI(q, s) = pts[static_cast<std::size_t>(q - 1)].x;
        p.YSI(q, s) = pts[static_cast<std::size_t>(q - 1)].y;
    }
    p.TSURF(s) = tsurf;
    p.DEPTH(s) = depth > 0.0f ? depth : default_depth(r);
    p.NLAY(s) = nlay;
    p.LRATIO(s) = lratio;
    p.LAYW(1, s) = nlay - 1;
    for (int k = 2; k <= nlay; ++k) p.LAYW(k, s) = p.LAYW(k - 1, s) + lratio - 1;
    return s;
}

// n points on an arc of a circle from angle a0 to a1 [rad] (a1 > a0: anticlockwise).
inline std::vector<Pt> arc_points(float xc, float yc, float radius, float a0, float a1, int n) {
    std::vector<Pt> pts;
    for (int k = 0; k < n; ++k) {
        const double a = a0 + (static_cast<double>(a1) - a0) * k / (n - 1);
        pts.push_back({static_cast<float>(xc + radius * std::cos(a)), static_cast<float>(yc + radius * std::sin(a))});
    }
    return pts;
}

// A closed circle of npts points (the last repeats the first), anticlockwise so
// that the flow is outside.
inline std::vector<Pt> circle_points(float xc, float yc, float radius, int npts) {
    auto pts = arc_points(xc, yc, radius, 0.0f, 6.2831855f, npts);
    pts.back() = pts.front();
    return pts;
}

// Area enclosed by a closed polygon (the last point repeating the first);
// positive when anticlockwise.
inline double polygon_area(const std::vector<Pt>& pts) {
    double a = 0;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        a += static_cast<double>(pts[k].x) * pts[k + 1].y - static_cast<double>(pts[k + 1].x) * pts[k].y;
    return 0.5 * a;
}

// Plane flow past a closed circular cylinder at the centre of the section
// [-1, 1] x [-1, 1] divided ndiv x ndiv.
inline void cylinder_problem(Run& r, float radius, int npts, int ndiv = 20) {
    empty_section(r, -1.0f, 1.0f, -1.0f, 1.0f, ndiv, ndiv);
    add_surface(r, circle_points(0.0f, 0.0f, radius, npts));
}

// Plane flow past a vertical flat plate of the given height standing at x = 0 on
// the plane of symmetry y = 0 of the section [-1, 1] x [0, 1]: an open surface
// that runs up the upstream face and down the downstream face, so that its two
// ends coincide on the boundary.
inline void flat_plate_problem(Run& r, float height, int npts_per_face, int ndivx = 20, int ndivy = 10) {
    empty_section(r, -1.0f, 1.0f, 0.0f, 1.0f, ndivx, ndivy);
    r.prob.IBS[3] = 2;
    std::vector<Pt> pts;
    for (int k = 0; k < npts_per_face; ++k)
        pts.push_back({0.0f, height * static_cast<float>(k) / static_cast<float>(npts_per_face - 1)});
    for (int k = npts_per_face - 2; k >= 0; --k) pts.push_back(pts[static_cast<std::size_t>(k)]);
    add_surface(r, pts);
}

// The points of a rectangle x0..x1, y0..y1 traversed anticlockwise (flow outside),
// with nper points per side (corners shared), starting and ending at (x0, y0).
inline std::vector<Pt> rectangle_points(float x0, float x1, float y0, float y1, int nper) {
    std::vector<Pt> pts;
    const Pt c[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < nper - 1; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(nper - 1);
            pts.push_back({c[s].x + t * (c[s + 1].x - c[s].x), c[s].y + t * (c[s + 1].y - c[s].y)});
        }
    pts.push_back(c[4]);
    return pts;
}

// Axially symmetric flow past an annulus (a ring of rectangular section x0..x1,
// radius r0..r1) in the section [-1, 1] x [0, 1], the axis at y = 0.
inline void annulus_problem(Run& r, float x0, float x1, float r0, float r1, int nper = 6, int ndivx = 20,
                            int ndivy = 10) {
    empty_section(r, -1.0f, 1.0f, 0.0f, 1.0f, ndivx, ndivy, 1);
    add_surface(r, rectangle_points(x0, x1, r0, r1, nper));
}

constexpr double PI_D = 3.14159265358979;

// The region that surface s shuts off from the flow, as a polygon traversed
// anticlockwise: the surface itself (flow on its right, so the region on its
// left), closed for an open surface by the working-section boundary, followed
// anticlockwise from its last point back to its first.
inline std::vector<Pt> shut_off_polygon(const Run& r, int s) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    std::vector<Pt> poly;
    for (int q = 1; q <= p.NPTS(s); ++q) {
        const int gp = g.ISURF(POINTS_BEFORE, s) + q;
        poly.push_back({g.XPT(gp), g.YPT(gp)});
    }
    if (g.ISURF(CLOSED, s) == 1) return poly;
    // Position along the boundary, anticlockwise from the lower left corner.
    const double X = g.XLEN, Y = g.YLEN, per = 2 * (X + Y);
    auto along = [&](Pt a) {
        const double t = g.GTOL;
        if (std::fabs(a.y - p.YMIN) < t && a.x < p.XMAX - t) return static_cast<double>(a.x - p.XMIN);
        if (std::fabs(a.x - p.XMAX) < t && a.y < p.YMAX - t) return X + (a.y - p.YMIN);
        if (std::fabs(a.y - p.YMAX) < t && a.x > p.XMIN + t) return X + Y + (p.XMAX - a.x);
        return 2 * X + Y + (p.YMAX - a.y);
    };
    const Pt corners[4] = {{p.XMAX, p.YMIN}, {p.XMAX, p.YMAX}, {p.XMIN, p.YMAX}, {p.XMIN, p.YMIN}};
    const double corner_t[4] = {X, X + Y, 2 * X + Y, per};
    const double t1 = along(poly.back());
    double t2 = along(poly.front());
    if (t2 < t1) t2 += per;
    for (int lap = 0; lap < 2; ++lap)
        for (int c = 0; c < 4; ++c) {
            const double tc = corner_t[c] + lap * per;
            if (tc > t1 && tc < t2) poly.push_back(corners[c]);
        }
    poly.push_back(poly.front());
    return poly;
}

// Area and first moment about the axis (integral of y dA) of a closed polygon.
inline void polygon_moments(const std::vector<Pt>& poly, double& area, double& ymom) {
    area = ymom = 0;
    for (std::size_t k = 0; k + 1 < poly.size(); ++k) {
        const double cr = static_cast<double>(poly[k].x) * poly[k + 1].y - static_cast<double>(poly[k + 1].x) * poly[k].y;
        area += 0.5 * cr;
        ymom += cr * (static_cast<double>(poly[k].y) + poly[k + 1].y) / 6.0;
    }
}

// Volume of the flow region of a set-up grid: the working section less what
// the surfaces shut off, per metre of width in plane flow.
inline double exact_flow_volume(const Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    const bool axi = p.IAXI == 1;
    double v = axi ? PI_D * (static_cast<double>(p.YMAX) * p.YMAX - static_cast<double>(p.YMIN) * p.YMIN) * g.XLEN
                   : static_cast<double>(g.XLEN) * g.YLEN;
    for (int s = 1; s <= p.NSURF; ++s) {
        double area, ymom;
        polygon_moments(shut_off_polygon(r, s), area, ymom);
        v -= axi ? 2 * PI_D * ymom : area;
    }
    return v;
}

// Total length of the surfaces' elements [m].
inline double surface_length(const Run& r) {
    double length = 0;
    for (int e = 1; e <= r.geom.NSEL; ++e) length += r.geom.SEL(LENGTH, e);
    return length;
}

}  // namespace vorta::test
