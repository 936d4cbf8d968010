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
// Relative difference of an arc's end radius from its start radius still taken as
// one circle: above the rounding of coordinates typed to a few digits, below any
// intended change of radius.
constexpr float ARC_RADIUS_TOL = 0.001f;
// Angle [rad] between an arc's start and end below which the two are one angle and
// the arc closes on itself (a full circle): far below any turn a surface resolves.
constexpr float ARC_CLOSED_ANGLE = 1.0e-8f;
// Points of one segment at which the set-up takes its length for a data error
// rather than a surface to resolve.
constexpr float MAX_SEGMENT_POINTS = 1.0e6f;
// Added to a layer count before truncation, so that it rounds up.
constexpr float ROUND_UP = 0.999f;
// Rotational collision numbers are whole numbers: below this one is zero (no rotation).
constexpr float ZERO_COLLISION_NUMBER = 1.0e-5f;
// Smallest argument of Gamma in the reaction constants: keeps Gamma(eta + 1.5) finite at eta = -1.5.
constexpr float MIN_GAMMA_ARGUMENT = 1.0e-6f;
// Percentage of atomic oxygen below which the set-up's air has none.
constexpr float MIN_PCTO = 0.0001f;
// Largest store the problem data accept, and the memory allowance [MB] that
// provides it at 10 000 molecules per MB.
constexpr int MAX_MOLECULES = 300000000;
constexpr float MAX_MEMORY_MB = 30000.0f;

// ---- Physical data and factors of the physics ------------------------------
constexpr float GAMMA_K_AIR = 1.93242e-23f;        // ratio of specific heats x k of air [J/K], as the set-up uses it
constexpr float MASS_AIR = 4.81e-26f;              // mean molecular mass of air [kg]
constexpr float REF_DIAMETER = 4.0e-10f;           // molecular diameter of the set-up's mean free path [m]
constexpr float T0_VIBRATING = 1200.0f;            // stagnation temperature [K] from which the set-up's air vibrates
constexpr float T0_REACTING = 3000.0f;             // stagnation temperature [K] from which the set-up's air reacts
constexpr float PRE_EXP_SCALE = 1.0e-10f;          // reaction data give 1e10 x the pre-exponential parameter

}  // namespace vorta
