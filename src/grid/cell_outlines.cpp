// Cell outlines: each base cell that surface regions overlap is cut into
// convex pieces along every line that can bound a cell in it, the location
// rule names the cell of each piece, and the pieces of each cell are merged.
#include "grid/cell_outlines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "core/constants.hpp"
#include "grid/find_cell.hpp"

namespace vorta {

namespace {

struct Pt {
    double x = 0, y = 0;
};
using Poly = std::vector<Pt>;  // convex, anticlockwise

// A convex region of the plane with its bounding box.
struct Region {
    Poly poly;
    double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
};

// A line a x + b y + c = 0 with a unit normal (a, b). It cuts a piece that
// overlaps every region of one of its conditions: the region of the group
// whose cells it bounds, or the two regions that meet along it.
struct Cut {
    double a = 0, b = 0, c = 0;
    std::vector<std::vector<int>> conditions;
};

double signed_area(const Poly& p) {
    double s = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const Pt& u = p[k];
        const Pt& v = p[(k + 1) % p.size()];
        s += u.x * v.y - v.x * u.y;
    }
    return 0.5 * s;
}

Region make_region(Poly p) {
    if (signed_area(p) < 0) std::reverse(p.begin(), p.end());
    Region g;
    g.xlo = g.ylo = HUGE_VAL;
    g.xhi = g.yhi = -HUGE_VAL;
    for (const Pt& q : p) {
        g.xlo = std::min(g.xlo, q.x), g.xhi = std::max(g.xhi, q.x);
        g.ylo = std::min(g.ylo, q.y), g.yhi = std::max(g.yhi, q.y);
    }
    g.poly = std::move(p);
    return g;
}

// The line a x + b y + c = 0 scaled to a unit normal; false when (a, b) vanishes.
bool unit_line(double a, double b, double c, Cut& out) {
    const double n = std::hypot(a, b);
    if (!(n > 0)) return false;
    out.a = a / n, out.b = b / n, out.c = c / n;
    return true;
}

// The line through p and q, with its normal to the left of the direction p -> q.
Cut line_through(Pt p, Pt q) {
    Cut c;
    unit_line(-(q.y - p.y), q.x - p.x, 0, c);
    c.c = -(c.a * p.x + c.b * p.y);
    return c;
}

// Where two lines meet; false when they are parallel.
bool meet(double a1, double b1, double c1, double a2, double b2, double c2, Pt& p) {
    const double det = a1 * b2 - a2 * b1;
    if (det == 0) return false;
    p = {(b1 * c2 - b2 * c1) / det, (a2 * c1 - a1 * c2) / det};
    return true;
}

// How far two convex polygons overlap: the smallest overlap of their
// projections on the normals of their sides (negative: the gap between them).
double overlap(const Poly& P, const Poly& Q) {
    double least = HUGE_VAL;
    for (const Poly* side : {&P, &Q})
        for (std::size_t k = 0; k < side->size(); ++k) {
            const Pt& u = (*side)[k];
            const Pt& v = (*side)[(k + 1) % side->size()];
            const double nx = -(v.y - u.y), ny = v.x - u.x, n = std::hypot(nx, ny);
            if (!(n > 0)) continue;
            double p0 = HUGE_VAL, p1 = -HUGE_VAL, q0 = HUGE_VAL, q1 = -HUGE_VAL;
            for (const Pt& a : P) p0 = std::min(p0, (a.x * nx + a.y * ny) / n), p1 = std::max(p1, (a.x * nx + a.y * ny) / n);
            for (const Pt& a : Q) q0 = std::min(q0, (a.x * nx + a.y * ny) / n), q1 = std::max(q1, (a.x * nx + a.y * ny) / n);
            least = std::min(least, std::min(p1, q1) - std::max(p0, q0));
        }
    return least;
}

// The geometry of the surface groups: each group's region, the lines that
// bound its cells, and its depth function.
struct Groups {
    std::vector<Region> regions;    // the groups' regions, then the slices of the wedges
    std::vector<int> region;        // (0..NSGRP) region of each group, -1 when it has none
    std::vector<std::vector<Cut>> cuts;  // (0..NSGRP) lines bounding the group's cells
    std::vector<Pt> corner;         // (0..NSGRP) corner point of a wedge
    std::vector<double> from, turn; // (0..NSGRP) direction [rad] of a wedge's first ray and its angle to the last
};

// Layer boundaries of surface s as fractions of its depth: where the layer
// table, indexed by INT(LAYER_STEPS x fraction), changes layer.
std::vector<double> layer_boundaries(const Run& r, int s) {
    std::vector<double> f;
    for (int m = 1; m < LAYER_STEPS; ++m)
        if (r.grid.LAYIX(m + 1, s) != r.grid.LAYIX(m, s)) f.push_back(static_cast<double>(m + 1) / LAYER_STEPS);
    return f;
}

// Depth of p as a fraction of the depth of group k's surface, as the location
// rule measures it, without the bounds of the group's region.
double depth_fraction(const Run& r, int k, Pt p) {
    const Geometry& g = r.geom;
    const double D = r.prob.DEPTH(group_surface(g, k));
    if (k > g.NSEL) {
        const int P = g.IVG(k - g.NSEL);
        return std::hypot(p.x - g.XPT(P), p.y - g.YPT(P)) / D;
    }
    return (g.SEL(LINE_A, k) * p.x + g.SEL(LINE_B, k) * p.y + g.SEL(LINE_C, k)) / (D * g.SEL(LENGTH, k));
}

// The strip of element k: the quadrilateral between the element and its
// parallel at the full depth, within the side lines; its element line, the
// parallels at the layer boundaries and the full depth, and the side lines.
void strip_group(const Run& r, int k, Groups& G) {
    const Geometry& g = r.geom;
    const int s = group_surface(g, k);
    const double a = g.SEL(LINE_A, k), b = g.SEL(LINE_B, k), c = g.SEL(LINE_C, k);
    const double DL = static_cast<double>(r.prob.DEPTH(s)) * g.SEL(LENGTH, k);
    const double outer = 1.0 + DEPTH_SLACK;
    Cut S, E;
    if (!unit_line(g.SELS(LINE_A, k), g.SELS(LINE_B, k), g.SELS(LINE_C, k), S) ||
        !unit_line(g.SELE(LINE_A, k), g.SELE(LINE_B, k), g.SELE(LINE_C, k), E))
        return;
    Pt s0, e0, s1, e1;
    if (!meet(a, b, c, S.a, S.b, S.c, s0) || !meet(a, b, c, E.a, E.b, E.c, e0) ||
        !meet(a, b, c - outer * DL, S.a, S.b, S.c, s1) || !meet(a, b, c - outer * DL, E.a, E.b, E.c, e1))
        return;
    const int reg = static_cast<int>(G.regions.size());
    G.regions.push_back(make_region({s0, e0, e1, s1}));
    G.region[static_cast<std::size_t>(k)] = reg;
    std::vector<double> depths = layer_boundaries(r, s);
    depths.insert(depths.begin(), 0.0);
    depths.push_back(outer);
    auto& cuts = G.cuts[static_cast<std::size_t>(k)];
    for (double f : depths) {
        Cut L;
        if (unit_line(a, b, c - f * DL, L)) cuts.push_back(L);
    }
    cuts.push_back(S);
    cuts.push_back(E);
    for (Cut& L : cuts) L.conditions = {{reg}};
}

// The wedge of vertex group v = k - NSEL: the sector between its two bounding
// lines up to the full depth, held as a polygon that contains the arc, and a
// slice of it for each chord; its bounding lines and the chords of its layer arcs.
void wedge_group(const Run& r, int k, Groups& G) {
    const Geometry& g = r.geom;
    const int v = k - g.NSEL;
    const int s = group_surface(g, k);
    const Pt P{g.XPT(g.IVG(v)), g.YPT(g.IVG(v))};
    Cut A, B;
    if (!unit_line(g.VGA(LINE_A, v), g.VGA(LINE_B, v), g.VGA(LINE_C, v), A) ||
        !unit_line(g.VGB(LINE_A, v), g.VGB(LINE_B, v), g.VGB(LINE_C, v), B))
        return;

    // The two rays: along each bounding line, on the inner side of the other.
    Pt ta{-A.b, A.a}, tb{-B.b, B.a};
    if (ta.x * B.a + ta.y * B.b < 0) ta = {-ta.x, -ta.y};
    if (tb.x * A.a + tb.y * A.b < 0) tb = {-tb.x, -tb.y};
    const double from = std::atan2(ta.y, ta.x);
    const double turn = std::atan2(ta.x * tb.y - ta.y * tb.x, ta.x * tb.x + ta.y * tb.y);
    if (!(std::fabs(turn) > 0)) return;
    const int chords = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / WEDGE_CHORD_ANGLE)));
    const double step = turn / chords;
    const double D = r.prob.DEPTH(s), outer = (1.0 + DEPTH_SLACK) * D;
    auto at = [&](double rad, int m) {
        const double th = from + step * m;
        return Pt{P.x + rad * std::cos(th), P.y + rad * std::sin(th)};
    };

    // The sector as a polygon about its arc, and its slices.
    const double reach = outer / std::cos(0.5 * step) * (1.0 + DEPTH_SLACK);
    Poly sector{P};
    for (int m = 0; m <= chords; ++m) sector.push_back(at(reach, m));
    const int reg = static_cast<int>(G.regions.size());
    G.regions.push_back(make_region(sector));
    G.region[static_cast<std::size_t>(k)] = reg;
    const int slice0 = static_cast<int>(G.regions.size());
    for (int m = 0; m < chords; ++m) G.regions.push_back(make_region({P, at(reach, m), at(reach, m + 1)}));
    G.corner[static_cast<std::size_t>(k)] = P;
    G.from[static_cast<std::size_t>(k)] = from;
    G.turn[static_cast<std::size_t>(k)] = turn;

    // Bounding lines, then the chords of each layer arc, their corners at the
    // radius that gives the polygon the area of the sector.
    auto& cuts = G.cuts[static_cast<std::size_t>(k)];
    A.conditions = B.conditions = {{reg}};
    cuts.push_back(A);
    cuts.push_back(B);
    const double keep_area = std::sqrt(std::fabs(step) / std::sin(std::fabs(step)));
    std::vector<double> depths = layer_boundaries(r, s);
    depths.push_back(1.0 + DEPTH_SLACK);
    for (double f : depths)
        for (int m = 0; m < chords; ++m) {
            Cut L = line_through(at(f * D * keep_area, m), at(f * D * keep_area, m + 1));
            L.conditions = {{slice0 + m}};
            cuts.push_back(L);
        }
}

