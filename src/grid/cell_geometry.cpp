// Cell geometry: area, volume, centroid and limits of every cell, measured by
// locating a fine lattice of sample points where surface regions overlap a base
// cell and computed exactly elsewhere; then the flow cells and their records.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"

namespace vorta {

namespace {

// Measures of one cell while it is sampled.
struct CellMeasure {
    double vol = 0;             // area x unit width, or volume of revolution [m3]; < 0 outside the disturbance
    double sx = 0, sy = 0;      // sums of x dA and y dA [m3]
    float xlo, xhi, ylo, yhi;   // limits [m], starting inverted
    double area = 0;            // [m2]; -1 for a base cell the flow cannot reach
};

// Volume of the working section outside the region that a flow-disturbance
// boundary cuts off: the base cells still open to the flow [m3].
double open_section_volume(const Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    double volume = 0;
    for (int i = 1; i <= p.NDIVX; ++i)
        for (int j = 1; j <= p.NDIVY; ++j) {
            if (r.grid.IBASE(BASE_START, j, i) == -1) continue;
            const double area = static_cast<double>(g.DXB) * g.DYB;
            const double yc = p.YMIN + (j - 0.5) * g.DYB;
            volume += p.IAXI == 1 ? 2.0 * PI * yc * area : area;
        }
    return volume;
}

// Surfaces drawn in the wrong direction put the flow inside the bodies: the
// flow region is then a small part of the section, and the run would compute
// the flow inside them without a word. Warn the user with the likely cause.
void warn_small_flow_region(Run& r, double flow_volume) {
    const double open = open_section_volume(r);
    if (!(open > 0.0) || flow_volume >= SMALL_FLOW_REGION * open) return;
    const int percent = static_cast<int>(std::lround(100.0 * flow_volume / open));
    r.kit->message_box("Geometry Warning",
                       "The flow region is only " + std::to_string(percent) +
                           " % of the working section. The flow lies to the right of the segments of a surface "
                           "in the order they are given, so a body is outlined anticlockwise: a surface given in "
                           "the reverse order puts the flow inside the body.",
                       ICON_WARNING);
}

}  // namespace

void set_cell_geometry(Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    Grid& G = r.grid;
    const bool axi = p.IAXI == 1;

    r.kit->text(100, 2400, "Calculating cell coordinates, limits and volumes");
    r.kit->end_line();
    r.kit->text(100, 2700, "Please wait.........");
    r.kit->end_line();

    std::vector<CellMeasure> cm;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE ICELL", [&] {
        cm.assign(static_cast<std::size_t>(G.NGCELL + 1), CellMeasure{0, 0, 0, p.XMAX, p.XMIN, p.YMAX, p.YMIN, 0});
    });
    constexpr int N = CELL_SAMPLES;
    const float dx = g.DXB / N, dy = g.DYB / N;
    const double dA = static_cast<double>(g.DXB) * g.DYB / (N * N);
    const BaseCellRule rule = base_cell_rule(r);
    // A row of samples of a base cell: y, its base cell row and raster place,
    // its terms of the sums and its limits.
    struct SampleRow {
        float y;
        int j;
        RasterPlace place;
        double ydA, volume;  // y dA, and 2 pi y dA of a volume of revolution
        float lo, hi;
    };
    std::array<SampleRow, N + 1> rows{};
    G.LEVSG = 0;

    for (int i = 1; i <= p.NDIVX; ++i) {
        poll_close(r);
        for (int j = 1; j <= p.NDIVY; ++j) {
            const float x0 = p.XMIN + static_cast<float>(i - 1) * g.DXB, x1 = x0 + g.DXB;
            const float y0 = p.YMIN + static_cast<float>(j - 1) * g.DYB, y1 = y0 + g.DYB;
            const int code = G.IBASE(BASE_CODE, j, i);
            if (G.IBASE(BASE_GROUPS, j, i) == 0) {
                // No surface region here: the base cell is exact, or no cell when
                // the location rule gives none of its points a cell.
                CellMeasure& c = cm[static_cast<std::size_t>(base_cell_number(r, i, j))];
                if (code < 1) {
                    c.area = -1.0;
                    continue;
                }
                c.area = static_cast<double>(g.DXB) * g.DYB;
                c.vol = axi ? static_cast<double>(PI) * (y0 + y1) * c.area : c.area;
                if (G.IBASE(BASE_START, j, i) == -1) c.vol = -c.vol;
                c.sx = 0.5 * (static_cast<double>(x0) + x1) * c.area;
                c.sy = 0.5 * (static_cast<double>(y0) + y1) * c.area;
                c.xlo = x0;
                c.xhi = x1;
                c.ylo = y0;
                c.yhi = y1;
                continue;
            }
            // Overlapped by surface regions: measure each cell with N x N located
            // samples. The location's arithmetic is lane by lane, so that a
            // sample's base cell and raster place are its column's in x and its
            // row's in y, each found once. Most samples fall in the cell of the
            // sample before: the measures of that cell are held in c while they
            // do, and added to in the same order as in the table, so that the
            // sums are the same.
            G.LEVSG = std::max(G.LEVSG, code);
            for (int l = 1; l <= N; ++l) {
                const float y = y0 + (static_cast<float>(l) - 0.5f) * dy;
                const F2 at(x0, y);
                rows[l] = {y, base_cell(rule, at).j, raster_place(G, at), y * dA,
                           static_cast<double>(TWOPI) * y * dA, y - 0.5f * dy, y + 0.5f * dy};
            }
            int held = 0;  // the cell whose measures c holds
            CellMeasure c{};
            auto keep = [&] {
                if (!axi) c.vol = c.area;  // as each sample sets it
                cm[static_cast<std::size_t>(held)] = c;
            };
            for (int k = 1; k <= N; ++k) {
                const float x = x0 + (static_cast<float>(k) - 0.5f) * dx;
                const F2 at(x, y0);
                const int bi = base_cell(rule, at).i;
                const RasterPlace column = raster_place(G, at);
                const double xdA = x * dA;
                const float left = x - 0.5f * dx, right = x + 0.5f * dx;
                for (int l = 1; l <= N; ++l) {
                    const SampleRow& row = rows[l];
                    const float y = row.y;
                    const int start = G.location_start(bi, row.j);
                    const RasterPlace place{column.a, row.place.b,
                                            (column.before_corner & 1) | (row.place.before_corner & 2)};
                    const int e = start < 0 ? search_regions(r, x, y, row.j, bi)
                                            : cell_in_raster(r, x, y, row.j, bi, start, place);
                    if (e <= 0) continue;
                    if (e != held) {
                        if (held > 0) keep();
                        held = e;
                        c = cm[static_cast<std::size_t>(e)];
                    }
                    c.area += dA;
                    if (axi) c.vol += row.volume;
                    c.sx += xdA;
                    c.sy += row.ydA;
                    c.xlo = std::min(c.xlo, left);
                    c.xhi = std::max(c.xhi, right);
                    c.ylo = std::min(c.ylo, row.lo);
                    c.yhi = std::max(c.yhi, row.hi);
                }
            }
            if (held > 0) keep();
        }
    }
    poll_close(r);

    // The group of every cell (0 for the base cells), in the order of IPC.
    int e = 0;
    for (; e < g.NBASE; ++e) G.ICELL(GROUP, e + 1) = 0;
    for (int k = 1; k <= g.NSGRP; ++k) {
        const int s = k <= g.NSEL ? g.IPTSF(g.ISEL(START_POINT, k)) : g.IPTSF(g.IVG(k - g.NSEL));
        for (int l = 1; l <= p.NLAY(s); ++l) G.ICELL(GROUP, ++e) = k;
    }

    // Flow cells: every cell of at least half a sample area.
    double total = 0;
    G.NCELL = 0;
    for (e = 1; e <= G.NGCELL; ++e) {
        const CellMeasure& c = cm[static_cast<std::size_t>(e)];
        if (c.vol > 0) total += c.vol;
        G.ICELL(FLOW_CELL, e) = c.area < MIN_FLOW_CELL_SAMPLES * dA ? 0 : ++G.NCELL;
    }

    // The total flow volume, in cubic metres or cubic feet.
    const std::string label = "The total flow volume is";
    const int w = r.kit->text_width(label);
    const bool feet = r.opt.IUNITS == 2;
    r.kit->text(100, 2400, label);
    r.kit->text(100 + w + 150, 2400, fmt::general(feet ? total / 0.02831685 : total, 13, 6));
    r.kit->text(100 + w + 1200, 2400, feet ? "cubic feet" : "cubic metres");
    r.kit->end_line();
    warn_small_flow_region(r, total);

    // Cell records and the per-cell tables of the molecules, samples and collisions.
    const int NCELL = G.NCELL;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE RCELL", [&] {
        G.RCELL.resize(12, NCELL);
        r.store.KCELL.resize(3, NCELL);
        r.sums.FSUM.resize(Range(0, r.gas.MAXVIB + 8), NCELL, r.gas.NSPEC);
        r.sums.CWSUM.resize(NCELL);
        r.sums.CNCOL.resize(NCELL);
        r.sums.CSEP.resize(NCELL);
    });
    for (e = 1; e <= G.NGCELL; ++e) {
        const int c = G.ICELL(FLOW_CELL, e);
        if (c == 0) continue;
        const CellMeasure& m = cm[static_cast<std::size_t>(e)];
        G.RCELL(VOLUME, c) = static_cast<float>(m.vol);
        G.RCELL(CENTROID_X, c) = static_cast<float>(m.sx / m.area);
        G.RCELL(CENTROID_Y, c) = static_cast<float>(m.sy / m.area);
        G.RCELL(CELL_XMIN, c) = m.xlo;
        G.RCELL(CELL_XMAX, c) = m.xhi;
        G.RCELL(CELL_YMIN, c) = m.ylo;
        G.RCELL(CELL_YMAX, c) = m.yhi;
        G.RCELL(AREA_RATIO, c) = static_cast<float>(m.area / ((static_cast<double>(m.yhi) - m.ylo) *
                                                             (static_cast<double>(m.xhi) - m.xlo)));
    }
    poll_close(r);
    set_boundary_points(r);
}

}  // namespace vorta
