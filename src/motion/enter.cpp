#include "motion/enter.hpp"

#include "core/errors.hpp"

namespace vorta {

void enter(Run&) {}

}  // namespace vorta
