#include "collide/subcells.hpp"

#include "core/errors.hpp"

namespace vorta {

int make_subcells(Run&, int) { return 0; }

}  // namespace vorta
