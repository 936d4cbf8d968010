#include "grid/cells.hpp"

#include "core/errors.hpp"

namespace vorta {

void set_levels(Run&) { throw Fatal("set_levels: not yet built"); }

}  // namespace vorta
