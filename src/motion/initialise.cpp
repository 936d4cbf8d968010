#include "motion/initialise.hpp"

#include "core/errors.hpp"

namespace vorta {

void initialise(Run&) { throw Fatal("initialise: not yet built"); }

}  // namespace vorta
