#include "collide/results.hpp"

#include "core/errors.hpp"

namespace vorta {

void output_results(Run&) {}

}  // namespace vorta
