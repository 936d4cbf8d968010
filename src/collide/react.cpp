// Chemical reactions in collisions: the total-collision-energy model for
// dissociation and exchange, a third-body model for recombination.
#include "collide/react.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"

namespace vorta {

namespace {

// Rotational energy of molecule N [J] (0 when molecules carry none).
inline float rotational_energy(const Store& st, int N) { return st.NVEL == 4 ? st.MVEL(EROT, N) : 0.0f; }

// Vibrational energy of molecule N of species L [J].
inline float vibrational_energy(const Run& r, int N, int L) {
    float e = 0.0f;
    if (r.gas.MAXVIB == 0) return e;
    for (int m = 1; m <= r.gas.NVIBM(L); ++m)
        e += static_cast<float>(r.store.MVIB(m, N)) * BOLTZ * r.gas.VIBT(m, L);
    return e;
}

// Internal energy of molecule N of species L [J].
inline float internal_energy(const Run& r, int N, int L) {
    return rotational_energy(r.store, N) + vibrational_energy(r, N, L);
}

// A molecule that a recombination of this collision step has consumed: its
// list slot is stored negated until the end of the cell's collisions.
inline bool consumed(const Store& st, int N) { return st.MIND(SLOT, N) < 0; }

// Third body of a recombination that names a table of efficiencies: a random
// molecule of cell C other than L and M (and not consumed); 0 when the cell holds
// fewer than three molecules or none is found in a bounded number of draws.
int third_body_from_table(Run& r, int C, int L, int M) {
    const Store& st = r.store;
    const int count = st.KCELL(COUNT, C);
    if (count < 3) return 0;
    for (int tries = 0; tries < THIRD_BODY_DRAWS_PER_MOLECULE * count; ++tries) {
        const int slot = static_cast<int>((static_cast<double>(count) - INDEX_MARGIN) * random(r)) +
                         st.KCELL(OFFSET, C) + 1;
        const int T = st.MREF(slot);
        if (T != L && T != M && !consumed(st, T)) return T;
    }
    return 0;
}

// Third body of a recombination that names a species s: the last molecule of
// that species in cell C other than L and M (and not consumed), 0 when there is
// none; n counts the molecules of the species in the cell.
int third_body_of_species(const Run& r, int C, int L, int M, int s, int& n) {
    const Store& st = r.store;
    int T = 0;
    n = 0;
    for (int slot = st.KCELL(OFFSET, C) + 1; slot <= st.KCELL(OFFSET, C) + st.KCELL(COUNT, C); ++slot) {
        const int N = st.MREF(slot);
        if (std::abs(st.MIND(SPECIES, N)) != s) continue;
        ++n;
        if (N != L && N != M && !consumed(st, N)) T = N;
    }
    return T;
}

// Probability of recombination N in this collision, of collision energy Ec [J]:
// the third-body density times the reaction constant and its efficiency. The
// test is made in one collision out of RECOMBINATION_TEST_SHARE, with the
// probability raised to match. T receives the third body.
float recombination_probability(Run& r, int C, int L, int M, int N, float Ec, float omega, float tref, int& T) {
    const Gas& g = r.gas;
    T = 0;
    if (!(random(r) < RECOMBINATION_TEST_SHARE)) return 0.0f;
    const int code = g.RPROD(MOL_B, N, 1);
    float F = 0.0f, nT = 0.0f;
    if (code < 0) {
        T = third_body_from_table(r, C, L, M);
        if (T == 0) return 0.0f;
        nT = static_cast<float>(r.store.KCELL(COUNT, C));
        F = g.TBEFF(-code, std::abs(r.store.MIND(SPECIES, T))) * g.RDATA(REAC_CONST, N);
    } else {
        int n = 0;
        T = third_body_of_species(r, C, L, M, code, n);
        if (T == 0) return 0.0f;
        nT = static_cast<float>(n);
        F = g.RDATA(REAC_CONST, N);
    }
    if (r.prob.IRWF == 1) nT *= std::max(1.0f, r.grid.RCELL(CENTROID_Y, C) / r.prob.RWREF);
    return (nT * r.prob.FNUM / r.grid.RCELL(VOLUME, C)) * (1.0f / RECOMBINATION_TEST_SHARE) * F *
           std::pow(Ec / (BOLTZ * tref), g.RDATA(TEMP_EXP, N) - 1.0f + omega);
}

// Appends the dissociation product of species X: the position and clock of
// molecule D, which dissociated, in cell C (stored negated until the collision
// step ends), no internal energy, moving with the pair's centre of mass.
void add_product(Run& r, int D, int C, int X, const float (&vcm)[3]) {
    Store& st = r.store;
    if (st.NMOL >= st.MNM) extend_mnm(r, 1.1f);
    const int N = ++st.NMOL;
    st.MPOS(POS_X, N) = st.MPOS(POS_X, D);
    st.MPOS(POS_Y, N) = st.MPOS(POS_Y, D);
    st.MTIM(N) = st.MTIM(D);
    for (int k = 0; k < 3; ++k) st.MVEL(VEL_U + k, N) = vcm[k];
    if (st.NVEL == 4) st.MVEL(EROT, N) = 0.0f;
    for (int m = 1; m <= r.gas.MAXVIB; ++m) st.MVIB(m, N) = 0;
    st.MIND(SLOT, N) = 0;
    st.MIND(CELL, N) = -C;
    st.MIND(SPECIES, N) = X;
}

// Sets the internal energy of molecule N to nothing (a reacted pair carries all
// of it in its collision energy, to be shared out again).
inline void clear_internal(Run& r, int N) {
    Store& st = r.store;
    if (st.NVEL == 4) st.MVEL(EROT, N) = 0.0f;
    for (int m = 1; m <= r.gas.MAXVIB; ++m) st.MVIB(m, N) = 0;
}

}  // namespace

bool react(Run& r, int C, int& L, int& M, int& Ls, int& Ms, float& cr2, float& cr, float (&vcm)[3], float& muL,
           float& muM) {
    const Gas& g = r.gas;
    Store& st = r.store;
    const int candidates = g.NRPAIR(Ls, Ms);
    if (candidates == 0) return false;

    // Energies of the pair: relative translation, rotation, vibration.
    const float mr = g.SPAIR(REDUCED_MASS, Ls, Ms);
    const float omega = g.SPAIR(MEAN_VISC, Ls, Ms), tref = g.SPAIR(MEAN_TREF, Ls, Ms);
    const float Etr = 0.5f * mr * cr2;
    const float Erot = rotational_energy(st, L) + rotational_energy(st, M);
    float E = Etr + Erot + vibrational_energy(r, L, Ls) + vibrational_energy(r, M, Ms);

    // Probability of every reaction of the pair from its collision energy: the
    // translational energy and the reaction's share of the rotational energy.
    Gas& work = r.gas;  // the work lists grow once, to the number of reactions
    if (work.RWPROB.extent(0) < candidates) {
        work.RWPROB.resize(g.NREAC);
        work.RWBODY.resize(g.NREAC);
    }
    const int zeta = g.SROT(ROT_DOF, Ls) + g.SROT(ROT_DOF, Ms);
    float S = 0.0f;
    for (int n = 1; n <= candidates; ++n) {
        const int N = g.RLIST(n, Ls, Ms);
        const float dof = g.RDATA(REAC_DOF, N);
        const float Ec = zeta == 0 ? Etr : Etr + 2.0f * dof * Erot / static_cast<float>(zeta);
        float P = 0.0f;
        int T = 0;
        if (g.RDATA(ACT_ENERGY, N) <= Ec) {
            if (g.RNPROD(MOL_A, N) + g.RNPROD(MOL_B, N) >= 2) {
                P = g.RDATA(REAC_CONST, N) *
                    std::pow(Ec - g.RDATA(ACT_ENERGY, N), dof + g.RDATA(TEMP_EXP, N) + 0.5f) /
                    std::pow(Ec, dof + 1.5f - omega);
            } else {
                P = recombination_probability(r, C, L, M, N, Ec, omega, tref, T);
            }
        }
        work.RWPROB(n) = P;
        work.RWBODY(n) = T;
        S += P;
    }
    if (!(random(r) < S)) return false;

    // The reaction: the first whose cumulative share reaches a new random number.
    const float pick = random(r) * S;
    int j = 1;
    for (float cum = work.RWPROB(1); j < candidates && cum < pick; cum += work.RWPROB(++j)) {
    }
    const int N = g.RLIST(j, Ls, Ms);
    r.sums.RCOUNT(N) += 1.0;
    r.clock.CREAC += 1.0;
    E += g.RDATA(REAC_ENERGY, N);

    // The new species: molecule A's products go to whichever of L and M was A.
    const bool L_is_A = Ls == g.RSPEC(MOL_A, N);
    const int from_L = L_is_A ? MOL_A : MOL_B, from_M = L_is_A ? MOL_B : MOL_A;
    const int products = g.RNPROD(MOL_A, N) + g.RNPROD(MOL_B, N);
    if (products >= 2) {
        Ls = g.RPROD(from_L, N, 1);
        Ms = g.RPROD(from_M, N, 1);
        st.MIND(SPECIES, L) = Ls;
        st.MIND(SPECIES, M) = Ms;
    }
    if (products == 3) {
        // Dissociation: the second product of molecule A joins the flow.
        int X = g.RPROD(MOL_A, N, 2);
        if (X == 0) X = g.RPROD(MOL_B, N, 2);
        add_product(r, L_is_A ? L : M, C, X, vcm);
    } else if (products == 1) {
        // Recombination: L becomes the product, at the place of the molecule that
        // formed it (A), and moves with the pair's centre of mass; M is consumed.
        // The third body then takes M's place in the collision, bringing its
        // energy of relative motion and its internal energy.
        if (!L_is_A) {
            st.MPOS(POS_X, L) = st.MPOS(POS_X, M);
            st.MPOS(POS_Y, L) = st.MPOS(POS_Y, M);
        }
        Ls = g.RPROD(MOL_A, N, 1);
        st.MIND(SPECIES, L) = Ls;
        st.MIND(SLOT, M) = -std::abs(st.MIND(SLOT, M));
        for (int k = 0; k < 3; ++k) st.MVEL(VEL_U + k, L) = vcm[k];
        clear_internal(r, L);
        const int T = work.RWBODY(j);
        M = T;
        Ms = std::abs(st.MIND(SPECIES, T));
        const float* vL = &st.MVEL(VEL_U, L);
        const float* vT = &st.MVEL(VEL_U, T);
        const float d0 = vL[0] - vT[0], d1 = vL[1] - vT[1], d2 = vL[2] - vT[2];
        E += 0.5f * g.SPAIR(REDUCED_MASS, Ls, Ms) * (d0 * d0 + d1 * d1 + d2 * d2) + internal_energy(r, T, Ms);
        const float mL = g.SPROP(MASS, Ls), mT = g.SPROP(MASS, Ms);
        for (int k = 0; k < 3; ++k) vcm[k] = (mL * vL[k] + mT * vT[k]) / (mL + mT);
    }

    // The reacted pair carries all its energy as relative motion, to be shared
    // out again among every internal mode.
    clear_internal(r, L);
    clear_internal(r, M);
    const float mr_new = g.SPAIR(REDUCED_MASS, Ls, Ms);
    cr2 = 2.0f * std::max(E, 0.0f) / mr_new;
    cr = std::sqrt(cr2);
    muL = mr_new / g.SPROP(MASS, Ms);
    muM = mr_new / g.SPROP(MASS, Ls);
    return true;
}

void remove_consumed(Run& r, int C) {
    Store& st = r.store;
    // Walk the cell's list; a removal moves the list's last entry into the
    // slot, which is then examined in turn.
    int slot = st.KCELL(OFFSET, C) + 1;
    while (slot <= st.KCELL(OFFSET, C) + st.KCELL(COUNT, C)) {
        int N = st.MREF(slot);
        if (consumed(st, N)) {
            remove_molecule(r, N, C);
        } else {
            ++slot;
        }
    }
}

}  // namespace vorta
