// Entry of stream molecules at stream sides.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Adds the stream molecules that have crossed the stream sides since the last
// entry (TNXENT - TENT), up to the flow time, each where it would be now. The
// time loop calls it at every step; TNXENT then stands one entry interval
// after the flow time.
void enter(Run& r);

}  // namespace vorta
