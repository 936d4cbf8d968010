#include "problem/gas.hpp"

#include "core/errors.hpp"

namespace vorta {

void fill_preset(Run&, int) { throw Fatal("fill_preset: not yet built"); }
void correct_vibrational_modes(Run&) {}
PresetChoice choose_preset(float, float) { throw Fatal("choose_preset: not yet built"); }
void build_pair_table(Run&) { throw Fatal("build_pair_table: not yet built"); }

}  // namespace vorta
