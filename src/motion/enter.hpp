// Entry of stream molecules at stream sides.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Adds the stream molecules of every entry interval that has passed.
void enter(Run& r);

}  // namespace vorta
