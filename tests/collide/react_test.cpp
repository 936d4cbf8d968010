// Reactions in collisions: conservation in every reacting collision, the
// products' state, the cases that must never react, and the dissociation rate
// of a heat bath against the rate equation that the reaction constants encode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "collide/box.hpp"
#include "collide/collide.hpp"
#include "collide/react.hpp"
#include "core/store.hpp"
#include "problem/chemistry.hpp"

namespace vorta {
namespace {

// A box of a reacting preset (4 real air, 5 real nitrogen) with its reaction
// tables and constants, every cell's interval set to dt.
void reacting_box(vorta::Run& r, const test::BoxSpec& b, float dt) {
    test::make_box(r, b);
    build_reaction_tables(r);
    set_reaction_constants(r);
    test::set_step(r, dt);
}

// Mass [kg], momentum [kg m/s] and energy [J] of the live molecules: kinetic,
// rotational and vibrational, in double precision.
struct Totals {
    double mass = 0, px = 0, py = 0, pz = 0, energy = 0;
};
Totals totals(const vorta::Run& r) {
    const Store& s = r.store;
    const Gas& g = r.gas;
    Totals t;
    for (int N = 1; N <= s.NMOL; ++N) {
        const int L = std::abs(s.MIND(SPECIES, N));
        const double m = g.SPROP(MASS, L);
        const double u = s.MVEL(VEL_U, N), v = s.MVEL(VEL_V, N), w = s.MVEL(VEL_W, N);
        t.mass += m;
        t.px += m * u, t.py += m * v, t.pz += m * w;
        t.energy += 0.5 * m * (u * u + v * v + w * w) + s.MVEL(EROT, N);
        for (int k = 1; k <= g.NVIBM(L); ++k) t.energy += s.MVIB(k, N) * BOLTZD * g.VIBT(k, L);
    }
    return t;
}

// Energy released by the reactions counted so far [J].
double reaction_energy(const vorta::Run& r) {
    double e = 0;
    for (int N = 1; N <= r.gas.NREAC; ++N) e += r.sums.RCOUNT(N) * r.gas.RDATA(REAC_ENERGY, N);
    return e;
}

// Simulated reactions counted so far of the kinds dissociation, exchange, recombination.
void kinds(const vorta::Run& r, double& dissociations, double& exchanges, double& recombinations) {
    dissociations = exchanges = recombinations = 0;
    for (int N = 1; N <= r.gas.NREAC; ++N) {
        const int products = r.gas.RNPROD(MOL_A, N) + r.gas.RNPROD(MOL_B, N);
        double& k = products == 3 ? dissociations : (products == 2 ? exchanges : recombinations);
        k += r.sums.RCOUNT(N);
    }
}

}  // namespace

// A hot, dense, drifting mixture of air molecules and atoms reacts in all three
// ways; through every collision step mass and momentum are kept to rounding and
// the energy changes by exactly the energy the reactions released.
TEST(React, EveryReactingCollisionConservesMassMomentumAndEnergy) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = 4;
    b.nx = 3;
    b.per_cell = 300;
    b.T = 25000.0f;
    b.nd = 1.0e24f;
    b.vx = 3000.0f;
    b.vy = -1000.0f;
    b.fractions = {0.2f, 0.3f, 0.3f, 0.1f, 0.1f};
    reacting_box(r, b, 2.0e-10f);
    // Recombinations are far too rare in so hot a gas to be seen in a few steps:
    // their constants are raised, which changes how often they happen, not what
    // they do.
    for (int N = 1; N <= r.gas.NREAC; ++N)
        if (r.gas.RNPROD(MOL_A, N) + r.gas.RNPROD(MOL_B, N) == 1) r.gas.RDATA(REAC_CONST, N) *= 1.0e8f;
    double dis = 0, exch = 0, rec = 0;
    for (int step = 1; step <= 200; ++step) {
        const Totals before = totals(r);
        const double released = reaction_energy(r);
        r.clock.TFLOW += r.clock.DTM;
        collide(r);
        test::scatter_in_cells(r);
        const Totals after = totals(r);
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_NEAR(after.mass, before.mass, 1e-6 * before.mass);
        const double p = before.mass * 4000.0;  // momentum scale
        EXPECT_NEAR(after.px, before.px, 1e-5 * p);
        EXPECT_NEAR(after.py, before.py, 1e-5 * p);
        EXPECT_NEAR(after.pz, before.pz, 1e-5 * p);
        EXPECT_NEAR(after.energy, before.energy + reaction_energy(r) - released, 1e-5 * before.energy);
    }
    kinds(r, dis, exch, rec);
    EXPECT_GT(dis, 100);
    EXPECT_GT(exch, 100);
    EXPECT_GT(rec, 0);
}

