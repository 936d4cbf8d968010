// The run driver: window polls between set-up phases and the time loop.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Takes one pending window event; throws Closed when it was a close request.
void poll_close(Run& r);

}  // namespace vorta
