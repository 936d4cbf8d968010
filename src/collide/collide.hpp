// Binary collisions with internal energy exchange.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Collisions of one time step in every cell whose time has fallen behind.
void collide(Run& r);
// Energy fraction x in [0, 1) with density proportional to x^a (1-x)^b.
float lb_ratio(Run& r, float a, float b);
// Lower and upper bounds of c_r (base / c_r^2)^expo, computed in single
// precision, for c_r^2 in each band (VHS_BANDS pairs of floats into `bounds`):
// every such value within the single-precision normal range lies strictly between
// them, by VHS_BOUND_MARGIN. A band without bounds gets 0 and infinity.
void vhs_power_bounds(float base, float expo, float* bounds);
// Builds the bounds (VHSBOUND, VHSKEY) of every species pair whose pair data
// have changed since its bounds were built, or that has none yet.
void update_vhs_bounds(Gas& g);

}  // namespace vorta
