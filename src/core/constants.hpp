// Physical and numerical constants, in the single precision the solver uses.
#pragma once

namespace vorta {

// ---- Physical constants -------------------------------------------------
constexpr float BOLTZ = 1.3806e-23f;   // Boltzmann's constant [J/K], as the program uses it everywhere
constexpr float BOLTZ2 = 2.7612e-23f;  // 2k [J/K]
constexpr double BOLTZD = 1.3806e-23;  // k where sums are double precision

// ---- Mathematical constants (single precision, as the program uses them) -
constexpr float PI = 3.1415927f;
constexpr float TWOPI = 6.2831855f;
constexpr float SQRTPI = 1.7724539f;
constexpr float PI4 = 0.78539819f;     // pi/4 in the collision cross-section

// ---- Named tolerances: geometry and grid -----------------------------------
// Geometric tolerance factor: GTOL = GTOL_FACTOR * (DXB + DYB), far above float
// round-off at working-section scale but far below any cell size.
constexpr float GTOL_FACTOR = 3.0e-5f;


// ---- Named tolerances: molecule motion --------------------------------------


// ---- Named tolerances: collisions, sampling and results ---------------------


// ---- Named tolerances: problem data and set-up ------------------------------

}  // namespace vorta
