#include "problem/gas.hpp"

#include <algorithm>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/numerics.hpp"

namespace vorta {

namespace {

// Molecular data of one species as every preset uses it.
struct Species {
    float diameter;  // reference molecular diameter [m]
    float tref;      // reference temperature of the diameter [K]
    float omega;     // viscosity-temperature power law exponent
    float mass;      // molecular mass [kg]
    int rot;         // rotational degrees of freedom
    int zrot;        // rotational relaxation collision number
    bool vibrates;   // one vibrational mode when the preset carries vibration
    float thetav;    // characteristic vibrational temperature [K]
    float c1, c2;    // vibrational relaxation constants (c2 <= 0: c1 is the collision number)
};

constexpr Species MOL_O2{4.07e-10f, 273.0f, 0.77f, 5.312e-26f, 2, 5, true, 2256.0f, 56.5f, 153.5f};
constexpr Species MOL_N2{4.17e-10f, 273.0f, 0.74f, 4.65e-26f, 2, 5, true, 3371.0f, 9.1f, 220.0f};
constexpr Species ATOM_O{3.0e-10f, 273.0f, 0.80f, 2.656e-26f, 0, 0, false, 0, 0, 0};
constexpr Species ATOM_N{3.0e-10f, 273.0f, 0.80f, 2.325e-26f, 0, 0, false, 0, 0, 0};
// The mass of NO is that of its atoms, so that every reaction conserves mass.
constexpr Species MOL_NO{4.2e-10f, 273.0f, 0.79f, 4.981e-26f, 2, 5, true, 2719.0f, 50.0f, -1.0f};
constexpr Species ATOM_AR{4.17e-10f, 273.0f, 0.81f, 6.63e-26f, 0, 0, false, 0, 0, 0};
constexpr Species HARD_SPHERE{4.0e-10f, 273.0f, 0.50f, 5.0e-26f, 0, 0, false, 0, 0, 0};

// One reaction of a built-in set: species codes A, B, K, P, Q and the five input reals
// (contributing internal degrees of freedom, activation energy [J], 1e10 x pre-exponential
// parameter, temperature exponent, reaction energy [J]).
struct Reaction {
    int code[5];
    float data[5];
};

// Dissociation, exchange and recombination of real air: O2, N2, O, N, NO.
const Reaction AIR_REACTIONS[] = {
    {{1, 4, 3, 3, 4}, {1.0f, 8.197e-19f, 0.05993f, -1.0f, -8.197e-19f}},    // O2 + N -> 2O + N
    {{1, 5, 3, 3, 5}, {1.0f, 8.197e-19f, 0.05993f, -1.0f, -8.197e-19f}},    // O2 + NO -> 2O + NO
    {{1, 2, 3, 3, 2}, {1.5f, 8.197e-19f, 0.1198f, -1.0f, -8.197e-19f}},     // O2 + N2 -> 2O + N2
    {{1, 1, 3, 3, 1}, {1.5f, 8.197e-19f, 0.5393f, -1.0f, -8.197e-19f}},     // O2 + O2 -> 2O + O2
    {{1, 3, 3, 3, 3}, {1.0f, 8.197e-19f, 1.498f, -1.0f, -8.197e-19f}},      // O2 + O -> 3O
    {{2, 3, 4, 4, 3}, {0.5f, 1.561e-18f, 0.003187f, -0.5f, -1.561e-18f}},   // N2 + O -> 2N + O
    {{2, 1, 4, 4, 1}, {0.5f, 1.561e-18f, 0.003187f, -0.5f, -1.561e-18f}},   // N2 + O2 -> 2N + O2
    {{2, 5, 4, 4, 5}, {0.5f, 1.561e-18f, 0.003187f, -0.5f, -1.561e-18f}},   // N2 + NO -> 2N + NO
    {{2, 2, 4, 4, 2}, {1.0f, 1.561e-18f, 0.007968f, -0.5f, -1.561e-18f}},   // N2 + N2 -> 2N + N2
    {{2, 4, 4, 4, 4}, {1.0f, 1.561e-18f, 690.0f, -1.5f, -1.561e-18f}},      // N2 + N -> 3N
    {{5, 2, 4, 3, 2}, {1.0f, 1.043e-18f, 6.59f, -1.5f, -1.043e-18f}},       // NO + N2 -> N + O + N2
    {{5, 1, 4, 3, 1}, {1.0f, 1.043e-18f, 6.59f, -1.5f, -1.043e-18f}},       // NO + O2 -> N + O + O2
    {{5, 5, 4, 3, 5}, {1.0f, 1.043e-18f, 131.8f, -1.5f, -1.043e-18f}},      // NO + NO -> N + O + NO
    {{5, 3, 4, 3, 3}, {1.0f, 1.043e-18f, 131.8f, -1.5f, -1.043e-18f}},      // NO + O -> N + 2O
    {{5, 4, 4, 3, 4}, {1.0f, 1.043e-18f, 131.8f, -1.5f, -1.043e-18f}},      // NO + N -> 2N + O
    {{5, 3, 0, 1, 4}, {0.0f, 2.719e-19f, 5.279e-11f, 1.0f, -2.719e-19f}},   // NO + O -> O2 + N
    {{2, 3, 0, 5, 4}, {0.0f, 5.175e-19f, 1.12e-06f, 0.0f, -5.175e-19f}},    // N2 + O -> NO + N
    {{1, 4, 0, 5, 3}, {0.0f, 4.968e-20f, 1.598e-08f, 0.5f, 2.719e-19f}},    // O2 + N -> NO + O
    {{5, 4, 0, 2, 3}, {0.0f, 0.0f, 2.49e-07f, 0.0f, 5.175e-19f}},           // NO + N -> N2 + O
    {{3, 3, -1, 1, -1}, {0.0f, 0.0f, 8.297e-35f, -0.5f, 8.197e-19f}},       // O + O + M1 -> O2 + M1
    {{4, 4, -1, 2, -2}, {0.0f, 0.0f, 3.0051e-34f, -0.5f, 1.561e-18f}},      // N + N + M2 -> N2 + M2
    {{4, 4, -1, 2, -3}, {0.0f, 0.0f, 6.3962e-30f, -1.5f, 1.5637e-18f}},     // N + N + N -> N2 + N
    {{4, 3, -1, 5, -4}, {0.0f, 0.0f, 2.7846e-30f, -1.5f, 1.043e-18f}},      // N + O + M3 -> NO + M3
};

// Third-body efficiencies of real air, species O2, N2, O, N, NO.
const float AIR_THIRD_BODIES[4][5] = {
    {9.0f, 2.0f, 25.0f, 1.0f, 1.0f},
    {1.0f, 2.5f, 1.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 20.0f, 20.0f, 20.0f},
};

// Dissociation and recombination of real nitrogen: N2, N.
const Reaction NITROGEN_REACTIONS[] = {
    {{1, 1, 2, 2, 1}, {1.0f, 1.561e-18f, 0.007968f, -0.5f, -1.561e-18f}},  // N2 + N2 -> 2N + N2
    {{1, 2, 2, 2, 2}, {1.0f, 1.561e-18f, 690.0f, -1.5f, -1.561e-18f}},     // N2 + N -> 3N
    {{2, 2, -1, 1, 1}, {0.0f, 0.0f, 3.0051e-34f, -0.5f, 1.561e-18f}},      // N + N + N2 -> N2 + N2
    {{2, 2, -1, 1, 2}, {0.0f, 0.0f, 6.3962e-30f, -1.5f, 1.5637e-18f}},     // N + N + N -> N2 + N
};

// Sizes and fills the species tables from a list of species and their stream fractions.
void set_species(Gas& g, const std::vector<Species>& list, const std::vector<float>& fractions, int maxvib) {
    int n = static_cast<int>(list.size());
    g.NSPEC = n;
    g.MAXVIB = maxvib;
    g.SFRAC.resize(n);
    g.SPROP.resize(4, n);
    g.SROT.resize(2, n);
    g.NVIBM.resize(n);
    if (maxvib > 0) {
        g.VIBT.resize(maxvib, n);
        g.VIBC.resize(2, maxvib, n);
    } else {
        g.VIBT.clear();
        g.VIBC.clear();
    }
    for (int L = 1; L <= n; ++L) {
        const Species& s = list[static_cast<std::size_t>(L - 1)];
        g.SFRAC(L) = fractions[static_cast<std::size_t>(L - 1)];
        g.SPROP(DIAM, L) = s.diameter;
        g.SPROP(TREF, L) = s.tref;
        g.SPROP(VISC, L) = s.omega;
        g.SPROP(MASS, L) = s.mass;
        g.SROT(ROT_DOF, L) = s.rot;
        g.SROT(ZROT, L) = s.zrot;
        g.NVIBM(L) = (maxvib > 0 && s.vibrates) ? 1 : 0;
        if (g.NVIBM(L) == 1) {
            g.VIBT(1, L) = s.thetav;
            g.VIBC(VIB_C1, 1, L) = s.c1;
            g.VIBC(VIB_C2, 1, L) = s.c2;
        }
    }
}

// Sizes the reaction input (at least one entry each) and copies a built-in set into it.
template <std::size_t NR>
void set_reactions(Gas& g, const Reaction (&set)[NR], int ntbt) {
    int nreac = static_cast<int>(NR);
    g.NREAC = nreac;
    g.NTBT = ntbt;
    g.REACIN.resize(5, std::max(1, nreac));
    g.RDATA.resize(6, std::max(1, nreac));
    g.TBEFF.resize(std::max(1, ntbt), g.NSPEC);
    for (int N = 1; N <= nreac; ++N) {
        const Reaction& x = set[N - 1];
        for (int k = 1; k <= 5; ++k) {
            g.REACIN(k, N) = x.code[k - 1];
            g.RDATA(k, N) = x.data[k - 1];
        }
    }
}

void no_reactions(Gas& g) {
    g.NREAC = 0;
    g.NTBT = 0;
    g.REACIN.resize(5, 1);
    g.RDATA.resize(6, 1);
    g.TBEFF.resize(1, g.NSPEC);
}

}  // namespace

void fill_preset(Run& r, int code) {
    Gas& g = r.gas;
    // Stream fractions of the air mixtures: percentages of the options, not normalised.
    float fo2 = r.opt.PCTO2 * 0.01f;
    float fn2 = r.opt.PCTN2 * 0.01f;
    float fo = r.opt.PCTO * 0.01f;
    switch (code) {
    case 1:  // ideal air
        set_species(g, {MOL_O2, MOL_N2}, {fo2, fn2}, 0);
        no_reactions(g);
        break;
    case 2:  // argon
        set_species(g, {ATOM_AR}, {1.0f}, 0);
        no_reactions(g);
        break;
    case 3:  // hard sphere gas
        set_species(g, {HARD_SPHERE}, {1.0f}, 0);
        no_reactions(g);
        break;
    case 4:  // real air: five species, vibration, dissociation and recombination
        set_species(g, {MOL_O2, MOL_N2, ATOM_O, ATOM_N, MOL_NO}, {fo2, fn2, fo, 0.0f, 0.0f}, 1);
        set_reactions(g, AIR_REACTIONS, 4);
        for (int t = 1; t <= 4; ++t)
            for (int L = 1; L <= 5; ++L) g.TBEFF(t, L) = AIR_THIRD_BODIES[t - 1][L - 1];
        break;
    case 5:  // real nitrogen; its recombinations name the third body directly
        set_species(g, {MOL_N2, ATOM_N}, {1.0f, 0.0f}, 1);
        set_reactions(g, NITROGEN_REACTIONS, 0);
        break;
    case 6:  // air with atomic oxygen and vibration
    case 7:  // air with atomic oxygen: the same tables
        set_species(g, {MOL_O2, MOL_N2, ATOM_O}, {fo2, fn2, fo}, 1);
        no_reactions(g);
        break;
    default:
        throw Fatal("Gas option " + std::to_string(code) + " has not yet been set");
    }
}

void correct_vibrational_modes(Run& r) {
    // Atoms (no rotational freedom) carry no vibrational energy.
    Gas& g = r.gas;
    if (g.MAXVIB <= 0) return;
    for (int L = 1; L <= g.NSPEC; ++L)
        if (g.SROT(ROT_DOF, L) == 0) g.NVIBM(L) = 0;
}

PresetChoice choose_preset(float T0, float PCTO) {
    if (T0 >= T0_REACTING) return {4, "A five-species real gas model is employed"};
    if (T0 >= T0_VIBRATING) return {6, "A three-species gas with vibration is employed"};
    if (PCTO < MIN_PCTO) return {1, "A two-species ideal gas model is employed"};
    return {7, "A three-species ideal gas model is employed"};
}

void build_pair_table(Run& r) {
    Gas& g = r.gas;
    int n = g.NSPEC;
    g.SPAIR.resize(7, n, n);
    for (int L = 1; L <= n; ++L)
        for (int M = L; M <= n; ++M) {
            // Reduced mass, cross-section and mean molecular data of the pair. The
            // product of two masses would underflow single precision, so divide first.
            float mL = g.SPROP(MASS, L), mM = g.SPROP(MASS, M);
            float dL = g.SPROP(DIAM, L), dM = g.SPROP(DIAM, M);
            g.SPAIR(REDUCED_MASS, L, M) = mL * (mM / (mL + mM));
            g.SPAIR(CROSS_SECTION, L, M) = PI4 * (dL + dM) * (dL + dM);
            g.SPAIR(MEAN_VISC, L, M) = (g.SPROP(VISC, L) + g.SPROP(VISC, M)) * 0.5f;
            g.SPAIR(MEAN_DIAM, L, M) = (dL + dM) * 0.5f;
            g.SPAIR(MEAN_TREF, L, M) = (g.SPROP(TREF, L) + g.SPROP(TREF, M)) * 0.5f;
            g.SPAIR(INV_GAMMA, L, M) = 1.0f / gamma(2.5f - g.SPAIR(MEAN_VISC, L, M));
            // Rotational relaxation probability from the two collision numbers.
            float zL = static_cast<float>(g.SROT(ZROT, L)), zM = static_cast<float>(g.SROT(ZROT, M));
            bool rotates = zL > ZERO_COLLISION_NUMBER || zM > ZERO_COLLISION_NUMBER;
            g.SPAIR(ROT_PROB, L, M) = rotates ? 2.0f / (zL + zM) : 0.0f;
            // The pair (M, L) is the same pair, bit for bit.
            for (int k = 1; k <= 7; ++k) g.SPAIR(k, M, L) = g.SPAIR(k, L, M);
        }
    if (n == 1) {
        g.SPRM = g.SPAIR(REDUCED_MASS, 1, 1);
        g.SPCS = g.SPAIR(CROSS_SECTION, 1, 1);
        g.SPGF = g.SPAIR(INV_GAMMA, 1, 1);
        g.SPRP = g.SPAIR(ROT_PROB, 1, 1);
    }
}

}  // namespace vorta
