// The whole state of one run: problem data, gas tables, geometry, grid,
// molecule store, schedule and counters, sampling sums and results.
//
// Names of tables and scalars are those the program has always used. Indices
// are 1-based unless a range says otherwise. Positions, velocities, energies,
// times and geometry are float; counters and sampling sums double; vibrational
// levels uint8_t.
#pragma once

#include <cstdint>
#include <string>

#include "core/constants.hpp"
#include "core/kit.hpp"
#include "core/rng.hpp"
#include "core/table.hpp"

namespace vorta {

// Options of the file "VORTA.CFG".
struct Options {
    int IUNITS = 1;       // units of data entry and first display: 1 metric (SI), 2 US engineering
    float PCTO2 = 20.0f;  // percentage of molecular oxygen in the air presets
    float PCTN2 = 80.0f;  // percentage of molecular nitrogen in the air presets
    float PCTO = 0.0f;    // percentage of atomic oxygen in the air presets
    int KHCELL = 1;       // divisor of the height of the surface cells (1..MAX_KHCELL)
};

// Rows of the species and pair tables.
// SPROP(row, L): the species' molecular data.
inline constexpr int DIAM = 1;        // reference diameter [m]
inline constexpr int TREF = 2;        // reference temperature of the diameter [K]
inline constexpr int VISC = 3;        // viscosity-temperature exponent omega
inline constexpr int MASS = 4;        // molecular mass [kg]
// SROT(row, L): rotation.
inline constexpr int ROT_DOF = 1;     // rotational degrees of freedom
inline constexpr int ZROT = 2;        // rotational relaxation collision number
// VIBC(row, mode, L): constants of the vibrational collision number.
inline constexpr int VIB_C1 = 1;
inline constexpr int VIB_C2 = 2;
// SPAIR(row, L, M): data of the species pair.
inline constexpr int REDUCED_MASS = 1;   // m_L m_M / (m_L + m_M) [kg]
inline constexpr int CROSS_SECTION = 2;  // (pi/4)(d_L + d_M)^2 [m2]
inline constexpr int MEAN_VISC = 3;      // mean viscosity exponent
inline constexpr int MEAN_DIAM = 4;      // mean diameter [m]
inline constexpr int MEAN_TREF = 5;      // mean reference temperature [K]
inline constexpr int INV_GAMMA = 6;      // 1 / Gamma(2.5 - omega)
inline constexpr int ROT_PROB = 7;       // rotational relaxation probability
// VHSPAIR(row, pair): the collision constants of a species pair, from SPAIR and SPROP.
inline constexpr int PAIR_MR = 1;     // reduced mass [kg]
inline constexpr int PAIR_SCALE = 2;  // sigma_ref / Gamma(2.5 - omega) [m2]
inline constexpr int PAIR_BASE = 3;   // 2 k T_ref / m_r [m2/s2]
inline constexpr int PAIR_EXPO = 4;   // omega - 0.5
inline constexpr int PAIR_OMEGA = 5;  // mean viscosity exponent
inline constexpr int PAIR_MU_L = 6;   // m_r / m_M: the mass fraction of the centre-of-mass velocity from L
inline constexpr int PAIR_MU_M = 7;   // m_r / m_L: the same from M
// REACIN(row, N): the reaction as read: species A and B, kind K, products P and Q.
inline constexpr int IN_A = 1;
inline constexpr int IN_B = 2;
inline constexpr int IN_K = 3;
inline constexpr int IN_P = 4;
inline constexpr int IN_Q = 5;
// RDATA(row, N): constants of the reaction model.
inline constexpr int REAC_DOF = 1;       // internal degrees of freedom that contribute
inline constexpr int ACT_ENERGY = 2;     // activation energy [J]
inline constexpr int PRE_EXP = 3;        // 1e10 x pre-exponential parameter
inline constexpr int TEMP_EXP = 4;       // temperature exponent
inline constexpr int REAC_ENERGY = 5;    // energy of the reaction [J], negative when endothermic
inline constexpr int REAC_CONST = 6;     // reaction constant of the collision model
// RSPEC and RNPROD rows, and the first index of RPROD: the molecule the
// reaction concerns, A or B.
inline constexpr int MOL_A = 1;
inline constexpr int MOL_B = 2;

// Species, collision-pair and reaction tables.
struct Gas {
    int GASOPT = -1;       // gas option code of the data file (0 detailed, 1..7 presets)
    int NSPEC = 0;         // number of species
    int MAXVIB = 0;        // largest number of vibrational modes of any species (0: none)
    Table<float, 1> SFRAC;  // (NSPEC) mole fraction in the stream
    Table<float, 2, 4> SPROP;  // (4, NSPEC) diameter [m], reference temperature [K], viscosity exponent, mass [kg]
    Table<int, 2, 2> SROT;     // (2, NSPEC) rotational degrees of freedom, rotational collision number
    Table<int, 1> NVIBM;    // (NSPEC) number of vibrational modes
    Table<float, 2> VIBT;   // (MAXVIB, NSPEC) characteristic vibrational temperature [K]
    Table<float, 3, 2> VIBC;   // (2, MAXVIB, NSPEC) vibrational relaxation constants C1, C2
    Table<float, 3, 7> SPAIR;  // (7, NSPEC, NSPEC) pair data: reduced mass [kg], cross-section [m2],
                               // mean viscosity exponent, mean diameter [m], mean reference temperature [K],
                               // 1/Gamma(2.5 - omega), rotational relaxation probability
    // Pair (1,1) of a single-species gas, kept as scalars for the collisions.
    float SPRM = 0;  // reduced mass [kg]
    float SPCS = 0;  // cross-section [m2]
    float SPGF = 0;  // 1/Gamma(2.5 - omega)
    float SPRP = 0;  // rotational relaxation probability

