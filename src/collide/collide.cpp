#include "collide/collide.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "collide/react.hpp"
#include "collide/subcells.hpp"
#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"

namespace vorta {

namespace {

// Offsets (column dx, row dy) of the 8 neighbours and of the 16 next
// neighbours of a sub-cell, in cyclic order around it; entry 0 is unused.
constexpr int DX8[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
constexpr int DY8[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
constexpr int DX16[17] = {0, -2, -2, -2, -1, 0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2};
constexpr int DY16[17] = {0, 0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};

// A random index 0 .. count-1.
inline int random_index(Run& r, int count) {
    return static_cast<int>((static_cast<double>(count) - INDEX_MARGIN) * static_cast<double>(random(r)));
}

// A molecule that cannot be L's partner: L itself, or a copy of L moving with
// exactly its velocity (a duplicate of the radial weighting or the molecule
// scaling that no collision has yet parted from it). Such a pair would be
// returned unused, and a copy chosen again and again as its nearest neighbour
// would shield both from collisions, so that copies kept moving together.
inline bool no_partner(const Store& st, int L, int M) {
    return M == L || (st.MVEL(VEL_U, M) == st.MVEL(VEL_U, L) && st.MVEL(VEL_V, M) == st.MVEL(VEL_V, L) &&
                      st.MVEL(VEL_W, M) == st.MVEL(VEL_W, L));
}

// Partner of molecule L, alone in sub-cell s, from the first occupied sub-cell of
// a ring around s that offers one, visited cyclically from a random start; L
// when none does.
template <int RING, class Subcells>
int ring_partner(Run& r, const Subcells& sub, int s, int L, const int (&dx)[RING + 1], const int (&dy)[RING + 1]) {
    const Store& st = r.store;
    int nsc = st.NSC;
    int M = L;
    int start = static_cast<int>((static_cast<float>(RING) - static_cast<float>(INDEX_MARGIN)) * random(r)) + 1;
    const SubcellPlace at = sub.place(s);
    for (int j = 0; j <= RING && no_partner(st, L, M); ++j) {
        int i = start + j;
        if (i > RING) i -= RING;
        int col = at.column + dx[i];
        int row = at.row + dy[i];
        if (col < 1 || col > nsc || row < 1 || row > nsc) continue;
        const auto g = sub.group((row - 1) * nsc + col);
        const int cnt = sub.count(g);
        if (cnt <= 0) continue;
        M = sub.molecule(g, cnt == 1 ? 0 : random_index(r, cnt));
    }
    return M;
}

// Constants of one species pair's collisions: of the variable hard sphere
// model, and the mass fractions of the centre-of-mass velocity.
struct PairData {
    float mr;     // reduced mass [kg]
    float scale;  // sigma_ref / Gamma(2.5 - omega) [m2]
    float base;   // 2 k T_ref / m_r [m2/s2]
    float expo;   // omega - 0.5
    float omega;  // mean viscosity exponent
    float muL, muM;  // mass fractions m_r / m_M and m_r / m_L
    const float* bounds;  // bounds of (base / c_r^2)^expo over the bands of c_r^2
};

// Index of the species pair (L, M) in the bound tables.
inline int pair_index(const Gas& g, int L, int M) { return L + g.NSPEC * (M - 1); }

// Base 2 k T_ref / m_r [m2/s2] and exponent omega - 0.5 of the power in the cross-section of the pair (L, M).
struct VhsPower {
    float base, expo;
};
inline VhsPower vhs_power(const Gas& g, int L, int M) {
    return {BOLTZ2 * g.SPAIR(MEAN_TREF, L, M) / g.SPAIR(REDUCED_MASS, L, M), g.SPAIR(MEAN_VISC, L, M) - 0.5f};
}

// The constants of the pair (Ls, Ms), as update_vhs_bounds gathered them.
inline PairData pair_data(const Gas& g, int Ls, int Ms) {
    const int q = pair_index(g, Ls, Ms);
    PairData p;
    p.mr = g.VHSPAIR(PAIR_MR, q);
    p.scale = g.VHSPAIR(PAIR_SCALE, q);
    p.base = g.VHSPAIR(PAIR_BASE, q);
    p.expo = g.VHSPAIR(PAIR_EXPO, q);
    p.omega = g.VHSPAIR(PAIR_OMEGA, q);
    p.muL = g.VHSPAIR(PAIR_MU_L, q);
    p.muM = g.VHSPAIR(PAIR_MU_M, q);
    p.bounds = &g.VHSBOUND(1, 1, q);
    return p;
}

// New level of a mode of characteristic temperature theta [K], drawn from the
// equilibrium distribution at the available energy et [J]; ev [J] is its energy.
inline int new_vib_level(Run& r, float theta, float et, float omega, float& ev) {
    int nmax = static_cast<int>(et / (BOLTZ * theta));
    for (;;) {
        int lev = std::min(MAX_VIB_LEVEL, static_cast<int>((static_cast<float>(nmax) + LEVEL_ROUND) * random(r)));
        ev = static_cast<float>(lev) * BOLTZ * theta;
        if (ev < et && random(r) < std::pow(1.0f - ev / et, 1.5f - omega)) return lev;
    }
}

// Entry of mode v of species s colliding with species o in the vibrational bound tables.
inline int vib_index(const Gas& g, int v, int s, int o) { return v + g.MAXVIB * ((s - 1) + g.NSPEC * (o - 1)); }

// Serial Larsen-Borgnakke exchange between the collision energy ec [J] and the
// vibrational and rotational energy of molecule P of species s (partner species
// o); every mode relaxes when the collision was a reaction.
void exchange_internal(Run& r, int P, int s, int o, float omega, bool reacted, float& ec) {
    const Gas& g = r.gas;
    Store& st = r.store;

    // Vibration: quantised levels, one mode after the other.
    if (g.MAXVIB > 0) {
        for (int v = 1; v <= g.NVIBM(s); ++v) {
            float theta = g.VIBT(v, s);
            std::uint8_t& level = st.MVIB(v, P);
            float ev = static_cast<float>(level) * BOLTZ * theta;
            float et = ec + ev;
            if (!reacted && !vib_relaxes(&g.VIBBOUND(1, 1, vib_index(g, v, s, o)), random(r), theta,
                                         g.VIBC(VIB_C1, v, s), g.VIBC(VIB_C2, v, s), ec, et, omega))
                continue;
            level = static_cast<std::uint8_t>(new_vib_level(r, theta, et, omega, ev));
            ec = et - ev;
        }
    }

    // Rotation: continuous energy, with the pair's relaxation probability.
    int zrot = g.SROT(ROT_DOF, s);
    if (zrot > 0 && (reacted || random(r) < g.SPAIR(ROT_PROB, s, o))) {
        float et = st.MVEL(EROT, P) + ec;
        float f = zrot == 2 ? 1.0f - std::pow(random(r), 1.0f / (2.5f - omega))
                            : lb_ratio(r, 0.5f * static_cast<float>(zrot) - 1.0f, 1.5f - omega);
        st.MVEL(EROT, P) = f * et;
        ec = et - st.MVEL(EROT, P);
    }
}

// The cell whose pairs are being selected.
struct CellPairs {
    int C;      // flow cell
    int count;  // molecules listed in it
    int off;    // its block starts at MREF slot off + 1
    int nsc;    // sub-cells along each side (<= 1: none)
};

// Cells C0 .. C0+63 (up to NCELL) whose time has fallen more than half an
// interval behind the flow time, as bits.
inline std::uint64_t due_cells(const decltype(Grid::RCELL)& RCELL, int C0, int ncell, float tflow) {
    return test_bits(std::min(TEST_BITS, ncell - C0 + 1), [&](int b) {
        return tflow - RCELL(CELL_TIME, C0 + b) > RCELL(HALF_INTERVAL, C0 + b);
    });
}

// Mean number of molecules in cell C, which holds `count`: the sampled mean when
// there is a sample, else the present number (times the radial weight of the
// centroid in axially symmetric flow with weighting).
inline double mean_molecules(const Run& r, int C, int count, bool weighted) {
    const double S = r.sums.CWSUM(C);
    if (r.clock.NSAMPL >= 1 && !(S <= MIN_SAMPLED_WEIGHT)) return S / r.clock.NSAMPL;
    double nbar = count;
    if (weighted) nbar *= std::max(1.0, static_cast<double>(r.grid.RCELL(CENTROID_Y, C)) / r.prob.RWREF);
    return nbar;
}

// Rebuilds the sampled weight of every cell when a sample (or a reset) has
// changed the sums since it was last built.
void update_cell_weights(Run& r) {
    Sums& sm = r.sums;
    const Clock& c = r.clock;
    const int ncell = r.grid.NCELL;
    if (sm.CWSAMPL == c.NSAMPL && sm.CWNEXT == c.TNXSMP && sm.CWSUM.extent(0) == ncell) return;
    if (sm.CWSUM.extent(0) != ncell) sm.CWSUM.resize(ncell);
    for (int C = 1; C <= ncell; ++C) {
        double S = 0.0;
        for (int L = 1; L <= r.gas.NSPEC; ++L) S += sm.FSUM(F_WEIGHT, C, L);
        sm.CWSUM(C) = S;
    }
    sm.CWSAMPL = c.NSAMPL;
    sm.CWNEXT = c.TNXSMP;
}

// Number of pairs to select in cell C over the interval dt [s] by the
// no-time-counter scheme; the fraction of a pair left over stays in the cell record.
inline int pairs_to_select(Run& r, int C, int count, double nbar, float dt) {
    auto& RCELL = r.grid.RCELL;
    double ns = RCELL(PAIR_REMAINDER, C);
    if (RCELL(VOLUME, C) > 0.0f)
        ns += count * 0.5 * nbar * static_cast<double>(r.prob.FNUM) * RCELL(MAX_SIGMA_CR, C) * dt / RCELL(VOLUME, C);
    if (ns < 0.0) ns = 0.0;
    int npairs = static_cast<int>(ns);
    RCELL(PAIR_REMAINDER, C) = static_cast<float>(ns - npairs);
    return npairs;
}

// First molecule of a pair: a random one of the cell, never one that a reaction
// of this step has marked. Sets its slot k and number L; false when none was found.
inline bool first_molecule(Run& r, const CellPairs& cp, bool reacting, int& k, int& L) {
    const Store& st = r.store;
    for (int tries = 0; tries < FIRST_TRIES + FIRST_TRIES_PER_MOLECULE * cp.count; ++tries) {
        k = random_index(r, st.KCELL(COUNT, cp.C)) + cp.off + 1;
        L = st.MREF(k);
        if (!reacting || (st.MIND(CELL, L) > 0 && st.MIND(SLOT, L) > 0)) return true;
    }
    return false;
}

// Partner of molecule L, alone in sub-cell s (or only with copies of it): from
// the nearest ring of sub-cells around it that offers one, else from the whole cell.
template <class Subcells>
int lone_partner(Run& r, const CellPairs& cp, const Subcells& sub, int s, int L) {
    const Store& st = r.store;
    int M = ring_partner<8>(r, sub, s, L, DX8, DY8);
    if (no_partner(st, L, M)) M = ring_partner<16>(r, sub, s, L, DX16, DY16);
    for (int t = 0; t < CELL_PARTNER_DRAWS && no_partner(st, L, M); ++t)
        M = st.MREF(random_index(r, cp.count) + cp.off + 1);
    return M;
}

// Partner of molecule L in slot m of the cell from its sub-cells: another
// molecule of its sub-cell, else of the nearest occupied ring around it, else
// of the whole cell.
template <class Subcells>
[[gnu::always_inline]] inline int subcell_partner(Run& r, const CellPairs& cp, const Subcells& sub, int m, int L) {
    const Store& st = r.store;
    const int s = sub.subcell_of_slot(m);
    const auto g = sub.group(s);
    const int cs = sub.count(g);
    if (cs < 2) return lone_partner(r, cp, sub, s, L);
    int M = L;
    for (int t = 0; t < SUBCELL_PARTNER_DRAWS && M == L; ++t) M = sub.molecule(g, random_index(r, cs));
    if (M != L && no_partner(st, L, M)) return lone_partner(r, cp, sub, s, L);  // a copy of L
    return M;
}

// Partner of molecule L in slot k: another molecule of its sub-cell, else of the
// nearest occupied ring of sub-cells around it, else of the whole cell. Forced
// inline: the compiler would otherwise call it for every selection.
[[gnu::always_inline]] inline int partner(Run& r, const CellPairs& cp, int k, int L) {
    const Store& st = r.store;
    if (cp.nsc <= 1) {
        int M = L;
        for (int t = 0; t < CELL_PARTNER_DRAWS && no_partner(st, L, M); ++t)
            M = st.MREF(random_index(r, cp.count) + cp.off + 1);
        return M;
    }
    if (st.SUBBYTES) return subcell_partner(r, cp, ByteSubcells(st, cp.C), k - cp.off, L);
    return subcell_partner(r, cp, SortedSubcells{st}, k - cp.off, L);
}

// Squared relative speed [m2/s2] of molecules with velocities vL and vM [m/s].
inline float relative_speed_sq(const float* vL, const float* vM) {
    float c0 = vL[0] - vM[0], c1 = vL[1] - vM[1], c2 = vL[2] - vM[2];
    return c0 * c0 + c1 * c1 + c2 * c2;
}

// Species Ls, Ms of molecules L and M and the constants of their pair; in a
// reacting gas the sign that marks a molecule of this step is dropped.
template <bool MULTI>
inline PairData pair_species(const Run& r, bool reacting, const PairData& single, int L, int M, int& Ls, int& Ms) {
    if constexpr (MULTI) {
        Ls = r.store.MIND(SPECIES, L);
        Ms = r.store.MIND(SPECIES, M);
        if (reacting) {
            Ls = std::abs(Ls);
            Ms = std::abs(Ms);
        }
        return pair_data(r.gas, Ls, Ms);
    } else {
        return single;
    }
}

// Variable hard sphere acceptance of a pair of relative speed cr [m/s]: it
// collides with probability sigma*c_r over the largest value found in cell C so
// far, which it raises when it exceeds it. The bounds of c_r times the power
// over the band of cr2 mostly settle it: when sigma*c_r cannot exceed the
// largest value and lies wholly above or below the random fraction of it, the
// decision is the one the power would give, and the power is computed only for
// the pairs left. The bounds take c_r^2, so that the decision does not wait for
// the square root.
inline bool accept(Run& r, int C, const PairData& p, float cr, float cr2) {
    float& maxsc = r.grid.RCELL(MAX_SIGMA_CR, C);
    const float u = random(r);
    const std::uint32_t band = (std::bit_cast<std::uint32_t>(cr2) >> VHS_BAND_SHIFT) - VHS_BAND_FIRST;
    if (band < VHS_BANDS) {
        const float high = p.scale * p.bounds[2 * band + 1];
        const float level = u * maxsc;
        if (high <= maxsc) {
            if (high < level) return false;
            if (p.scale * p.bounds[2 * band] > level) return true;
        }
    }
    float sigc = p.scale * cr * std::pow(p.base / cr2, p.expo);
    if (sigc > maxsc) maxsc = sigc;
    return u < sigc / maxsc;
}

// Counts the collision of L and M (species Ls, Ms) in the run, the cell and the
// species pair (both ways), and adds their separation [m] to the cell's sum.
template <bool MULTI>
inline void count_collision(Run& r, int C, int L, int M, int Ls, int Ms) {
    const Store& st = r.store;
    Sums& sm = r.sums;
    r.clock.CCOLL += 1.0;
    sm.CNCOL(C) += 1.0;
    double sx = static_cast<double>(st.MPOS(POS_X, L)) - st.MPOS(POS_X, M);
    double sy = static_cast<double>(st.MPOS(POS_Y, L)) - st.MPOS(POS_Y, M);
    sm.CSEP(C) += std::sqrt(sx * sx + sy * sy);
    if constexpr (MULTI) {
        sm.CPAIR(Ls, Ms) += 1.0;
        sm.CPAIR(Ms, Ls) += 1.0;
    }
}

// Internal energy exchange, first molecule L, then M, when either rotates; the
// relative speed cr [m/s] then carries the translational energy that remains.
inline void exchange_pair(Run& r, int L, int M, int Ls, int Ms, const PairData& p, bool reacted, float cr2, float& cr) {
    const Gas& g = r.gas;
    if (g.SROT(ROT_DOF, Ls) <= 0 && g.SROT(ROT_DOF, Ms) <= 0) return;
    float ec = 0.5f * p.mr * cr2;
    exchange_internal(r, L, Ls, Ms, p.omega, reacted, ec);
    exchange_internal(r, M, Ms, Ls, p.omega, reacted, ec);
    cr = std::sqrt(2.0f * ec / p.mr);
}

// Post-collision velocities vL, vM [m/s] of molecules of mass fractions muL, muM:
// the relative velocity keeps its speed cr and takes an isotropic direction about
// the centre-of-mass velocity vcm.
inline void scatter(Run& r, float* vL, float* vM, const float (&vcm)[3], float muL, float muM, float cr) {
    float B = 2.0f * random(r) - 1.0f;
    float A = std::sqrt(1.0f - B * B);
    float phi = TWOPI * random(r);
    float d0 = B * cr, d1 = A * std::cos(phi) * cr, d2 = A * std::sin(phi) * cr;
    vL[0] = vcm[0] + muM * d0;
    vL[1] = vcm[1] + muM * d1;
    vL[2] = vcm[2] + muM * d2;
    vM[0] = vcm[0] - muL * d0;
    vM[1] = vcm[1] - muL * d1;
    vM[2] = vcm[2] - muL * d2;
}

// One selection in a cell: a first molecule and its partner, collided when the
// pair is accepted. A selection that finds no pair goes back to the remainder.
template <bool MULTI, bool ROT>
inline void select_pair(Run& r, const CellPairs& cp, bool reacting, const PairData& single) {
    const Gas& g = r.gas;
    Store& st = r.store;

    // A pair of near neighbours that are not at rest relative to each other.
    int k = 0, L = 0;
    if (!first_molecule(r, cp, reacting, k, L)) {
        r.grid.RCELL(PAIR_REMAINDER, cp.C) += 1.0f;
        return;
    }
    int M = partner(r, cp, k, L);
    if (reacting && st.MIND(SLOT, M) < 0) {  // a partner consumed by a recombination of this step
        r.grid.RCELL(PAIR_REMAINDER, cp.C) += 1.0f;
        return;
    }
    float* vL = &st.MVEL(VEL_U, L);
    float* vM = &st.MVEL(VEL_U, M);
    float cr2 = relative_speed_sq(vL, vM);
    if (cr2 <= PAIR_AT_REST_CR2) {
        r.grid.RCELL(PAIR_REMAINDER, cp.C) += 1.0f;
        return;
    }
    float cr = std::sqrt(cr2);

    // Its species and constants, and the acceptance.
    int Ls = 1, Ms = 1;
    PairData p = pair_species<MULTI>(r, reacting, single, L, M, Ls, Ms);
    if (!accept(r, cp.C, p, cr, cr2)) return;
    count_collision<MULTI>(r, cp.C, L, M, Ls, Ms);

    // Mass fractions and the centre-of-mass velocity.
    float muL = 0.5f, muM = 0.5f;
    if constexpr (MULTI) {
        muL = p.muL;
        muM = p.muM;
    }
    float vcm[3] = {muL * vL[0] + muM * vM[0], muL * vL[1] + muM * vM[1], muL * vL[2] + muM * vM[2]};

    // Reactions may change the pair, its species and its energy.
    bool reacted = false;
    if (reacting) {
        reacted = react(r, cp.C, L, M, Ls, Ms, cr2, cr, vcm, muL, muM);
        if (reacted) {
            p = pair_data(g, Ls, Ms);
            vL = &st.MVEL(VEL_U, L);
            vM = &st.MVEL(VEL_U, M);
        }
    }

    // Internal energy, then the new velocities.
    if constexpr (ROT) exchange_pair(r, L, M, Ls, Ms, p, reacted, cr2, cr);
    scatter(r, vL, vM, vcm, muL, muM, cr);
}

// Dissociation products of this step (cell stored negated) join the lists of their cells.
inline void list_new_products(Run& r) {
    Store& st = r.store;
    for (int N = 1; N <= st.NMOL; ++N) {
        if (st.MIND(CELL, N) >= 0) continue;
        st.MIND(CELL, N) = -st.MIND(CELL, N);
        add_to_cell(r, st.MIND(CELL, N), N);
    }
}

// Collisions in every cell whose time has fallen behind. MULTI: the store has a
// species row; ROT: molecules carry a rotational energy.
template <bool MULTI, bool ROT>
void collide_cells(Run& r) {
    auto& RCELL = r.grid.RCELL;
    const bool reacting = r.gas.NREAC > 0;
    const bool weighted = r.prob.IAXI == 1 && r.prob.IRWF == 1;
    const PairData single = pair_data(r.gas, 1, 1);
    update_cell_weights(r);

    const int ncell = r.grid.NCELL;
    for (int C0 = 1; C0 <= ncell; C0 += TEST_BITS)
        for (std::uint64_t due = due_cells(RCELL, C0, ncell, r.clock.TFLOW); due != 0; due &= due - 1) {
            // The list of the next due cell is fetched while this one collides.
            const int C = C0 + std::countr_zero(due);
            if (const std::uint64_t later = due & (due - 1); later != 0) {
                const int Cn = C0 + std::countr_zero(later);
                if (r.store.KCELL(COUNT, Cn) > 0) __builtin_prefetch(&r.store.MREF(r.store.KCELL(OFFSET, Cn) + 1));
            }

            // A cell that has fallen behind the flow time advances by its whole interval.
            const float dt = 2.0f * RCELL(HALF_INTERVAL, C);
            RCELL(CELL_TIME, C) += dt;

            // Pairs to select over the interval; a cell of fewer than two molecules keeps them all.
            int count = r.store.KCELL(COUNT, C);
            int npairs = pairs_to_select(r, C, count, mean_molecules(r, C, count, weighted), dt);
            if (count < 2 || npairs == 0) {
                RCELL(PAIR_REMAINDER, C) += static_cast<float>(npairs);
                continue;
            }

            // The selections, partners taken from the sub-cells.
            int nsc = make_subcells(r, C);
            const CellPairs cp{C, count, r.store.KCELL(OFFSET, C), nsc};
            for (int sel = 0; sel < npairs; ++sel) select_pair<MULTI, ROT>(r, cp, reacting, single);
            if (reacting) remove_consumed(r, C);
        }
    if (reacting) list_new_products(r);
}

}  // namespace

void update_vhs_bounds(Gas& g) {
    const int pairs = g.NSPEC * g.NSPEC;
    if (g.VHSPAIR.extent(1) != pairs) g.VHSPAIR.resize(7, pairs);
    if (g.VHSKEY.extent(1) != pairs || g.VHSBOUND.extent(2) != pairs) {
        g.VHSBOUND.resize(2, static_cast<int>(VHS_BANDS), pairs);
        g.VHSKEY.resize(2, pairs);
        g.VHSKEY.fill(std::numeric_limits<float>::quiet_NaN());  // matches no pair: every pair is built
    }
    for (int L = 1; L <= g.NSPEC; ++L)
        for (int M = 1; M <= g.NSPEC; ++M) {
            const VhsPower power = vhs_power(g, L, M);
            const int q = pair_index(g, L, M);
            g.VHSPAIR(PAIR_MR, q) = g.SPAIR(REDUCED_MASS, L, M);
            g.VHSPAIR(PAIR_SCALE, q) = g.SPAIR(CROSS_SECTION, L, M) * g.SPAIR(INV_GAMMA, L, M);
            g.VHSPAIR(PAIR_BASE, q) = power.base;
            g.VHSPAIR(PAIR_EXPO, q) = power.expo;
            g.VHSPAIR(PAIR_OMEGA, q) = g.SPAIR(MEAN_VISC, L, M);
            g.VHSPAIR(PAIR_MU_L, q) = g.SPAIR(REDUCED_MASS, L, M) / g.SPROP(MASS, M);
            g.VHSPAIR(PAIR_MU_M, q) = g.SPAIR(REDUCED_MASS, L, M) / g.SPROP(MASS, L);
            if (g.VHSKEY(1, q) == power.base && g.VHSKEY(2, q) == power.expo) continue;
            vhs_power_bounds(power.base, power.expo, &g.VHSBOUND(1, 1, q));
            g.VHSKEY(1, q) = power.base;
            g.VHSKEY(2, q) = power.expo;
        }
}

void collide(Run& r) {
    if (r.grid.NCELL < 1 || r.gas.NSPEC < 1) return;
    update_vhs_bounds(r.gas);
    update_vib_bounds(r.gas);
    bool multi = r.store.NIND == 3;
    bool rot = r.store.NVEL == 4;
    if (multi) {
        if (rot) collide_cells<true, true>(r);
        else collide_cells<true, false>(r);
    } else {
        if (rot) collide_cells<false, true>(r);
        else collide_cells<false, false>(r);
    }
}

void vhs_power_bounds(float base, float expo, float* bounds) {
    // c_r (base / c_r^2)^expo = base^expo (c_r^2)^(1/2 - expo) is monotonic in
    // c_r^2, so its values at the two ends of a band bound it over the band; the
    // margin covers the rounding of the square root, of the base over c_r^2, of
    // the power function and of the products with the bounds.
    const bool bounded = std::isfinite(base) && base > 0.0f && std::fabs(expo) <= VHS_BOUND_MAX_EXPONENT;
    auto value_at_edge = [&](std::uint32_t k) {
        const double cr2 = std::bit_cast<float>((VHS_BAND_FIRST + k) << VHS_BAND_SHIFT);
        return std::sqrt(cr2) * std::pow(static_cast<double>(base) / cr2, static_cast<double>(expo));
    };
    for (std::uint32_t k = 0; k < VHS_BANDS; ++k) {
        float low = 0.0f, high = std::numeric_limits<float>::infinity();
        if (bounded) {
            const double e0 = value_at_edge(k), e1 = value_at_edge(k + 1);
            const double lo = std::min(e0, e1) * (1.0 - VHS_BOUND_MARGIN);
            const double hi = std::max(e0, e1) * (1.0 + VHS_BOUND_MARGIN);
            if (lo >= std::numeric_limits<float>::min() && lo <= std::numeric_limits<float>::max())
                low = static_cast<float>(lo);
            if (hi <= std::numeric_limits<float>::max()) high = static_cast<float>(hi);
        }
        bounds[2 * k] = low;
        bounds[2 * k + 1] = high;
    }
}

float vib_collision_number(float theta, float c1, float c2, float ec, float et, float omega) {
    if (!(c2 > 0.0f)) return c1;
    // Temperature of the collision, the energy shared with the mode's effective degrees of freedom.
    float t = ec / ((2.5f - omega) * BOLTZ);
    for (int i = 0; i < COLLISION_TEMP_PASSES; ++i) {
        float x = theta / t;
        float zeta = x < EXP_LIMIT ? 2.0f * x / std::expm1(x) : 0.0f;
        t = et / ((0.5f * zeta + 2.5f - omega) * BOLTZ);
    }
    float y = c2 * std::pow(t, -1.0f / 3.0f);
    return y < EXP_LIMIT ? (c1 / std::pow(t, omega)) * std::exp(y) : VIB_ZV_NEVER;
}

void vib_relaxation_bounds(float c1, float c2, float omega, float* bounds) {
    // After the passes the collision temperature is et / ((zeta/2 + 2.5 - omega) k)
    // with zeta = 2x / (e^x - 1) between 0 and 2 (x >= 0, as ec >= 0), whatever
    // theta: between et / ((3.5 - omega) k) and et / ((2.5 - omega) k). There the
    // collision number (c1 / t^omega) e^y, y = c2 t^(-1/3), falls as t rises
    // (c1, c2 > 0, omega >= 0), so its values at the ends of a band's range of t
    // bound it, with the margin; a band where y may reach EXP_LIMIT has none,
    // unless y reaches it throughout (the number is then VIB_ZV_NEVER). The
    // probability's bounds are the single-precision quotients 1 / bound, since the
    // rounded quotient can only fall as the divisor rises.
    const double M = VIB_BOUND_MARGIN, third = -1.0f / 3.0f;  // the exponent as the float computes it
    const bool bounded = c1 > 0.0f && c2 > 0.0f && std::isfinite(c1) && std::isfinite(c2) && omega >= 0.0f &&
                         omega <= VIB_BOUND_MAX_OMEGA;
    auto number = [&](double t, double y) { return c1 / std::pow(t, static_cast<double>(omega)) * std::exp(y); };
    for (std::uint32_t k = 0; k < VIB_BANDS; ++k) {
        float low = 0.0f, high = std::numeric_limits<float>::infinity();
        if (bounded) {
            const double e0 = std::bit_cast<float>((VIB_BAND_FIRST + k) << VIB_BAND_SHIFT);
            const double e1 = std::bit_cast<float>((VIB_BAND_FIRST + k + 1) << VIB_BAND_SHIFT);
            const double t_low = e0 / ((3.5 - omega) * BOLTZ) * (1.0 - M), t_high = e1 / ((2.5 - omega) * BOLTZ) * (1.0 + M);
            const double y_low = c2 * std::pow(t_high, third), y_high = c2 * std::pow(t_low, third);
            if (y_high * (1.0 + M) < EXP_LIMIT) {
                const double z_low = number(t_high, y_low) * (1.0 - M), z_high = number(t_low, y_high) * (1.0 + M);
                if (z_low >= std::numeric_limits<float>::min() && z_low <= std::numeric_limits<float>::max()) {
                    low = z_high <= std::numeric_limits<float>::max() ? 1.0f / static_cast<float>(z_high) : 0.0f;
                    high = 1.0f / static_cast<float>(z_low);
                }
            } else if (y_low * (1.0 - M) >= EXP_LIMIT) {
                low = high = 1.0f / VIB_ZV_NEVER;
            }
        }
        bounds[2 * k] = low;
        bounds[2 * k + 1] = high;
    }
}

bool vib_relaxes(const float* bounds, float u, float theta, float c1, float c2, float ec, float et, float omega) {
    const std::uint32_t band = (std::bit_cast<std::uint32_t>(et) >> VIB_BAND_SHIFT) - VIB_BAND_FIRST;
    if (band < VIB_BANDS && ec >= 0.0f) {
        if (u < bounds[2 * band]) return true;
        if (!(u < bounds[2 * band + 1])) return false;
    }
    return u < 1.0f / vib_collision_number(theta, c1, c2, ec, et, omega);
}

void update_vib_bounds(Gas& g) {
    const int entries = g.MAXVIB * g.NSPEC * g.NSPEC;
    if (entries < 1) return;
    if (g.VIBKEY.extent(1) != entries || g.VIBBOUND.extent(2) != entries) {
        g.VIBBOUND.resize(2, static_cast<int>(VIB_BANDS), entries);
        g.VIBKEY.resize(3, entries);
        g.VIBKEY.fill(std::numeric_limits<float>::quiet_NaN());  // matches no mode: every one is built
    }
    for (int s = 1; s <= g.NSPEC; ++s)
        for (int o = 1; o <= g.NSPEC; ++o)
            for (int v = 1; v <= g.NVIBM(s); ++v) {
                const float c1 = g.VIBC(VIB_C1, v, s), c2 = g.VIBC(VIB_C2, v, s), omega = g.SPAIR(MEAN_VISC, s, o);
                const int q = vib_index(g, v, s, o);
                if (g.VIBKEY(1, q) == c1 && g.VIBKEY(2, q) == c2 && g.VIBKEY(3, q) == omega) continue;
                vib_relaxation_bounds(c1, c2, omega, &g.VIBBOUND(1, 1, q));
                g.VIBKEY(1, q) = c1;
                g.VIBKEY(2, q) = c2;
                g.VIBKEY(3, q) = omega;
            }
}

float lb_ratio(Run& r, float a, float b) {
    for (;;) {
        float x = random(r);
        float p;
        if (a < LB_EXPONENT_ZERO || b < LB_EXPONENT_ZERO) {
            // A vanishing exponent leaves a single power factor.
            p = 1.0f;
            if (a < LB_EXPONENT_ZERO) p = std::pow(1.0f - x, b);
            if (b < LB_EXPONENT_ZERO) p = std::pow(x, a);
        } else {
            // Density divided by its maximum at x = a / (a + b).
            p = std::pow((a + b) * x / a, a) * std::pow((a + b) * (1.0f - x) / b, b);
        }
        if (random(r) < p) return x;
    }
}

}  // namespace vorta
