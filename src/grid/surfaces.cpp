// Surface geometry: grid constants, surface elements, fans of rays and vertex
// groups at the corners, side lines of the element strips, entry elements of
// the stream sides and the surface sampling sums.
#include "grid/surfaces.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"

namespace vorta {

float corner_angle(float a1, float b1, float a2, float b2) {
    // A full reversal is +pi, also when the cross product comes out as -0.
    const float a = std::atan2(a1 * b2 - a2 * b1, a1 * a2 + b1 * b2);
    return a <= -PI ? PI : a;
}

Point2 ray_end(Point2 E, Point2 S, Point2 P, float D, float c1, float c2) {
    // Unit normals of the elements before and after the corner.
    const float u1x = (E.x - P.x) / D, u1y = (E.y - P.y) / D;
    const float u2x = (S.x - P.x) / D, u2y = (S.y - P.y) / D;
    const float det = u1x * u2y - u2x * u1y;
    float vx, vy;
    if (std::fabs(det) <= PARALLEL_NORMALS) {
        // Parallel or opposed normals: turn the first normal by arccos(c1).
        const float pi = 3.141593f;
        float th = std::atan2(u1y, u1x);
        if (th < 0.0f) th += 2.0f * pi;
        th += std::acos(std::clamp(c1, -1.0f, 1.0f));
        if (th > 2.0f * pi) th -= 2.0f * pi;
        vx = std::cos(th);
        vy = std::sin(th);
    } else {
        // The direction with v.u1 = c1 and v.u2 = c2.
        vx = (c1 * u2y - c2 * u1y) / det;
        vy = (u1x * c2 - u2x * c1) / det;
    }
    return {P.x + D * vx, P.y + D * vy};
}

void geometry_error(Run& r, const std::string& text) {
    r.kit->message_box("Geometry Error in Data", text, ICON_ERROR);
    throw Fatal(text);
}

std::string point_text(float x, float y) { return "(" + fmt::free(x) + ", " + fmt::free(y) + ")"; }

bool on_boundary(const Run& r, float x, float y) {
    const Problem& p = r.prob;
    const float GTOL = r.geom.GTOL;
    return std::fabs(x - p.XMAX) < GTOL || std::fabs(x - p.XMIN) < GTOL || std::fabs(y - p.YMIN) < GTOL ||
           std::fabs(y - p.YMAX) < GTOL;
}

namespace {

// A line through P and R built as the start side line of an element starting at P.
void start_line(float* L, Point2 P, Point2 R) {
    L[0] = P.y - R.y;
    L[1] = -(P.x - R.x);
    L[2] = P.x * R.y - R.x * P.y;
}
// A line through P and R built as the end side line of an element ending at P.
void end_line(float* L, Point2 P, Point2 R) {
    L[0] = R.y - P.y;
    L[1] = -(R.x - P.x);
    L[2] = R.x * P.y - P.x * R.y;
}

// Temporaries of the corner fans: the corner angle and the ray ends of every
// point, and for the surface at hand the normals and offset ends of its
// elements (index 0 and NPTS are the virtual elements that stand for the
// boundary at the ends of an open surface).
struct Fans {
    std::vector<float> angle;               // (NPTOT + 1) corner angle of each point
    std::vector<std::vector<Point2>> ray;   // (NPTOT + 1) ray ends of each point, by increasing angle
    std::vector<Point2> off_start, off_end; // (MXPTS + 1) element ends offset by the depth
    std::vector<float> na, nb;              // (MXPTS + 1) element normals (not unit)
};

// Grid constants of the working section: side lengths, base cells, fan angle, GTOL.
void set_grid_constants(Run& r) {
    const Problem& p = r.prob;
    Geometry& g = r.geom;
    if (p.NDIVX < 1 || p.NDIVY < 1)
        throw Fatal("The working section needs at least one division in x and in y (NDIVX = " +
                    std::to_string(p.NDIVX) + ", NDIVY = " + std::to_string(p.NDIVY) + ")");
    if (!(p.XMAX > p.XMIN) || !(p.YMAX > p.YMIN))
        throw Fatal("The working section must have XMAX > XMIN and YMAX > YMIN");
    g.XLEN = p.XMAX - p.XMIN;
    g.YLEN = p.YMAX - p.YMIN;
    g.DXB = g.XLEN / static_cast<float>(p.NDIVX);
    g.DYB = g.YLEN / static_cast<float>(p.NDIVY);
    g.NBASE = p.NDIVX * p.NDIVY;
    g.FANANG = FAN_ANGLE;
    g.GTOL = GTOL_FACTOR * (g.DXB + g.DYB);
}

// Counts of points and elements, after checking that the surface data give
// proper elements; then the tables of points, elements and surface sums.
void count_points_and_elements(Run& r) {
    const Problem& p = r.prob;
    Geometry& g = r.geom;
    const int NSURF = p.NSURF;
    g.ISURF.resize(2, NSURF);
    g.ISSEL.resize(2, NSURF);
    g.NPTOT = 0;
    g.NSEL = 0;
    for (int s = 1; s <= NSURF; ++s) {
        if (p.NPTS(s) < 2)
            geometry_error(r, "Surface" + fmt::integer(s, 4) + " has " + std::to_string(p.NPTS(s)) +
                                  " points; a surface needs at least 2.");
        if (!(p.DEPTH(s) > 0.0f))
            geometry_error(r, "Surface" + fmt::integer(s, 4) + " has a depth of the surface region of " +
                                  fmt::free(p.DEPTH(s)) + "; the depth must be positive.");
        if (p.NLAY(s) < 2)
            geometry_error(r, "Surface" + fmt::integer(s, 4) + " has " + std::to_string(p.NLAY(s)) +
                                  " cell layers; a surface region needs at least 2.");
        for (int q = 1; q < p.NPTS(s); ++q)
            if (p.XSI(q, s) == p.XSI(q + 1, s) && p.YSI(q, s) == p.YSI(q + 1, s))
                geometry_error(r, "Surface" + fmt::integer(s, 4) + " has equal consecutive points " +
                                      std::to_string(q) + " and " + std::to_string(q + 1) + " at " +
                                      point_text(p.XSI(q, s), p.YSI(q, s)) +
                                      "; an element of zero length has no direction.");
        g.ISURF(POINTS_BEFORE, s) = g.NPTOT;
        g.ISSEL(ELEMENTS, s) = p.NPTS(s) - 1;
        g.ISSEL(ELEMENTS_BEFORE, s) = g.NSEL;
        g.NPTOT += p.NPTS(s);
        g.NSEL += p.NPTS(s) - 1;
    }
    const int NPTOT = g.NPTOT, NSEL = g.NSEL;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE POINTS AND LINE SEGMENTS", [&] {
        g.XPT.resize(NPTOT);
        g.YPT.resize(NPTOT);
        g.IPTSF.resize(NPTOT);
        g.ISEL.resize(3, NSEL);
        g.SEL.resize(9, NSEL);
        g.SELS.resize(3, NSEL);
        g.SELE.resize(3, NSEL);
        r.sums.SSUM.resize(Range(0, 6), NSEL, r.gas.NSPEC);
        r.sums.SADIA.resize(2, NSEL);
        r.sums.SFORCE.resize(3, NSURF);
    });
}