    // Bounds of c_r times the power (2 k T_ref / (m_r c_r^2))^(omega - 0.5) of the
    // variable hard sphere cross-section of every species pair over narrow bands
    // of c_r^2, which decide most pair selections without the power itself. The
    // collisions build them for the base 2 k T_ref / m_r and exponent that VHSKEY records.
    Table<float, 3, 2> VHSBOUND;  // (2, VHS_BANDS, NSPEC*NSPEC) lower and upper bound, pair (L,M) at L + NSPEC (M-1)
    Table<float, 2> VHSKEY;    // (2, NSPEC*NSPEC) base [m2/s2] and exponent of the bounds
    // The constants of every species pair's collisions, gathered from SPAIR (and
    // the masses of SPROP) at every collision step, so that a selection reads
    // them together and divides nothing.
    Table<float, 2, 7> VHSPAIR;  // (7, NSPEC*NSPEC), pair (L,M) at L + NSPEC (M-1)

    // Bounds of the probability that a vibrational mode relaxes in a collision,
    // one over its collision number, over narrow bands of the energy the
    // collision makes available to it, which decide most draws without the
    // collision number itself. Mode v of species s colliding with species o has
    // entry v + MAXVIB ((s-1) + NSPEC (o-1)); VIBKEY records the constants C1, C2
    // and the pair's viscosity exponent they were built for.
    Table<float, 3, 2> VIBBOUND;  // (2, VIB_BANDS, MAXVIB*NSPEC*NSPEC) lower and upper bound
    Table<float, 2> VIBKEY;    // (3, MAXVIB*NSPEC*NSPEC) C1, C2, omega of the bounds

