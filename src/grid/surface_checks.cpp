// Surface geometry that the grid cannot represent, refused at set-up with the
// reason: surfaces that cross or touch themselves or each other, a surface given
// twice, and surface regions that reach across a surface, so that points behind
// it would count as flow.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/constants.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"
#include "grid/find_cell.hpp"
#include "grid/surfaces.hpp"

namespace vorta {

namespace {

// A point in double precision, for the tests of the segments.
struct P2 {
    double x = 0, y = 0;
};
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
double cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
double dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }

// Surface element k of surface s, from its point q to point q + 1.
struct Segment {
    P2 a, b;
    int k, s, q;
};

Segment segment(const Run& r, int k) {
    const Geometry& g = r.geom;
    const int p1 = g.ISEL(START_POINT, k), p2 = g.ISEL(END_POINT, k);
    const int s = g.IPTSF(p1);
    return {{g.XPT(p1), g.YPT(p1)}, {g.XPT(p2), g.YPT(p2)}, k, s, p1 - g.ISURF(POINTS_BEFORE, s)};
}

// "point 3 (x, y) to point 4 (x, y)": the ends of an element as the user numbered them.
std::string segment_text(const Segment& e) {
    return "point " + std::to_string(e.q) + " " + point_text(static_cast<float>(e.a.x), static_cast<float>(e.a.y)) +
           " to point " + std::to_string(e.q + 1) + " " +
           point_text(static_cast<float>(e.b.x), static_cast<float>(e.b.y));
}

// Distance of point c from segment ab, and the point of ab nearest to it.
double point_segment_distance(P2 c, P2 a, P2 b, P2& nearest) {
    const P2 d = b - a;
    const double len2 = dot(d, d);
    const double t = len2 > 0.0 ? std::clamp(dot(c - a, d) / len2, 0.0, 1.0) : 0.0;
    nearest = {a.x + t * d.x, a.y + t * d.y};
    return std::hypot(c.x - nearest.x, c.y - nearest.y);
}

// How close two segments come, and where.
struct Contact {
    double distance;
    P2 at;
};

Contact closest_approach(const Segment& e, const Segment& f) {
    // Crossing interiors: both ends of each on either side of the other.
    const P2 de = e.b - e.a, df = f.b - f.a;
    const double den = cross(de, df);
    if (den != 0.0) {
        const double t = cross(f.a - e.a, df) / den, u = cross(f.a - e.a, de) / den;
        if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) return {0.0, {e.a.x + t * de.x, e.a.y + t * de.y}};
    }
    // Otherwise the nearest approach is at an end of one of them.
    Contact best{HUGE_VAL, {}};
    auto consider = [&](P2 c, P2 a, P2 b) {
        P2 n;
        const double d = point_segment_distance(c, a, b, n);
        if (d < best.distance) best = {d, {0.5 * (c.x + n.x), 0.5 * (c.y + n.y)}};
    };
    consider(f.a, e.a, e.b);
    consider(f.b, e.a, e.b);
    consider(e.a, f.a, f.b);
    consider(e.b, f.a, f.b);
    return best;
}

// Distance of point c from the line through segment e (0 for a segment of no length).
double line_distance(P2 c, const Segment& e) {
    const P2 d = e.b - e.a;
    const double len = std::hypot(d.x, d.y);
    return len > 0.0 ? std::fabs(cross(d, c - e.a)) / len : 0.0;
}

bool consecutive(const Run& r, const Segment& e, const Segment& f) {
    if (e.s != f.s) return false;
    if (std::abs(e.k - f.k) == 1) return true;
    // The last and first elements of a closed surface meet at its closing point.
    const int last = r.geom.ISSEL(ELEMENTS_BEFORE, e.s) + r.geom.ISSEL(ELEMENTS, e.s);
    const int first = r.geom.ISSEL(ELEMENTS_BEFORE, e.s) + 1;
    return r.geom.ISURF(CLOSED, e.s) == 1 && std::min(e.k, f.k) == first && std::max(e.k, f.k) == last;
}

