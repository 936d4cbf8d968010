// Sampling of the flowfield.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Adds every molecule to the flowfield sums and records a history point.
void sample_flow(Run& r);

}  // namespace vorta