    // Reactions.
    int NREAC = 0;          // number of reactions
    int NTBT = 0;           // number of third-body tables
    Table<int, 2> REACIN;   // (5, max(1,NREAC)) reaction input A, B, K, P, Q
    Table<float, 2> RDATA;  // (6, max(1,NREAC)) DOF, activation energy [J], 1e10 x pre-exponential,
                            // temperature exponent, reaction energy [J], reaction constant
    Table<float, 2> TBEFF;  // (max(1,NTBT), NSPEC) third-body efficiencies
    Table<int, 2> RSPEC;    // (2, max(1,NREAC)) reacting species A, B
    Table<int, 2> RNPROD;   // (2, max(1,NREAC)) post-reaction molecules from A and from B
    Table<int, 3> RPROD;    // (2, max(1,NREAC), 2) j-th post-reaction species from molecule i
    Table<int, 2> NRPAIR;   // (NSPEC, NSPEC) number of reactions of the unordered pair
    Table<int, 3> RLIST;    // (max(1,NREAC), NSPEC, NSPEC) reaction numbers of the pair
    // Work lists of one collision's candidate reactions (grown once to NREAC).
    Table<float, 1> RWPROB;  // probability of each candidate
    Table<int, 1> RWBODY;    // third body of each candidate recombination (0: none)
};

// VSURF(row, s): surface velocities.
inline constexpr int SURF_SPEED = 1;  // in-plane speed along the surface [m/s]
inline constexpr int SURF_SPIN = 2;   // out-of-plane speed [m/s] (plane) or angular velocity [rad/s] (axially symmetric)

// Problem data as read from "ZARND.DAT".
struct Problem {
    int IAXI = 0;            // 0 plane flow, 1 axially symmetric flow (axis y = 0)
    int IRWF = 0;            // 1: radial weighting factors
    float RWREF = 0;         // reference radius of the radial weighting [m]
    float XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;  // working section [m]
    int NDIVX = 0, NDIVY = 0;  // base-cell divisions in x and y
    int NSURF = 0;           // number of surfaces
    Table<int, 1> NPTS;      // (NSURF) points of each surface
    int MXPTS = 0;           // largest NPTS
    Table<float, 2> XSI;     // (MXPTS, NSURF) surface points as read; released after the surfaces are set
    Table<float, 2> YSI;
    Table<float, 1> TSURF;   // (NSURF) temperature code: > 0 diffuse at T [K], else specular or adiabatic
    Table<float, 2> VSURF;   // (2, NSURF) in-plane speed [m/s]; out-of-plane speed [m/s] or angular velocity [rad/s]
    Table<float, 1> DEPTH;   // (NSURF) depth of the surface region [m]
    Table<int, 1> NLAY;      // (NSURF) number of cell layers
    Table<int, 1> LRATIO;    // (NSURF) outermost layer thickness / innermost
    Table<int, 2> LAYW;      // (MXLAY, NSURF) relative layer thickness
    int MXLAY = 0;           // largest NLAY
    Table<int, 1> NSEGS;     // (NSURF) segments of each surface as read (0: points listed)
    int IFDB = 0;            // flow-disturbance boundary present when != 0
    float YFDB = 0, XFDB = 0;  // it runs from (XMIN, YFDB) to (XFDB, YMAX)
    int IBS[5] = {0, 0, 0, 0, 0};  // [1..4] side codes at min x, max x, min y, max y:
                                   // 1 axis, 2 plane of symmetry, 3 stream, 4 vacuum
    float SND = 0;           // stream number density [1/m3]
    float STMP = 0;          // stream temperature [K]
    float SVX = 0, SVY = 0;  // stream velocity [m/s]
    float FNUM = 0;          // real molecules per simulated molecule
    float TIMREF = 0;        // reference time [s]
    int ISTEADY = 1;         // 0 unsteady sampling, 1 sampling for an eventual steady flow
    float OUTINT = 0;        // output interval in reference times
    float AVGFRAC = 1.0f;    // fraction of the output interval used for averaging
    int NSPOI = 1;           // samples per output interval
    int NOUTST = 0;          // steady flow is assumed after this many output intervals
    int NMVMCT = 3;          // molecule moves per mean collision time
    int MEMMOL = 0;          // molecules that the memory allowance provides (run set-up)
};

// Rows of the geometry tables.
// ISURF(row, s).
inline constexpr int POINTS_BEFORE = 1;    // points of the earlier surfaces
inline constexpr int CLOSED = 2;           // 1 closed, 0 open
// ISSEL(row, s).
inline constexpr int ELEMENTS = 1;         // elements of the surface
inline constexpr int ELEMENTS_BEFORE = 2;  // elements of the earlier surfaces
// ISEL(row, e).
inline constexpr int START_POINT = 1;
inline constexpr int END_POINT = 2;
inline constexpr int ORIENTATION = 3;      // 1 flatter than 45 degrees, 2 steeper
// Lines a x + b y + c: the first three rows of SEL, and SELS, SELE, VGA, VGB.
inline constexpr int LINE_A = 1;
inline constexpr int LINE_B = 2;
inline constexpr int LINE_C = 3;
// SEL(row, e), after the line.
inline constexpr int LENGTH = 4;           // [m]
inline constexpr int NORMAL_X = 5;         // unit normal into the flow
inline constexpr int NORMAL_Y = 6;
inline constexpr int AREA = 7;             // [m2]: length x 1 m plane, surface of revolution axially symmetric
inline constexpr int MID_DISTANCE = 8;     // distance along the surface to the mid point [m]
inline constexpr int TEMP_CODE = 9;        // temperature code of the surface
// ENTR(row, k): entry element.
inline constexpr int ENT_X1 = 1;
inline constexpr int ENT_Y1 = 2;
inline constexpr int ENT_X2 = 3;
inline constexpr int ENT_Y2 = 4;
inline constexpr int ENT_EXTENT = 5;       // y2 - y1 (y2^2 - y1^2 axially symmetric) on an x side, x2 - x1 on a y side

// How a surface reflects, from its temperature code: above 0 diffusely at that
// temperature [K]; from -1.5 (excluded) to 0 specularly; at -1.5 and below
// diffusely without heat transfer (adiabatic).
enum class SurfaceModel { diffuse, specular, adiabatic };
inline SurfaceModel surface_model(float code) {
    if (code > 0.0f) return SurfaceModel::diffuse;
    return code > -1.5f ? SurfaceModel::specular : SurfaceModel::adiabatic;
}

// Surfaces, elements, vertex groups and entry elements.
struct Geometry {
    float XLEN = 0, YLEN = 0;  // working-section sides [m]
    float DXB = 0, DYB = 0;    // base cell width and height [m]
    int NBASE = 0;             // number of base cells
    float FANANG = 0;          // fan angle of the vertex groups [rad]
    float GTOL = 0;            // geometric tolerance [m]
    Table<int, 2> ISURF;       // (2, NSURF) points of earlier surfaces; 1 closed, 0 open
    Table<int, 2> ISSEL;       // (2, NSURF) elements of the surface; elements of earlier surfaces
    int NPTOT = 0;             // number of points
    Table<float, 1> XPT, YPT;  // (NPTOT) point coordinates [m]
    Table<int, 1> IPTSF;       // (NPTOT) surface of the point
    int NSEL = 0;              // number of surface elements
    Table<int, 2> ISEL;        // (3, NSEL) start point, end point, orientation code (1 flat, 2 steep)
    Table<float, 2> SEL;       // (9, NSEL) a, b, c, length, unit normal x, y, area, distance along
                               // the surface to the mid point, temperature code
    Table<float, 2> SELS;      // (3, NSEL) start side line of the element strip
    Table<float, 2> SELE;      // (3, NSEL) end side line
    int NVG = 0;               // number of vertex groups
    Table<int, 1> IVG;         // (NVG) corner point
    Table<float, 2> VGA, VGB;  // (3, NVG) bounding lines of the wedge
    int NSGRP = 0;             // surface groups: NSEL + NVG
    int NENT = 0;              // number of entry elements
    Table<float, 2> ENTR;      // (5, NENT) x1, y1, x2, y2, signed extent
    Table<int, 1> IENTS;       // (NENT) side of the entry element
};

// Rows of the grid tables.
// IBASE(row, j, i): base cell (i, j).
inline constexpr int BASE_GROUPS = 1;  // surface groups overlapping the base cell
inline constexpr int BASE_START = 2;   // start of its groups in INDIV; -1 outside the disturbance boundary
inline constexpr int BASE_CODE = 3;    // -n: n-th crossed base cell; 0 inside a body; > 0 level
// base_kind(i, j): what a common sub-step needs to know of base cell (i, j), as bits.
inline constexpr std::uint8_t KIND_CLEAR = 1;  // level code >= 1: no element crosses it, the flow reaches it
inline constexpr std::uint8_t KIND_PLAIN = 2;  // clear, and no surface region reaches into it (no groups)
inline constexpr std::uint8_t KIND_OPEN = 4;   // inside the flow-disturbance boundary
// ISFB(row, n): n-th base cell crossed by surface elements.
inline constexpr int CROSSINGS = 1;        // elements crossing it
inline constexpr int CROSSINGS_START = 2;  // start of its elements in ISFE
// ICELL(row, e): geometric cell.
inline constexpr int GROUP = 1;        // surface group (0 for a base cell)
inline constexpr int FLOW_CELL = 2;    // flow cell (0 if none)
// NDISP(row, n): base cells cut off by the flow-disturbance boundary.
inline constexpr int CUT_IN_ROW = 1;     // in row n, from the side of smallest x
inline constexpr int CUT_IN_COLUMN = 4;  // in column n, from the side of largest y
// RCELL(row, C): the real cell record.
inline constexpr int VOLUME = 1;          // [m3]
inline constexpr int CENTROID_X = 2;      // [m]
inline constexpr int CENTROID_Y = 3;
inline constexpr int CELL_XMIN = 4;       // limits of the cell [m]
inline constexpr int CELL_XMAX = 5;
inline constexpr int CELL_YMIN = 6;
inline constexpr int CELL_YMAX = 7;
inline constexpr int AREA_RATIO = 8;      // cell area / area of its bounding box
inline constexpr int CELL_TIME = 9;       // time up to which collisions are computed [s]
inline constexpr int HALF_INTERVAL = 10;  // half the cell's time interval [s]
inline constexpr int MAX_SIGMA_CR = 11;   // largest cross-section x relative speed found [m3/s]
inline constexpr int PAIR_REMAINDER = 12; // fraction of a pair carried to the next selection
// IBLOOP(row, l): boundary loop.
inline constexpr int LOOP_POINTS = 1;
inline constexpr int LOOP_START = 2;   // points of the earlier loops
// NBPT(row, p): flow cells on either side of boundary point p.
inline constexpr int SIDE_1 = 1;
inline constexpr int SIDE_2 = 2;
// regions(row, k): surface group k; each line takes three rows a, b, c.
inline constexpr int REGION_START_SIDE = 1;  // start side line of an element strip; first line of a wedge
inline constexpr int REGION_END_SIDE = 4;    // end side line; second line of a wedge
inline constexpr int REGION_DEPTH_LINE = 7;  // the element line; the corner x, y [m] of a wedge
inline constexpr int REGION_PER_DEPTH = 10;  // 1 / (depth x element length) [1/m2]; 1 / the depth of a wedge [1/m]

// Base cells, layer cells, flow cells and boundary outlines.
struct Grid {
    Table<int, 3, 3> IBASE;    // (3, NDIVY, NDIVX) groups overlapping; start in INDIV (-1 outside the
                               // disturbance boundary); level code
    int NSBC = 0;              // base cells crossed by surface elements
    Table<int, 2, 2> ISFB;     // (2, NSBC) elements crossing; start in ISFE
    Table<int, 1> ISFE;        // elements of each crossed base cell
    int MXIASS = 0;            // largest number of elements crossing one base cell
    Table<int, 1> ICHECK;      // (4 * MXIASS) scratch list of elements tested in one sub-step
    int NIGS = 0;              // entries of INDIV
    Table<int, 1> INDIV;       // surface groups overlapping each base cell
    int NGCELL = 0;            // geometric cells: base cells then layer cells
    Table<int, 1> IPC;         // (NSGRP) cell before the first layer cell of each group
    Table<int, 2, 2> ICELL;    // (2, NGCELL) group (0 for a base cell); flow cell (0 if none)
    Table<int, 2> LAYIX;       // (1000, NSURF) layer at normalised depth m/1000
    Table<int, 2> NDISP;       // (4, max(NDIVX, NDIVY)) base cells cut off per row (1) and column (4)
    int NCELL = 0;             // flow cells
    Table<float, 2, 12> RCELL; // (12, NCELL) volume [m3], centroid x, y [m], limits x, x, y, y [m],
                               // area / box area, cell time [s], half interval [s],
                               // largest sigma*c_r [m3/s], remainder of pairs to select
    int LEVSG = 0;             // highest level of a base cell overlapped by a surface region
    int NBOUND = 0;            // boundary points
    int NLOOP = 0;             // boundary loops: the flow outline and each closed surface
    Table<int, 2> IBLOOP;      // (2, NLOOP) points of the loop; points of earlier loops
    Table<float, 2> PBPT;      // (2, NBOUND) point x, y [m]
    Table<int, 2> NBPT;        // (2, NBOUND) flow cells on either side (0: none)
    // (10, NSGRP) each surface group as the cell location reads it, gathered into
    // one record: its side lines, its depth line or corner, the reciprocal of its
    // depth scale. It is derived from the geometry (set_group_regions), not kept
    // in restart files.
    Table<float, 2, 10> regions;
    // (NDIVX, NDIVY) the KIND_ bits of each base cell, one byte each and along x
    // first as the cells are numbered: the moves test these for almost every
    // sub-step, where a base cell's IBASE record would be a cache line of its
    // own. Derived from IBASE (set_base_kinds), not kept in restart files.
    Table<std::uint8_t, 2> base_kind;
    // (4, NCELL) for the flow cell of a plain base cell: the x and y from which
    // and the x and y up to which (excluded) a point lies in that base cell by
    // the base-cell rule and strictly inside the working section. For a cell in
    // a base cell that surface regions reach but no element crosses: a box of
    // points located in that cell, from the raster. For any other cell a box
    // that holds no point. A plane sub-step that starts and ends in its cell's
    // box stays in the cell and meets nothing (the moves test this first).
    // Derived with base_kind, not kept in restart files.
    Table<float, 2, 4> plain_box;
    // The cells of the base cells that surface regions reach, on a raster of
    // LOCATION_RASTER x LOCATION_RASTER squares in each: location_start(i, j) is
    // the first entry of base cell (i, j)'s block in location_raster (-1: a base
    // cell that no region reaches). A block holds the squares, a byte each, and
    // then the list of the cells they hold (raster_cell reads it): a square holds
    // one cell throughout, or the cell may change within it. The raster
    // starts at location_origin (XMIN, YMIN) with location_scale squares per
    // metre along x and y. Derived from the regions and the layer tables
    // (set_location_raster), not kept in restart files.
    Table<int, 2> location_start;
    Table<int, 1> location_raster;
    float location_origin[2] = {0.0f, 0.0f};
    float location_scale[2] = {0.0f, 0.0f};
};

// Rows of the molecule tables (and of the delay buffer's) and of the cell list.
// MPOS(row, N), and PBPT of the boundary points.
inline constexpr int POS_X = 1;   // [m]
inline constexpr int POS_Y = 2;   // [m], the radius in axially symmetric flow
// MVEL(row, N).
inline constexpr int VEL_U = 1;   // [m/s]
inline constexpr int VEL_V = 2;
inline constexpr int VEL_W = 3;
inline constexpr int EROT = 4;    // rotational energy [J]
// MIND(row, N).
inline constexpr int SLOT = 1;     // slot in MREF
inline constexpr int CELL = 2;     // flow cell
inline constexpr int SPECIES = 3;  // species
// KCELL(row, C).
inline constexpr int OFFSET = 1;    // the block starts at slot OFFSET + 1
inline constexpr int COUNT = 2;     // molecules listed
inline constexpr int CAPACITY = 3;  // slots of the block
// IPS(row, m): slot m of the current cell.
inline constexpr int SORTED_SLOT = 1;  // slots ordered by sub-cell
inline constexpr int SUBCELL = 2;      // sub-cell of the slot
inline constexpr int MOLECULE = 3;     // molecule of the slot
// ISCH(row, k): sub-cell k.
inline constexpr int SUB_START = 1;    // start offset in the sorted slots
inline constexpr int SUB_COUNT = 2;    // molecules
// ISUBRC(row, k).
inline constexpr int SUB_ROW = 1;
inline constexpr int SUB_COLUMN = 2;

// Molecule store and the cell-ordered reference list.
struct Store {
    int NMOL = 0;              // molecules in the store
    int MNM = 0;               // capacity of the store
    int MMREF = 0;             // capacity of MREF
    int NVEL = 3;              // rows of MVEL: 4 when any species rotates
    int NIND = 2;              // rows of MIND: 3 when there is more than one species
    Table<float, 2, 2> MPOS;   // (2, MNM) x, y [m] (y is the radius in axially symmetric flow)
    // MVEL and MIND always have the room of their longest column, rows beyond
    // NVEL and NIND left unused, so that a molecule's column lies a constant
    // step from the last for the moves and collisions (the files hold NVEL and NIND rows).
    Table<float, 2, 4> MVEL;   // (4, MNM) u, v, w [m/s]; rotational energy [J] (NVEL rows used)
    Table<float, 1> MTIM;      // (MNM) molecule time [s]
    Table<float, 1> MHALF;     // (MNM) half interval of the molecule's cell, RCELL(HALF_INTERVAL), kept
                               // beside MTIM for the sweep's test of which molecules are due to move
    Table<int, 2, 3> MIND;     // (3, MNM) slot in MREF; cell; species (NIND rows used)
    Table<std::uint8_t, 2> MVIB;  // (MAXVIB, MNM) vibrational levels
    Table<int, 1> MREF;        // (MMREF) molecule numbers grouped by cell
    Table<int, 2, 3> KCELL;    // (3, NCELL) block offset, count, capacity
    Table<int, 1> MORDER;      // (>= NMOL) scratch of sort_by_cell: the old number of each molecule
    // Scratch of sort_by_cell: every molecule's entry in one molecule table
    // (sized for the widest entry).
    Table<std::uint32_t, 1> MSCRATCH;
    // Delay buffer of axially symmetric radial weighting.
    int MBUF = 0, NBUF = 0;
    Table<float, 2, 2> BPOS;
    Table<float, 2> BVEL;
    Table<float, 1> BTIM;
    Table<int, 2> BIND;
    Table<std::uint8_t, 2> BVIB;
    // Sub-cell work arrays of the collisions.
    Table<int, 2, 3> IPS;      // (3, capacity) slot order by sub-cell; sub-cell of slot; molecule of slot
    Table<int, 2, 2> ISCH;     // (2, capacity) start offset and count of each sub-cell
    Table<int, 2, 2> ISUBRC;   // (2, capacity) row and column of each sub-cell
    int NSC = 0;               // sub-cells along each side of the current cell
    int NSCRC = 0;             // sub-cells along each side for which ISUBRC holds rows and columns
    // A small cell's sub-cells (up to SUBCELL_BYTE_SLOTS molecules, SUBCELL_BYTE_CELLS
    // sub-cells) are not sorted: the sub-cell of each slot m is byte m - 1 of
    // SLOTSUB (0 beyond the last slot), and the partner search finds a
    // sub-cell's slots by comparing all the bytes at once. IPS and ISCH then
    // hold the last larger cell's sort.
    bool SUBBYTES = false;     // the current cell's sub-cells are those of SLOTSUB
    // (16 bytes more, so that the zeros after the last slot are one 16-byte store.)
    alignas(16) std::uint8_t SLOTSUB[SUBCELL_BYTE_SLOTS + 16] = {};
};

// ENTN(row, L, k).
inline constexpr int PER_INTERVAL = 1;  // molecules entering in one TENT
inline constexpr int REMAINDER = 2;     // fraction carried to the next entry
// ENTC(row, L, side): constants of the normal-speed acceptance test.
inline constexpr int SPEED_RATIO = 1;   // s: inward stream speed / most probable speed
inline constexpr int ACCEPT_B = 2;      // s + sqrt(s^2 + 2)
inline constexpr int ACCEPT_C = 3;      // (1 + s (2 s - ACCEPT_B)) / 2

// Stream quantities and entry tables.
struct Stream {
    Table<float, 1> VMP;       // (NSPEC) most probable speed at the stream temperature [m/s]
    float VMPMAX = 0;          // largest VMP [m/s]
    float SDENS = 0;           // stream mass density [kg/m3]
    float SPRES = 0;           // stream pressure [Pa]
    float SSPEED = 0;          // stream speed [m/s]
    float SMACH = 0;           // stream Mach number
    Table<float, 1> SNU;       // (NSPEC) collision frequency in the stream [1/s]
    float SMCT = 0;            // stream mean collision time [s]
    float SMFP = 0;            // stream mean free path [m]
    Table<float, 3> ENTN;      // (2, NSPEC, NENT) molecules per entry interval; remainder
    Table<float, 3> ENTC;      // (3, NSPEC, 4) normal-speed acceptance constants of each side
};

// Flow time, schedule and event counters.
struct Clock {
    float TFLOW = 0;    // flow time [s]
    float TSTOP = 0;    // flow time at which the loop ends [s]
    float DTM = 0;      // overall time step [s]
    float DTMI = 0;     // initial DTM [s]
    float TENT = 0;     // stream entry interval [s]
    float TNXENT = 0;   // time of the next entry [s]
    float TNXSMP = 0;   // time of the next sample [s]
    float TNXOUT = 0;   // time of the next output [s]
    float DTOUT = 0;    // output interval [s]
    float DTSMP = 0;    // sample spacing [s]
    float TSGAP = 0;    // time from an output to the first sample of the next interval [s]
    float TSTEADY = 0;  // flow time after which the flow is taken as steady [s]
    double CMOVE = 0;   // molecular moves
    double CCOLL = 0;   // binary collisions
    double CREFL = 0;   // surface reflections
    double CENTER = 0;  // molecules entered
    double CEXIT = 0;   // molecules removed at sides
    double CREAC = 0;   // chemical reactions
    int NSUBS = 0;      // round-off substitutions
    int LOSTC = 0;      // flow cell of the molecule substituted last (0: none yet)
    float LOSTX = 0, LOSTY = 0;  // where that molecule was lost [m]
    int NMINI = 0;      // molecules at initialisation, updated by the steady-state test
    int NMSI = 0;       // molecules when the sample began
    float TSMPI = 0;    // flow time when the sample began [s]
    int NSAMPL = 0;     // samples since TSMPI
    float WCSMFP = 0;   // worst mean collision separation / mean free path
    int IWMODE = 1;     // windowed-mode flag
    int NOUT = 0;       // outputs so far
    int NRESTART = 0;   // serial number of the last set of restart files written or read
};

// Rows of the sampling sums.
// FSUM(row, C, L).
inline constexpr int F_COUNT = 0;    // molecules sampled
inline constexpr int F_WEIGHT = 1;   // their weights (radial weighting factors)
inline constexpr int F_U = 2;        // weighted velocity sums
inline constexpr int F_V = 3;
inline constexpr int F_W = 4;
inline constexpr int F_UU = 5;       // weighted squares
inline constexpr int F_VV = 6;
inline constexpr int F_WW = 7;
inline constexpr int F_EROT = 8;     // weighted rotational energy; vibrational energy of mode m in 8 + m
// SSUM(row, e, L).
inline constexpr int S_HITS = 0;       // incident molecules
inline constexpr int S_WEIGHT = 1;     // their weights
inline constexpr int S_NORMAL = 2;     // normal momentum
inline constexpr int S_TANGENT = 3;    // tangential momentum relative to the surface
inline constexpr int S_ACROSS = 4;     // out-of-plane (circumferential) momentum relative to the surface
inline constexpr int S_INCIDENT = 5;   // incident energy
inline constexpr int S_REFLECTED = 6;  // minus the reflected energy
// SADIA(row, e).
inline constexpr int ADIA_DOF = 1;     // degrees of freedom of the hits
inline constexpr int ADIA_ENERGY = 2;  // their energy
// SFORCE(row, s).
inline constexpr int FORCE_X = 1;      // x momentum
inline constexpr int FORCE_Y = 2;      // y momentum
inline constexpr int MOMENT = 3;       // moment about the origin, clockwise

// Sampling sums, all zeroed together by reset_sample.
struct Sums {
    Table<double, 3> FSUM;    // (0..MAXVIB+8, NCELL, NSPEC) flowfield sums
    Table<double, 1> CNCOL;   // (NCELL) collisions in the cell
    Table<double, 1> CSEP;    // (NCELL) sum of the separations of collision partners [m]
    Table<double, 3> SSUM;    // (0..6, NSEL, NSPEC) surface sums
    Table<double, 2> SADIA;   // (2, NSEL) degrees of freedom and energy of hits on adiabatic elements
    Table<double, 2> SFORCE;  // (3, NSURF) x and y momentum, moment
    Table<double, 1> RCOUNT;  // (max(1,NREAC)) reaction counts
    Table<double, 2> CPAIR;   // (NSPEC, NSPEC) collisions of each species pair
    // Replicas whose samples the sums hold: 1 for the run's own sample, K while the
    // merged sample of an ensemble of K replicas stands in for it at an output.
    int NREPL = 1;
    // The sampled weight of every cell summed over the species, for the pair
    // selection of every cell's every interval: rebuilt from FSUM once a sample
    // has changed it (the number of samples and the next sample time it was built
    // at tell), rather than gathered from NSPEC rows far apart at every interval.
    Table<double, 1> CWSUM;   // (NCELL)
    int CWSAMPL = -1;         // NSAMPL when CWSUM was built (-1: never)
    float CWNEXT = 0;         // TNXSMP when CWSUM was built

