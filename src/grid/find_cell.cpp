// Cell location: the base cell of a point, then the nearest surface group whose
// region holds it, and the layer of that group at the point's depth.
#include "grid/find_cell.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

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

namespace {

// The float of an ordered key, and the key of a float: the keys of the floats
// from -infinity to +infinity run up in the order of the floats.
inline float float_of_key(std::uint32_t k) {
    return std::bit_cast<float>((k & 0x80000000u) != 0 ? k & 0x7fffffffu : ~k);
}
inline std::uint32_t key_of_float(float f) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(f);
    return (u & 0x80000000u) != 0 ? ~u : u | 0x80000000u;
}

// The first float at which the base-cell rule gives column (lane 0) or row
// (lane 1) m or more: the rule is monotonic in each coordinate (every step of
// it rounds monotonically), so the floats of one column form one interval,
// whose start a bisection over the floats finds exactly.
float first_of_column(const BaseCellRule& rule, int lane, int m) {
    auto column = [&](float v) {
        const BaseCell c = base_cell(rule, lane == 0 ? F2(v, 0.0f) : F2(0.0f, v));
        return lane == 0 ? c.i : c.j;
    };
    std::uint32_t below = key_of_float(-INFINITY), at = key_of_float(INFINITY);  // column(below) < m <= column(at)
    while (at - below > 1) {
        const std::uint32_t mid = below + (at - below) / 2;
        (column(float_of_key(mid)) >= m ? at : below) = mid;
    }
    return float_of_key(at);
}

// The floats from which (lo) and up to which (hi, excluded) the base-cell rule
// gives each column (or row) 1 .. n, strictly inside the interval (a, b) of
// the working section: lo[k], hi[k] for k = 1 .. n.
void rule_intervals(const BaseCellRule& rule, int lane, int n, float a, float b, std::vector<float>& lo,
                    std::vector<float>& hi) {
    lo.assign(n + 2, 0.0f);
    hi.assign(n + 2, 0.0f);
    for (int k = 1; k <= n; ++k) {
        lo[k] = k > 1 ? std::max(first_of_column(rule, lane, k), std::nextafter(a, INFINITY))
                      : std::nextafter(a, INFINITY);
        hi[k] = k < n ? std::min(first_of_column(rule, lane, k + 1), b) : b;
    }
}