// A dissociation leaves its product with no internal energy, moving with the
// pair's centre of mass, at the place and on the clock of the molecule that
// dissociated, pending in its cell until the collision step ends.
TEST(React, DissociationProductHasNoInternalEnergyAndMovesWithTheCentreOfMass) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = 5;
    b.per_cell = 2;
    b.fractions = {1.0f, 0.0f};
    reacting_box(r, b, 1.0e-7f);
    Store& s = r.store;
    ASSERT_EQ(s.MIND(SPECIES, 1), 1);
    ASSERT_EQ(s.MIND(SPECIES, 2), 1);
    // Two nitrogen molecules without internal energy meeting at a relative
    // speed of 20 km/s: three times the dissociation energy, where the model's
    // probability exceeds 1, so that the reaction is certain.
    for (int N = 1; N <= 2; ++N) s.MVEL(EROT, N) = 0.0f, s.MVIB(1, N) = 0;
    s.MVEL(VEL_U, 1) = 10000.0f, s.MVEL(VEL_V, 1) = 0.0f, s.MVEL(VEL_W, 1) = 0.0f;
    s.MVEL(VEL_U, 2) = -10000.0f, s.MVEL(VEL_V, 2) = 100.0f, s.MVEL(VEL_W, 2) = 0.0f;
    s.MTIM(1) = 1.5e-7f, s.MTIM(2) = 2.5e-7f;
    int L = 1, M = 2, Ls = 1, Ms = 1;
    const float cr2_before = 20000.0f * 20000.0f + 100.0f * 100.0f;
    float cr2 = cr2_before, cr = std::sqrt(cr2);
    float vcm[3] = {0.0f, 50.0f, 0.0f}, muL = 0.5f, muM = 0.5f;
    ASSERT_TRUE(react(r, 1, L, M, Ls, Ms, cr2, cr, vcm, muL, muM));
    ASSERT_EQ(s.NMOL, 3);
    const int D = s.MIND(SPECIES, 1) == 2 ? 1 : 2;  // the molecule that dissociated
    EXPECT_EQ(s.MIND(SPECIES, 3), 2);
    EXPECT_EQ(s.MIND(CELL, 3), -1);
    EXPECT_FLOAT_EQ(s.MPOS(POS_X, 3), s.MPOS(POS_X, D));
    EXPECT_FLOAT_EQ(s.MTIM(3), s.MTIM(D));
    EXPECT_EQ(s.MVEL(EROT, 3), 0.0f);
    EXPECT_EQ(s.MVIB(1, 3), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.MVEL(VEL_U + k, 3), vcm[k]);
    // The rest of the pair carries the energy left after the dissociation energy.
    const double mr = r.gas.SPAIR(REDUCED_MASS, Ls, Ms);
    const double m = r.gas.SPROP(MASS, 1);
    EXPECT_NEAR(0.5 * mr * cr2, 0.25 * m * cr2_before - 1.561e-18, 1e-5 * 1.561e-18);
}