    // Calls f on every table of sums, always in this order (zeroing, merging).
    template <class F>
    void for_each_table(F&& f) {
        f(FSUM), f(CNCOL), f(CSEP), f(SSUM), f(SADIA), f(SFORCE), f(RCOUNT), f(CPAIR);
    }
    template <class F>
    void for_each_table(F&& f) const {
        f(FSUM), f(CNCOL), f(CSEP), f(SSUM), f(SADIA), f(SFORCE), f(RCOUNT), f(CPAIR);
    }
};

// Rows of the results.
// VAR(row, C): flow properties.
inline constexpr int V_SAMPLES = 0;  // molecule samples
inline constexpr int V_X = 1;        // centroid [m]
inline constexpr int V_Y = 2;
inline constexpr int V_ND = 3;       // number density [1/m3]
inline constexpr int V_D = 4;        // density [kg/m3]
inline constexpr int V_U = 5;        // velocity [m/s]
inline constexpr int V_V = 6;
inline constexpr int V_P = 7;        // pressure [Pa]
inline constexpr int V_TTR = 8;      // translational temperature [K]
inline constexpr int V_TRT = 9;      // rotational temperature [K]
inline constexpr int V_TVB = 10;     // vibrational temperature [K]
inline constexpr int V_TOV = 11;     // overall temperature [K]
inline constexpr int V_MA = 12;      // Mach number
inline constexpr int V_MC = 13;      // mean molecules in the cell
inline constexpr int V_MCT = 14;     // mean collision time [s]
inline constexpr int V_MFP = 15;     // mean free path [m]
inline constexpr int V_SOF = 16;     // mean collision separation / mean free path
inline constexpr int V_SPEED = 17;   // flow speed [m/s]
inline constexpr int V_ANGLE = 18;   // flow angle [degrees]; percentage of species L in 18 + L
// VARS(row, s, j): surface properties.
inline constexpr int VS_HITS = 0;    // molecule hits
inline constexpr int VS_S = 1;       // distance of the element's mid point along the surface [m]
inline constexpr int VS_NF = 2;      // number flux [1/m2/s]
inline constexpr int VS_PR = 3;      // pressure [Pa]
inline constexpr int VS_SSP = 4;     // shear stress along the surface [Pa]
inline constexpr int VS_SSC = 5;     // shear stress across the plane [Pa]
inline constexpr int VS_EI = 6;      // incident energy flux [W/m2]
inline constexpr int VS_ER = 7;      // reflected energy flux [W/m2]
inline constexpr int VS_ET = 8;      // net energy flux [W/m2]
inline constexpr int VS_TS = 9;      // adiabatic surface temperature [K]; percentage of species L in 9 + L
// HIST(row, n).
inline constexpr int HIST_TIME = 1;  // flow time [s]
inline constexpr int HIST_NMOL = 2;  // molecules

// Macroscopic results and the molecule-number history.
struct Results {
    Table<float, 2> VAR;      // (0..NSPEC+18, NCELL) flow properties of each cell
    Table<float, 3> VARS;     // (0..NSPEC+9, NSURF, max elements of a surface) surface properties
    Table<std::uint8_t, 1> IC;  // (NCELL) 1 when the cell's sample at the last output was adequate
    Table<float, 2> HIST;     // (2, 200) flow time and molecule number of the last samples
    int NHIST = 1;            // entry written next (1..200, cyclic)
    // Figures of the last output, taken before its sample reset.
    Table<double, 1> DRAG;    // (NSURF) drag of each surface over the sample [N/m plane, N axially symmetric]
    int NSOUT = 0;            // samples the last output used
};

// Choices of the run-time panels.
// A choice of a run-time panel: its value, and the value at the last poll, so
// that a change can be seen.
struct PanelChoice {
    int value;
    int previous;
    explicit PanelChoice(int v = 1) : value(v), previous(v) {}
};

struct Display {
    int ITECP = 2;        // plot files: 2 written, 1 not
    int IVTK = 1;         // VTK files beside the plot files: 2 written, 1 not (vorta-batch --vtk, the
                          // window's output files panel; a choice of the session, kept out of the
                          // restart files)
    int IDUNITS = 1;      // display units: 1 SI, 2 US, 3 non-dimensional
    int IHALF = 1;        // half shown: 1 upper, 2 lower, 3 full flow
    float REFLEN = -1.0f; // reference length or area for coefficients (< 0: not given)
    float REFIN = 0.0f;   // reference length or area as entered
    int NOUTF = 1;        // number of the next output file
    int NSTRM = 0;        // streamline start points
    Table<float, 1> XSTRM = Table<float, 1>(50);  // (50) streamline start points [m]
    Table<float, 1> YSTRM = Table<float, 1>(50);
    int STRMCLEAR = 0;    // the streamline clearing switch of the flow property panel
    PanelChoice IFPROP{13};   // flow property (13: pressure)
    PanelChoice IFSCALE{1};   // flow scale: 1 linear, 2 logarithmic
    PanelChoice IFSPEC{1};    // species of the flow display
    PanelChoice ICMAP{1};     // colour map mode 1..3
    PanelChoice ISSURF{1};    // surface of the surface display
    PanelChoice ISPROP{2};    // surface property (2: pressure)
    PanelChoice ISSCALE{1};   // surface scale: 1 linear, 2 logarithmic
    PanelChoice ISSPEC{1};    // species of the surface display
    PanelChoice IHCOMP{2};    // heat transfer: 1 net only, 2 incident, reflected and net
    PanelChoice IFSURF{1};    // surface of the force panel
    PanelChoice IPSPEC{1};    // species of the point panel
    PanelChoice IRTYPE{1};    // reaction type of the log panel
    PanelChoice IBGND{1};     // background: 1 black, 2 white
};

struct Run {
    Options opt;
    Gas gas;
    Problem prob;
    Geometry geom;
    Grid grid;
    Store store;
    Stream stream;
    Clock clock;
    Sums sums;
    Results results;
    Display display;
    Rng rng;
    Kit* kit = &NullKit::instance();  // the window, or a console or recording stand-in; never null
};

// The sample that the sums hold: NSAMPL samples over the flow time since TSMPI
// from each of the NREPL replicas whose sums they are.
inline double sample_count(const Run& r) { return static_cast<double>(r.clock.NSAMPL) * r.sums.NREPL; }
// The flow time the sums were sampled over [s], added up over those replicas.
inline double sampled_time(const Run& r) {
    return (static_cast<double>(r.clock.TFLOW) - static_cast<double>(r.clock.TSMPI)) * r.sums.NREPL;
}

}  // namespace vorta