// The box of a cell without a plain base cell: in a base cell that surface
// regions reach but no element crosses, the largest block of raster squares
// that each hold one cell of that flow cell throughout. Its sides lie a
// sixteenth of a square inside the block's, far beyond the round-off of a
// point's square, so that every point of the box is located in the block: a
// sub-step there meets no element and stays in its cell, as the lookup would
// find. The block is kept within the base cell by the base-cell rule.
void set_region_boxes(Run& r, const std::vector<float>& x0, const std::vector<float>& x1,
                      const std::vector<float>& y0, const std::vector<float>& y1) {
    Grid& G = r.grid;
    const Problem& p = r.prob;
    constexpr int R = LOCATION_RASTER;
    constexpr double INSET = 1.0 / 16.0;  // of a square
    if (G.location_start.extent(0) != p.NDIVX || G.location_start.extent(1) != p.NDIVY) return;
    // Squares of each cell's box so far; a plain base cell's box is kept.
    std::vector<std::uint16_t> squares(G.NCELL + 1, 0);
    for (int C = 1; C <= G.NCELL; ++C)
        if (G.plain_box(1, C) < G.plain_box(3, C)) squares[C] = UINT16_MAX;
    const double ox = G.location_origin[0], oy = G.location_origin[1];
    const double sx = G.location_scale[0], sy = G.location_scale[1];
    int label[R][R], run[R];
    for (int j = 1; j <= p.NDIVY; ++j)
        for (int i = 1; i <= p.NDIVX; ++i) {
            const int at = G.location_start(i, j);
            if (at < 0 || (G.base_kind(i, j) & (KIND_CLEAR | KIND_PLAIN)) != KIND_CLEAR) continue;
            // The flow cell of each square (0: the cell may change, or none).
            for (int b = 0; b < R; ++b)
                for (int a = 0; a < R; ++a) {
                    const int e = raster_cell(G, at, b * R + a);
                    const int C = e >= 1 && e <= G.ICELL.extent(1) ? G.ICELL(FLOW_CELL, e) : 0;
                    label[b][a] = C >= 1 && C <= G.NCELL ? C : 0;
                }
            // Every band of rows b0 .. b1, and in it every run of columns a0 .. a1
            // whose squares all hold the same flow cell.
            const double ax = (i - 1) * R, ay = (j - 1) * R;
            for (int b0 = 0; b0 < R; ++b0) {
                std::copy(label[b0], label[b0] + R, run);
                for (int b1 = b0; b1 < R; ++b1) {
                    for (int a = 0; a < R; ++a)
                        if (run[a] != label[b1][a]) run[a] = 0;
                    for (int a0 = 0, a1 = 0; a0 < R; a0 = a1 + 1) {
                        for (a1 = a0; a1 + 1 < R && run[a1 + 1] == run[a0];) ++a1;
                        const int C = run[a0], area = (a1 - a0 + 1) * (b1 - b0 + 1);
                        if (C == 0 || area <= squares[C]) continue;
                        squares[C] = static_cast<std::uint16_t>(area);
                        G.plain_box(1, C) = std::max(x0[i], static_cast<float>(ox + (ax + a0 + INSET) / sx));
                        G.plain_box(2, C) = std::max(y0[j], static_cast<float>(oy + (ay + b0 + INSET) / sy));
                        G.plain_box(3, C) = std::min(x1[i], static_cast<float>(ox + (ax + a1 + 1 - INSET) / sx));
                        G.plain_box(4, C) = std::min(y1[j], static_cast<float>(oy + (ay + b1 + 1 - INSET) / sy));
                    }
                }
            }
        }
}

}  // namespace

void set_plain_boxes(Run& r) {
    Grid& G = r.grid;
    const Problem& p = r.prob;
    const BaseCellRule rule = base_cell_rule(r);
    G.plain_box.resize(4, G.NCELL);
    for (int C = 1; C <= G.NCELL; ++C) {
        G.plain_box(1, C) = G.plain_box(2, C) = INFINITY;
        G.plain_box(3, C) = G.plain_box(4, C) = -INFINITY;
    }
    if (G.NCELL < 1 || G.ICELL.extent(1) < p.NDIVX * p.NDIVY) return;  // no flow cells numbered yet
    std::vector<float> x0, x1, y0, y1;
    rule_intervals(rule, 0, p.NDIVX, p.XMIN, p.XMAX, x0, x1);
    rule_intervals(rule, 1, p.NDIVY, p.YMIN, p.YMAX, y0, y1);
    for (int j = 1; j <= p.NDIVY; ++j)
        for (int i = 1; i <= p.NDIVX; ++i) {
            if ((G.base_kind(i, j) & KIND_PLAIN) == 0) continue;
            const int C = G.ICELL(FLOW_CELL, base_cell_number(r, i, j));
            if (C < 1 || C > G.NCELL) continue;
            G.plain_box(1, C) = x0[i], G.plain_box(2, C) = y0[j];
            G.plain_box(3, C) = x1[i], G.plain_box(4, C) = y1[j];
        }
    set_region_boxes(r, x0, x1, y0, y1);
}

void set_base_kinds(Run& r) {
    Grid& G = r.grid;
    const int ndivx = r.prob.NDIVX, ndivy = r.prob.NDIVY;
    G.base_kind.resize(ndivx, ndivy);
    for (int j = 1; j <= ndivy; ++j)
        for (int i = 1; i <= ndivx; ++i) G.base_kind(i, j) = base_kind_of(G, i, j);
    set_location_raster(r);
    set_plain_boxes(r);
}