// Every point of every surface within the working section (its sides
// included): beyond a side a point lies in no base cell, and the trace of its
// elements would be piled into the border cells.
void check_points_in_section(Run& r) {
    const Problem& p = r.prob;
    const float GTOL = r.geom.GTOL;
    for (int s = 1; s <= p.NSURF; ++s) {
        int first = 0, count = 0;
        for (int q = 1; q <= p.NPTS(s); ++q) {
            const float x = p.XSI(q, s), y = p.YSI(q, s);
            if (x >= p.XMIN - GTOL && x <= p.XMAX + GTOL && y >= p.YMIN - GTOL && y <= p.YMAX + GTOL) continue;
            if (count++ == 0) first = q;
        }
        if (count == 0) continue;
        geometry_error(r, "Surface" + fmt::integer(s, 4) + " has " +
                              (count == 1 ? std::string("a point") : std::to_string(count) + " points") +
                              " outside the working section (x from " + fmt::free(p.XMIN) + " to " +
                              fmt::free(p.XMAX) + ", y from " + fmt::free(p.YMIN) + " to " + fmt::free(p.YMAX) +
                              "): " + (count == 1 ? "" : "the first is ") + "point " + std::to_string(first) +
                              " at " + point_text(p.XSI(first, s), p.YSI(first, s)) +
                              ". A body placed beyond a side, or an arc given in the wrong direction (segment "
                              "type 2 clockwise, -2 anticlockwise), puts points there.");
    }
}