Groups surface_groups(const Run& r) {
    const Geometry& g = r.geom;
    Groups G;
    const std::size_t n = static_cast<std::size_t>(g.NSGRP) + 1;
    G.region.assign(n, -1);
    G.cuts.resize(n);
    G.corner.resize(n);
    G.from.assign(n, 0);
    G.turn.assign(n, 0);
    for (int k = 1; k <= g.NSGRP; ++k) {
        if (k > g.NSEL)
            wedge_group(r, k, G);
        else
            strip_group(r, k, G);
    }
    return G;
}

// Where the regions of groups k1 and k2 overlap, the point goes to the group
// in which it lies at the smaller fraction of the depth: the lines (two
// strips) or chords of the curve (a wedge and another group) of equal depth.
std::vector<Cut> contest_cuts(const Run& r, const Groups& G, int k1, int k2) {
    const Geometry& g = r.geom;
    std::vector<Cut> out;
    const int r1 = G.region[static_cast<std::size_t>(k1)], r2 = G.region[static_cast<std::size_t>(k2)];
    if (k1 <= g.NSEL && k2 <= g.NSEL) {
        // Two strips: depth fractions are linear, so equal along a line.
        auto coef = [&](int k, int row) {
            const double DL = static_cast<double>(r.prob.DEPTH(group_surface(g, k))) * g.SEL(LENGTH, k);
            return g.SEL(row, k) / DL;
        };
        const double A = coef(k1, LINE_A) - coef(k2, LINE_A), B = coef(k1, LINE_B) - coef(k2, LINE_B);
        const double scale = std::hypot(coef(k1, LINE_A), coef(k1, LINE_B)) + std::hypot(coef(k2, LINE_A), coef(k2, LINE_B));
        Cut L;
        if (std::hypot(A, B) > OUTLINE_PARALLEL * scale && unit_line(A, B, coef(k1, LINE_C) - coef(k2, LINE_C), L)) {
            L.conditions = {{r1, r2}};
            out.push_back(L);
        }
        return out;
    }

    // A wedge and another group: along directions across the wedge, the
    // distance from its corner at which the two depth fractions are equal.
    const int w = k1 > g.NSEL ? k1 : k2, o = w == k1 ? k2 : k1;
    const Pt P = G.corner[static_cast<std::size_t>(w)];
    const double D = r.prob.DEPTH(group_surface(g, w)), reach = (1.0 + DEPTH_SLACK) * D;
    std::vector<std::pair<bool, Pt>> curve;
    for (int m = 0; m <= CONTEST_CURVE_STEPS; ++m) {
        const double th = G.from[static_cast<std::size_t>(w)] + G.turn[static_cast<std::size_t>(w)] * m / CONTEST_CURVE_STEPS;
        const Pt u{std::cos(th), std::sin(th)};
        auto gap = [&](double rad) { return depth_fraction(r, o, {P.x + rad * u.x, P.y + rad * u.y}) - rad / D; };
        // The first change of sign along the ray, then bisection.
        double lo = 0, glo = gap(0);
        bool found = false;
        for (int q = 1; q <= CONTEST_SCAN_STEPS && !found; ++q) {
            const double hi = reach * q / CONTEST_SCAN_STEPS, ghi = gap(hi);
            if ((glo > 0) != (ghi > 0)) {
                double a = lo, b = hi;
                for (int h = 0; h < CONTEST_HALVINGS; ++h) {
                    const double mid = 0.5 * (a + b);
                    if ((gap(mid) > 0) == (glo > 0))
                        a = mid;
                    else
                        b = mid;
                }
                curve.push_back({true, {P.x + 0.5 * (a + b) * u.x, P.y + 0.5 * (a + b) * u.y}});
                found = true;
            }
            lo = hi, glo = ghi;
        }
        if (!found) curve.push_back({false, {}});
    }
    for (std::size_t m = 0; m + 1 < curve.size(); ++m)
        if (curve[m].first && curve[m + 1].first) {
            Cut L = line_through(curve[m].second, curve[m + 1].second);
            L.conditions = {{r1, r2}};
            out.push_back(L);
        }
    return out;
}

