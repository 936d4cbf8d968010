#include "problem/data_file.hpp"

#include "core/errors.hpp"

namespace vorta {

void read_problem_data(Run&, const std::string&, const std::string&) { throw Fatal("read_problem_data: not yet built"); }

}  // namespace vorta