// An open surface meets the sides of the working section only at its two ends
// (the entry elements and the flow outline split the sides there); a closed
// surface does not meet them at all.
void check_side_contacts(Run& r, int s) {
    const Problem& p = r.prob;
    const bool open = r.geom.ISURF(CLOSED, s) == 0;
    const int n = p.NPTS(s);
    const std::string rule = open ? "; an open surface meets the sides only at its first and last points."
                                  : "; a closed surface lies inside the working section (a body on a side is an "
                                    "open surface with both ends on that side).";
    const std::string what = "Surface" + fmt::integer(s, 4) + (open ? " is open and" : " is closed and");
    for (int q = 1; q <= n; ++q) {
        const float x = p.XSI(q, s), y = p.YSI(q, s);
        if ((!open || (q > 1 && q < n)) && on_boundary(r, x, y))
            geometry_error(r, what + " touches a side of the working section at point " + std::to_string(q) + " " +
                                  point_text(x, y) + rule);
        if (q == n) break;
        // An element between two points on the sides may run along a side.
        const float xm = 0.5f * (x + p.XSI(q + 1, s)), ym = 0.5f * (y + p.YSI(q + 1, s));
        if (on_boundary(r, xm, ym))
            geometry_error(r, what + " runs along a side of the working section from point " + std::to_string(q) +
                                  " " + point_text(x, y) + " to point " + std::to_string(q + 1) + " " +
                                  point_text(p.XSI(q + 1, s), p.YSI(q + 1, s)) + rule);
    }
}

// Open when both ends of surface s lie on the boundary, closed when its ends
// coincide; anything else stops the set-up. Returns whether it is open.
bool classify_surface(Run& r, int s) {
    const Problem& p = r.prob;
    Geometry& g = r.geom;
    const int n = p.NPTS(s);
    const float x1 = p.XSI(1, s), y1 = p.YSI(1, s);
    const float xN = p.XSI(n, s), yN = p.YSI(n, s);
    if (on_boundary(r, x1, y1) && on_boundary(r, xN, yN)) {
        g.ISURF(CLOSED, s) = 0;
    } else if (std::hypot(xN - x1, yN - y1) < CLOSED_END_GTOLS * g.GTOL) {
        g.ISURF(CLOSED, s) = 1;
    } else {
        geometry_error(r, "Surface" + fmt::integer(s, 4) + " is neither open or closed!  " +
                              "(A closed surface requires coincident endpoints. Open surface must begin "
                              "and end on a boundary.)");
    }
    return g.ISURF(CLOSED, s) == 0;
}

// Virtual elements along the boundary at the two ends of open surface s, at
// index 0 and NPTS of the fan temporaries; at a corner of the working section
// the y side wins.
void boundary_end_elements(const Run& r, int s, Fans& f) {
    const Problem& p = r.prob;
    const float GTOL = r.geom.GTOL;
    const int n = p.NPTS(s);
    const float D = p.DEPTH(s);
    const float x1 = p.XSI(1, s), y1 = p.YSI(1, s);
    const float xN = p.XSI(n, s), yN = p.YSI(n, s);
    auto sides = [&](float x, float y, auto&& set) {
        if (std::fabs(x - p.XMIN) < GTOL) set(1);
        if (std::fabs(x - p.XMAX) < GTOL) set(2);
        if (std::fabs(y - p.YMIN) < GTOL) set(3);
        if (std::fabs(y - p.YMAX) < GTOL) set(4);
    };
    sides(x1, y1, [&](int side) {
        switch (side) {
            case 1: f.na[0] = 0; f.nb[0] = -1; f.off_end[0] = {p.XMIN, y1 - D}; break;
            case 2: f.na[0] = 0; f.nb[0] = 1; f.off_end[0] = {p.XMAX, y1 + D}; break;
            case 3: f.na[0] = 1; f.nb[0] = 0; f.off_end[0] = {x1 + D, p.YMIN}; break;
            default: f.na[0] = -1; f.nb[0] = 0; f.off_end[0] = {x1 - D, p.YMAX}; break;
        }
        f.off_start[0] = f.off_end[0];
    });
    sides(xN, yN, [&](int side) {
        switch (side) {
            case 1: f.na[n] = 0; f.nb[n] = 1; f.off_start[n] = {p.XMIN, yN + D}; break;
            case 2: f.na[n] = 0; f.nb[n] = -1; f.off_start[n] = {p.XMAX, yN - D}; break;
            case 3: f.na[n] = -1; f.nb[n] = 0; f.off_start[n] = {xN - D, p.YMIN}; break;
            default: f.na[n] = 1; f.nb[n] = 0; f.off_start[n] = {xN + D, p.YMAX}; break;
        }
        f.off_end[n] = f.off_start[n];
    });
}

