// Transient adaptive sub-cells for the choice of collision partners.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Sorts the molecules of cell C into NSC x NSC sub-cells; returns NSC
// (<= 1: no sub-cells, partners come from the whole cell).
int make_subcells(Run& r, int C);

}  // namespace vorta