// A pair whose species undergo no reaction never reacts, however hot; a
// recombination whose third body comes from a table needs a third molecule in
// the cell, so two atoms alone in a cell never recombine.
TEST(React, NoReactionWithoutReactionsOfThePairOrAThirdBody) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = 4;
    b.per_cell = 2;
    b.nd = 1.0e26f;
    b.T = 3000.0f;
    b.fractions = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};  // two oxygen atoms: O + O + M recombines
    reacting_box(r, b, 1.0e-9f);
    ASSERT_EQ(r.store.NMOL, 2);
    for (int step = 0; step < 20000; ++step) {
        r.clock.TFLOW += r.clock.DTM;
        collide(r);
    }
    EXPECT_GT(r.clock.CCOLL, 1000.0);
    EXPECT_EQ(r.sums.RCOUNT(20), 0.0);
    EXPECT_EQ(r.store.NMOL, 2);

    // The same atoms when their pair has no reactions at all.
    r.gas.NRPAIR(3, 3) = 0;
    int L = 1, M = 2, Ls = 3, Ms = 3;
    float cr2 = 1.0e10f, cr = 1.0e5f, vcm[3] = {0, 0, 0}, muL = 0.5f, muM = 0.5f;
    EXPECT_FALSE(react(r, 1, L, M, Ls, Ms, cr2, cr, vcm, muL, muM));
    EXPECT_EQ(cr2, 1.0e10f);
}

// A heat bath of oxygen molecules and nitrogen atoms at a fixed temperature:
// O2 + N -> 2O + N must happen in the share k / <sigma g> of the O2-N
// collisions, with k = Lambda T^eta exp(-Ea/kT) the rate equation of the
// reaction's data and <sigma g> the pair's collision rate coefficient of
// kinetic theory. The model reproduces the rate equation exactly for this pair:
// its collision energy counts the whole rotational energy of the molecule, and
// its reaction probabilities stay below 1. The bath is made afresh at the
// temperature for every short collision step, so that neither composition nor
// temperature drifts; the count is checked within 4 standard deviations.
TEST(React, HeatBathDissociationRateMatchesTheRateEquation) {
    const float T = 30000.0f, nd = 1.0e23f;
    const int N = 1;  // O2 + N -> 2O + N
    double counted = 0, collisions = 0, share = 0;
    vorta::Run r;
    for (int episode = 0; episode < 200; ++episode) {
        test::BoxSpec b;
        b.gas = 4;
        b.nx = 8;
        b.per_cell = 500;
        b.T = T;
        b.nd = nd;
        b.fractions = {0.2f, 0.0f, 0.0f, 0.8f, 0.0f};
        Rng rng = r.rng;
        r = vorta::Run();
        r.rng = rng;
        reacting_box(r, b, 0.0f);
        const Gas& g = r.gas;
        ASSERT_EQ(g.RSPEC(MOL_A, N), 1);
        ASSERT_EQ(g.RSPEC(MOL_B, N), 4);
        const double k = g.RDATA(PRE_EXP, N) * 1.0e-10 * std::pow(T, g.RDATA(TEMP_EXP, N)) *
                         std::exp(-g.RDATA(ACT_ENERGY, N) / (BOLTZD * T));
        const double tr = g.SPAIR(MEAN_TREF, 1, 4), d = g.SPAIR(MEAN_DIAM, 1, 4);
        const double sigma_g = 2.0 * std::sqrt(M_PI) * d * d * std::pow(T / tr, 1.0 - g.SPAIR(MEAN_VISC, 1, 4)) *
                               std::sqrt(2.0 * BOLTZD * tr / g.SPAIR(REDUCED_MASS, 1, 4));
        share = k / sigma_g;
        const float dt = static_cast<float>(0.1 / test::kinetic_collision_rate(r, nd, T));
        test::set_step(r, dt);
        // Collisions without reactions first, until each cell's largest
        // cross-section times relative speed covers the fast pairs that react
        // (the selection is exact only below that bound); they keep the bath in
        // equilibrium.
        const int nreac = r.gas.NREAC;
        r.gas.NREAC = 0;
        for (int step = 0; step < 3; ++step) {
            r.clock.TFLOW += dt;
            collide(r);
        }
        r.gas.NREAC = nreac;
        const double before = r.sums.CPAIR(1, 4);
        r.clock.TFLOW += dt;
        collide(r);
        collisions += r.sums.CPAIR(1, 4) - before;
        counted += r.sums.RCOUNT(N);
    }
    const double expected = share * collisions;
    ASSERT_GT(expected, 400);
    EXPECT_NEAR(counted, expected, 4.0 * std::sqrt(expected));
}

}  // namespace vorta
