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
// Gathers the collision constants of every species pair (VHSPAIR) and builds
// the bounds (VHSBOUND, VHSKEY) of every pair whose pair data have changed since
// its bounds were built, or that has none yet.
void update_vhs_bounds(Gas& g);
// Vibrational collision number of a mode of characteristic temperature theta
// [K] and constants c1, c2, in a collision of energy ec [J] that makes et [J]
// available together with the mode's energy; omega of the pair.
float vib_collision_number(float theta, float c1, float c2, float ec, float et, float omega);
// Lower and upper bounds of the relaxation probability 1 / vib_collision_number,
// computed in single precision, for et in each band (VIB_BANDS pairs of floats
// into `bounds`) and any ec >= 0 and theta: the probability lies between them,
// the upper one included. A band without bounds gets 0 and infinity.
void vib_relaxation_bounds(float c1, float c2, float omega, float* bounds);
// Whether the mode relaxes with the random number u: u below its relaxation
// probability, decided from `bounds` (those of vib_relaxation_bounds for its
// constants) where they settle it.
bool vib_relaxes(const float* bounds, float u, float theta, float c1, float c2, float ec, float et, float omega);
// Builds the bounds (VIBBOUND, VIBKEY) of every vibrational mode and partner
// species whose constants have changed since its bounds were built, or that has
// none yet.
void update_vib_bounds(Gas& g);

}  // namespace vorta
