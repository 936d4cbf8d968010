// The options file "VORTA.CFG": units, air composition and surface-cell divisor.
#pragma once

#include <string>

#include "core/run.hpp"

namespace vorta {

// Reads the five options from `path`. A missing, short or unreadable file (or
// values out of their range) gives the defaults, which are then written back as
// one line. Returns true when the file was read as it stood.
bool read_options(Options& o, const std::string& path = "VORTA.CFG");

}  // namespace vorta