// Points and elements of surface s with their lines, normals, areas and
// distances along the surface; the element normals and offset ends go to the
// fan temporaries.
void surface_elements(Run& r, int s, Fans& f) {
    const Problem& p = r.prob;
    Geometry& g = r.geom;
    const int n = p.NPTS(s);
    const float D = p.DEPTH(s);
    for (int q = 1; q <= n; ++q) {
        const int gp = g.ISURF(POINTS_BEFORE, s) + q;
        g.XPT(gp) = p.XSI(q, s);
        g.YPT(gp) = p.YSI(q, s);
        g.IPTSF(gp) = s;
        if (q == n) break;
        const int k = g.ISSEL(ELEMENTS_BEFORE, s) + q;
        const float xa = p.XSI(q, s), ya = p.YSI(q, s), xb = p.XSI(q + 1, s), yb = p.YSI(q + 1, s);
        const float a = yb - ya, b = -(xb - xa), c = xb * ya - xa * yb;
        const float L = std::sqrt(a * a + b * b);
        f.na[q] = a;
        f.nb[q] = b;
        f.off_start[q] = {xa + a * D / L, ya + b * D / L};
        f.off_end[q] = {xb + a * D / L, yb + b * D / L};
        g.SEL(LINE_A, k) = a;
        g.SEL(LINE_B, k) = b;
        g.SEL(LINE_C, k) = c;
        g.SEL(LENGTH, k) = L;
        g.SEL(NORMAL_X, k) = a / L;
        g.SEL(NORMAL_Y, k) = b / L;
        g.SEL(AREA, k) = p.IAXI == 1 ? PI * (ya + yb) * L : L;
        g.SEL(MID_DISTANCE, k) = q == 1 ? 0.5f * L : g.SEL(MID_DISTANCE, k - 1) + 0.5f * (g.SEL(LENGTH, k - 1) + L);
        g.SEL(TEMP_CODE, k) = p.TSURF(s);
        g.ISEL(START_POINT, k) = gp;
        g.ISEL(END_POINT, k) = gp + 1;
        g.ISEL(ORIENTATION, k) = std::fabs(a) <= std::fabs(b) ? 1 : 2;
    }
}

// Corner angles of the points of surface s: a closed surface keeps the corner
// of its closing point at its last point.
void corner_angles(const Run& r, int s, bool open, Fans& f) {
    const int n = r.prob.NPTS(s);
    for (int q = 1; q <= n; ++q) {
        const int gp = r.geom.ISURF(POINTS_BEFORE, s) + q;
        int before = q - 1, after = q;
        if (q == 1 && !open) continue;
        if (q == n && !open) after = 1;
        f.angle[gp] = corner_angle(f.na[before], f.nb[before], f.na[after], f.nb[after]);
    }
}

// Rays from every point of surface s (none from the first point of a closed
// surface): one where the corner is flat or concave, a fan of FANANG steps
// where it is convex.
void corner_rays(const Run& r, int s, bool open, Fans& f) {
    const Geometry& g = r.geom;
    const int n = r.prob.NPTS(s);
    const float D = r.prob.DEPTH(s);
    for (int q = 1; q <= n; ++q) {
        if (q == 1 && !open) continue;
        const int gp = g.ISURF(POINTS_BEFORE, s) + q;
        const Point2 P{g.XPT(gp), g.YPT(gp)};
        const int after = (q == n && !open) ? 1 : q;
        const Point2 E = f.off_end[q - 1], S = f.off_start[after];
        const float ang = f.angle[gp];
        // (The quotient in double precision: a full reversal gives 8 wedges, not 9.)
        const int nfan = ang > g.FANANG ? static_cast<int>(static_cast<double>(ang) / g.FANANG) : 0;
        auto& rays = f.ray[gp];
        if (nfan == 0) {
            if (open && q == 1) {
                rays.push_back(f.off_end[0]);
            } else if (open && q == n) {
                rays.push_back(f.off_start[n]);
            } else if (std::hypot(E.x - S.x, E.y - S.y) < g.GTOL) {
                rays.push_back(S);
            } else {
                const float c = std::cos(std::fabs(ang) / 2.0f);
                rays.push_back(ray_end(E, S, P, D, c, c));
            }
        } else {
            // The spare angle goes to the boundary side at the ends of an open
            // surface and is split equally elsewhere.
            const float rem = ang - static_cast<float>(nfan) * g.FANANG;
            const float w = (open && q == 1) ? 0.0f : (open && q == n) ? 1.0f : 0.5f;
            for (int j = 1; j <= nfan + 1; ++j) {
                const float phi = static_cast<float>(j - 1) * g.FANANG + w * rem;
                rays.push_back(ray_end(E, S, P, D, std::cos(phi), std::cos(ang - phi)));
            }
        }
    }
}

