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


// ---- Named tolerances: collisions, sampling and results ---------------------


// ---- Named tolerances: problem data and set-up ------------------------------

}  // namespace vorta
