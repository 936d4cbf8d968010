// The time loop of vorta-batch: progress lines, CSV rows and run totals.
#pragma once

#include <string>

#include "core/run.hpp"

namespace vorta {

struct BatchLimits {
    int outputs = -1;            // stop after this many output intervals (< 0: no limit)
    double time = -1;            // stop at this flow time [s] (< 0: no limit)
    int steady_outputs = 10;     // default stop: steady for this many output intervals
    std::string csv;             // CSV file of the progress figures ("" none)
};

// Runs the time loop until a limit is reached, the flow time reaches TSTOP or
// the user presses Ctrl-C (the run then ends cleanly after the current step).
// Prints one progress line after every output and the totals at the end.
void run_batch(Run& r, const BatchLimits& lim);

}  // namespace vorta
