// The output step and the run steering that its results drive: cell intervals
// and DTM, the approach to steady flow with the molecule scaling, the sample
// drift test and the sample resets.
#pragma once

#include "core/run.hpp"

namespace vorta {

class Ensemble;

// The numbers of simulated molecules that steer the run: the run's own, or in
// an ensemble the sums over its replicas, so that every replica decides alike.
struct MoleculeNumbers {
    double now = 0;              // NMOL
    double at_last_output = 0;   // NMINI
    double at_sample_start = 0;  // NMSI
    double allowance = 0;        // MEMMOL: the molecules the memory allowance provides
};
// The run's own molecule numbers.
MoleculeNumbers molecule_numbers(const Run& r);

// The output step: results and plot files, then the steering below in order,
// the redraw of the displays and the sample reset of an unsteady interval. In
// an ensemble the results are those of the samples of all its replicas merged,
// and the steering follows the ensemble's molecule numbers.
void output_results(Run& r, Ensemble* ensemble = nullptr);
// Half interval of every cell with an adequate sample from its mean collision
// time (NMVMCT moves per collision time, at most 2 DTMI); DTM becomes the
// smallest whole interval, at most twice its previous value.
void adapt_intervals(Run& r);
// Once the molecule number has settled, takes the flow as nearly steady:
// refines the time step and fills the memory allowance with molecules.
void approach_steady_flow(Run& r, const MoleculeNumbers& n);
// Earliest flow time [s] from which the steering can take the flow as steady:
// TSTEADY, or less while the approach is to come, since a settled molecule
// number brings it forward.
float earliest_steady_time(const Run& r);
// Simulated molecules once the approach to steady flow has filled the memory
// allowance with them; NMOL when it will not add any.
int molecules_after_approach(const Run& r);
// Starts a new sample when the molecule number has drifted too far from that at
// the start of the sample.
void check_sample_drift(Run& r, const MoleculeNumbers& n);
// Multiplies the number of simulated molecules by F (duplicating or thinning at
// random), scales the entry numbers to match and re-indexes.
void scale_molecules(Run& r, float F);

}  // namespace vorta
