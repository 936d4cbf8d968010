// Physical and numerical constants, in the single precision the solver uses.
#pragma once

#include <cstdint>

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
// Surface ends that lie within CLOSED_END_GTOLS * GTOL of each other coincide
// and close the surface: one GTOL of round-off allowed for each end.
constexpr float CLOSED_END_GTOLS = 2.0f;
// Fan angle of the vertex groups at a convex corner, 20 degrees: the angular
// resolution of the wedges, fine enough to keep their outer layer cells
// compact, coarse enough to keep their number small.
constexpr float FAN_ANGLE = PI / 9.0f;
// Unit normals whose determinant is at most this are treated as parallel or
// opposed at a corner: below it the ray direction solved from them is
// dominated by round-off, and the ray is turned from the first normal instead.
constexpr float PARALLEL_NORMALS = 1.0e-5f;
// Elements are traced with TRACE_STEPS + 1 points for the base cells they
// cross: steps of 1/10000 of the element, far below any base cell.
constexpr int TRACE_STEPS = 10000;
// Each trace point is shifted at random by up to TRACE_SHIFT_GTOLS * GTOL in x
// and y (500 GTOL = 1.5 % of DXB + DYB), so that an element passing that close
// to a base-cell edge is listed in the cells on both sides of it.
constexpr float TRACE_SHIFT_GTOLS = 500.0f;
// The region of a surface group is sampled in steps of 1/REGION_STEPS of its
// depth, and a strip across its width in as many steps, for the base cells it
// overlaps: steps well below a base cell even for the deepest region.
constexpr int REGION_STEPS = 300;
// A wedge is sampled at WEDGE_ANGLE_STEPS angles over a full turn (0.36
// degrees), about 55 samples across each 20-degree wedge.
constexpr int WEDGE_ANGLE_STEPS = 1000;
// The layer lookup table resolves the fraction of the depth in steps of
// 1/LAYER_STEPS: the layer boundaries are rounded to a small fraction of a layer.
constexpr int LAYER_STEPS = 1000;
// The cell of a point in a base cell that surface regions reach is first read
// from a raster of LOCATION_RASTER x LOCATION_RASTER squares over the base cell,
// where a square holds one cell throughout; the regions are searched only in the
// squares where the cell may change.
constexpr int LOCATION_RASTER = 16;
// Each square of a base cell's raster is a byte, the number of its cell in a
// list of the base cell's cells that follows them (at most
// LOCATION_RASTER_CELLS; a square of any further cell is searched): the
// LOCATION_RASTER^2 squares fill LOCATION_SQUARE_WORDS ints, four cache lines.
constexpr int LOCATION_SQUARE_WORDS = LOCATION_RASTER * LOCATION_RASTER / 4;
constexpr int LOCATION_RASTER_CELLS = 255;
static_assert(LOCATION_RASTER * LOCATION_RASTER % 4 == 0, "the squares of a raster fill whole ints");
// The cell of a square of the raster that holds more than one cell (or may).
// A square where it varies only with the depth in one surface group k (the
// shallowest of the groups whose regions hold the whole square, or the only
// group whose region holds any of it) holds CELL_VARIES - k instead: only that
// group's depth is computed for a point in it.
constexpr int CELL_VARIES = -2;
// A square is judged with its sides moved out by LOCATION_SQUARE_MARGIN of its
// width, and every line value and depth widened by LOCATION_ROUNDING of the
// magnitudes it is computed from: far more than the round-off of the single
// precision location, so that a square judged to hold one cell does so for
// every point that the raster places in it.
constexpr double LOCATION_SQUARE_MARGIN = 0.01;
constexpr double LOCATION_ROUNDING = 1.0e-5;
// A point up to DEPTH_SLACK of the depth behind the element line, or beyond
// the full depth, still belongs to the region: round-off of the line value.
constexpr float DEPTH_SLACK = 1.0e-5f;
// Cells that surface regions overlap are measured with CELL_SAMPLES x
// CELL_SAMPLES located samples per base cell: the areas err only in the band
// of samples along the cell boundaries, 1 % of a base cell wide.
constexpr int CELL_SAMPLES = 100;
// Half a sample area separates a measured area of no samples from one of at
// least one sample, whatever the round-off of the sums: a cell of no samples
// (or unreachable, area -1) is no flow cell.
constexpr double MIN_FLOW_CELL_SAMPLES = 0.5;
// The cells beside a boundary point are located BESIDE_GTOLS * GTOL off it:
// clear of the GTOL of the location rule, well inside the thinnest cell.
constexpr float BESIDE_GTOLS = 10.0f;
// A flow region below this share of the working section is reported as likely
// the inside of bodies outlined in the wrong direction: real bodies block far
// less of a wind tunnel.
constexpr double SMALL_FLOW_REGION = 0.5;
// A surface element that enters the region of another surface group by no more
// than REGION_CONTACT_GTOLS * GTOL only touches its border: the side lines of
// the regions come from ray ends computed in single precision.
constexpr float REGION_CONTACT_GTOLS = 10.0f;
// The long phases of the set-up take window events (a close request) after
// this many cells, elements or surface groups: milliseconds of work between two
// polls, however large the grid.
constexpr int SETUP_POLL_INTERVAL = 1000;
// Cell outlines for the plot files. The arcs of a wedge's layers are drawn as
// chords over at most WEDGE_CHORD_ANGLE of the wedge (2.5 degrees: the arc
// bulges 2.4e-4 of its radius beyond a chord), their corners placed so that
// each layer keeps its area.
constexpr double WEDGE_CHORD_ANGLE = 3.14159265358979 / 72.0;
// Where a wedge meets another region at equal depth (a curve), the boundary is
// found at CONTEST_CURVE_STEPS + 1 directions across the wedge and drawn as chords.
constexpr int CONTEST_CURVE_STEPS = 16;
// Along each of those directions the crossing of equal depth is bracketed in
// CONTEST_SCAN_STEPS steps out to the full depth, then halved CONTEST_HALVINGS
// times: to 2^-48 of a step, far below the corner lattice.
constexpr int CONTEST_SCAN_STEPS = 32;
constexpr int CONTEST_HALVINGS = 48;
// Two cut lines whose unit normals have a cross product below OUTLINE_PARALLEL
// are parallel (one line when they also pass within a tenth of GTOL), and two
// strips whose depth gradients differ by less than this fraction meet along no line.
constexpr double OUTLINE_PARALLEL = 1.0e-7;
// Outline corners are held on a lattice of (XLEN + YLEN) / 2^OUTLINE_LATTICE_BITS
// (a few nanometres in a metre-sized section, far below GTOL), so that the
// pieces of a cell meet at identical corners and can be merged exactly.
constexpr int OUTLINE_LATTICE_BITS = 28;
// A corner within OUTLINE_ON_EDGE lattice steps of a side of another piece of
// the same cell lies on that side: the rounding of two corners to the lattice.
constexpr double OUTLINE_ON_EDGE = 2.0;
// An outline corner within OUTLINE_STRAIGHT x GTOL of the side joining its
// neighbours is dropped: the location rule is uncertain to GTOL, and such
// near-straight corners defeat the triangulation of polygons in plot tools.
constexpr double OUTLINE_STRAIGHT = 1.0;


