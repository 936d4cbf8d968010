#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/numerics.hpp"
#include "core/run.hpp"
#include "problem/chemistry.hpp"
#include "problem/gas.hpp"

using namespace vorta;

namespace {

Run reacting_gas(int code) {
    vorta::Run r;
    fill_preset(r, code);
    build_reaction_tables(r);
    build_pair_table(r);
    return r;
}

}  // namespace

TEST(ReactionTables, RealAirPairListsInBothOrders) {
    vorta::Run r = reacting_gas(4);
    const Gas& g = r.gas;
    // O2 + N: the dissociation 1 and the exchange 18, in increasing order.
    EXPECT_EQ(g.NRPAIR(1, 4), 2);
    EXPECT_EQ(g.NRPAIR(4, 1), 2);
    EXPECT_EQ(g.RLIST(1, 1, 4), 1);
    EXPECT_EQ(g.RLIST(2, 1, 4), 18);
    EXPECT_EQ(g.RLIST(1, 4, 1), 1);
    EXPECT_EQ(g.RLIST(2, 4, 1), 18);
    // Every reaction is listed exactly once under its pair, and the lists are symmetric.
    int total = 0;
    for (int L = 1; L <= 5; ++L)
        for (int M = L; M <= 5; ++M) {
            EXPECT_EQ(g.NRPAIR(L, M), g.NRPAIR(M, L));
            for (int n = 1; n <= g.NRPAIR(L, M); ++n) {
                int N = g.RLIST(n, L, M);
                EXPECT_EQ(g.RLIST(n, M, L), N);
                EXPECT_EQ(std::min(g.RSPEC(MOL_A, N), g.RSPEC(MOL_B, N)), L);
                EXPECT_EQ(std::max(g.RSPEC(MOL_A, N), g.RSPEC(MOL_B, N)), M);
                if (n > 1) {
                    EXPECT_LT(g.RLIST(n - 1, L, M), N);
                }
                ++total;
            }
        }
    EXPECT_EQ(total, 23);
    EXPECT_EQ(r.sums.RCOUNT.extent(0), 23);
}

TEST(ReactionTables, ProductsByReactionKind) {
    vorta::Run r = reacting_gas(4);
    const Gas& g = r.gas;
    struct Case { int N, nA, nB, p11, p12, p21; };
    const Case cases[] = {
        {4, 2, 1, 3, 3, 1},    // O2 + O2 -> 2O + O2 (dissociation)
        {11, 2, 1, 4, 3, 2},   // NO + N2 -> N + O + N2
        {16, 1, 1, 1, 0, 4},   // NO + O -> O2 + N (exchange)
        {20, 1, 0, 1, 0, -1},  // O + O + M1 -> O2 + M1 (third-body table 1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reaction " + std::to_string(c.N));
        EXPECT_EQ(g.RNPROD(MOL_A, c.N), c.nA);
        EXPECT_EQ(g.RNPROD(MOL_B, c.N), c.nB);
        EXPECT_EQ(g.RPROD(MOL_A, c.N, 1), c.p11);
        EXPECT_EQ(g.RPROD(MOL_A, c.N, 2), c.p12);
        EXPECT_EQ(g.RPROD(MOL_B, c.N, 1), c.p21);
        EXPECT_EQ(g.RPROD(MOL_B, c.N, 2), 0);
    }
}

TEST(ReactionTables, NitrogenRecombinationsNameTheThirdBodySpecies) {
    vorta::Run r = reacting_gas(5);
    const Gas& g = r.gas;
    EXPECT_EQ(g.NTBT, 0);
    EXPECT_EQ(g.TBEFF.extent(0), 1);  // the table exists with one entry
    EXPECT_EQ(g.RNPROD(MOL_A, 3) + g.RNPROD(MOL_B, 3), 1);
    EXPECT_EQ(g.RPROD(MOL_B, 3, 1), 1);  // N + N + N2: third body N2
    EXPECT_EQ(g.RPROD(MOL_B, 4, 1), 2);  // N + N + N: third body N
    EXPECT_EQ(g.NRPAIR(2, 2), 2);
    EXPECT_EQ(g.NRPAIR(1, 2), 1);
    EXPECT_EQ(g.NRPAIR(2, 1), 1);
}