namespace {

// Depth of the point (x, y) in the region of group k, as a fraction of the
// region's depth: from the corner of a vertex group's wedge, from the line of
// an element's strip.
inline float group_depth(const Run& r, int k, float x, float y) {
    const auto& R = r.grid.regions;
    if (k > r.geom.NSEL) {
        const float dx = x - R(REGION_DEPTH_LINE, k), dy = y - R(REGION_DEPTH_LINE + 1, k);
        return std::sqrt(dx * dx + dy * dy) * R(REGION_PER_DEPTH, k);
    }
    return region_line(R, REGION_DEPTH_LINE, k, x, y) * R(REGION_PER_DEPTH, k);
}

// Whether a point at the fraction d of group k's depth lies in its region
// nearer than `best`: a strip's depth counts only in front of the element line
// (less a slack), a wedge's, the distance from its corner, always.
inline bool nearer(const Run& r, int k, float d, float best) { return (k > r.geom.NSEL || d > -DEPTH_SLACK) && d <= best; }

// The fraction of a region's depth beyond which a point lies outside it: the
// search's starting depth.
constexpr float BEYOND_REGIONS = 1.0f + DEPTH_SLACK;

// The layer cell of group k at the fraction d of its depth, from the lookup
// table at the thousandth of the depth.
inline int layer_cell(const Run& r, int k, float d) {
    int m = static_cast<int>(static_cast<float>(LAYER_STEPS) * d);
    m = m < 1 ? 1 : (m > LAYER_STEPS ? LAYER_STEPS : m);
    return r.grid.IPC(k) + r.grid.LAYIX(m, group_surface(r.geom, k));
}

// The cell of a point of base cell (i, j) in no region: the base cell itself,
// unless the flow cannot reach it.
inline int outside_regions(const Run& r, int j, int i) {
    return r.grid.IBASE(BASE_CODE, j, i) < 1 ? -1 : base_cell_number(r, i, j);
}

}  // namespace

int group_layer_cell(const Run& r, float x, float y, int j, int i, int k) {
    const float d = group_depth(r, k, x, y);
    return nearer(r, k, d, BEYOND_REGIONS) ? layer_cell(r, k, d) : outside_regions(r, j, i);
}

int search_regions(const Run& r, float x, float y, int j, int i) {
    const Grid& G = r.grid;
    const auto& R = G.regions;
    const float outside = -r.geom.GTOL;
    const int ngroups = G.IBASE(BASE_GROUPS, j, i);

    // Among the groups listed for the base cell, the one in whose region the
    // point lies at the smallest fraction of the depth (the last one on ties).
    float best = BEYOND_REGIONS;
    int chosen = 0;
    const int start = G.IBASE(BASE_START, j, i);
    for (int n = start + 1; n <= start + ngroups; ++n) {
        const int k = G.INDIV(n);
        if (!(region_line(R, REGION_START_SIDE, k, x, y) > outside && region_line(R, REGION_END_SIDE, k, x, y) > outside))
            continue;
        const float d = group_depth(r, k, x, y);
        if (nearer(r, k, d, best)) {
            best = d;
            chosen = k;
        }
    }
    return chosen == 0 ? outside_regions(r, j, i) : layer_cell(r, chosen, best);
}