// ---- Named tolerances: molecule motion --------------------------------------
// A move ends when the time left is below this fraction of the cell's half
// interval: the rest is as small a part of the move as GTOL is of a base cell.
constexpr float MOVE_END_FRACTION = 3.0e-5f;
// A molecule that needs more sub-steps than this in one move (trapped between
// surfaces, or cycling through round-off) is replaced like a lost one; a free
// molecule needs a handful.
constexpr int MAX_SUBSTEPS = 1000;
// A path whose displacement across an element's line (a dx + b dy) is no more
// than this runs parallel to it: far below any real crossing, it keeps the
// crossing fraction finite.
constexpr float PARALLEL_LIMIT = 1.0e-20f;
// A path meets an element up to this fraction of its length, so that no
// sub-step ends so close in front of a surface that round-off could carry the
// next one through it.
constexpr float HIT_REACH = 1.01f;
// A path whose distance to an element's line (or a disc's plane) exceeds this
// multiple of its displacement across it meets the line beyond HIT_REACH,
// whatever the rounding of the quotient.
constexpr float BEYOND_REACH = 1.02f;
static_assert(BEYOND_REACH > HIT_REACH);
// Fraction reported for a path that meets no element: above any hit.
constexpr float NO_HIT = 1.2f;
// Fraction reported for a sub-step that meets no side of the working section:
// above 1, so that the whole sub-step stands.
constexpr float NO_SIDE = 1.1f;
// A reflection from a plane of symmetry lies at least this fraction along the
// sub-step, so that a molecule starting within GTOL of the plane still reports
// a positive fraction (a negative one means leaving).
constexpr float SIDE_LEAST_FRACTION = 1.0e-5f;
// A reflected molecule stops this fraction of the sub-step short of the
// element, so that round-off never puts it behind the surface.
constexpr float HIT_BACKOFF = 0.01f;
// After a reflection the molecule keeps at least this fraction of its cell's
// half interval to move clear of the surface: well above MOVE_END_FRACTION, so
// that the move goes on.
constexpr float HIT_LEAST_TIME = 0.001f;
// A vibrational mode whose characteristic temperature exceeds this multiple of
// the re-emission temperature adds no degrees of freedom: its share 2x/(e^x - 1)
// is about 2e-20.
constexpr float VIB_FROZEN_RATIO = 50.0f;
// Beyond this inward speed ratio s the stream's flux factor is s itself (or 0
// outward): exp(-s^2) and 1 - erf(s) are below single precision.
constexpr float FLUX_RATIO_LIMIT = 9.9f;
// Initial placement gives up a cell's species after this many misses in a row
// in the cell's bounding box, unlikely unless the cell fills a few hundredths
// of its box or less.
constexpr int PLACEMENT_MISSES = 100;
// Behind a flow-disturbance boundary the stream enters this many GTOL inside
// the displaced boundary: clear of the location rule's GTOL shift, so that the
// entry point never falls into a cut-off base cell.
constexpr float DISPLACED_ENTRY_GTOLS = 10.0f;
// The normal speed of an entering molecule is accepted in at least one draw in
// a hundred for any inward speed ratio that enters molecules at all; this many
// draws without one mean that the stream data are not numbers.
constexpr int ENTRY_SPEED_DRAWS = 100000;
// Lost molecules are replaced by copies of molecules of their cells, a rare
// event where the grid is sound. Once the substitutions of one sweep of the
// moves pass LOST_MOVES_FLOOR and LOST_MOVES_SHARE of its moves, the grid
// loses the flow somewhere (copies of a lost molecule are lost again): the run
// stops instead of replacing molecules for ever.
constexpr int LOST_MOVES_FLOOR = 1000;
constexpr double LOST_MOVES_SHARE = 0.5;


