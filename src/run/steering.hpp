// The output step and the run steering that its results drive: cell intervals
// and DTM, the approach to steady flow with the molecule scaling, the sample
// drift test and the sample resets.
#pragma once

#include "core/run.hpp"

namespace vorta {

// The output step: results and plot files, then the steering below in order,
// the redraw of the displays and the sample reset of an unsteady interval.
void output_results(Run& r);
// Half interval of every cell with an adequate sample from its mean collision
// time (NMVMCT moves per collision time, at most 2 DTMI); DTM becomes the
// smallest whole interval, at most twice its previous value.
void adapt_intervals(Run& r);
// Once the molecule number has settled, takes the flow as nearly steady:
// refines the time step and fills the memory allowance with molecules.
void approach_steady_flow(Run& r);
// Earliest flow time [s] from which the steering can take the flow as steady:
// TSTEADY, or less while the approach is to come, since a settled molecule
// number brings it forward.
float earliest_steady_time(const Run& r);
// Simulated molecules once the approach to steady flow has filled the memory
// allowance with them; NMOL when it will not add any.
int molecules_after_approach(const Run& r);
// Starts a new sample when the molecule number has drifted too far from that at
// the start of the sample.
void check_sample_drift(Run& r);
// Multiplies the number of simulated molecules by F (duplicating or thinning at
// random), scales the entry numbers to match and re-indexes.
void scale_molecules(Run& r, float F);

}  // namespace vorta
