// The set-up chain of a new run, shared by both front ends: the case, the
// problem data file and its summary, the grid and the molecules at zero time.
#pragma once

#include <string>

#include "core/run.hpp"
#include "problem/setup.hpp"

namespace vorta {

// Sizes the case, writes the problem data file "ZARND.DAT" and reads it back
// with its summary "ZARND.TXT", both in directory `dir` (the working directory
// when empty).
void prepare_problem(Run& r, const CaseDescription& c, const std::string& dir = "");
// Reads an existing problem data file as it stands (no set-up); its molecule
// capacity stands in for the memory allowance. Messages name `data_path`; the
// summary "ZARND.TXT" goes to directory `dir`.
void prepare_problem_from_data_file(Run& r, const std::string& data_path = "ZARND.DAT", const std::string& dir = "");
// Surfaces, cells and the molecules at zero time, polling the window between
// the phases, and the first set of restart files (in `restart_dir`, the working
// directory when empty). Returns the seconds the grid took.
double build_and_initialise(Run& r, const std::string& restart_dir = "");

}  // namespace vorta