// An element whose x extent is below this [m] is a disc or annulus at constant
// x: the quadratic of a cone degenerates for it.
constexpr float RADIAL_ELEMENT_LIMIT = 1.0e-6f;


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
// Cells of at most SUBCELL_BYTE_SLOTS molecules in at most SUBCELL_BYTE_CELLS
// sub-cells keep the sub-cell of each slot as a byte, which the partner search
// compares 16 at a time, instead of sorting the slots: a cell makes only a few
// selections for the molecules it sorts (on the peer cylinder case 3 for 19),
// and 99.5 % of its cells are that small. The slots of a sub-cell are then the
// bits of one 64-bit mask.
constexpr int SUBCELL_BYTE_SLOTS = 64;
constexpr int SUBCELL_BYTE_CELLS = 255;
// Squared relative speed [m2/s2] at or below which a pair counts as at rest: its
// collision would change nothing, and at zero speed sigma*c_r is 0 x infinity.
constexpr float PAIR_AT_REST_CR2 = 1.0e-6f;
// Bands of the squared relative speed [m2/s2] over which c_r times the power of
// the variable hard sphere cross-section is bounded, so that most selections are
// decided without computing either: sixteen bands to a factor of two, from 2^-20
// (about PAIR_AT_REST_CR2) up to 2^44. The exponent and the first four mantissa
// bits of a float number them. The bounds stand apart from the product by
// VHS_BOUND_MARGIN, far more than its rounding in single precision, and exist
// for exponents of magnitude up to VHS_BOUND_MAX_EXPONENT.
constexpr int VHS_BAND_SHIFT = 19;
constexpr std::uint32_t VHS_BAND_FIRST = (127 - 20) << 4;
constexpr std::uint32_t VHS_BANDS = 64 << 4;
constexpr double VHS_BOUND_MARGIN = 1.0 / 65536;
constexpr double VHS_BOUND_MAX_EXPONENT = 4.0;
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
// Bands of the energy e_t [J] that a collision makes available to a vibrational
// mode, over which the mode's probability of relaxing, one over its collision
// number, is bounded, so that most draws are decided without the collision
// number: eight bands to a factor of two, from 2^-90 (about 1e-27 J) up to
// 2^-40 (about 1e-12 J). The exponent and the first three mantissa bits of a
// float number them. The bounds of the collision number stand apart from it
// by VIB_BOUND_MARGIN, far more than its rounding in single precision, and
// exist for viscosity exponents 0 .. VIB_BOUND_MAX_OMEGA.
constexpr int VIB_BAND_SHIFT = 20;
constexpr std::uint32_t VIB_BAND_FIRST = (127 - 90) << 3;
constexpr std::uint32_t VIB_BANDS = 50 << 3;
constexpr double VIB_BOUND_MARGIN = 1.0e-3;
constexpr double VIB_BOUND_MAX_OMEGA = 2.0;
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


