// Writing a case description as a case file, in the layout of the
// demonstration cases, so that a case defined in the window can be run again
// by either program (vorta-batch --case).
#pragma once

#include <iosfwd>
#include <string>

#include "problem/setup.hpp"

namespace vorta {

// Writes case `c` with the title line `title`; every real is written in its
// shortest form that reads back to the same single-precision value.
void write_case(std::ostream& out, const CaseDescription& c, const std::string& title);
// The same through a temporary file renamed over `path`; throws Fatal naming
// the file and the reason when it cannot be written.
void save_case(const std::string& path, const CaseDescription& c, const std::string& title);

}  // namespace vorta
