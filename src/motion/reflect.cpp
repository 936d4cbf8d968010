#include "motion/reflect.hpp"

#include "core/errors.hpp"

namespace vorta {

void reflect_plane(Run&, int, int) {}
void reflect_axi(Run&, int, int, float, float, float, float, float) {}

}  // namespace vorta
