// Macroscopic results, plot files and run steering at each output.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Surface and flow properties, plot files, cell intervals and DTM, the approach
// to steady flow, the sample drift test and the sample reset.
void output_results(Run& r);

}  // namespace vorta
