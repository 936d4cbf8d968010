// Chemical reactions in collisions.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Offers an accepted collision of molecules L and M (species Ls, Ms) in cell C
// to the reactions of the pair. Returns true when a reaction occurred; then L
// and M (M may be the third body of a recombination), their species, the
// relative speed cr (and its square cr2) and the mass fractions muL, muM
// describe the pair whose post-collision state the collision now computes,
// with all internal energy to be redistributed. vcm is the centre-of-mass
// velocity [m/s] of the pair, that of the new pair after a recombination.
// Mass, momentum and energy (with the reaction's energy) are conserved.
bool react(Run& r, int C, int& L, int& M, int& Ls, int& Ms, float& cr2, float& cr, float (&vcm)[3], float& muL,
           float& muM);

// Removes from the store the molecules of cell C that recombinations of the
// current collision step consumed (their MREF slot stored negated), leaving the
// pending dissociation products in place.
void remove_consumed(Run& r, int C);

}  // namespace vorta
