// Location of a point in the grid, and the small geometric rules that the grid
// and the moves share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "core/run.hpp"

namespace vorta {

// The regions of the surface groups as the location reads them (Grid::regions),
// from the geometry, the depths and the surfaces' points.
void set_group_regions(Run& r);

// Surface of surface group k: an element (k <= NSEL) or a vertex group.
inline int group_surface(const Geometry& g, int k) {
    return k <= g.NSEL ? g.IPTSF(g.ISEL(START_POINT, k)) : g.IPTSF(g.IVG(k - g.NSEL));
}

// The KIND_ bits of base cell (i, j) from its IBASE record.
inline std::uint8_t base_kind_of(const Grid& G, int i, int j) {
    const bool clear = G.IBASE(BASE_CODE, j, i) >= 1;
    std::uint8_t kind = clear ? KIND_CLEAR : 0;
    if (clear && G.IBASE(BASE_GROUPS, j, i) == 0) kind |= KIND_PLAIN;
    if (G.IBASE(BASE_START, j, i) != -1) kind |= KIND_OPEN;
    return kind;
}
// The KIND_ bits of every base cell (Grid::base_kind), the raster of the cells
// of those that surface regions reach (set_location_raster) and the plain boxes
// (set_plain_boxes): after the level codes, the group lists or the flow cells
// have changed.
void set_base_kinds(Run& r);

// The plain box of every flow cell (Grid::plain_box), from the base kinds, the
// raster and the flow cells of the base cells (none before the flow cells are
// numbered).
void set_plain_boxes(Run& r);

// The raster of the cells of the base cells that surface regions reach
// (Grid::location_raster), from the regions, the level codes and the layer tables.
void set_location_raster(Run& r);

// The cell that the raster of a base cell, starting at entry `at` of
// Grid::location_raster, holds for its square q (0 .. LOCATION_RASTER^2 - 1):
// CELL_VARIES where the cell may change within the square, CELL_VARIES - k
// where it changes only with the depth in group k.
inline int raster_cell(const Grid& G, int at, int q) {
    const int n = reinterpret_cast<const unsigned char*>(&G.location_raster(at))[q];
    return n == 0 ? CELL_VARIES : G.location_raster(at + LOCATION_SQUARE_WORDS + n - 1);
}

// The cell of (x, y) in base cell (i, j) from the surface regions that reach
// it, without the raster.
int search_regions(const Run& r, float x, float y, int j, int i);

// The cell of (x, y) in base cell (i, j) where the search would place it in
// the layers of surface group k, if in any region: k's layer at the point's
// depth, or the base cell's own cell when it lies outside k's region.
int group_layer_cell(const Run& r, float x, float y, int j, int i, int k);

// Where a point lies on the rasters of the base cells: its raster column a and
// row b counted from the section's corner, and the coordinates that lie before
// that corner (bit 0 for x, bit 1 for y). Each of x and y gives its own half,
// lane by lane.
struct RasterPlace {
    int a = 0, b = 0;
    int before_corner = 0;
};
[[gnu::always_inline]] inline RasterPlace raster_place(const Grid& G, F2 xy) {
    const F2 at_scale = (xy - F2::load(G.location_origin)) * F2::load(G.location_scale);
    RasterPlace p;
    at_scale.truncate(p.a, p.b);
    p.before_corner = greater(F2(0.0f), at_scale);
    return p;
}

// The cell of (x, y), at raster place p in base cell (i, j) whose raster starts
// at entry `at` (>= 0): its square's cell, else the layer of the one group
// whose depth decides it there, else the search (a point outside the base
// cell's raster, on the far side of a grid line by the tolerance, or a square
// where the cell varies).
[[gnu::always_inline]] inline int cell_in_raster(const Run& r, float x, float y, int j, int i, int at, RasterPlace p) {
    constexpr int R = LOCATION_RASTER;
    const int a = p.a - (i - 1) * R, b = p.b - (j - 1) * R;
    if (p.before_corner == 0 && static_cast<unsigned>(a) < R && static_cast<unsigned>(b) < R) {
        const int cell = raster_cell(r.grid, at, b * R + a);
        if (cell > CELL_VARIES) return cell;
        if (cell < CELL_VARIES) return group_layer_cell(r, x, y, j, i, CELL_VARIES - cell);
    }
    return search_regions(r, x, y, j, i);
}

// Geometric cell of the point (x, y): a base cell, a layer cell, or -1 when the
// point lies in no cell (inside a body or where the flow cannot reach).
int find_cell(const Run& r, float x, float y);
// The same when the caller knows the base cell (i along x, j along y): the
// raster when it settles the point, else the search. Inline, since the moves
// look up the cell of most sub-steps near a surface.
inline int find_cell_ij(const Run& r, float x, float y, int j, int i) {
    const Grid& G = r.grid;
    const int at = G.location_start(i, j);
    if (at < 0) return search_regions(r, x, y, j, i);
    return cell_in_raster(r, x, y, j, i, at, raster_place(G, F2(x, y)));
}

// Column i (along x) and row j (along y) of a base cell.
struct BaseCell {
    int i = 1, j = 1;
    bool operator==(const BaseCell&) const = default;
};

// The constants of the base-cell rule, x and y side by side: a move takes them
// once for a whole sweep of the store.
struct BaseCellRule {
    F2 origin;  // XMIN, YMIN [m]
    F2 gtol;    // GTOL [m]
    F2 ndiv;    // NDIVX, NDIVY
    F2 scale;   // NDIVX / XLEN, NDIVY / YLEN [1/m]
};

inline BaseCellRule base_cell_rule(const Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    return {F2(p.XMIN, p.YMIN), F2(g.GTOL), F2(static_cast<float>(p.NDIVX), static_cast<float>(p.NDIVY)),
            F2(static_cast<float>(p.NDIVX) / g.XLEN, static_cast<float>(p.NDIVY) / g.YLEN)};
}

// Base cell of the point xy, clamped to the working section; the GTOL shift puts
// a point on an interior grid line into the cell above or to the right of it.
inline BaseCell base_cell(const BaseCellRule& b, F2 xy) {
    int i, j;
    clamp((xy - b.origin + b.gtol) * b.scale + F2(1.0f), F2(1.0f), b.ndiv).truncate(i, j);
    return {i, j};
}
inline BaseCell base_cell(const Run& r, float x, float y) { return base_cell(base_cell_rule(r), F2(x, y)); }

// Base cells of the points a and c together: the arithmetic of base_cell for
// each, two points to a register.
inline void base_cells(const BaseCellRule& b, F2 a, F2 c, BaseCell& ba, BaseCell& bc) {
#if defined(__SSE2__)
    const F2 both = _mm_movelh_ps(a.v, c.v);  // the rule's constants hold x, y in both halves
    const __m128i n = _mm_cvttps_epi32(clamp((both - b.origin + b.gtol) * b.scale + F2(1.0f), F2(1.0f), b.ndiv).v);
    ba = {_mm_cvtsi128_si32(n), _mm_cvtsi128_si32(_mm_shuffle_epi32(n, 1))};
    bc = {_mm_cvtsi128_si32(_mm_shuffle_epi32(n, 2)), _mm_cvtsi128_si32(_mm_shuffle_epi32(n, 3))};
#else
    ba = base_cell(b, a);
    bc = base_cell(b, c);
#endif
}

// Number of base cell (i, j), which is also its geometric cell number.
inline int base_cell_number(const Run& r, int i, int j) { return (j - 1) * r.prob.NDIVX + i; }

// Index of base cell (i, j) in a 0-based temporary that holds one entry per
// base cell (NBASE entries): its base cell number less one.
inline std::size_t base_cell_index(const Run& r, int i, int j) {
    return static_cast<std::size_t>(base_cell_number(r, i, j) - 1);
}

// Value a x + b y + c of the line held in column k of a table whose first three
// rows are line coefficients (SEL, SELS, SELE, VGA, VGB): positive on the side
// of the region the line bounds.
inline float line_value(const Table<float, 2>& t, int k, float x, float y) {
    return t(LINE_A, k) * x + t(LINE_B, k) * y + t(LINE_C, k);
}

}  // namespace vorta