// Side lines of the element strips: each element's strip starts at the last ray
// of its start point and ends at the first ray of its end point.
void strip_side_lines(Run& r, const Fans& f) {
    const Problem& p = r.prob;
    Geometry& g = r.geom;
    for (int s = 1; s <= p.NSURF; ++s) {
        const int n = p.NPTS(s);
        const bool open = g.ISURF(CLOSED, s) == 0;
        for (int q = 1; q < n; ++q) {
            const int k = g.ISSEL(ELEMENTS_BEFORE, s) + q;
            const int g1 = g.ISURF(POINTS_BEFORE, s) + q, g2 = g1 + 1;
            const int gr = (q == 1 && !open) ? g.ISURF(POINTS_BEFORE, s) + n : g1;
            start_line(&g.SELS(LINE_A, k), {g.XPT(g1), g.YPT(g1)}, f.ray[gr].back());
            end_line(&g.SELE(LINE_A, k), {g.XPT(g2), g.YPT(g2)}, f.ray[g2].front());
        }
    }
}

// Vertex groups: one wedge between each pair of neighbouring rays of a fan.
void vertex_groups(Run& r, const Fans& f) {
    Geometry& g = r.geom;
    g.NVG = 0;
    for (int gp = 1; gp <= g.NPTOT; ++gp)
        if (f.ray[gp].size() >= 2) g.NVG += static_cast<int>(f.ray[gp].size()) - 1;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE VERTEX GROUPS", [&] {
        g.IVG.resize(g.NVG);
        g.VGA.resize(3, g.NVG);
        g.VGB.resize(3, g.NVG);
    });
    int v = 0;
    for (int gp = 1; gp <= g.NPTOT; ++gp) {
        const Point2 P{g.XPT(gp), g.YPT(gp)};
        for (std::size_t j = 0; j + 1 < f.ray[gp].size(); ++j) {
            ++v;
            g.IVG(v) = gp;
            start_line(&g.VGA(LINE_A, v), P, f.ray[gp][j]);
            end_line(&g.VGB(LINE_A, v), P, f.ray[gp][j + 1]);
        }
    }
    g.NSGRP = g.NSEL + g.NVG;
}

// One entry element: its ends, signed extent and side.
struct Entry {
    float x1, y1, x2, y2, w;
    int side;
};

// One end of an open surface on a stream side.
struct SideEnd {
    float pos;  // y on an x side, x on a y side [m]
    int kind;   // 0 a surface starts here, 1 a surface ends here
};

