#include "collide/sample.hpp"

#include "core/errors.hpp"

namespace vorta {

void sample_flow(Run&) {}

}  // namespace vorta
