// Reaction tables of the reacting gas models.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Fills RSPEC, RNPROD, RPROD, NRPAIR and RLIST from the reaction input REACIN
// (the tables exist with one entry even when there are no reactions).
void build_reaction_tables(Run& r);
// Computes the reaction constant RDATA(REAC_CONST, N) of every reaction; needs SPAIR.
void set_reaction_constants(Run& r);

}  // namespace vorta
