// The time loop of vorta-batch: progress lines, CSV rows, why the run stopped
// and the run totals.
#pragma once

#include <string>

#include "core/run.hpp"
#include "run/ensemble.hpp"

namespace vorta {

struct BatchLimits {
    int outputs = -1;            // stop after this many output intervals (< 0: no limit)
    double time = -1;            // stop at this flow time [s] (< 0: no limit)
    int steady_outputs = 10;     // default stop: steady for this many output intervals
    std::string csv;             // CSV file of the progress figures ("" none)
};

// Why the time loop ended.
enum class StopReason {
    steady,       // the flow has been steady for lim.steady_outputs output intervals
    outputs,      // lim.outputs output intervals are done
    time,         // the flow time has reached lim.time
    time_limit,   // the flow time has reached its limit TSTOP
    interrupted,  // Ctrl-C: the kit reported a close request
};

// When the run is expected to stop, as the start of the run says it: the
// limits given, or when the flow has been steady long enough, and the flow-time
// limit TSTOP where it may come first.
std::string expected_stop(const Run& r, const BatchLimits& lim);

// Runs the time loop until a limit is reached, the flow time reaches TSTOP or
// the kit reports a close request (Ctrl-C). Prints one progress line after
// every output (and writes it as a CSV row), then why the run stopped and the
// totals. Throws Fatal when the CSV file cannot be written.
// In an ensemble the figures are those of all replicas (the same on every
// one), the output merges their samples, and Ctrl-C stops every replica.
StopReason run_batch(Run& r, const BatchLimits& lim, Ensemble* ensemble = nullptr);

}  // namespace vorta