// A recombination is tested in this share of the collisions that can recombine,
// with its probability raised to match: a third-body search in every collision
// would cost more than the rare reaction is worth.
constexpr float RECOMBINATION_TEST_SHARE = 0.01f;
// A third body is drawn at random from the cell at most this many times per
// molecule of the cell before the recombination is given up: far more than a
// cell of live molecules needs, and a bound when nearly all are consumed.
constexpr int THIRD_BODY_DRAWS_PER_MOLECULE = 10;

// ---- Named tolerances: problem data and set-up ------------------------------
// Relative difference of an arc's end radius from its start radius still taken as
// one circle: above the rounding of coordinates typed to a few digits, below any
// intended change of radius.
constexpr float ARC_RADIUS_TOL = 0.001f;
// A point typed in the data input dialogs lies on a side of the working
// section, or closes a surface, within this fraction of XLEN + YLEN: a few
// single-precision steps, which the feet-to-metres conversion may cost.
constexpr float ENTRY_POINT_TOL = 1.0e-6f;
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
// Largest difference [percentage points] of the options file's O2, N2 and O
// percentages from 100: three values typed to one decimal are off by 0.15 at most.
constexpr float PERCENT_SUM_TOL = 0.2f;
// Percentage of atomic oxygen below which the set-up's air has none.
constexpr float MIN_PCTO = 0.0001f;
// Largest store the problem data accept, and the memory allowance [MB] that
// provides it at 10 000 molecules per MB.
constexpr int MAX_MOLECULES = 300000000;
constexpr float MAX_MEMORY_MB = 30000.0f;

