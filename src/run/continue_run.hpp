// Continuing a stored run, for both front ends: the run state from the
// restart files, the display settings put back to their defaults, and the
// console questions of a run stored without the window.
#pragma once

#include <iosfwd>

#include "core/run.hpp"
#include "run/restart.hpp"

namespace vorta {

// Puts every display setting back to its default except the output units, the
// output-file number, the streamline points and the reference length or area;
// `keep_half` keeps the half shown too (a new run, whose initialisation set it).
void reset_display_settings(Display& d, bool keep_half);

// Restores the run from the newest complete set of restart files (Fatal when
// there is none), resets the display settings, and, for a run stored with the
// windowed-mode flag 0, asks on `in`/`out` whether to start a new sample, with
// how many moves per mean collision time, and with what density and number of
// molecules. An answer that cannot be read counts as 0 (keep as it is).
RestartSet continue_run(Run& r, std::istream& in, std::ostream& out);

}  // namespace vorta