// The entry elements of one stream side: the parts of it open to the stream,
// walked in its direction of traversal (working section on the right).
void side_entries(const Run& r, int side, std::vector<Entry>& entries) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    const float GTOL = g.GTOL;
    const bool axi = p.IAXI == 1;
    // Where the side starts and ends in its direction of traversal.
    float qstart, qend;
    switch (side) {
        case 1: qstart = p.YMIN; qend = p.YMAX; break;
        case 2: qstart = p.YMAX; qend = p.YMIN; break;
        case 3: qstart = p.XMAX; qend = p.XMIN; break;
        default: qstart = p.XMIN; qend = p.XMAX; break;
    }
    auto on_side = [&](float x, float y) {
        switch (side) {
            case 1: return std::fabs(x - p.XMIN) < GTOL;
            case 2: return std::fabs(x - p.XMAX) < GTOL;
            case 3: return std::fabs(y - p.YMIN) < GTOL;
            default: return std::fabs(y - p.YMAX) < GTOL;
        }
    };
    auto add = [&](float q1, float q2) {
        Entry e{};
        switch (side) {
            case 1:
            case 2: {
                const float xs = side == 1 ? p.XMIN + GTOL : p.XMAX - GTOL;
                e = {xs, q1, xs, q2, axi ? q2 * q2 - q1 * q1 : q2 - q1, side};
                break;
            }
            default: {
                const float ys = side == 3 ? p.YMIN + GTOL : p.YMAX - GTOL;
                e = {q1, ys, q2, ys, q2 - q1, side};
                break;
            }
        }
        entries.push_back(e);
    };
    // Ends of open surfaces on this side, in surface order.
    std::vector<SideEnd> ends;
    for (int s = 1; s <= p.NSURF; ++s) {
        if (g.ISURF(CLOSED, s) != 0) continue;
        const int gf = g.ISURF(POINTS_BEFORE, s) + 1, gl = g.ISURF(POINTS_BEFORE, s) + p.NPTS(s);
        const bool xside = side <= 2;
        if (on_side(g.XPT(gf), g.YPT(gf))) ends.push_back({xside ? g.YPT(gf) : g.XPT(gf), 0});
        if (on_side(g.XPT(gl), g.YPT(gl))) ends.push_back({xside ? g.YPT(gl) : g.XPT(gl), 1});
    }
    if (ends.empty()) {
        add(qstart, qend);
        return;
    }
    // Walk along the side: a surface that starts here closes the side behind
    // it until a surface ends on it.
    const float dir = qend > qstart ? 1.0f : -1.0f;
    float q = qstart;
    while (!ends.empty()) {
        std::size_t first = 0;
        for (std::size_t m = 1; m < ends.size(); ++m)
            if (dir * ends[m].pos < dir * ends[first].pos) first = m;
        const SideEnd e = ends[first];
        if (e.kind == 0) add(q, e.pos);
        q = e.pos;
        ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(first));
        if (ends.empty() && e.kind == 1) add(e.pos, qend);
    }
}

// Entry elements: the parts of each stream side that are open to the stream,
// side by side.
void entry_elements(Run& r) {
    Geometry& g = r.geom;
    std::vector<Entry> entries;
    for (int side = 1; side <= 4; ++side)
        if (r.prob.IBS[side] == 3) side_entries(r, side, entries);
    g.NENT = static_cast<int>(entries.size());
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE ENTR", [&] {
        g.ENTR.resize(5, g.NENT);
        g.IENTS.resize(g.NENT);
    });
    for (int e = 1; e <= g.NENT; ++e) {
        const Entry& en = entries[static_cast<std::size_t>(e - 1)];
        g.ENTR(ENT_X1, e) = en.x1;
        g.ENTR(ENT_Y1, e) = en.y1;
        g.ENTR(ENT_X2, e) = en.x2;
        g.ENTR(ENT_Y2, e) = en.y2;
        g.ENTR(ENT_EXTENT, e) = en.w;
        g.IENTS(e) = en.side;
    }
}

// The surface geometry in order: grid constants, points and elements, corner
// fans, strip side lines, vertex groups and entry elements.
void build_surfaces(Run& r) {
    Problem& p = r.prob;
    set_grid_constants(r);
    count_points_and_elements(r);
    check_points_in_section(r);

    // Each surface in turn: its kind, its elements, and the corner angles and rays of its points.
    Fans f;
    f.angle.assign(static_cast<std::size_t>(r.geom.NPTOT + 1), 0.0f);
    f.ray.resize(static_cast<std::size_t>(r.geom.NPTOT + 1));
    f.off_start.resize(static_cast<std::size_t>(p.MXPTS + 1));
    f.off_end.resize(static_cast<std::size_t>(p.MXPTS + 1));
    f.na.resize(static_cast<std::size_t>(p.MXPTS + 1));
    f.nb.resize(static_cast<std::size_t>(p.MXPTS + 1));
    for (int s = 1; s <= p.NSURF; ++s) {
        const bool open = classify_surface(r, s);
        check_side_contacts(r, s);
        if (open) boundary_end_elements(r, s, f);
        surface_elements(r, s, f);
        corner_angles(r, s, open, f);
        corner_rays(r, s, open, f);
    }
    poll_close(r);
    check_surface_crossings(r);

    strip_side_lines(r, f);
    vertex_groups(r, f);
    entry_elements(r);

    // From now on the points live in XPT, YPT.
    if (p.NSURF > 0) {
        p.XSI.clear();
        p.YSI.clear();
    }
    poll_close(r);
}

}  // namespace

void set_surfaces(Run& r) {
    // The temporaries of the set-up belong to the same request as the points and elements.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE POINTS AND LINE SEGMENTS", [&] { build_surfaces(r); });
}

}  // namespace vorta
