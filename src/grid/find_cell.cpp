#include "grid/find_cell.hpp"

#include "core/errors.hpp"

namespace vorta {

int find_cell(const Run&, float, float) { return -1; }
int find_cell_ij(const Run&, float, float, int, int) { return -1; }

}  // namespace vorta
