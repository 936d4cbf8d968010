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
// A random index INT((n - INDEX_MARGIN) R) of 0..n-1: the margin keeps the product
// below n for any draw R below 1, whatever its rounding.
constexpr double INDEX_MARGIN = 0.0001;
// Draws of a first molecule not marked by a reaction: FIRST_TRIES +
// FIRST_TRIES_PER_MOLECULE per molecule of the cell fail only when almost all are marked.
constexpr int FIRST_TRIES = 100;
constexpr int FIRST_TRIES_PER_MOLECULE = 10;
// Draws of a partner other than the first molecule from a cell without sub-cells,
// and from a sub-cell of two or more: all of them give the first molecule again
// with a chance of at most 2^-20 and 2^-10, and the selection is then returned.
constexpr int CELL_PARTNER_DRAWS = 20;
constexpr int SUBCELL_PARTNER_DRAWS = 10;
// Squared relative speed [m2/s2] at or below which a pair counts as at rest: its
// collision would change nothing, and at zero speed sigma*c_r is 0 x infinity.
constexpr float PAIR_AT_REST_CR2 = 1.0e-6f;
// A sampled weight of the cell at or below this is no sample yet: the pair count
// then uses the molecules present.
constexpr double MIN_SAMPLED_WEIGHT = 1.0;
// Exponent above which a Boltzmann factor e^-x counts as zero: e^-50 is 2e-22 of
// one, and e^50 stays far below the single precision limit (e^88).
constexpr float EXP_LIMIT = 50.0f;
// Vibrational collision number whose exponent passes EXP_LIMIT: a mode that slow
// practically never relaxes.
constexpr float VIB_ZV_NEVER = 1.0e7f;
// Passes of the temperature that shares a collision's energy with a vibrational
// mode, each with the mode's degrees of freedom at the previous temperature.
constexpr int COLLISION_TEMP_PASSES = 3;
// Highest vibrational level a collision gives: a level is stored in one byte.
constexpr int MAX_VIB_LEVEL = 127;
// Added to the highest level nmax before a random level is truncated: every level
// 0..nmax can be drawn, nmax + 1 never.
constexpr float LEVEL_ROUND = 0.99999f;
// Exponent of the energy-fraction density below which it counts as zero, leaving
// a single power factor instead of a division by it.
constexpr float LB_EXPONENT_ZERO = 1.0e-6f;
// Degrees of freedom summed on an adiabatic element below which it has no
// temperature: every hit adds at least four, so this means no hit.
constexpr double MIN_ADIABATIC_DOF = 0.1;
// Molecule samples a cell needs for a translational temperature (more than one);
// until then it shows UNSAMPLED_TTR [K].
constexpr double MIN_TTR_SAMPLES = 1.0;
constexpr double UNSAMPLED_TTR = 1.0;
// Molecule samples above which a cell has a flow angle: counts are whole, so at least one.
constexpr double MIN_ANGLE_SAMPLES = 0.5;
// Weighted rotational degrees of freedom below which a cell has no rotational temperature.
constexpr double MIN_ROT_DOF_SUM = 0.01;
// Passes of a cell's vibrational temperature, each averaging the last value with
// the one the degrees of freedom at it give.
constexpr int VIB_TEMP_PASSES = 6;
// Effective vibrational degrees of freedom per molecule below which the modes count as frozen.
constexpr double MIN_VIB_DOF = 0.001;
// Vibrational temperature [K] at or below which it is zero.
constexpr double MIN_VIB_TEMPERATURE = 1.0e-6;
// A vibrational temperature above this multiple of the translational one has not
// settled and is shown as zero.
constexpr double MAX_VIB_TTR_RATIO = 10.0;
// Collisions a cell's sample needs for a mean collision time and separation;
// with fewer the collision time is NO_COLLISION_TIME [s].
constexpr double MIN_SAMPLED_COLLISIONS = 2.0;
constexpr double NO_COLLISION_TIME = 1.0e10;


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
constexpr double SQRT_8_3PI = 0.92132;             // sqrt(8 / (3 pi)): mean thermal speed / rms thermal speed
constexpr double DEG_PER_RAD = 180.0 / 3.1415927;  // degrees per radian
constexpr double TWO_BY_BOLTZD = 2.0 / BOLTZD;     // 2/k [K/J]: temperature of an energy per two degrees of freedom

}  // namespace vorta