// Adds cut L to the cuts of a base cell unless one of them is the same line
// (to within tol at the base cell's centre pc); a repeated line takes on the
// conditions of L.
void add_cut(std::vector<Cut>& cuts, const Cut& L, Pt pc, double tol) {
    const double dl = L.a * pc.x + L.b * pc.y + L.c;
    for (Cut& K : cuts) {
        const double cross = K.a * L.b - K.b * L.a, dot = K.a * L.a + K.b * L.b;
        if (std::fabs(cross) > OUTLINE_PARALLEL) continue;
        const double dk = K.a * pc.x + K.b * pc.y + K.c;
        if (std::fabs(dk - (dot > 0 ? dl : -dl)) < tol) {
            K.conditions.insert(K.conditions.end(), L.conditions.begin(), L.conditions.end());
            return;
        }
    }
    cuts.push_back(L);
}

// Whether cut L applies to piece f (bounding box fx0..fy1).
bool applies(const Cut& L, const Poly& f, const Groups& G, double margin) {
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (const Pt& p : f) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    for (const auto& cond : L.conditions) {
        bool all = true;
        for (int q : cond) {
            const Region& R = G.regions[static_cast<std::size_t>(q)];
            if (x1 < R.xlo - margin || x0 > R.xhi + margin || y1 < R.ylo - margin || y0 > R.yhi + margin ||
                overlap(f, R.poly) <= -margin) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

// Cuts every piece that L crosses and applies to. Corners within eps of the
// line lie on it; a crossing of a side is computed from its end points in a
// fixed order, so that two pieces sharing the side get the same corner.
void cut_pieces(std::vector<Poly>& pieces, const Cut& L, const Groups& G, double eps, double margin) {
    const std::size_t n0 = pieces.size();
    std::vector<double> val;
    for (std::size_t f = 0; f < n0; ++f) {
        const Poly& P = pieces[f];
        val.resize(P.size());
        bool pos = false, neg = false;
        for (std::size_t k = 0; k < P.size(); ++k) {
            val[k] = L.a * P[k].x + L.b * P[k].y + L.c;
            pos = pos || val[k] > eps;
            neg = neg || val[k] < -eps;
        }
        if (!pos || !neg || !applies(L, P, G, margin)) continue;
        Poly in, out;
        for (std::size_t k = 0; k < P.size(); ++k) {
            const std::size_t k1 = (k + 1) % P.size();
            const double s0 = val[k], s1 = val[k1];
            if (s0 >= -eps) in.push_back(P[k]);
            if (s0 <= eps) out.push_back(P[k]);
            if ((s0 > eps && s1 < -eps) || (s0 < -eps && s1 > eps)) {
                Pt p = P[k], q = P[k1];
                double sp = s0, sq = s1;
                if (q.x < p.x || (q.x == p.x && q.y < p.y)) std::swap(p, q), std::swap(sp, sq);
                const double t = sp / (sp - sq);
                const Pt x{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
                in.push_back(x);
                out.push_back(x);
            }
        }
        pieces[f] = std::move(in);
        pieces.push_back(std::move(out));
    }
}

// A point inside a convex piece: its centroid.
Pt centroid(const Poly& P) {
    double a = 0, sx = 0, sy = 0;
    for (std::size_t k = 0; k < P.size(); ++k) {
        const Pt& u = P[k];
        const Pt& v = P[(k + 1) % P.size()];
        const double cr = u.x * v.y - v.x * u.y;
        a += cr, sx += (u.x + v.x) * cr, sy += (u.y + v.y) * cr;
    }
    if (a == 0) {
        Pt m;
        for (const Pt& p : P) m.x += p.x / static_cast<double>(P.size()), m.y += p.y / static_cast<double>(P.size());
        return m;
    }
    return {sx / (3 * a), sy / (3 * a)};
}

// The corners of all pieces on the outline lattice, each lattice point once.
struct Lattice {
    double x0 = 0, y0 = 0, step = 1;
    std::unordered_map<std::uint64_t, int> id;
    std::vector<std::int64_t> qx, qy;

    int point(Pt p) {
        const std::int64_t ix = std::llround((p.x - x0) / step), iy = std::llround((p.y - y0) / step);
        const std::uint64_t key = (static_cast<std::uint64_t>(ix) << 32) ^ static_cast<std::uint64_t>(iy & 0xffffffff);
        auto [it, fresh] = id.try_emplace(key, static_cast<int>(qx.size()));
        if (fresh) qx.push_back(ix), qy.push_back(iy);
        return it->second;
    }
};

using Edge = std::pair<int, int>;

// Splits the sides of a cell's pieces at the cell's corners that lie on them.
std::vector<Edge> split_at_corners(const Lattice& lat, const std::vector<Edge>& edges) {
    std::vector<int> pts;
    for (const Edge& e : edges) pts.push_back(e.first), pts.push_back(e.second);
    std::sort(pts.begin(), pts.end(), [&](int a, int b) { return lat.qx[a] < lat.qx[b] || (lat.qx[a] == lat.qx[b] && a < b); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    const auto tol = static_cast<std::int64_t>(std::ceil(OUTLINE_ON_EDGE));
    std::vector<Edge> out;
    std::vector<std::pair<std::int64_t, int>> on;
    for (const Edge& e : edges) {
        const std::int64_t x1 = lat.qx[e.first], y1 = lat.qy[e.first], x2 = lat.qx[e.second], y2 = lat.qy[e.second];
        const std::int64_t dx = x2 - x1, dy = y2 - y1;
        const std::int64_t len2 = dx * dx + dy * dy;
        on.clear();
        auto lo = std::lower_bound(pts.begin(), pts.end(), std::min(x1, x2) - tol,
                                   [&](int a, std::int64_t x) { return lat.qx[a] < x; });
        for (auto it = lo; it != pts.end() && lat.qx[*it] <= std::max(x1, x2) + tol; ++it) {
            const int w = *it;
            if (w == e.first || w == e.second) continue;
            const std::int64_t wx = lat.qx[w] - x1, wy = lat.qy[w] - y1;
            if (lat.qy[w] < std::min(y1, y2) - tol || lat.qy[w] > std::max(y1, y2) + tol) continue;
            const std::int64_t cross = dx * wy - dy * wx;
            const std::int64_t dot = dx * wx + dy * wy;
            if (dot <= 0 || dot >= len2) continue;
            const double limit = OUTLINE_ON_EDGE * OUTLINE_ON_EDGE * static_cast<double>(len2);
            if (static_cast<double>(cross) * static_cast<double>(cross) > limit) continue;
            on.push_back({dot, w});
        }
        if (on.empty()) {
            out.push_back(e);
            continue;
        }
        std::sort(on.begin(), on.end());
        int from = e.first;
        for (const auto& [d, w] : on) {
            out.push_back({from, w});
            from = w;
        }
        out.push_back({from, e.second});
    }
    return out;
}

// The outline loops of a cell from the sides of its pieces: sides shared by
// two pieces cancel, the rest are chained, turning at a corner where loops
// touch so that each loop keeps its region on the left.
std::vector<std::vector<int>> merge_pieces(const Lattice& lat, const std::vector<Edge>& sides) {
    const std::vector<Edge> edges = split_at_corners(lat, sides);
    std::map<Edge, int> count;
    for (const Edge& e : edges) {
        auto back = count.find({e.second, e.first});
        if (back != count.end() && back->second > 0) {
            if (--back->second == 0) count.erase(back);
        } else {
            ++count[e];
        }
    }
    std::multimap<int, int> next;  // start corner -> end corner of each remaining side
    for (const auto& [e, n] : count)
        for (int k = 0; k < n; ++k) next.insert({e.first, e.second});

    std::vector<std::vector<int>> loops;
    while (!next.empty()) {
        auto first = next.begin();
        const int start = first->first;
        int prev = start, at = first->second;
        next.erase(first);
        std::vector<int> loop{start};
        while (at != start) {
            loop.push_back(at);
            auto [b, e] = next.equal_range(at);
            if (b == e) break;  // an open chain: left as it is
            // Of several sides leaving this corner, the first clockwise from the way back.
            auto best = b;
            if (std::next(b) != e) {
                const double bx = static_cast<double>(lat.qx[prev] - lat.qx[at]), by = static_cast<double>(lat.qy[prev] - lat.qy[at]);
                const double back_angle = std::atan2(by, bx);
                double least = HUGE_VAL;
                for (auto it = b; it != e; ++it) {
                    const double ox = static_cast<double>(lat.qx[it->second] - lat.qx[at]);
                    const double oy = static_cast<double>(lat.qy[it->second] - lat.qy[at]);
                    double cw = back_angle - std::atan2(oy, ox);
                    while (cw <= 0) cw += 2 * M_PI;
                    while (cw > 2 * M_PI) cw -= 2 * M_PI;
                    if (cw < least) least = cw, best = it;
                }
            }
            prev = at;
            at = best->second;
            next.erase(best);
        }
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

double loop_area(const Lattice& lat, const std::vector<int>& loop) {
    double s = 0;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const int u = loop[k], v = loop[(k + 1) % loop.size()];
        s += static_cast<double>(lat.qx[u]) * static_cast<double>(lat.qy[v]) -
             static_cast<double>(lat.qx[v]) * static_cast<double>(lat.qy[u]);
    }
    return 0.5 * s * lat.step * lat.step;
}

// One polygon from a cell's loops: the largest, with every other joined to
// it by a seam from its nearest corner and back.
std::vector<int> join_loops(const Lattice& lat, std::vector<std::vector<int>> loops, bool& seamed) {
    std::sort(loops.begin(), loops.end(), [&](const auto& a, const auto& b) {
        return std::fabs(loop_area(lat, a)) > std::fabs(loop_area(lat, b));
    });
    std::vector<int> poly = loops.front();
    seamed = loops.size() > 1;
    for (std::size_t l = 1; l < loops.size(); ++l) {
        const auto& other = loops[l];
        std::size_t bi = 0, bj = 0;
        double best = HUGE_VAL;
        for (std::size_t i = 0; i < poly.size(); ++i)
            for (std::size_t j = 0; j < other.size(); ++j) {
                const double dx = static_cast<double>(lat.qx[poly[i]] - lat.qx[other[j]]);
                const double dy = static_cast<double>(lat.qy[poly[i]] - lat.qy[other[j]]);
                if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, bi = i, bj = j;
            }
        std::vector<int> seam;
        for (std::size_t j = 0; j <= other.size(); ++j) seam.push_back(other[(bj + j) % other.size()]);
        seam.push_back(poly[bi]);
        poly.insert(poly.begin() + static_cast<std::ptrdiff_t>(bi) + 1, seam.begin(), seam.end());
    }
    return poly;
}

// Drops the corners that lie within `tol` (lattice steps) of the side joining
// their neighbours, between them: they add nothing to the cell but make
// near-zero angles on which the triangulation of a polygon in a plot tool fails.
void straighten(const Lattice& lat, std::vector<int>& poly, double tol) {
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t k = 0; k < poly.size() && poly.size() > 3;) {
            const std::size_t n = poly.size();
            const int a = poly[(k + n - 1) % n], b = poly[k], c = poly[(k + 1) % n];
            const double ux = static_cast<double>(lat.qx[c] - lat.qx[a]), uy = static_cast<double>(lat.qy[c] - lat.qy[a]);
            const double wx = static_cast<double>(lat.qx[b] - lat.qx[a]), wy = static_cast<double>(lat.qy[b] - lat.qy[a]);
            const double len2 = ux * ux + uy * uy, dot = ux * wx + uy * wy, cross = ux * wy - uy * wx;
            if (b == a || (len2 > 0 && dot > 0 && dot < len2 && cross * cross <= tol * tol * len2)) {
                poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(k));
                changed = true;
            } else {
                ++k;
            }
        }
    }
}

// Starts the polygon at a corner from which it is a fan of triangles turning
// anticlockwise, when it has one: tools that draw a polygon as the fan from its
// first corner then draw a cell that is not convex as it is.
void start_fan(const Lattice& lat, std::vector<int>& poly) {
    const std::size_t n = poly.size();
    auto turns_left = [&](int a, int b, int c) {
        const auto ux = lat.qx[b] - lat.qx[a], uy = lat.qy[b] - lat.qy[a];
        const auto wx = lat.qx[c] - lat.qx[a], wy = lat.qy[c] - lat.qy[a];
        return static_cast<double>(ux) * static_cast<double>(wy) - static_cast<double>(uy) * static_cast<double>(wx) > 0;
    };
    for (std::size_t s = 0; s < n; ++s) {
        bool fan = true;
        for (std::size_t k = 1; k + 1 < n && fan; ++k) fan = turns_left(poly[s], poly[(s + k) % n], poly[(s + k + 1) % n]);
        if (fan) {
            std::rotate(poly.begin(), poly.begin() + static_cast<std::ptrdiff_t>(s), poly.end());
            return;
        }
    }
}

}  // namespace

CellOutlines cell_outlines(const Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    const Grid& grid = r.grid;
    const Groups G = surface_groups(r);

    Lattice lat;
    lat.x0 = p.XMIN;
    lat.y0 = p.YMIN;
    lat.step = (static_cast<double>(g.XLEN) + g.YLEN) / static_cast<double>(std::int64_t{1} << OUTLINE_LATTICE_BITS);
    const double eps = lat.step;            // a corner this near a line lies on it
    const double same_line = 0.1 * g.GTOL;  // two lines this near at a base cell are one
    std::vector<std::vector<Edge>> sides(static_cast<std::size_t>(grid.NCELL) + 1);
    std::map<std::pair<int, int>, std::vector<Cut>> contests;

    for (int i = 1; i <= p.NDIVX; ++i)
        for (int j = 1; j <= p.NDIVY; ++j) {
            // The base cell as one piece; in no region, it is its own cell or none.
            const double x0 = p.XMIN + (i - 1) * static_cast<double>(g.DXB), x1 = p.XMIN + i * static_cast<double>(g.DXB);
            const double y0 = p.YMIN + (j - 1) * static_cast<double>(g.DYB), y1 = p.YMIN + j * static_cast<double>(g.DYB);
            std::vector<Poly> pieces{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
            const int ngroups = grid.IBASE(BASE_GROUPS, j, i);
            if (ngroups > 0) {
                // The lines that bound cells here: those of every group listed,
                // and where two listed regions overlap, the line or curve of equal depth.
                const Pt pc{0.5 * (x0 + x1), 0.5 * (y0 + y1)};
                std::vector<Cut> cuts;
                const int start = grid.IBASE(BASE_START, j, i);
                for (int n = start + 1; n <= start + ngroups; ++n) {
                    const int k1 = grid.INDIV(n);
                    for (const Cut& L : G.cuts[static_cast<std::size_t>(k1)]) add_cut(cuts, L, pc, same_line);
                    const int r1 = G.region[static_cast<std::size_t>(k1)];
                    for (int m = n + 1; m <= start + ngroups && r1 >= 0; ++m) {
                        const int k2 = grid.INDIV(m);
                        const int r2 = G.region[static_cast<std::size_t>(k2)];
                        if (r2 < 0 || k2 == k1) continue;
                        const auto key = std::minmax(k1, k2);
                        auto it = contests.find(key);
                        if (it == contests.end()) {
                            const bool meet_inside = overlap(G.regions[static_cast<std::size_t>(r1)].poly,
                                                             G.regions[static_cast<std::size_t>(r2)].poly) > 2.0 * g.GTOL;
                            it = contests.emplace(key, meet_inside ? contest_cuts(r, G, key.first, key.second)
                                                                   : std::vector<Cut>{}).first;
                        }
                        for (const Cut& L : it->second) add_cut(cuts, L, pc, same_line);
                    }
                }
                for (const Cut& L : cuts) cut_pieces(pieces, L, G, eps, g.GTOL);
            }

            // Each piece goes to the cell that the location rule gives its centroid.
            for (const Poly& P : pieces) {
                const Pt c = centroid(P);
                const int e = find_cell_ij(r, static_cast<float>(c.x), static_cast<float>(c.y), j, i);
                if (e <= 0) continue;
                const int C = grid.ICELL(FLOW_CELL, e);
                if (C <= 0) continue;
                std::vector<int> ids;
                for (const Pt& q : P) {
                    const int id = lat.point(q);
                    if (ids.empty() || ids.back() != id) ids.push_back(id);
                }
                while (ids.size() > 1 && ids.back() == ids.front()) ids.pop_back();
                if (ids.size() < 3) continue;
                auto& s = sides[static_cast<std::size_t>(C)];
                for (std::size_t k = 0; k < ids.size(); ++k) s.push_back({ids[k], ids[(k + 1) % ids.size()]});
            }
        }

    // Each cell's pieces merged into one outline.
    CellOutlines o;
    o.end.assign(static_cast<std::size_t>(grid.NCELL) + 1, 0);
    for (int C = 1; C <= grid.NCELL; ++C) {
        auto& s = sides[static_cast<std::size_t>(C)];
        std::vector<int> poly;
        if (s.size() == 4) {
            for (const Edge& e : s) poly.push_back(e.first);
        } else if (!s.empty()) {
            std::vector<std::vector<int>> loops = merge_pieces(lat, s);
            bool seamed = false;
            if (!loops.empty()) poly = join_loops(lat, std::move(loops), seamed);
            if (seamed) ++o.seamed;
            straighten(lat, poly, OUTLINE_STRAIGHT * g.GTOL / lat.step);
            start_fan(lat, poly);
        }
        std::vector<Edge>().swap(s);
        o.corners.insert(o.corners.end(), poly.begin(), poly.end());
        o.end[static_cast<std::size_t>(C)] = static_cast<int>(o.corners.size());
    }
    o.x.resize(lat.qx.size());
    o.y.resize(lat.qy.size());
    for (std::size_t k = 0; k < lat.qx.size(); ++k) {
        o.x[k] = lat.x0 + static_cast<double>(lat.qx[k]) * lat.step;
        o.y[k] = lat.y0 + static_cast<double>(lat.qy[k]) * lat.step;
    }
    return o;
}

double outline_area(const CellOutlines& o, int C) {
    double s = 0;
    const int b = o.end[static_cast<std::size_t>(C - 1)], e = o.end[static_cast<std::size_t>(C)];
    for (int k = b; k < e; ++k) {
        const int u = o.corners[static_cast<std::size_t>(k)];
        const int v = o.corners[static_cast<std::size_t>(k + 1 < e ? k + 1 : b)];
        s += o.x[static_cast<std::size_t>(u)] * o.y[static_cast<std::size_t>(v)] -
             o.x[static_cast<std::size_t>(v)] * o.y[static_cast<std::size_t>(u)];
    }
    return 0.5 * s;
}

}  // namespace vorta
