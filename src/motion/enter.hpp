// Entry of stream molecules at stream sides.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Adds the stream molecules that have crossed the stream sides since the last
// entry, up to the flow time, each where it would be now; the next entry falls
// due one entry interval later.
void enter(Run& r);

}  // namespace vorta
