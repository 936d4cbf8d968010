// Binary collisions with internal energy exchange.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Collisions of one time step in every cell whose time has fallen behind.
void collide(Run& r);
// Energy fraction x in [0, 1) with density proportional to x^a (1-x)^b.
float lb_ratio(Run& r, float a, float b);

}  // namespace vorta
