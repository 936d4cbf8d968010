// The problem data file "ZARND.DAT" and its summary "ZARND.TXT".
#pragma once

#include <string>

#include "core/run.hpp"

namespace vorta {

// Reads the problem data file into the run state and writes its summary.
// Throws Fatal naming the file, the line and what was expected on bad data.
void read_problem_data(Run& r, const std::string& data_path = "ZARND.DAT",
                       const std::string& summary_path = "ZARND.TXT");

}  // namespace vorta
