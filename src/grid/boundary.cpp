#include "grid/cells.hpp"

#include "core/errors.hpp"

namespace vorta {

void set_boundary_points(Run&) {}
CellPair surface_point_cells(const Run&, int) { return {}; }

}  // namespace vorta
