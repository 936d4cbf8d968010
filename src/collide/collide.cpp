#include "collide/collide.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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
    return static_cast<int>((static_cast<double>(count) - 0.0001) * static_cast<double>(random(r)));
}

// Partner of molecule L, alone in sub-cell s, from the first occupied sub-cell of
// a ring around s, visited cyclically from a random start; L when all are empty.
template <int RING>
int ring_partner(Run& r, int s, int L, const int (&dx)[RING + 1], const int (&dy)[RING + 1]) {
    const Store& st = r.store;
    int nsc = st.NSC;
    int M = L;
    int start = static_cast<int>((static_cast<float>(RING) - 0.0001f) * random(r)) + 1;
    for (int j = 0; j <= RING && M == L; ++j) {
        int i = start + j;
        if (i > RING) i -= RING;
        int col = st.ISUBRC(SUB_COLUMN, s) + dx[i];
        int row = st.ISUBRC(SUB_ROW, s) + dy[i];
        if (col < 1 || col > nsc || row < 1 || row > nsc) continue;
        int t = (row - 1) * nsc + col;
        int cnt = st.ISCH(SUB_COUNT, t);
        if (cnt <= 0) continue;
        int q = cnt == 1 ? st.ISCH(SUB_START, t) : random_index(r, cnt) + st.ISCH(SUB_START, t);
        M = st.IPS(MOLECULE, st.IPS(SORTED_SLOT, q + 1));
    }
    return M;
}

// Constants of the variable hard sphere model for one species pair.
struct PairData {
    float mr;     // reduced mass [kg]
    float scale;  // sigma_ref / Gamma(2.5 - omega) [m2]
    float base;   // 2 k T_ref / m_r [m2/s2]
    float expo;   // omega - 0.5
    float omega;  // mean viscosity exponent
    float prot;   // rotational relaxation probability
};

inline PairData pair_data(const Gas& g, int Ls, int Ms) {
    PairData p;
    p.mr = g.SPAIR(REDUCED_MASS, Ls, Ms);
    p.scale = g.SPAIR(CROSS_SECTION, Ls, Ms) * g.SPAIR(INV_GAMMA, Ls, Ms);
    p.base = BOLTZ2 * g.SPAIR(MEAN_TREF, Ls, Ms) / p.mr;
    p.omega = g.SPAIR(MEAN_VISC, Ls, Ms);
    p.expo = p.omega - 0.5f;
    p.prot = g.SPAIR(ROT_PROB, Ls, Ms);
    return p;
}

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
            float c1 = g.VIBC(VIB_C1, v, s), c2 = g.VIBC(VIB_C2, v, s);
            std::uint8_t& level = st.MVIB(v, P);
            float ev = static_cast<float>(level) * BOLTZ * theta;
            float et = ec + ev;
            // Vibrational collision number at the temperature of the collision.
            float zv;
            if (c2 > 0.0f) {
                float t = ec / ((2.5f - omega) * BOLTZ);
                for (int i = 0; i < 3; ++i) {
                    float x = theta / t;
                    float zeta = x < 50.0f ? 2.0f * x / std::expm1(x) : 0.0f;
                    t = et / ((0.5f * zeta + 2.5f - omega) * BOLTZ);
                }
                float y = c2 * std::pow(t, -1.0f / 3.0f);
                zv = y < 50.0f ? (c1 / std::pow(t, omega)) * std::exp(y) : 1.0e7f;
            } else {
                zv = c1;
            }
            if (!reacted && !(random(r) < 1.0f / zv)) continue;
            // New level from the equilibrium distribution at the available energy.
            int nmax = static_cast<int>(et / (BOLTZ * theta));
            int lev;
            for (;;) {
                lev = std::min(127, static_cast<int>((static_cast<float>(nmax) + 0.99999f) * random(r)));
                ev = static_cast<float>(lev) * BOLTZ * theta;
                if (ev < et && random(r) < std::pow(1.0f - ev / et, 1.5f - omega)) break;
            }
            level = static_cast<std::uint8_t>(lev);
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

