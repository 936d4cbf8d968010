// One step of the time loop.
#pragma once

#include "core/run.hpp"

namespace vorta {

// What one step of the time loop did.
struct StepReport {
    bool sampled = false;  // the flowfield was sampled
    bool output = false;   // results were computed (and plot files written)
    bool finished = false; // the flow time has reached its limit TSTOP
};

class Ensemble;

// One step of the time loop: advance the flow time by DTM, poll the window,
// enter stream molecules, move, collide, and sample and output when due; an
// output writes the restart files. In an ensemble the output merges the
// samples of every replica, and the restart files go to the replica's own
// directory.
// A front end calls it repeatedly and may show the run between calls.
StepReport time_step(Run& r, Ensemble* ensemble = nullptr);

}  // namespace vorta