// ---- Ranges of the problem data and the case files -----------------------------
// Every value read is checked against these before anything is sized from it.
// Lines of a text data file are short; a longer one means a binary file, which
// may run for megabytes without a line end.
constexpr int MAX_LINE_CHARS = 1000;
// Coordinates [m]: a thousand kilometres either way, beyond any wind tunnel or
// atmospheric flow, keeps every sum and product of coordinates inside single precision.
constexpr float MAX_COORDINATE = 1.0e6f;
// Shortest side of the working section [m]: a few molecular diameters; no gas flow is smaller.
constexpr float MIN_SECTION_SIDE = 1.0e-9f;
// Base cells NDIVX x NDIVY: the set-up gives at most 4 x MAX_MOLECULES / 30 (30
// molecules a cell, divisions doubled each way), and the cell tables of so many,
// some 400 bytes a cell, take the memory of the largest allowance.
constexpr int MAX_BASE_CELLS = 40000000;
// A case's working section may be this many times as long one way as the
// other: the set-up divides the longer way into up to 2.8 x sqrt(MEMMOL / 30 x
// this ratio) base cells, which then stay within MAX_BASE_CELLS.
constexpr float MAX_SECTION_ELONGATION = 1.0e7f;
// Surfaces: each carries its own layer lookup table of LAYER_STEPS entries.
constexpr int MAX_SURFACES = 10000;
// The point tables XSI and YSI hold the largest surface's points for every
// surface: 10 million points take 80 MB, and many more elements than that would
// take hours to trace through the base cells.
constexpr int MAX_POINT_TABLE = 10000000;
// A surface region deeper than this many times the longer side of the working
// section covers it many times over (the set-up's depth is 7.9 base cells).
constexpr float MAX_DEPTH_SECTIONS = 10.0f;
// Cell layers of a surface region and its outermost layer factor: the layer
// lookup resolves the depth in LAYER_STEPS steps, so more layers than steps, or
// an outermost layer more than LAYER_STEPS times the innermost, cannot all be
// found; the layer weights (NLAY - 1) x LRATIO x LAYER_STEPS then stay inside an int.
constexpr int MAX_LAYERS = LAYER_STEPS;
constexpr int MAX_LAYER_RATIO = LAYER_STEPS;
// The divisor of the height of the surface cells (options file): the set-up
// writes it as the outermost layer factor of every surface.
constexpr int MAX_KHCELL = MAX_LAYER_RATIO;
// Temperatures [K] of the stream, the walls and the gas data: from the coldest
// free-jet cores to far beyond the dissociation the gas models end with.
constexpr float MIN_TEMPERATURE = 0.01f;
constexpr float MAX_TEMPERATURE = 1.0e5f;
// Speeds [m/s] of the stream and the surfaces: 100 km/s is beyond meteors and
// re-entry; speed ratios and energies then stay inside single precision.
constexpr float MAX_SPEED = 1.0e5f;
// Stream number density [1/m3]: from intergalactic gas to beyond a liquid (3e28).
constexpr float MIN_NUMBER_DENSITY = 1.0f;
constexpr float MAX_NUMBER_DENSITY = 1.0e30f;
// Reference time [s]: the set-up's, half the perimeter of the working section
// over the speed, lies well inside this for every section, stream and
// temperature of the ranges above.
constexpr float MIN_REFERENCE_TIME = 1.0e-15f;
constexpr float MAX_REFERENCE_TIME = 1.0e9f;
// Output interval in reference times: the run stops at 100000 reference times,
// so a longer interval never gives an output.
constexpr float MAX_OUTPUT_INTERVAL = 1.0e5f;
// Molecule moves per mean collision time: beyond this the time steps only get
// shorter and the run slower, with nothing gained.
constexpr int MAX_MOVES_PER_COLLISION = 1000;
// Detailed gas data. The pair and reaction lookup tables grow with the square
// of the species; a vibrational level takes one byte of every molecule per mode.
constexpr int MAX_SPECIES = 100;
constexpr int MAX_VIB_MODES = 10;
constexpr int MAX_REACTIONS = 1000;
// Molecular data: reference diameters [m] from a tenth of the hydrogen atom to
// large clusters, masses [kg] from a tenth of the hydrogen atom to some 60 000 u,
// and the viscosity-temperature exponent from hard spheres (0.5) to Maxwell molecules (1).
constexpr float MIN_DIAMETER = 1.0e-11f;
constexpr float MAX_DIAMETER = 1.0e-8f;
constexpr float MIN_MOLECULAR_MASS = 1.0e-28f;
constexpr float MAX_MOLECULAR_MASS = 1.0e-22f;
constexpr float MIN_VISCOSITY_EXPONENT = 0.5f;
constexpr float MAX_VISCOSITY_EXPONENT = 1.0f;
// Rotational degrees of freedom: 2 for linear molecules, 3 for the others.
constexpr int MAX_ROT_DOF = 3;
// Relaxation collision numbers (rotational, and the vibrational constants C1
// and C2): real gases need some hundreds at most.
constexpr int MAX_COLLISION_NUMBER = 100000;
constexpr float MAX_VIB_CONSTANT = 1.0e6f;
// Stream fractions of the species must add up to 1 within this: fractions typed
// to two or three digits.
constexpr float FRACTION_SUM_TOL = 0.005f;
// Reaction data: Gamma(dof + 2.5 - omega) of the reaction constant overflows
// single precision beyond some 30 degrees of freedom; energies [J] of 600 eV are
// beyond any chemical bond; temperature exponents of gas reactions lie within
// +-3; the presets' 1e10 x pre-exponential parameters are below 1000; third-body
// efficiencies are relative ones of order 1 to 25.
constexpr float MAX_REACTION_DOF = 20.0f;
constexpr float MAX_REACTION_ENERGY = 1.0e-16f;
constexpr float MAX_TEMPERATURE_EXPONENT = 5.0f;
constexpr float MAX_PRE_EXPONENTIAL = 1.0e10f;
constexpr float MAX_THIRD_BODY_EFFICIENCY = 1000.0f;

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