// Whether two elements that come within GTOL of each other may do so: elements
// that follow each other along a surface; the two faces of a plate of no
// thickness, which lie on one line back to back; ends of open surfaces that
// meet on a side of the working section.
bool contact_allowed(const Run& r, const Segment& e, const Segment& f, bool in_line, const Contact& c) {
    if (consecutive(r, e, f)) return true;
    if (in_line) return dot(e.b - e.a, f.b - f.a) < 0.0;
    return on_boundary(r, static_cast<float>(c.at.x), static_cast<float>(c.at.y));
}

// A surface that repeats an earlier one point for point.
void check_repeated_surfaces(Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    for (int s = 2; s <= p.NSURF; ++s)
        for (int t = 1; t < s; ++t) {
            if (p.NPTS(s) != p.NPTS(t)) continue;
            bool same = true;
            for (int q = 1; q <= p.NPTS(s) && same; ++q) {
                const int a = g.ISURF(POINTS_BEFORE, s) + q, b = g.ISURF(POINTS_BEFORE, t) + q;
                same = std::hypot(g.XPT(a) - g.XPT(b), g.YPT(a) - g.YPT(b)) < g.GTOL;
            }
            if (same)
                geometry_error(r, "Surface" + fmt::integer(s, 4) + " repeats surface" + fmt::integer(t, 4) +
                                      " point for point; each surface is given once.");
        }
}

}  // namespace

void check_surface_crossings(Run& r) {
    const Geometry& g = r.geom;
    const double GTOL = g.GTOL;
    check_repeated_surfaces(r);

    // The elements in order of their smallest x: only those whose x ranges
    // overlap can meet.
    std::vector<Segment> e;
    e.reserve(static_cast<std::size_t>(g.NSEL));
    for (int k = 1; k <= g.NSEL; ++k) e.push_back(segment(r, k));
    std::vector<double> xlo(e.size()), xhi(e.size()), ylo(e.size()), yhi(e.size());
    for (std::size_t n = 0; n < e.size(); ++n) {
        xlo[n] = std::min(e[n].a.x, e[n].b.x) - GTOL, xhi[n] = std::max(e[n].a.x, e[n].b.x) + GTOL;
        ylo[n] = std::min(e[n].a.y, e[n].b.y) - GTOL, yhi[n] = std::max(e[n].a.y, e[n].b.y) + GTOL;
    }
    std::vector<std::size_t> order(e.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return xlo[a] < xlo[b]; });

    for (std::size_t m = 0; m < order.size(); ++m) {
        const std::size_t i = order[m];
        for (std::size_t l = m + 1; l < order.size() && xlo[order[l]] <= xhi[i]; ++l) {
            const std::size_t j = order[l];
            if (ylo[j] > yhi[i] || yhi[j] < ylo[i]) continue;
            const Contact c = closest_approach(e[i], e[j]);
            if (c.distance >= GTOL) continue;
            // Met: the earlier element first in the message.
            const Segment& a = e[std::min(i, j)];
            const Segment& b = e[std::max(i, j)];
            const bool in_line = line_distance(b.a, a) < GTOL && line_distance(b.b, a) < GTOL &&
                                 line_distance(a.a, b) < GTOL && line_distance(a.b, b) < GTOL;
            if (contact_allowed(r, a, b, in_line, c)) continue;
            // Crossing where the two meet away from the ends of both, touching at an end.
            auto near_end = [&](const Segment& t) {
                return std::hypot(c.at.x - t.a.x, c.at.y - t.a.y) < GTOL ||
                       std::hypot(c.at.x - t.b.x, c.at.y - t.b.y) < GTOL;
            };
            const std::string verb = in_line ? " runs along " : near_end(a) || near_end(b) ? " touches " : " crosses ";
            const std::string at = point_text(static_cast<float>(c.at.x), static_cast<float>(c.at.y));
            if (a.s == b.s)
                geometry_error(r, "Surface" + fmt::integer(b.s, 4) + verb + "itself: its segment from " +
                                      segment_text(b) + " meets its segment from " + segment_text(a) + " at " + at +
                                      ". The segments of a surface meet only where one ends and the next begins.");
            geometry_error(r, "Surface" + fmt::integer(b.s, 4) + verb + "surface" + fmt::integer(a.s, 4) +
                                  ": its segment from " + segment_text(b) + " meets the segment from " +
                                  segment_text(a) + " of surface" + fmt::integer(a.s, 4) + " at " + at +
                                  ". Surfaces do not cross or touch each other; only the ends of open surfaces "
                                  "may meet, on a side of the working section.");
        }
        if (m % SETUP_POLL_INTERVAL == 0) poll_close(r);
    }
}

