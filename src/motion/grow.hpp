// Growth of the molecule store and scaling of the molecule number.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Enlarges the store to INT(MNM * F) molecules (and MREF to six times that),
// keeping every molecule, list slot and cell block at its index.
void extend_mnm(Run& r, float F);
// Multiplies the number of simulated molecules by F (duplicating or thinning at
// random), scales the entry numbers to match and re-indexes.
void scale_molecules(Run& r, float F);

}  // namespace vorta
