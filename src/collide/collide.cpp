#include "collide/collide.hpp"

#include "core/errors.hpp"

namespace vorta {

void collide(Run&) {}
float lb_ratio(Run&, float, float) { return 0; }

}  // namespace vorta
