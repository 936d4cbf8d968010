#include "problem/chemistry.hpp"

#include "core/errors.hpp"

namespace vorta {

void build_reaction_tables(Run&) {}
void set_reaction_constants(Run&) { throw Fatal("set_reaction_constants: not yet built"); }

}  // namespace vorta