// Collisions in every cell whose time has fallen behind. MULTI: the store has a
// species row; ROT: molecules carry a rotational energy.
template <bool MULTI, bool ROT>
void collide_cells(Run& r) {
    const Gas& g = r.gas;
    const Problem& pb = r.prob;
    Store& st = r.store;
    Clock& ck = r.clock;
    Sums& sm = r.sums;
    Table<float, 2>& RCELL = r.grid.RCELL;
    const bool reacting = g.NREAC > 0;
    const bool weighted = pb.IAXI == 1 && pb.IRWF == 1;
    const PairData single = pair_data(g, 1, 1);

    for (int C = 1; C <= r.grid.NCELL; ++C) {
        // Advance the cell time by its whole interval.
        if (ck.TFLOW - RCELL(CELL_TIME, C) <= RCELL(HALF_INTERVAL, C)) continue;
        float dt = 2.0f * RCELL(HALF_INTERVAL, C);
        RCELL(CELL_TIME, C) += dt;

        // Mean number of molecules in the cell: sampled when there is a sample.
        int count = st.KCELL(COUNT, C);
        double S = 0.0;
        for (int L = 1; L <= g.NSPEC; ++L) S += sm.FSUM(F_WEIGHT, C, L);
        double nbar;
        if (ck.NSAMPL < 1 || S <= 1.0) {
            nbar = count;
            if (weighted) nbar *= std::max(1.0, static_cast<double>(RCELL(CENTROID_Y, C)) / pb.RWREF);
        } else {
            nbar = S / ck.NSAMPL;
        }

        // Number of pairs to select (no-time-counter), the fraction carried over.
        double ns = RCELL(PAIR_REMAINDER, C);
        if (RCELL(VOLUME, C) > 0.0f)
            ns += count * 0.5 * nbar * static_cast<double>(pb.FNUM) * RCELL(MAX_SIGMA_CR, C) * dt / RCELL(VOLUME, C);
        if (ns < 0.0) ns = 0.0;
        int npairs = static_cast<int>(ns);
        RCELL(PAIR_REMAINDER, C) = static_cast<float>(ns - npairs);
        if (count < 2 || npairs == 0) {
            RCELL(PAIR_REMAINDER, C) += static_cast<float>(npairs);
            continue;
        }

        int nsc = make_subcells(r, C);
        int off = st.KCELL(OFFSET, C);
        for (int sel = 0; sel < npairs; ++sel) {
            // First molecule: random in the cell, never one marked by a reaction.
            int k = 0, L = 0;
            bool found = false;
            for (int tries = 0; tries < 100 + 10 * count; ++tries) {
                k = random_index(r, st.KCELL(COUNT, C)) + off + 1;
                L = st.MREF(k);
                if (!reacting || (st.MIND(CELL, L) > 0 && st.MIND(SLOT, L) > 0)) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                RCELL(PAIR_REMAINDER, C) += 1.0f;
                continue;
            }

            // Partner: from L's sub-cell, else the nearest occupied ring, else the cell.
            int M = L;
            if (nsc <= 1) {
                for (int t = 0; t < 20 && M == L; ++t) M = st.MREF(random_index(r, count) + off + 1);
            } else {
                int s = st.IPS(SUBCELL, k - off);
                int cs = st.ISCH(SUB_COUNT, s);
                if (cs >= 2) {
                    for (int t = 0; t < 10 && M == L; ++t)
                        M = st.IPS(MOLECULE, st.IPS(SORTED_SLOT, random_index(r, cs) + st.ISCH(SUB_START, s) + 1));
                } else {
                    M = ring_partner<8>(r, s, L, DX8, DY8);
                    if (M == L) M = ring_partner<16>(r, s, L, DX16, DY16);
                    while (M == L) M = st.MREF(random_index(r, count) + off + 1);
                }
            }

            // Relative velocity; a pair at rest relative to each other returns its selection.
            float* vL = &st.MVEL(VEL_U, L);
            float* vM = &st.MVEL(VEL_U, M);
            float c0 = vL[0] - vM[0], c1 = vL[1] - vM[1], c2 = vL[2] - vM[2];
            float cr2 = c0 * c0 + c1 * c1 + c2 * c2;
            if (cr2 <= 1.0e-6f) {
                RCELL(PAIR_REMAINDER, C) += 1.0f;
                continue;
            }
            float cr = std::sqrt(cr2);

            // Species and pair constants.
            int Ls = 1, Ms = 1;
            PairData p = single;
            if constexpr (MULTI) {
                Ls = st.MIND(SPECIES, L);
                Ms = st.MIND(SPECIES, M);
                if (reacting) {
                    Ls = std::abs(Ls);
                    Ms = std::abs(Ms);
                }
                p = pair_data(g, Ls, Ms);
            }

            // Variable hard sphere acceptance against the largest sigma*c_r so far.
            float sigc = p.scale * cr * std::pow(p.base / cr2, p.expo);
            if (sigc > RCELL(MAX_SIGMA_CR, C)) RCELL(MAX_SIGMA_CR, C) = sigc;
            if (!(random(r) < sigc / RCELL(MAX_SIGMA_CR, C))) continue;

            // Collision counters and the separation of the partners.
            ck.CCOLL += 1.0;
            sm.CNCOL(C) += 1.0;
            double sx = static_cast<double>(st.MPOS(POS_X, L)) - st.MPOS(POS_X, M);
            double sy = static_cast<double>(st.MPOS(POS_Y, L)) - st.MPOS(POS_Y, M);
            sm.CSEP(C) += std::sqrt(sx * sx + sy * sy);
            if constexpr (MULTI) {
                sm.CPAIR(Ls, Ms) += 1.0;
                sm.CPAIR(Ms, Ls) += 1.0;
            }

            // Mass fractions and the centre-of-mass velocity.
            float muL = 0.5f, muM = 0.5f;
            if constexpr (MULTI) {
                muL = p.mr / g.SPROP(MASS, Ms);
                muM = p.mr / g.SPROP(MASS, Ls);
            }
            float vcm[3] = {muL * vL[0] + muM * vM[0], muL * vL[1] + muM * vM[1], muL * vL[2] + muM * vM[2]};

            // Reactions may change the pair, its species and its energy.
            bool reacted = false;
            if (reacting) {
                reacted = react(r, C, L, M, Ls, Ms, cr2, cr, vcm, muL, muM);
                if (reacted) {
                    p = pair_data(g, Ls, Ms);
                    vL = &st.MVEL(VEL_U, L);
                    vM = &st.MVEL(VEL_U, M);
                }
            }

            // Exchange of internal energy, first molecule L, then M.
            if constexpr (ROT) {
                if (g.SROT(ROT_DOF, Ls) > 0 || g.SROT(ROT_DOF, Ms) > 0) {
                    float ec = 0.5f * p.mr * cr2;
                    exchange_internal(r, L, Ls, Ms, p.omega, reacted, ec);
                    exchange_internal(r, M, Ms, Ls, p.omega, reacted, ec);
                    cr = std::sqrt(2.0f * ec / p.mr);
                }
            }

            // Isotropic scattering of the relative velocity in the centre-of-mass frame.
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

        if (reacting) remove_consumed(r, C);
    }

    // Dissociation products of this step join the lists of their cells.
    if (reacting) {
        for (int N = 1; N <= st.NMOL; ++N) {
            if (st.MIND(CELL, N) >= 0) continue;
            st.MIND(CELL, N) = -st.MIND(CELL, N);
            add_to_cell(r, st.MIND(CELL, N), N);
        }
    }
}

}  // namespace

void collide(Run& r) {
    if (r.grid.NCELL < 1 || r.gas.NSPEC < 1) return;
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

float lb_ratio(Run& r, float a, float b) {
    for (;;) {
        float x = random(r);
        float p;
        if (a < 1.0e-6f || b < 1.0e-6f) {
            // A vanishing exponent leaves a single power factor.
            p = 1.0f;
            if (a < 1.0e-6f) p = std::pow(1.0f - x, b);
            if (b < 1.0e-6f) p = std::pow(x, a);
        } else {
            // Density divided by its maximum at x = a / (a + b).
            p = std::pow((a + b) * x / a, a) * std::pow((a + b) * (1.0f - x) / b, b);
        }
        if (random(r) < p) return x;
    }
}

}  // namespace vorta
