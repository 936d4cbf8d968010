// Cell levels, layer cells, cell geometry and boundary outlines.
#pragma once

#include <string>

#include "core/run.hpp"

namespace vorta {

// Element lists of base cells and the level codes of the base cells.
void set_levels(Run& r);
// Group lists, cell numbering, layer table, cell geometry and flow cells, then
// the boundary points.
void set_cells(Run& r);
// Second half of set_cells: areas, volumes, centroids and limits of the cells
// measured with find_cell, the flow cells and RCELL, then the boundary points.
void set_cell_geometry(Run& r);
// Outline of the flow region and of every closed body, with the cells beside each point.
void set_boundary_points(Run& r);

struct CellPair {
    int c1 = 0, c2 = 0;
};
// Cells beside the element that starts and the one that ends at surface point g.
CellPair surface_point_cells(const Run& r, int g);

// The whole grid of a new run: set_surfaces, set_levels and set_cells in order.
void build_grid(Run& r);
// One line describing the grid: base cells, cells, flow cells, surface elements,
// vertex groups, entry elements and boundary points.
std::string grid_summary(const Run& r);

}  // namespace vorta