namespace {

// A half-plane n.x + c >= 0 with a unit normal n; positive inside a region.
struct HalfPlane {
    double nx, ny, c;
    double value(P2 p) const { return nx * p.x + ny * p.y + c; }
};

// Line k of a table of lines (SEL, SELS, SELE, VGA, VGB) as a half-plane with a
// unit normal; false for a line of no direction.
bool half_plane(const Table<float, 2>& t, int k, HalfPlane& h) {
    const double a = t(LINE_A, k), b = t(LINE_B, k), len = std::hypot(a, b);
    if (!(len > 0.0)) return false;
    h = {a / len, b / len, t(LINE_C, k) / len};
    return true;
}

// The region of one surface group: half-planes, and for a wedge the disc of
// the depth about its corner.
struct Region {
    HalfPlane h[4];
    int nh = 0;
    bool disc = false;
    P2 centre;
    double radius = 0;
    double xlo, xhi, ylo, yhi;  // a box holding the region [m]
};

// Part of segment f inside the region shrunk by tol: the parameter range
// [t0, t1] along f; false when nothing of f lies inside.
bool clip(const Region& g, const Segment& f, double tol, double& t0, double& t1) {
    t0 = 0.0, t1 = 1.0;
    for (int m = 0; m < g.nh; ++m) {
        const double v0 = g.h[m].value(f.a) - tol, v1 = g.h[m].value(f.b) - tol;
        if (v0 < 0.0 && v1 < 0.0) return false;
        if (v0 < 0.0) t0 = std::max(t0, v0 / (v0 - v1));
        if (v1 < 0.0) t1 = std::min(t1, v0 / (v0 - v1));
    }
    if (g.disc) {
        // |a + t d - centre|^2 <= (radius - tol)^2.
        const P2 d = f.b - f.a, w = f.a - g.centre;
        const double A = dot(d, d), B = 2.0 * dot(w, d), R = g.radius - tol, C = dot(w, w) - R * R;
        const double disc = B * B - 4.0 * A * C;
        if (!(A > 0.0) || disc < 0.0) return false;
        const double root = std::sqrt(disc);
        t0 = std::max(t0, (-B - root) / (2.0 * A));
        t1 = std::min(t1, (-B + root) / (2.0 * A));
    }
    const P2 d = f.b - f.a;
    return (t1 - t0) * std::hypot(d.x, d.y) > tol;
}

// The region of surface group k: the strip of an element between its side
// lines up to the depth, or the wedge of a vertex group within the depth of its
// corner. False when the strip has no width (as the sampling of the regions
// takes it).
bool group_region(const Run& r, int k, Region& g) {
    const Geometry& geo = r.geom;
    if (k > geo.NSEL) {
        const int v = k - geo.NSEL, P = geo.IVG(v);
        const double D = r.prob.DEPTH(geo.IPTSF(P));
        g.nh = 2;
        if (!half_plane(geo.VGA, v, g.h[0]) || !half_plane(geo.VGB, v, g.h[1])) return false;
        g.disc = true;
        g.centre = {geo.XPT(P), geo.YPT(P)};
        g.radius = D;
        g.xlo = g.centre.x - D, g.xhi = g.centre.x + D, g.ylo = g.centre.y - D, g.yhi = g.centre.y + D;
        return true;
    }
    const Segment e = segment(r, k);
    const double D = r.prob.DEPTH(e.s);
    HalfPlane line;
    if (!half_plane(geo.SEL, k, line) || !half_plane(geo.SELS, k, g.h[2]) || !half_plane(geo.SELE, k, g.h[3]))
        return false;
    g.h[0] = line;                             // on the flow side of the element
    g.h[1] = {-line.nx, -line.ny, D - line.c};  // within the depth
    g.nh = 4;
    // The corners: the element's ends and the ends of its side lines at the depth.
    const double dets = line.nx * g.h[2].ny - g.h[2].nx * line.ny;
    const double dete = line.nx * g.h[3].ny - g.h[3].nx * line.ny;
    if (dets == 0.0 || dete == 0.0) return false;
    const double cp = line.c - D;
    const P2 S{(line.ny * g.h[2].c - g.h[2].ny * cp) / dets, (g.h[2].nx * cp - line.nx * g.h[2].c) / dets};
    const P2 E{(line.ny * g.h[3].c - g.h[3].ny * cp) / dete, (g.h[3].nx * cp - line.nx * g.h[3].c) / dete};
    g.xlo = std::min({e.a.x, e.b.x, S.x, E.x}), g.xhi = std::max({e.a.x, e.b.x, S.x, E.x});
    g.ylo = std::min({e.a.y, e.b.y, S.y, E.y}), g.yhi = std::max({e.a.y, e.b.y, S.y, E.y});
    return true;
}

// The message for element f inside the region of group k, at least `near`
// metres from the element or corner of the group.
[[noreturn]] void region_error(Run& r, int k, const Segment& f, double near) {
    const Geometry& g = r.geom;
    std::string where;
    int s;
    if (k > g.NSEL) {
        const int P = g.IVG(k - g.NSEL);
        s = g.IPTSF(P);
        where = "at its corner point " + std::to_string(P - g.ISURF(POINTS_BEFORE, s)) + " " +
                point_text(g.XPT(P), g.YPT(P));
    } else {
        const Segment e = segment(r, k);
        s = e.s;
        where = "at its segment from " + segment_text(e);
    }
    geometry_error(r, "The surface region of surface" + fmt::integer(s, 4) + " reaches across surface" +
                          fmt::integer(f.s, 4) + ": " + where + " the region is " + fmt::free(r.prob.DEPTH(s)) +
                          " m deep, but the segment from " + segment_text(f) + " of surface" +
                          fmt::integer(f.s, 4) + " lies only " + fmt::free(static_cast<float>(near)) +
                          " m away on the flow side, and the points behind it would count as flow. The flow lies "
                          "to the right of the segments of a surface in the order they are given: a body outlined "
                          "clockwise has the flow inside it. Surfaces facing each other across the flow must lie "
                          "further apart than their regions are deep (smaller base cells, from a larger memory "
                          "allowance, give shallower regions).");
}

}  // namespace

