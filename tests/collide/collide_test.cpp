// Collisions: pair selection bookkeeping, partner search, conservation in every
// collision, internal energy limits and the energy-fraction sampler.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "collide/box.hpp"
#include "collide/collide.hpp"
#include "core/errors.hpp"
#include "problem/chemistry.hpp"

namespace vorta {
namespace {

// Total momentum (3 components) and total energy (translational, rotational
// and vibrational) of the molecules of the run, in double precision.
struct Totals {
    double p[3] = {0, 0, 0};
    double e = 0;
};

Totals totals(const Run& r) {
    Totals t;
    const Store& s = r.store;
    const Gas& g = r.gas;
    for (int N = 1; N <= s.NMOL; ++N) {
        int L = s.NIND == 3 ? s.MIND(SPECIES, N) : 1;
        double m = g.SPROP(MASS, L);
        for (int k = 1; k <= 3; ++k) {
            t.p[k - 1] += m * s.MVEL(k, N);
            t.e += 0.5 * m * s.MVEL(k, N) * s.MVEL(k, N);
        }
        if (s.NVEL == 4) t.e += s.MVEL(EROT, N);
        for (int v = 1; v <= g.MAXVIB && v <= g.NVIBM(L); ++v)
            t.e += static_cast<double>(s.MVIB(v, N)) * BOLTZD * g.VIBT(v, L);
    }
    return t;
}

// Forces exactly one selection in cell C at the next collide(): the cell's time
// lags by one interval, the remainder makes one pair, and a tiny largest
// sigma*c_r makes the selected pair collide for certain.
void force_one_selection(Run& r, int C) {
    r.grid.RCELL(CELL_TIME, C) = r.clock.TFLOW - 2.0f * r.grid.RCELL(HALF_INTERVAL, C);
    r.grid.RCELL(MAX_SIGMA_CR, C) = 1.0e-30f;
    r.grid.RCELL(PAIR_REMAINDER, C) = 1.5f;
}

TEST(Collide, EveryCollisionConservesMomentumAndEnergy) {
    struct Case {
        int gas;
        float T;
        float vscale;     // spread of the random velocities [m/s]
        bool fast_vib;    // vibrational collision number 1 (C2 < 0)
    };
    for (Case c : {Case{3, 300, 500, false}, Case{2, 300, 500, false}, Case{1, 300, 500, false},
                   Case{6, 2000, 2000, false}, Case{6, 3000, 3000, true}, Case{6, 3000, 40000, true}}) {
        vorta::Run r;
        test::BoxSpec b;
        b.gas = c.gas;
        b.T = c.T;
        b.per_cell = 2;
        test::make_box(r, b);
        test::set_step(r, 1.0e-6f);
        if (c.fast_vib)
            for (int L = 1; L <= r.gas.NSPEC; ++L) {
                r.gas.VIBC(VIB_C1, 1, L) = 1.0f;
                r.gas.VIBC(VIB_C2, 1, L) = -1.0f;
            }
        Store& s = r.store;
        int collisions = 0, max_level = 0;
        for (int trial = 0; trial < 2000; ++trial) {
            // Fresh random pair state.
            for (int N = 1; N <= 2; ++N) {
                if (s.NIND == 3) s.MIND(SPECIES, N) = test::draw_species(r);
                for (int k = 1; k <= 3; ++k) s.MVEL(k, N) = (2.0f * random(r) - 1.0f) * c.vscale;
                int L = s.NIND == 3 ? s.MIND(SPECIES, N) : 1;
                if (s.NVEL == 4) s.MVEL(EROT, N) = r.gas.SROT(ROT_DOF, L) > 0 ? rot_energy(r, L, c.T) : 0.0f;
                for (int v = 1; v <= r.gas.MAXVIB; ++v)
                    s.MVIB(v, N) = v <= r.gas.NVIBM(L) ? vib_level(r, L, c.T, v) : 0;
            }
            Totals before = totals(r);
            double ncol = r.clock.CCOLL;
            r.clock.TFLOW += r.clock.DTM;
            force_one_selection(r, 1);
            collide(r);
            Totals after = totals(r);
            if (r.clock.CCOLL > ncol) ++collisions;
            double pscale = 0;
            for (int k = 0; k < 3; ++k) pscale += std::fabs(before.p[k]);
            pscale += 2.0 * r.gas.SPROP(MASS, 1) * c.vscale;
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(after.p[k], before.p[k], 1.0e-6 * pscale) << "gas " << c.gas;
            ASSERT_NEAR(after.e, before.e, 1.0e-5 * before.e) << "gas " << c.gas << " trial " << trial;
            for (int v = 1; v <= r.gas.MAXVIB; ++v)
                for (int N = 1; N <= 2; ++N) max_level = std::max(max_level, static_cast<int>(s.MVIB(v, N)));
        }
        // Almost every forced selection collides (a pair may find no partner in 20 draws).
        EXPECT_GT(collisions, 1990) << "gas " << c.gas;
        EXPECT_LE(max_level, 127);
        if (c.vscale > 10000) {
            EXPECT_EQ(max_level, 127) << "the cap should be reached at this energy";
        }
    }
}

TEST(Collide, PairCountsAndCellTimeBookkeeping) {
    vorta::Run r;
    test::BoxSpec b;
    b.nx = 3;
    b.per_cell = 2;
    test::make_box(r, b);
    test::set_step(r, 1.0e-5f);
    Store& s = r.store;
    // Cell 1 keeps one molecule (move the other to cell 3); cell 2 keeps its pair
    // with equal velocities, so every selection returns to the remainder.
    s.MIND(CELL, 2) = 3;
    reindex(r);
    for (int k = 1; k <= 3; ++k) s.MVEL(k, 4) = s.MVEL(k, 3);
    for (int C = 1; C <= 3; ++C) r.grid.RCELL(PAIR_REMAINDER, C) = 2.25f;
    r.clock.TFLOW = 0.6e-5f;  // lags by more than the half interval
    collide(r);
    for (int C = 1; C <= 3; ++C) EXPECT_FLOAT_EQ(r.grid.RCELL(CELL_TIME, C), 1.0e-5f) << "whole interval, cell " << C;
    // Cell 1: one molecule keeps the whole pair count, expected pairs added.
    double added = 1 * 0.5 * 1 * r.prob.FNUM * r.grid.RCELL(MAX_SIGMA_CR, 1) * 1.0e-5 / r.grid.RCELL(VOLUME, 1);
    EXPECT_NEAR(r.grid.RCELL(PAIR_REMAINDER, 1), 2.25 + added, 1e-5);
    // Cell 2: identical velocities; each selection is returned (n + fraction).
    double added2 = 2 * 0.5 * 2 * r.prob.FNUM * r.grid.RCELL(MAX_SIGMA_CR, 2) * 1.0e-5 / r.grid.RCELL(VOLUME, 2);
    EXPECT_NEAR(r.grid.RCELL(PAIR_REMAINDER, 2), 2.25 + added2, 1e-5);
    EXPECT_EQ(r.sums.CNCOL(2), 0.0);
    // A cell is skipped while its time lags by no more than the half interval.
    r.clock.TFLOW = 1.4e-5f;
    collide(r);
    EXPECT_FLOAT_EQ(r.grid.RCELL(CELL_TIME, 1), 1.0e-5f);
}

// The pair count uses the sampled mean number of molecules when there is a
// sample, else the present number (times the radial weight of the cell centre
// in axially symmetric flow with weighting).
TEST(Collide, MeanMoleculeNumberOfThePairCount) {
    struct Case {
        int nsampl;
        double fsum1;   // sampled weighted count
        int iaxi;
        double nbar;    // expected mean number
    };
    // The cell holds 2 molecules with equal velocities (no collision), centre y = 0.5 mm.
    for (Case c : {Case{0, 0.0, 0, 2.0}, Case{4, 40.0, 0, 10.0}, Case{4, 1.0, 0, 2.0}, Case{0, 0.0, 1, 4.0},
                   Case{4, 40.0, 1, 10.0}}) {
        vorta::Run r;
        test::BoxSpec b;
        b.per_cell = 2;
        test::make_box(r, b);
        test::set_step(r, 1.0e-5f);
        for (int k = 1; k <= 3; ++k) r.store.MVEL(k, 2) = r.store.MVEL(k, 1);
        r.prob.IAXI = c.iaxi;
        r.prob.IRWF = c.iaxi;
        r.prob.RWREF = 0.25e-3f;
        r.clock.NSAMPL = c.nsampl;
        r.sums.FSUM(F_WEIGHT, 1, 1) = c.fsum1;
        r.clock.TFLOW = 1.0e-5f;
        collide(r);
        double pairs =
            2 * 0.5 * c.nbar * r.prob.FNUM * r.grid.RCELL(MAX_SIGMA_CR, 1) * 1.0e-5 / r.grid.RCELL(VOLUME, 1);
        EXPECT_NEAR(r.grid.RCELL(PAIR_REMAINDER, 1), pairs, 1e-4 * pairs) << "nsampl " << c.nsampl << " axi " << c.iaxi;
    }
}

// Three molecules in a cell of 14 x 14 sub-cells: A and B are neighbours at rest
// relative to each other (a pair of them never collides), C is far away. One
// selection per trial: only when C is drawn first (1 in 3) does its empty
// neighbourhood send the search to the whole cell, and only then is there a
// collision.
TEST(Collide, PartnerComesFromTheNearestRingElseTheWholeCell) {
    for (int gap : {1, 2}) {  // B in the 8-ring, then in the 16-ring
        vorta::Run r;
        test::BoxSpec b;
        b.per_cell = 3;
        b.ratio = 0.015f;  // NSC = INT(sqrt(3 / 0.015)) = 14
        test::make_box(r, b);
        test::set_step(r, 1.0e-6f);
        Store& s = r.store;
        float h = b.dx / 14.0f;
        float pos[3][2] = {{0.5f * h, 0.5f * h}, {(0.5f + gap) * h, (0.5f + gap) * h}, {13.5f * h, 13.5f * h}};
        int collisions = 0;
        double far = std::hypot(13.0 * h, 13.0 * h);
        const int trials = 600;
        for (int t = 0; t < trials; ++t) {
            for (int N = 1; N <= 3; ++N) {
                s.MPOS(POS_X, N) = pos[N - 1][0];
                s.MPOS(POS_Y, N) = pos[N - 1][1];
            }
            // A and B nearly at rest relative to each other (a selection of the
            // two is returned unused), but not exact copies, which are no partners.
            for (int k = 1; k <= 3; ++k) {
                s.MVEL(k, 1) = s.MVEL(k, 2) = 100.0f * k;
                s.MVEL(k, 3) = -200.0f * k;
            }
            s.MVEL(VEL_U, 2) += 1.0e-4f;
            double before = r.sums.CNCOL(1), sep = r.sums.CSEP(1);
            r.clock.TFLOW += r.clock.DTM;
            force_one_selection(r, 1);
            collide(r);
            ASSERT_EQ(r.store.NSC, 14);
            if (r.sums.CNCOL(1) > before) {
                ++collisions;
                double d = r.sums.CSEP(1) - sep;
                EXPECT_GT(d, far - gap * 1.5 * h) << "only C collides, with A or B";
            }
        }
        double expect = trials / 3.0, sd = std::sqrt(trials * (1.0 / 3.0) * (2.0 / 3.0));
        EXPECT_NEAR(collisions, expect, 5 * sd) << "gap " << gap;
    }
}

// An exact copy of a molecule (a duplicate that no collision has parted from it)
// is no partner: A and its copy share a sub-cell, C lies in the next ring, and
// every selection pairs C with A or the copy, where a pair of A and its copy
// would be returned unused again and again and shield both from collisions.
TEST(Collide, ACopyIsNoPartner) {
    vorta::Run r;
    test::BoxSpec b;
    b.per_cell = 3;
    b.ratio = 0.015f;  // NSC = INT(sqrt(3 / 0.015)) = 14
    test::make_box(r, b);
    test::set_step(r, 1.0e-6f);
    Store& s = r.store;
    const float h = b.dx / 14.0f;
    const int trials = 300;
    int collisions = 0;
    for (int t = 0; t < trials; ++t) {
        for (int N = 1; N <= 2; ++N) {
            s.MPOS(POS_X, N) = 0.5f * h, s.MPOS(POS_Y, N) = 0.5f * h;
            for (int k = 1; k <= 3; ++k) s.MVEL(k, N) = 100.0f * k;
        }
        s.MPOS(POS_X, 3) = 1.5f * h, s.MPOS(POS_Y, 3) = 1.5f * h;
        for (int k = 1; k <= 3; ++k) s.MVEL(k, 3) = -200.0f * k;
        const double before = r.sums.CNCOL(1);
        r.clock.TFLOW += r.clock.DTM;
        force_one_selection(r, 1);
        collide(r);
        if (r.sums.CNCOL(1) > before) ++collisions;
    }
    EXPECT_EQ(collisions, trials);
}

TEST(Collide, LoneMoleculeWithEmptyRingsTakesAPartnerFromTheWholeCell) {
    vorta::Run r;
    test::BoxSpec b;
    b.per_cell = 2;
    b.ratio = 0.01f;  // NSC = 14: the two molecules are far apart
    test::make_box(r, b);
    test::set_step(r, 1.0e-6f);
    Store& s = r.store;
    s.MPOS(POS_X, 1) = s.MPOS(POS_Y, 1) = 0.01f * b.dx;
    s.MPOS(POS_X, 2) = s.MPOS(POS_Y, 2) = 0.99f * b.dx;
    for (int t = 0; t < 50; ++t) {
        r.clock.TFLOW += r.clock.DTM;
        force_one_selection(r, 1);
        collide(r);
    }
    EXPECT_EQ(r.sums.CNCOL(1), 50.0);
    EXPECT_NEAR(r.sums.CSEP(1) / 50.0, std::hypot(0.98 * b.dx, 0.98 * b.dx), 1e-9);
}

TEST(Collide, SingleSpeciesSplitsRelativeVelocityEquallyAndCountsNoPairs) {
    vorta::Run r;
    test::BoxSpec b;
    b.per_cell = 2;
    test::make_box(r, b);
    test::set_step(r, 1.0e-6f);
    r.sums.CPAIR.fill(0.0);
    Store& s = r.store;
    float v1[3] = {300, -100, 50}, v2[3] = {-100, 200, 0};
    for (int k = 1; k <= 3; ++k) s.MVEL(k, 1) = v1[k - 1], s.MVEL(k, 2) = v2[k - 1];
    r.clock.TFLOW += r.clock.DTM;
    force_one_selection(r, 1);
    collide(r);
    ASSERT_EQ(r.sums.CNCOL(1), 1.0);
    for (int k = 1; k <= 3; ++k) {
        float cm = 0.5f * (v1[k - 1] + v2[k - 1]);
        EXPECT_NEAR(s.MVEL(k, 1) - cm, -(s.MVEL(k, 2) - cm), 1e-3);
    }
    float cr0 = std::sqrt(400.f * 400.f + 300.f * 300.f + 50.f * 50.f);
    float cr1 = std::hypot(std::hypot(s.MVEL(VEL_U, 1) - s.MVEL(VEL_U, 2), s.MVEL(VEL_V, 1) - s.MVEL(VEL_V, 2)),
                           s.MVEL(VEL_W, 1) - s.MVEL(VEL_W, 2));
    EXPECT_NEAR(cr1, cr0, 1e-3);
    EXPECT_EQ(r.sums.CPAIR(1, 1), 0.0);
}

TEST(Collide, MixturesCountEveryPairBothWays) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = 1;
    b.per_cell = 200;
    test::make_box(r, b);
    test::set_step(r, 2.0e-6f);
    for (int i = 0; i < 20; ++i) {
        r.clock.TFLOW += r.clock.DTM;
        collide(r);
    }
    double sum = 0;
    for (int L = 1; L <= 2; ++L)
        for (int M = 1; M <= 2; ++M) sum += r.sums.CPAIR(L, M);
    EXPECT_GT(r.sums.CNCOL(1), 100.0);
    EXPECT_EQ(sum, 2.0 * r.sums.CNCOL(1));
    EXPECT_EQ(r.sums.CPAIR(1, 2), r.sums.CPAIR(2, 1));
    EXPECT_EQ(std::fmod(r.sums.CPAIR(1, 1), 2.0), 0.0);
}

// The bounds of c_r (base / c_r^2)^expo over each band of c_r^2 hold every value
// the acceptance computes in single precision, with room to spare for the
// rounding of the products it compares, and are tight enough to decide most pairs.
TEST(VhsPowerBounds, HoldThePowerOverEveryBand) {
    struct Case {
        float base, expo;
    };
    for (Case c : {Case{3.0e5f, 0.27f}, Case{1.0e4f, -0.25f}, Case{5.0e5f, 0.0f}, Case{2.0e5f, 0.5f},
                   Case{1.0e6f, 1.5f}}) {
        std::vector<float> bounds(2 * VHS_BANDS);
        vhs_power_bounds(c.base, c.expo, bounds.data());
        vorta::Run r;
        int bounded = 0;
        for (std::uint32_t k = 0; k < VHS_BANDS; ++k) {
            const float low = bounds[2 * k], high = bounds[2 * k + 1];
            if (low > 0.0f && std::isfinite(high)) {
                ++bounded;
                // Tight: (c_r^2)^(1/2 - expo) changes by at most (17/16)^|1/2 - expo| across a band.
                ASSERT_LT(high / low, std::pow(17.0 / 16.0, std::fabs(0.5 - c.expo)) * (1.0 + 1.0e-4)) << k;
            }
            const std::uint32_t first = (VHS_BAND_FIRST + k) << VHS_BAND_SHIFT, width = 1u << VHS_BAND_SHIFT;
            for (int i = 0; i < 100; ++i) {
                // The lower edge, the last float of the band, and points between.
                const std::uint32_t offset = i == 0 ? 0 : i == 1 ? width - 1 : static_cast<std::uint32_t>(random(r) * width);
                const float cr2 = std::bit_cast<float>(first + offset);
                ASSERT_EQ((std::bit_cast<std::uint32_t>(cr2) >> VHS_BAND_SHIFT) - VHS_BAND_FIRST, k);
                const float value = std::sqrt(cr2) * std::pow(c.base / cr2, c.expo);
                ASSERT_GE(value, low * (1.0f + 0x1p-18f)) << "band " << k << " c_r^2 " << cr2;
                ASSERT_LE(value, high * (1.0f - 0x1p-18f)) << "band " << k << " c_r^2 " << cr2;
            }
        }
        EXPECT_EQ(bounded, static_cast<int>(VHS_BANDS)) << "base " << c.base << " exponent " << c.expo;
    }
    // Beyond the range they are given for, there are none: 0 and infinity.
    std::vector<float> bounds(2 * VHS_BANDS);
    vhs_power_bounds(3.0e5f, 5.0f, bounds.data());
    EXPECT_EQ(bounds[0], 0.0f);
    EXPECT_TRUE(std::isinf(bounds[1]));
}

// The bounds of the vibrational relaxation probability over each band of the
// available energy hold the probability the collisions compute in single
// precision, for any share of that energy in the collision and any
// characteristic temperature, and decide most draws without it (at least 95 %
// of draws spread evenly over all bands, up to energies of some 10^10 K).
TEST(VibRelaxationBounds, HoldTheProbabilityOverEveryBand) {
    struct Case {
        float c1, c2, omega;
    };
    for (Case c : {Case{56.5f, 153.5f, 0.77f}, Case{9.1f, 220.0f, 0.74f}, Case{9.1f, 220.0f, 0.8f},
                   Case{1.0e3f, 20.0f, 0.0f}, Case{0.5f, 5.0e3f, 1.5f}}) {
        std::vector<float> bounds(2 * VIB_BANDS);
        vib_relaxation_bounds(c.c1, c.c2, c.omega, bounds.data());
        vorta::Run r;
        int draws = 0, decided = 0;
        for (std::uint32_t k = 0; k < VIB_BANDS; ++k) {
            const float low = bounds[2 * k], high = bounds[2 * k + 1];
            const std::uint32_t first = (VIB_BAND_FIRST + k) << VIB_BAND_SHIFT, width = 1u << VIB_BAND_SHIFT;
            for (int i = 0; i < 40; ++i) {
                // The lower edge, the last float of the band, and points between.
                const std::uint32_t offset = i == 0 ? 0 : i == 1 ? width - 1 : static_cast<std::uint32_t>(random(r) * width);
                const float et = std::bit_cast<float>(first + offset);
                const float ec = i % 4 == 0 ? 0.0f : i % 4 == 1 ? et : et * random(r);
                for (const float theta : {2256.0f, 3371.0f, 30.0f, 5.0e4f}) {
                    const float p = 1.0f / vib_collision_number(theta, c.c1, c.c2, ec, et, c.omega);
                    ASSERT_GE(p, low) << "band " << k << " et " << et << " ec " << ec << " theta " << theta;
                    ASSERT_LE(p, high) << "band " << k << " et " << et << " ec " << ec << " theta " << theta;
                    // The decision from the bounds is the probability's own.
                    const float u = random(r);
                    ASSERT_EQ(vib_relaxes(bounds.data(), u, theta, c.c1, c.c2, ec, et, c.omega), u < p);
                    ++draws;
                    if (u < low || u >= high) ++decided;
                }
            }
        }
        EXPECT_GT(decided, draws * 95 / 100) << "c1 " << c.c1 << " c2 " << c.c2 << " omega " << c.omega;
    }
    // Constants that the bounds do not cover get none: 0 and infinity.
    for (Case c : {Case{50.0f, -1.0f, 0.79f}, Case{0.0f, 220.0f, 0.74f}, Case{9.1f, 220.0f, -0.2f}}) {
        std::vector<float> bounds(2 * VIB_BANDS);
        vib_relaxation_bounds(c.c1, c.c2, c.omega, bounds.data());
        for (std::uint32_t k = 0; k < VIB_BANDS; ++k) {
            ASSERT_EQ(bounds[2 * k], 0.0f);
            ASSERT_TRUE(std::isinf(bounds[2 * k + 1]));
        }
    }
}

// The box of the bounds tests: four cells of 60 molecules of gas `gas`.
test::BoxSpec bounds_box(int gas) {
    test::BoxSpec b;
    b.gas = gas;
    b.nx = 4;
    b.per_cell = 60;
    return b;
}

// Collides a run with bounds and one without them (set so by the caller) for
// 100 steps in turn; they must then have made the same collisions, and their
// molecules must move with the same velocities, bit for bit.
void expect_same_collisions(vorta::Run& with, vorta::Run& without, int gas) {
    for (int step = 0; step < 100; ++step)
        for (vorta::Run* r : {&with, &without}) {
            r->clock.TFLOW += r->clock.DTM;
            collide(*r);
        }
    ASSERT_GT(with.clock.CCOLL, 500.0) << "gas " << gas;
    EXPECT_EQ(with.clock.CCOLL, without.clock.CCOLL) << "gas " << gas;
    ASSERT_EQ(with.store.NMOL, without.store.NMOL) << "gas " << gas;
    for (int N = 1; N <= with.store.NMOL; ++N)
        for (int k = 1; k <= with.store.NVEL; ++k)
            ASSERT_EQ(with.store.MVEL(k, N), without.store.MVEL(k, N)) << "gas " << gas << " molecule " << N;
}

// The bounds only spare the power: collisions with them are bit for bit those
// that computing the power for every pair gives (bounds 0 and infinity).
TEST(Collide, BoundsDecideEveryPairAsThePowerWould) {
    for (int gas : {3, 1, 6}) {
        vorta::Run with, without;
        for (vorta::Run* r : {&with, &without}) {
            test::make_box(*r, bounds_box(gas));
            test::set_step(*r, 2.0e-6f);
            update_vhs_bounds(r->gas);
        }
        for (std::uint32_t k = 0; k < VHS_BANDS; ++k)
            for (int q = 1; q <= without.gas.NSPEC * without.gas.NSPEC; ++q) {
                without.gas.VHSBOUND(1, static_cast<int>(k) + 1, q) = 0.0f;
                without.gas.VHSBOUND(2, static_cast<int>(k) + 1, q) = std::numeric_limits<float>::infinity();
            }
        expect_same_collisions(with, without, gas);
        for (int C = 1; C <= 4; ++C)
            EXPECT_EQ(with.grid.RCELL(MAX_SIGMA_CR, C), without.grid.RCELL(MAX_SIGMA_CR, C)) << "gas " << gas;
    }
}

// The vibrational bounds only spare the collision number: hot vibrating and
// reacting gases collide, relax and react bit for bit as with no bounds (0 and
// infinity in every band).
TEST(Collide, VibrationBoundsDecideAsTheCollisionNumberWould) {
    for (int gas : {6, 4}) {
        vorta::Run with, without;
        for (vorta::Run* r : {&with, &without}) {
            test::BoxSpec b = bounds_box(gas);
            b.T = 9000.0f;
            test::make_box(*r, b);
            if (r->gas.NREAC > 0) {
                build_reaction_tables(*r);
                set_reaction_constants(*r);
            }
            test::set_step(*r, 1.0e-6f);
            update_vib_bounds(r->gas);
        }
        Gas& g = without.gas;
        for (int q = 1; q <= g.MAXVIB * g.NSPEC * g.NSPEC; ++q)
            for (int k = 1; k <= static_cast<int>(VIB_BANDS); ++k) {
                g.VIBBOUND(1, k, q) = 0.0f;
                g.VIBBOUND(2, k, q) = std::numeric_limits<float>::infinity();
            }
        expect_same_collisions(with, without, gas);
        long levels = 0;
        for (int N = 1; N <= with.store.NMOL; ++N)
            for (int v = 1; v <= g.MAXVIB; ++v) {
                ASSERT_EQ(with.store.MVIB(v, N), without.store.MVIB(v, N)) << "gas " << gas << " molecule " << N;
                levels += with.store.MVIB(v, N);
            }
        EXPECT_GT(levels, 0) << "gas " << gas << ": some modes must have relaxed";
    }
}

// The sampler's distribution x^a (1-x)^b is the Beta(a+1, b+1) distribution.
TEST(LbRatio, MeanAndSpreadMatchTheEnergyFractionDistribution) {
    struct Case {
        float a, b;
    };
    for (Case c : {Case{1.0f, 0.5f}, Case{0.5f, 0.25f}, Case{2.0f, 1.0f}, Case{0.0f, 0.5f}, Case{1.0f, 0.0f},
                   Case{0.0f, 0.0f}}) {
        vorta::Run r;
        const int n = 40000;
        double sum = 0, sum2 = 0;
        for (int i = 0; i < n; ++i) {
            float x = lb_ratio(r, c.a, c.b);
            ASSERT_GE(x, 0.0f);
            ASSERT_LT(x, 1.0f);
            sum += x;
            sum2 += x * x;
        }
        double al = c.a + 1.0, be = c.b + 1.0;
        double mean = al / (al + be), var = al * be / ((al + be) * (al + be) * (al + be + 1.0));
        EXPECT_NEAR(sum / n, mean, 5.0 * std::sqrt(var / n)) << "a " << c.a << " b " << c.b;
        EXPECT_NEAR(sum2 / n - (sum / n) * (sum / n), var, 0.05 * var) << "a " << c.a << " b " << c.b;
    }
}

}  // namespace
}  // namespace vorta