namespace {

// Range [lo, hi] of a value over a square, widened by its round-off.
struct Span {
    double lo, hi;
};

// What the search makes of a test over a whole square: true or false at every
// point, or either.
enum class Over { always, never, either };

// The test value > bound over the span.
inline Over above(Span v, double bound) {
    if (v.lo > bound) return Over::always;
    if (v.hi <= bound) return Over::never;
    return Over::either;
}

// A square [x0, x1] x [y0, y1] of a base cell [m].
struct Square {
    double x0, x1, y0, y1;
    double reach() const { return std::max(std::fabs(x0), std::fabs(x1)) + std::max(std::fabs(y0), std::fabs(y1)); }
};

// Value of the line in rows row .. row + 2 of group k's record over the square.
Span line_span(const Table<float, 2, 10>& t, int row, int k, const Square& q) {
    const double a = t(row, k), b = t(row + 1, k), c = t(row + 2, k);
    const double ax0 = a * q.x0, ax1 = a * q.x1, by0 = b * q.y0, by1 = b * q.y1;
    const double lo = std::min(ax0, ax1) + std::min(by0, by1) + c, hi = std::max(ax0, ax1) + std::max(by0, by1) + c;
    const double e = LOCATION_ROUNDING * (std::fabs(a) * std::max(std::fabs(q.x0), std::fabs(q.x1)) +
                                          std::fabs(b) * std::max(std::fabs(q.y0), std::fabs(q.y1)) + std::fabs(c));
    return {lo - e, hi + e};
}

// Depth of group k (as a fraction of its depth scale) over the square.
Span depth_span(const Run& r, int k, const Square& q) {
    const auto& R = r.grid.regions;
    const double per = R(REGION_PER_DEPTH, k);
    if (k <= r.geom.NSEL) {
        const Span v = line_span(R, REGION_DEPTH_LINE, k, q);
        const double lo = std::min(v.lo * per, v.hi * per), hi = std::max(v.lo * per, v.hi * per);
        const double e = LOCATION_ROUNDING * std::max(std::fabs(lo), std::fabs(hi));
        return {lo - e, hi + e};
    }
    // Distance from the corner of a wedge: nearest and farthest points of the square.
    const double px = R(REGION_DEPTH_LINE, k), py = R(REGION_DEPTH_LINE + 1, k);
    const double nx = std::clamp(px, q.x0, q.x1) - px, ny = std::clamp(py, q.y0, q.y1) - py;
    const double fx = std::max(std::fabs(q.x0 - px), std::fabs(q.x1 - px));
    const double fy = std::max(std::fabs(q.y0 - py), std::fabs(q.y1 - py));
    const double near = std::sqrt(nx * nx + ny * ny) * per, far = std::sqrt(fx * fx + fy * fy) * per;
    const double lo = std::min(near, far), hi = std::max(near, far);
    const double e = LOCATION_ROUNDING * (std::fabs(far) + (q.reach() + std::fabs(px) + std::fabs(py)) * std::fabs(per));
    return {lo - e, hi + e};
}

// The cell that search_regions finds for every point of the square in base
// cell (i, j), or CELL_VARIES when that cell may change within the square. It
// follows the search: the groups whose regions hold the point, the one of the
// least depth among them (the last one on ties) when that depth is within the
// region, and its layer at that depth. Where the cell varies only with the
// depth in one group, CELL_VARIES - k for that group k: the group shallower
// than every other that holds the square, whose layer varies, or the only one
// that holds it, which also takes the points in front of its element line or
// short of the end of its region.
int square_cell(const Run& r, int i, int j, const Square& q) {
    const Grid& G = r.grid;
    const auto& R = G.regions;
    const double outside = -static_cast<double>(r.geom.GTOL);
    const double slack = static_cast<double>(DEPTH_SLACK);
    const int start = G.IBASE(BASE_START, j, i), ngroups = G.IBASE(BASE_GROUPS, j, i);
    // The groups that hold every point (a strip perhaps only in part: where the
    // point lies in front of its element line), and among them the one
    // shallower than all the others throughout, if there is one.
    std::vector<Span> held;
    bool in_part = false;
    std::size_t least = 0;
    int winner = 0;
    for (int n = start + 1; n <= start + ngroups; ++n) {
        const int k = G.INDIV(n);
        const Over in = above(line_span(R, REGION_START_SIDE, k, q), outside);
        const Over in_end = above(line_span(R, REGION_END_SIDE, k, q), outside);
        if (in == Over::never || in_end == Over::never) continue;
        const Span d = depth_span(r, k, q);
        const Over front = k <= r.geom.NSEL ? above(d, -slack) : Over::always;
        if (front == Over::never) continue;
        if (in == Over::either || in_end == Over::either) return CELL_VARIES;
        in_part = in_part || front == Over::either;
        if (winner == 0 || d.hi < held[least].lo) {
            winner = k;
            least = held.size();
        }
        held.push_back(d);
    }
    for (std::size_t h = 0; h < held.size(); ++h)
        if (winner != 0 && h != least && !(held[least].hi < held[h].lo)) return CELL_VARIES;
    if (in_part && held.size() > 1) return CELL_VARIES;
    const double first = static_cast<double>(BEYOND_REGIONS);
    if (winner == 0 || held[least].lo > first) return outside_regions(r, j, i);
    const Span d = held[least];
    if (in_part || d.hi > first) return CELL_VARIES - winner;
    // The layer steps the depth can fall in (the step's product rounded as well);
    // one layer must hold them all.
    const double e = LOCATION_ROUNDING * LAYER_STEPS * (1.0 + std::max(std::fabs(d.lo), std::fabs(d.hi)));
    auto step = [](double t) { return std::clamp(static_cast<int>(t), 1, LAYER_STEPS); };
    const int m0 = step(LAYER_STEPS * d.lo - e), m1 = step(LAYER_STEPS * d.hi + e);
    const int surface = group_surface(r.geom, winner);
    for (int m = m0 + 1; m <= m1; ++m)
        if (G.LAYIX(m, surface) != G.LAYIX(m0, surface)) return CELL_VARIES - winner;
    return G.IPC(winner) + G.LAYIX(m0, surface);
}

}  // namespace