void check_region_clearance(Run& r) {
    const Geometry& g = r.geom;
    const Grid& G = r.grid;
    const double tol = REGION_CONTACT_GTOLS * g.GTOL;
    std::vector<int> tested(static_cast<std::size_t>(g.NSEL + 1), 0);  // the group an element was last tested for

    for (int k = 1; k <= g.NSGRP; ++k) {
        Region region;
        if (!group_region(r, k, region)) continue;
        // The elements crossing the base cells of the region's box (set_levels
        // gives a crossed base cell code 0 and its ordinal in BASE_GROUPS).
        const BaseCell lo = base_cell(r, static_cast<float>(region.xlo), static_cast<float>(region.ylo));
        const BaseCell hi = base_cell(r, static_cast<float>(region.xhi), static_cast<float>(region.yhi));
        for (int i = lo.i; i <= hi.i; ++i)
            for (int j = lo.j; j <= hi.j; ++j) {
                if (G.IBASE(BASE_CODE, j, i) != 0) continue;
                const int n = G.IBASE(BASE_GROUPS, j, i), first = G.ISFB(CROSSINGS_START, n);
                for (int m = 1; m <= G.ISFB(CROSSINGS, n); ++m) {
                    const int e = G.ISFE(first + m);
                    if (e == k || tested[static_cast<std::size_t>(e)] == k) continue;
                    tested[static_cast<std::size_t>(e)] = k;
                    const Segment f = segment(r, e);
                    double t0, t1;
                    if (!clip(region, f, tol, t0, t1)) continue;
                    // How near the part inside comes to the element or corner of the group.
                    const P2 d = f.b - f.a;
                    const P2 q0{f.a.x + t0 * d.x, f.a.y + t0 * d.y}, q1{f.a.x + t1 * d.x, f.a.y + t1 * d.y};
                    auto from_group = [&](P2 q) {
                        return region.disc ? std::hypot(q.x - region.centre.x, q.y - region.centre.y)
                                           : region.h[0].value(q);
                    };
                    region_error(r, k, f, std::min(from_group(q0), from_group(q1)));
                }
            }
        if (k % SETUP_POLL_INTERVAL == 0) poll_close(r);
    }
}

}  // namespace vorta
