// Initialisation of the flow at zero time.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Stream quantities, pair table, time step, entry numbers, the molecule store
// filled from the stream, schedule, output arrays and the first sample.
void initialise(Run& r);

}  // namespace vorta