// ---- Order of the molecule store ------------------------------------------------
// The store is put in cell order at every SORT_SAMPLES-th sample. Between two
// samples of the peer cylinder case each molecule moves about five times, and
// sorting at every second sample instead of every sample saved 2 to 3 % of the
// run's processor time; at every fourth, the moves and collisions in the
// scattered store lost what the fewer sorts saved.
constexpr int SORT_SAMPLES = 2;

// ---- Run totals --------------------------------------------------------------
// The drag counts as settled from the output after which it stays within this
// fraction of its final value: the scatter of a steady drag over one output
// interval of the usual samples lies well inside it.
constexpr double DRAG_SETTLED = 0.01;

// ---- Restart files ----------------------------------------------------------
// An open of a restart file that fails for a reason that may pass (a file held
// for a moment by another program) is tried this many times, this many
// milliseconds apart, before the failure is reported: two seconds in all.
constexpr int RESTART_OPEN_ATTEMPTS = 20;
constexpr int RESTART_OPEN_PAUSE_MS = 100;
// No size of a restart record exceeds this: the largest store and grid the
// program accepts stay far below it, and a damaged record of sizes above it is
// refused before anything is allocated.
constexpr int RESTART_SIZE_LIMIT = 2000000000;

// ---- Output units of the displays --------------------------------------------
constexpr double FT_PER_M = 3.28084;           // feet per metre
constexpr double M_PER_FT = 0.3048;            // metres per foot
constexpr double FT_PER_M_INV = 0.3048;        // a force per metre of width times this is per foot of width
constexpr double M2_PER_FT2 = 0.092903;        // square metres per square foot
constexpr double LBF_PER_N = 0.224809;         // pounds force per newton
constexpr double FTLBF_PER_NM = 0.737562;      // foot pounds force per newton metre
constexpr double PSF_PER_PA = 0.0208854;       // pounds force per square foot per pascal
constexpr double M3_PER_FT3 = 0.028317;        // a number per cubic metre times this is per cubic foot
constexpr double LBM_FT3_PER_KG_M3 = 0.062428; // pounds mass per cubic foot per kilogram per cubic metre
constexpr double BTU_FT2S_PER_W_M2 = 8.8114e-5; // Btu per square foot and second per watt per square metre

// ---- The window -------------------------------------------------------------
// Presses and exposures wait in a queue of at most this many for the time loop,
// which takes one per step: a burst of clicks during a long step is kept, a
// held-down flood is not.
constexpr int WINDOW_EVENT_QUEUE_LIMIT = 64;
// Entries of the molecule-number history: the last 200 samples.
constexpr int HIST_LENGTH = 200;
// A cell shows its properties at a point only with more molecules sampled than
// this (or more than two per sample): fewer give values dominated by scatter.
constexpr double POINT_SAMPLE_MIN = 40.0;
// Streamline start points that the flow display keeps.
constexpr int STREAMLINE_LIMIT = 50;
// A display's logarithmic scale needs every value above this: log10 of the
// smallest must stay a finite, readable number of decades.
constexpr float LOG_SCALE_MIN = 1e-6f;
// A display range at or below this is a constant field: no labels, ticks or units.
constexpr float SCALE_RANGE_MIN = 1e-10f;
// A cell's mean collision time at or above this marks a cell without
// collisions (results give NO_COLLISION_TIME); it has no time or path to show.
constexpr float NO_COLLISIONS_SHOWN = 9e9f;
// A streamline ends in a thinly sampled cell where the flow is this slow
// (Mach number): its velocity there is mostly scatter.
constexpr float STREAMLINE_MACH_MIN = 0.05f;
// A surface element shows its properties only with more molecule hits than this.
constexpr int SURFACE_SAMPLE_MIN = 10;
// Below this stream speed [m/s] there is no stream to make quantities
// non-dimensional with.
constexpr float NONDIMENSIONAL_SPEED_MIN = 0.001f;

}  // namespace vorta
