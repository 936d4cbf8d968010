// Location of a point in the grid.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Geometric cell of the point (x, y): a base cell, a layer cell, or -1 when the
// point lies in no cell (inside a body or where the flow cannot reach).
int find_cell(const Run& r, float x, float y);
// The same when the caller knows the base cell (i along x, j along y).
int find_cell_ij(const Run& r, float x, float y, int j, int i);

}  // namespace vorta
