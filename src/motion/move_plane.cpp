#include "motion/move.hpp"

#include "core/errors.hpp"

namespace vorta {

void move_molecules(Run&) { throw Fatal("move_molecules: not yet built"); }
void move_plane(Run&, int&, int&, float& T) { T = 0; }
float side_check(Run&, int, float&, float, float&, float) { return 1.1f; }
float cross_element(const Run&, int, float, float, float, float) { return 1.2f; }

}  // namespace vorta
