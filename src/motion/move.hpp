// The move scheduler and the plane move.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Moves every molecule whose time lags the flow time by more than half its cell's interval.
void move_molecules(Run& r);
// Moves molecule N of cell C through time T in sub-steps, as the scheduler moves
// it through an interval (N and C follow the molecule; a removed molecule ends
// the move). The molecule's clock is left as it is.
void advance_molecule(Run& r, int& N, int& C, float T);
// One sub-step of molecule N in cell C for at most time T (all may change).
void move_plane(Run& r, int& N, int& C, float& T);
// Working-section sides for a plane sub-step; returns the fraction f of the
// sub-step (NO_SIDE: no side met, -1 leaving, else the reflection point).
float side_check(Run& r, int N, float& x1, float dx, float& y1, float dy);
// Fraction of the sub-step at which the path meets element s, NO_HIT when it does not.
float cross_element(const Run& r, int s, float x0, float y0, float dx, float dy);

}  // namespace vorta
