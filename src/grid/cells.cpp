#include "grid/cells.hpp"

#include "core/errors.hpp"

namespace vorta {

void set_cells(Run&) { throw Fatal("set_cells: not yet built"); }

}  // namespace vorta
