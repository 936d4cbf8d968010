// The options file "VORTA.CFG": units, air composition and surface-cell divisor.
#pragma once

#include <string>

#include "core/run.hpp"

namespace vorta {

// Reads the five options from `path`. A missing file gives the defaults, which
// are written as one line. A file that cannot be read as it stands (too few
// values, a value out of its range, percentages of O2, N2 and O that are
// negative or do not add up to 100) gives the defaults too, written over it,
// and a warning box through the kit that names the file, the line and what
// was expected. Returns true when the file was read as it stood.
bool read_options(Options& o, Kit& kit, const std::string& path = "VORTA.CFG");

}  // namespace vorta