void set_location_raster(Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    Grid& G = r.grid;
    constexpr int R = LOCATION_RASTER;
    G.location_origin[0] = p.XMIN;
    G.location_origin[1] = p.YMIN;
    G.location_scale[0] = static_cast<float>(p.NDIVX * R) / g.XLEN;
    G.location_scale[1] = static_cast<float>(p.NDIVY * R) / g.YLEN;
    G.location_start.resize(p.NDIVX, p.NDIVY);
    // A square reaches LOCATION_SQUARE_MARGIN of its width beyond its sides, in
    // the single precision scale that the location reads.
    const double sx = G.location_scale[0], sy = G.location_scale[1];
    std::vector<int> raster, cells;
    for (int j = 1; j <= p.NDIVY; ++j)
        for (int i = 1; i <= p.NDIVX; ++i) {
            const bool reached = G.IBASE(BASE_GROUPS, j, i) > 0 && G.IBASE(BASE_START, j, i) != -1;
            G.location_start(i, j) = reached ? 1 + static_cast<int>(raster.size()) : -1;
            if (!reached) continue;
            // The base cell's block: the squares' numbers in its list of cells (0:
            // the cell varies), then that list.
            unsigned char squares[R * R];
            cells.clear();
            for (int b = 0; b < R; ++b)
                for (int a = 0; a < R; ++a) {
                    const double u = (i - 1) * R + a, v = (j - 1) * R + b;
                    const Square q{p.XMIN + (u - LOCATION_SQUARE_MARGIN) / sx, p.XMIN + (u + 1 + LOCATION_SQUARE_MARGIN) / sx,
                                   p.YMIN + (v - LOCATION_SQUARE_MARGIN) / sy, p.YMIN + (v + 1 + LOCATION_SQUARE_MARGIN) / sy};
                    int cell = square_cell(r, i, j, q);
                    auto known = std::find(cells.begin(), cells.end(), cell);
                    if (cell != CELL_VARIES && known == cells.end()) {
                        if (cells.size() < static_cast<std::size_t>(LOCATION_RASTER_CELLS)) known = cells.insert(cells.end(), cell);
                        else cell = CELL_VARIES;  // no byte left to number it: searched for
                    }
                    squares[b * R + a] =
                        cell == CELL_VARIES ? 0 : static_cast<unsigned char>(known - cells.begin() + 1);
                }
            const std::size_t block = raster.size();
            raster.resize(block + LOCATION_SQUARE_WORDS);
            std::memcpy(&raster[block], squares, sizeof squares);
            raster.insert(raster.end(), cells.begin(), cells.end());
        }
    G.location_raster.resize(std::max<int>(1, static_cast<int>(raster.size())));
    std::copy(raster.begin(), raster.end(), &G.location_raster(1));
}

}  // namespace vorta
