// Gas models: the seven presets, the choice of preset by the run set-up, and
// the collision-pair table.
#pragma once

#include <string>

#include "core/run.hpp"

namespace vorta {

// Fills the species tables (and, for codes 4 and 5, the reaction input) of
// preset `code` 1..7, taking the air fractions from the options.
void fill_preset(Run& r, int code);
// Gives species without rotational degrees of freedom zero vibrational modes
// when any species vibrates.
void correct_vibrational_modes(Run& r);

struct PresetChoice {
    int code;             // gas option code 1, 4, 6 or 7
    std::string message;  // the run set-up's line about the gas model
};
// The preset the run set-up uses for stagnation temperature T0 [K] and PCTO [%].
PresetChoice choose_preset(float T0, float PCTO);

// Computes SPAIR from SPROP and SROT (and the single-species scalars).
void build_pair_table(Run& r);

}  // namespace vorta
