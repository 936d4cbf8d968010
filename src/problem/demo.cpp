#include "problem/setup.hpp"

#include "core/errors.hpp"

namespace vorta {

CaseDescription read_case(const std::string&) { throw Fatal("read_case: not yet built"); }
std::string demo_case_path(int k) { return "VODEMO" + std::to_string(k) + ".DAT"; }

}  // namespace vorta
