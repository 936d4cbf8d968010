#include "problem/setup.hpp"

#include "core/errors.hpp"

namespace vorta {

void set_up_run(Run&, const CaseDescription&, const std::string&) { throw Fatal("set_up_run: not yet built"); }

}  // namespace vorta