TEST(ReactionTables, NoReactionsStillGiveOneEntryTables) {
    vorta::Run r;
    fill_preset(r, 6);
    r.gas.RSPEC.resize(2, 7);  // leftovers of an earlier model are replaced
    r.gas.RSPEC.fill(9);
    build_reaction_tables(r);
    const Gas& g = r.gas;
    EXPECT_EQ(g.RSPEC.size(), 2u);
    EXPECT_EQ(g.RSPEC(MOL_A, 1), 0);
    EXPECT_EQ(g.RNPROD.size(), 2u);
    EXPECT_EQ(g.RPROD.size(), 4u);
    EXPECT_EQ(g.RLIST.extent(0), 1);
    EXPECT_EQ(g.RDATA.extent(1), 1);
    EXPECT_EQ(g.REACIN.extent(1), 1);
    EXPECT_EQ(g.TBEFF.extent(0), 1);
    EXPECT_EQ(r.sums.RCOUNT.size(), 1u);
    for (int L = 1; L <= 3; ++L)
        for (int M = 1; M <= 3; ++M) EXPECT_EQ(g.NRPAIR(L, M), 0);
    set_reaction_constants(r);  // nothing to compute, nothing to fail
}

TEST(ReactionTables, BadReactionInputIsRefusedWithTheReactionNumber) {
    struct Case { int row, value; const char* says; };
    const Case cases[] = {
        {IN_A, 6, "Reaction 2: the species code of one molecule is 6"},
        {IN_B, 0, "Reaction 2: the species code of the other molecule is 0"},
        {IN_K, -2, "Reaction 2: reaction kind -2"},
        {IN_P, 9, "Reaction 2: the second post-reaction species code is 9"},
    };
    for (const Case& c : cases) {
        vorta::Run r;
        fill_preset(r, 4);
        r.gas.REACIN(c.row, 2) = c.value;
        try {
            build_reaction_tables(r);
            ADD_FAILURE() << "accepted " << c.says;
        } catch (const Fatal& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    vorta::Run r;
    fill_preset(r, 4);
    r.gas.REACIN(IN_Q, 20) = -5;  // there are only four third-body tables
    EXPECT_THROW(build_reaction_tables(r), Fatal);
    r.gas.REACIN(IN_Q, 20) = 0;   // no third body: accepted, the reaction never occurs
    EXPECT_NO_THROW(build_reaction_tables(r));
}

TEST(ReactionConstants, FiniteAndPositiveForBothReactingModels) {
    for (int code : {4, 5}) {
        vorta::Run r = reacting_gas(code);
        set_reaction_constants(r);
        for (int N = 1; N <= r.gas.NREAC; ++N) {
            float c = r.gas.RDATA(REAC_CONST, N);
            EXPECT_TRUE(std::isfinite(c) && c > 0.0f) << "preset " << code << " reaction " << N << ": " << c;
        }
    }
}

TEST(ReactionConstants, LikePairCountsTwiceAndFormulaHolds) {
    vorta::Run r = reacting_gas(4);
    set_reaction_constants(r);
    const Gas& g = r.gas;
    // Reaction 4, O2 + O2 (dissociation, DOF 1.5), evaluated independently in double.
    double mr = g.SPAIR(REDUCED_MASS, 1, 1), sig = g.SPAIR(CROSS_SECTION, 1, 1);
    double w = g.SPAIR(MEAN_VISC, 1, 1), T = g.SPAIR(MEAN_TREF, 1, 1);
    double k = 1.3806e-23, dof = 1.5, lam = 0.5393, eta = -1.0;
    double c = 2.0 * std::sqrt(M_PI) * lam * std::pow(T, eta) / (2.0 * sig) * 1e-10 * std::sqrt(mr / (2 * k * T));
    double expect = c * std::tgamma(dof + 2.5 - w) / (std::pow(k * T, eta - 1 + w) * std::tgamma(eta + dof + 1.5));
    EXPECT_NEAR(g.RDATA(REAC_CONST, 4) / expect, 1.0, 2e-4);
    // Recombination 21, N + N + M2: a = eta + 1.5 = 1.
    mr = g.SPAIR(REDUCED_MASS, 4, 4), sig = g.SPAIR(CROSS_SECTION, 4, 4), w = g.SPAIR(MEAN_VISC, 4, 4);
    c = 2.0 * std::sqrt(M_PI) * 3.0051e-34 * std::pow(T, -0.5) / (2.0 * sig) * 1e-10 * std::sqrt(mr / (2 * k * T));
    EXPECT_NEAR(g.RDATA(REAC_CONST, 21) / (c * std::tgamma(2.5 - w)), 1.0, 2e-4);
    // Reaction 22: a = -1.5 + 1.5 = 0 is raised to 1e-6, so Gamma(a) is about 1e6.
    c = 2.0 * std::sqrt(M_PI) * 6.3962e-30 * std::pow(T, -1.5) / (2.0 * sig) * 1e-10 * std::sqrt(mr / (2 * k * T));
    EXPECT_NEAR(g.RDATA(REAC_CONST, 22) / (c * std::tgamma(2.5 - w) / 1.0e6), 1.0, 2e-4);
    // Unlike pair 1 (O2 + N): no symmetry factor.
    mr = g.SPAIR(REDUCED_MASS, 1, 4), sig = g.SPAIR(CROSS_SECTION, 1, 4), w = g.SPAIR(MEAN_VISC, 1, 4);
    c = std::sqrt(M_PI) * 0.05993 * std::pow(T, -1.0) / (2.0 * sig) * 1e-10 * std::sqrt(mr / (2 * k * T));
    expect = c * std::tgamma(1.0 + 2.5 - w) / (std::pow(k * T, -2.0 + w) * std::tgamma(1.5));
    EXPECT_NEAR(g.RDATA(REAC_CONST, 1) / expect, 1.0, 2e-4);
}

// The reaction constants make the collision-energy model reproduce the rate
// equation k(T) = Lambda T^eta exp(-Ea/kT) in a gas in equilibrium at T.
//
// In equilibrium the variable-hard-sphere collision rate coefficient is
// <sigma c_r> = 2 sigma_ref / sqrt(pi) (T/T_ref)^(1-omega) sqrt(2 k T_ref / m_r),
// and the collision energy E_c = x kT (translational plus the contributing
// internal part) of the colliding pairs has the density x^(s-1) e^-x / Gamma(s),
// s = dof + 2.5 - omega. The probability of a dissociation or exchange,
//   P = RDATA6 (E_c - Ea)^(dof + eta + 0.5) / E_c^(dof + 1.5 - omega),
// then averages to RDATA6 (kT)^(eta - 1 + omega) e^(-Ea/kT) Gamma(dof + eta + 1.5) / Gamma(s).
// A recombination with third-body density n_T has the probability
//   P = n_T RDATA6 (E_tr / k T_ref)^(eta - 1 + omega)   (E_tr: s = 2.5 - omega),
// whose average is n_T RDATA6 (T/T_ref)^(eta - 1 + omega) Gamma(eta + 1.5) / Gamma(2.5 - omega).
// A like pair collides n^2/2 times per volume, hence the division by the symmetry factor.
TEST(ReactionConstants, EquilibriumRateFollowsTheRateEquation) {
    for (int code : {4, 5}) {
        vorta::Run r = reacting_gas(code);
        set_reaction_constants(r);
        const Gas& g = r.gas;
        for (int N = 1; N <= g.NREAC; ++N) {
            int A = g.RSPEC(MOL_A, N), B = g.RSPEC(MOL_B, N);
            double mr = g.SPAIR(REDUCED_MASS, A, B), sig = g.SPAIR(CROSS_SECTION, A, B);
            double w = g.SPAIR(MEAN_VISC, A, B), Tref = g.SPAIR(MEAN_TREF, A, B);
            double dof = g.RDATA(REAC_DOF, N), Ea = g.RDATA(ACT_ENERGY, N);
            double lam = g.RDATA(PRE_EXP, N) * 1e-10, eta = g.RDATA(TEMP_EXP, N);
            double eps = A == B ? 2.0 : 1.0, k = 1.3806e-23, c6 = g.RDATA(REAC_CONST, N);
            bool recombination = g.RNPROD(MOL_A, N) + g.RNPROD(MOL_B, N) < 2;
            // Below eta = -1.5 the recombination average diverges at small energies; the
            // program clamps the constant there, so the identity does not apply.
            if (recombination && eta <= -1.5) continue;
            for (double T : {2000.0, 8000.0, 20000.0}) {
                double sigc = 2 * sig / std::sqrt(M_PI) * std::pow(T / Tref, 1 - w) * std::sqrt(2 * k * Tref / mr);
                double mean_p = recombination
                                    ? c6 * std::pow(T / Tref, eta - 1 + w) * std::tgamma(eta + 1.5) / std::tgamma(2.5 - w)
                                    : c6 * std::pow(k * T, eta - 1 + w) * std::exp(-Ea / (k * T)) *
                                          std::tgamma(dof + eta + 1.5) / std::tgamma(dof + 2.5 - w);
                double rate = sigc * mean_p / eps;
                double want = lam * std::pow(T, eta) * std::exp(-Ea / (k * T));
                EXPECT_NEAR(rate / want, 1.0, 5e-4) << "preset " << code << " reaction " << N << " at " << T << " K";
            }
        }
    }
}
