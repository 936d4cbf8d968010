/*
 * Checks the gas models that fill_preset loads into a run and the pair table that build_pair_table
 * derives from them. Expected species rows are compared with the arrays for presets 1 to 7, and
 * further tests cover reaction data, refilling, refused codes and the choice of preset from
 * stagnation temperature and atomic oxygen. The order is the same throughout: set the options,
 * fill the preset, then build the pair table, which reads the species data. The run's arrays count
 * from 1, the C++ tables here from 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/numerics.hpp"
#include "core/run.hpp"
#include "problem/gas.hpp"

using namespace vorta;

namespace {

// Expected data of one species in a preset.
struct SpeciesRow {
    float frac, diameter, omega, mass;
    int rot, zrot, nvib;
    float thetav, c1, c2;  // only checked when nvib = 1
};

// The expected number of species is not stored; it is the length of the species list, whose order
// must be that of the preset.
struct PresetCase {
    int code;
    int maxvib;
    int nreac, ntbt;
    std::vector<SpeciesRow> species;
};

// Options with a composition that is deliberately not 100 %, so that a
// normalisation or a swapped fraction shows.
Run run_with_options() {
    vorta::Run r;
    // These add up to 102 %. Normalising would turn 0.21 into about 0.2059, well outside a float
    // comparison. Presets 2, 3 and 5 are expected to ignore the percentages.
    r.opt.PCTO2 = 21.0f;
    r.opt.PCTN2 = 78.0f;
    r.opt.PCTO = 3.0f;
    return r;
}

// The fractions in these rows are the percentages of run_with_options divided by 100, so the two
// must be changed together.
const SpeciesRow O2_VIB{0.21f, 4.07e-10f, 0.77f, 5.312e-26f, 2, 5, 1, 2256.0f, 56.5f, 153.5f};
const SpeciesRow N2_VIB{0.78f, 4.17e-10f, 0.74f, 4.65e-26f, 2, 5, 1, 3371.0f, 9.1f, 220.0f};
const SpeciesRow O_ATOM{0.03f, 3.0e-10f, 0.80f, 2.656e-26f, 0, 0, 0, 0, 0, 0};
const SpeciesRow N_ATOM{0.0f, 3.0e-10f, 0.80f, 2.325e-26f, 0, 0, 0, 0, 0, 0};
const SpeciesRow NO_VIB{0.0f, 4.2e-10f, 0.79f, 4.981e-26f, 2, 5, 1, 2719.0f, 50.0f, -1.0f};

std::vector<PresetCase> preset_cases() {
    SpeciesRow o2 = O2_VIB, n2 = N2_VIB;
    o2.nvib = n2.nvib = 0;  // ideal air carries no vibration
    // Preset 5 is pure nitrogen in the stream, so its fraction is 1 whatever PCTN2 says.
    SpeciesRow n2_pure = N2_VIB;
    n2_pure.frac = 1.0f;
    // The leading numbers are code, MAXVIB, NREAC and NTBT. Presets 6 and 7 expect identical
    // tables, so this test does not tell them apart.
    return {
        {1, 0, 0, 0, {o2, n2}},
        {2, 0, 0, 0, {{1.0f, 4.17e-10f, 0.81f, 6.63e-26f, 0, 0, 0, 0, 0, 0}}},
        {3, 0, 0, 0, {{1.0f, 4.0e-10f, 0.50f, 5.0e-26f, 0, 0, 0, 0, 0, 0}}},
        {4, 1, 23, 4, {O2_VIB, N2_VIB, O_ATOM, N_ATOM, NO_VIB}},
        {5, 1, 4, 0, {n2_pure, N_ATOM}},
        {6, 1, 0, 0, {O2_VIB, N2_VIB, O_ATOM}},
        {7, 1, 0, 0, {O2_VIB, N2_VIB, O_ATOM}},
    };
}

}  // namespace

TEST(GasPreset, SpeciesTablesOfEveryPreset) {
    for (const PresetCase& pc : preset_cases()) {
        SCOPED_TRACE("preset " + std::to_string(pc.code));
        vorta::Run r = run_with_options();
        fill_preset(r, pc.code);
        const Gas& g = r.gas;
        int ns = static_cast<int>(pc.species.size());
        // Fatal on failure, like the extent check below, because the species loop indexes the
        // arrays up to ns.
        ASSERT_EQ(g.NSPEC, ns);
        EXPECT_EQ(g.MAXVIB, pc.maxvib);
        EXPECT_EQ(g.NREAC, pc.nreac);
        EXPECT_EQ(g.NTBT, pc.ntbt);
        ASSERT_EQ(g.SPROP.extent(1), ns);
        // Without vibration the two arrays stay empty, so code that reads them must look at the
        // mode count first, as the loop below does.
        if (pc.maxvib == 0) {
            EXPECT_TRUE(g.VIBT.empty());
            EXPECT_TRUE(g.VIBC.empty());
        } else {
            EXPECT_EQ(g.VIBT.extent(0), pc.maxvib);
            EXPECT_EQ(g.VIBC.extent(1), pc.maxvib);
        }
        // Reaction input exists with at least one entry.
        EXPECT_EQ(g.REACIN.extent(1), std::max(1, pc.nreac));
        EXPECT_EQ(g.RDATA.extent(0), 6);
        EXPECT_EQ(g.RDATA.extent(1), std::max(1, pc.nreac));
        // The minimum of one entry holds here on its own: preset 5 has four reactions but no
        // third-body table, so RDATA has 4 columns and TBEFF 1 row.
        EXPECT_EQ(g.TBEFF.extent(0), std::max(1, pc.ntbt));
        for (int L = 1; L <= ns; ++L) {
            SCOPED_TRACE("species " + std::to_string(L));
            const SpeciesRow& s = pc.species[static_cast<std::size_t>(L - 1)];
            EXPECT_FLOAT_EQ(g.SFRAC(L), s.frac);
            EXPECT_FLOAT_EQ(g.SPROP(DIAM, L), s.diameter);
            EXPECT_FLOAT_EQ(g.SPROP(TREF, L), 273.0f);
            EXPECT_FLOAT_EQ(g.SPROP(VISC, L), s.omega);
            EXPECT_FLOAT_EQ(g.SPROP(MASS, L), s.mass);
            EXPECT_EQ(g.SROT(ROT_DOF, L), s.rot);
            EXPECT_EQ(g.SROT(ZROT, L), s.zrot);
            EXPECT_EQ(g.NVIBM(L), s.nvib);
            if (s.nvib == 1) {
                EXPECT_FLOAT_EQ(g.VIBT(1, L), s.thetav);
                EXPECT_FLOAT_EQ(g.VIBC(VIB_C1, 1, L), s.c1);
                EXPECT_FLOAT_EQ(g.VIBC(VIB_C2, 1, L), s.c2);
            }
        }
    }
}

TEST(GasPreset, RealAirReactionInputAndThirdBodies) {
    vorta::Run r = run_with_options();
    fill_preset(r, 4);
    const Gas& g = r.gas;
    // Spot rows: first dissociation, an exchange, the last recombination.
    struct Row { int N; int code[5]; float data[5]; };
    // N is the reaction number; the two lists are entries 1 to 5 of REACIN and RDATA for that
    // reaction.
    const Row rows[] = {
        {1, {1, 4, 3, 3, 4}, {1.0f, 8.197e-19f, 0.05993f, -1.0f, -8.197e-19f}},
        {10, {2, 4, 4, 4, 4}, {1.0f, 1.561e-18f, 690.0f, -1.5f, -1.561e-18f}},
        {18, {1, 4, 0, 5, 3}, {0.0f, 4.968e-20f, 1.598e-08f, 0.5f, 2.719e-19f}},
        {23, {4, 3, -1, 5, -4}, {0.0f, 0.0f, 2.7846e-30f, -1.5f, 1.043e-18f}},
    };
    for (const Row& x : rows) {
        SCOPED_TRACE("reaction " + std::to_string(x.N));
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(g.REACIN(k, x.N), x.code[k - 1]);
            EXPECT_FLOAT_EQ(g.RDATA(k, x.N), x.data[k - 1]);
        }
    }
    // One row per third-body table, one column per species in the order O2, N2, O, N, NO. In the
    // third table, for example, N alone has a nonzero value.
    const float tb[4][5] = {{9, 2, 25, 1, 1}, {1, 2.5f, 1, 0, 1}, {0, 0, 0, 1, 0}, {1, 1, 20, 20, 20}};
    for (int t = 1; t <= 4; ++t)
        for (int L = 1; L <= 5; ++L) EXPECT_FLOAT_EQ(g.TBEFF(t, L), tb[t - 1][L - 1]) << t << "," << L;
}

TEST(GasPreset, RefillingReplacesEarlierModel) {
    vorta::Run r = run_with_options();
    // The larger model goes first, so that any of its 5 species, 23 reactions or 4 third-body
    // tables left behind would show after the refill.
    fill_preset(r, 4);
    fill_preset(r, 1);
    EXPECT_EQ(r.gas.NSPEC, 2);
    EXPECT_EQ(r.gas.NREAC, 0);
    EXPECT_EQ(r.gas.NTBT, 0);
    EXPECT_TRUE(r.gas.VIBT.empty());
    EXPECT_EQ(r.gas.REACIN.extent(1), 1);
}

TEST(GasPreset, UnknownCodeIsRefusedWithItsNumber) {
    // 0 and 8 lie just outside the valid codes 1 to 7, and -1 covers a negative number.
    for (int code : {0, 8, -1}) {
        vorta::Run r;
        try {
            fill_preset(r, code);
            // Does not end the test, so the remaining codes are still tried.
            ADD_FAILURE() << "code " << code << " accepted";
        } catch (const Fatal& e) {
            EXPECT_EQ(std::string(e.what()), "Gas option " + std::to_string(code) + " has not yet been set");
        }
    }
}

TEST(GasPreset, AtomsLoseVibrationalModesWhenAnySpeciesVibrates) {
    vorta::Run r;
    fill_preset(r, 6);
    // Set after fill_preset, which would overwrite it. Species 3 is atomic oxygen and must lose
    // the mode, while molecular oxygen, species 1, must keep its own.
    r.gas.NVIBM(3) = 1;  // detailed data could give an atom a mode
    r.gas.NVIBM(1) = 1;
    correct_vibrational_modes(r);
    EXPECT_EQ(r.gas.NVIBM(3), 0);
    EXPECT_EQ(r.gas.NVIBM(1), 1);
}

TEST(GasPreset, ChoiceByStagnationTemperatureAndAtomicOxygen) {
    struct Case { float T0, PCTO; int code; const char* message; };
    // The rows sit on both sides of each limit. 1200 K and 3000 K already belong to the hotter
    // model. The atomic oxygen limit of 0.0001 is inclusive too, but matters only below 1200 K:
    // 1199 K with 0.0001 gives preset 7, whereas 1200 K gives 6 with or without oxygen.
    const Case cases[] = {
        {1199.0f, 0.0f, 1, "A two-species ideal gas model is employed"},
        {1199.0f, 0.0001f, 7, "A three-species ideal gas model is employed"},
        {300.0f, 0.00009f, 1, "A two-species ideal gas model is employed"},
        {1200.0f, 0.0f, 6, "A three-species gas with vibration is employed"},
        {1200.0f, 5.0f, 6, "A three-species gas with vibration is employed"},
        {2999.0f, 0.0f, 6, "A three-species gas with vibration is employed"},
        {3000.0f, 0.0f, 4, "A five-species real gas model is employed"},
        {20000.0f, 1.0f, 4, "A five-species real gas model is employed"},
    };
    for (const Case& c : cases) {
        PresetChoice p = choose_preset(c.T0, c.PCTO);
        EXPECT_EQ(p.code, c.code) << c.T0 << " K, PCTO " << c.PCTO;
        EXPECT_EQ(p.message, c.message) << c.T0 << " K, PCTO " << c.PCTO;
    }
}

TEST(GasPreset, ChosenModelsHaveTheExpectedComposition) {
    // 1200 K: three species with vibration and no atomic oxygen in the stream.
    vorta::Run r;
    fill_preset(r, choose_preset(1200.0f, 0.0f).code);
    EXPECT_EQ(r.gas.NSPEC, 3);
    EXPECT_EQ(r.gas.MAXVIB, 1);
    // Exact equality is meant: the species is present in the model although the default stream
    // holds none of it.
    EXPECT_EQ(r.gas.SFRAC(3), 0.0f);
    // PCTO = 0.0001 at low temperature: fractions are taken unchanged, not normalised.
    vorta::Run q;
    // The value goes into the options as well as to choose_preset, which selects the model but
    // does not set the fraction. As a percentage it becomes 1e-6, and the sum of 1.000001 is left
    // as it is.
    q.opt.PCTO = 0.0001f;
    fill_preset(q, choose_preset(500.0f, q.opt.PCTO).code);
    EXPECT_EQ(q.gas.NSPEC, 3);
    EXPECT_FLOAT_EQ(q.gas.SFRAC(1), 0.2f);
    EXPECT_FLOAT_EQ(q.gas.SFRAC(2), 0.8f);
    EXPECT_FLOAT_EQ(q.gas.SFRAC(3), 1.0e-6f);
    // 3000 K: the reacting model with no N or NO in the stream.
    vorta::Run a;
    fill_preset(a, choose_preset(3000.0f, 0.0f).code);
    EXPECT_EQ(a.gas.NSPEC, 5);
    EXPECT_EQ(a.gas.SFRAC(4), 0.0f);
    EXPECT_EQ(a.gas.SFRAC(5), 0.0f);
    EXPECT_EQ(a.gas.NREAC, 23);
}

TEST(PairTable, SymmetricAndMatchingTheSpeciesData) {
    for (int code = 1; code <= 7; ++code) {
        SCOPED_TRACE("preset " + std::to_string(code));
        vorta::Run r;
        fill_preset(r, code);
        // Needs the species data of fill_preset, so it has to follow it.
        build_pair_table(r);
        const Gas& g = r.gas;
        ASSERT_EQ(g.SPAIR.extent(1), g.NSPEC);
        for (int L = 1; L <= g.NSPEC; ++L)
            for (int M = 1; M <= g.NSPEC; ++M) {
                // Exact equality, so the entries for (L, M) and (M, L) must be the same floats and
                // not merely close.
                for (int k = 1; k <= 7; ++k)
                    EXPECT_EQ(g.SPAIR(k, L, M), g.SPAIR(k, M, L)) << "entry " << k << " of " << L << "," << M;
                // d is the sum of the two diameters, not their mean. The tolerances below scale
                // with mL and d, because masses near 1e-26 and diameters near 1e-10 would pass any
                // ordinary absolute tolerance.
                double mL = g.SPROP(MASS, L), mM = g.SPROP(MASS, M), d = g.SPROP(DIAM, L) + g.SPROP(DIAM, M);
                EXPECT_NEAR(g.SPAIR(REDUCED_MASS, L, M), mL * mM / (mL + mM), 1e-6 * mL);
                // Equals pi times the mean diameter squared. Two diameters of 4e-10 give d = 8e-10
                // and a cross-section of about 5.03e-19.
                EXPECT_NEAR(g.SPAIR(CROSS_SECTION, L, M), M_PI / 4 * d * d, 1e-6 * d * d);
                EXPECT_NEAR(g.SPAIR(MEAN_DIAM, L, M), d / 2, 1e-6 * d);
                EXPECT_FLOAT_EQ(g.SPAIR(MEAN_TREF, L, M), 273.0f);
                double w = 0.5 * (g.SPROP(VISC, L) + g.SPROP(VISC, M));
                EXPECT_NEAR(g.SPAIR(MEAN_VISC, L, M), w, 1e-6);
                // Looser than the other checks because the table's value comes from a polynomial
                // approximation. For O2 with N2, w = (0.77 + 0.74) / 2 = 0.755, so the argument is
                // 1.745.
                EXPECT_NEAR(g.SPAIR(INV_GAMMA, L, M), 1.0 / std::tgamma(2.5 - w), 1e-4);
            }
    }
}

TEST(PairTable, RotationalRelaxationProbabilities) {
    vorta::Run r;
    fill_preset(r, 4);  // O2, N2, O, N, NO
    build_pair_table(r);
    const Gas& g = r.gas;
    // Both relaxation numbers are 0 here, so 2 / (0 + 0) has no value and the table must hold an
    // exact 0.
    EXPECT_EQ(g.SPAIR(ROT_PROB, 3, 4), 0.0f);      // O + N: two atoms
    EXPECT_FLOAT_EQ(g.SPAIR(ROT_PROB, 1, 3), 0.4f);  // O2 + O: 2 / (5 + 0)
    EXPECT_FLOAT_EQ(g.SPAIR(ROT_PROB, 1, 2), 0.2f);  // O2 + N2: 2 / (5 + 5)
    EXPECT_FLOAT_EQ(g.SPAIR(ROT_PROB, 5, 5), 0.2f);
}

TEST(PairTable, SingleSpeciesScalars) {
    vorta::Run r;
    fill_preset(r, 2);  // argon
    build_pair_table(r);
    const Gas& g = r.gas;
    // The scalars must equal entry (1, 1) exactly; the checks beside them compare with values
    // worked out from the argon data.
    EXPECT_EQ(g.SPRM, g.SPAIR(REDUCED_MASS, 1, 1));
    // For equal masses m * m / (m + m) is m / 2.
    EXPECT_FLOAT_EQ(g.SPRM, 6.63e-26f / 2);
    EXPECT_EQ(g.SPCS, g.SPAIR(CROSS_SECTION, 1, 1));
    // The sum of two equal diameters is 2d, whose square gives the factor 4 beside pi / 4.
    EXPECT_FLOAT_EQ(g.SPCS, 0.78539819f * 4 * 4.17e-10f * 4.17e-10f);
    EXPECT_EQ(g.SPGF, g.SPAIR(INV_GAMMA, 1, 1));
    EXPECT_NEAR(g.SPGF, 1.0 / std::tgamma(2.5 - 0.81), 1e-4);
    EXPECT_EQ(g.SPRP, 0.0f);
    // Hard spheres: omega 0.5, so 1/Gamma(2) = 1 within the polynomial's error.
    vorta::Run h;
    fill_preset(h, 3);
    build_pair_table(h);
    EXPECT_NEAR(h.gas.SPGF, 1.0f, 1e-4f);
}
