// Macroscopic results and plot files at each output.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Counts the output, computes the surface properties VARS and the flow
// properties VAR from the sampling sums, marks in IC the cells whose sample is
// adequate, and writes the plot files when they are switched on.
void compute_results(Run& r);

}  // namespace vorta
