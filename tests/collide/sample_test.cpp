// Sampling of the flowfield sums and the molecule-number history.
#include <gtest/gtest.h>

#include "collide/box.hpp"
#include "collide/sample.hpp"

namespace vorta {
namespace {

// The expected sums are rebuilt straight from the store. Nothing moves or collides between the two
// samples, so both see the same molecules and each contribution counts twice.
TEST(SampleFlow, SumsEqualTheMoleculeStateInEveryCellAndSpecies) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = 6;
    b.T = 2500;
    b.nx = 2;
    b.per_cell = 300;
    r.opt.PCTO = 10.0f;  // some atomic oxygen
    test::make_box(r, b);
    // Each sample moves TNXSMP on by DTSMP: 1e-6 + 2 * 2e-6 gives the 5e-6 checked below.
    r.clock.DTSMP = 2.0e-6f;
    r.clock.TNXSMP = 1.0e-6f;
    sample_flow(r);
    sample_flow(r);
    EXPECT_EQ(r.clock.NSAMPL, 2);
    EXPECT_FLOAT_EQ(r.clock.TNXSMP, 5.0e-6f);

    // Direct sums over the store, twice.
    const Store& s = r.store;
    // Rows 0 to 9 of the sums, for 2 cells and 3 species. Double precision keeps the rounding of
    // the reference below the 1e-9 tolerance.
    Table<double, 3> want(Range(0, 9), 2, 3);
    for (int N = 1; N <= s.NMOL; ++N) {
        int C = s.MIND(CELL, N), L = s.MIND(SPECIES, N);
        want(F_COUNT, C, L) += 2;
        want(F_WEIGHT, C, L) += 2;
        for (int k = 1; k <= 3; ++k) {
            want(F_U + k - 1, C, L) += 2.0 * s.MVEL(k, N);
            want(F_UU + k - 1, C, L) += 2.0 * s.MVEL(k, N) * s.MVEL(k, N);
        }
        want(F_EROT, C, L) += 2.0 * s.MVEL(EROT, N);
        // Species 3 is the atom and has no vibrational level to add. For the molecules the level
        // number times BOLTZD times the characteristic temperature is the energy in J, the same
        // unit as EROT.
        if (L <= 2) want(F_EROT + 1, C, L) += 2.0 * s.MVIB(1, N) * BOLTZD * r.gas.VIBT(1, L);
    }
    for (int C = 1; C <= 2; ++C)
        for (int L = 1; L <= 3; ++L)
            for (int k = 0; k <= 9; ++k)
                EXPECT_NEAR(r.sums.FSUM(k, C, L), want(k, C, L), 1e-9 * std::abs(want(k, C, L)) + 1e-30)
                    << "row " << k << " cell " << C << " species " << L;
    // Atoms carry no rotation and no vibration; the molecules' vibration is sampled.
    EXPECT_EQ(r.sums.FSUM(F_EROT, 1, 3), 0.0);
    EXPECT_EQ(r.sums.FSUM(F_EROT + 1, 1, 3), 0.0);
    EXPECT_GT(r.sums.FSUM(F_COUNT, 1, 3), 0.0);
    EXPECT_GT(r.sums.FSUM(F_EROT + 1, 1, 1), 0.0);
}

TEST(SampleFlow, MonatomicGasLeavesTheInternalRowsUntouched) {
    vorta::Run r;
    test::BoxSpec b;
    b.gas = 2;
    b.per_cell = 50;
    test::make_box(r, b);
    sample_flow(r);
    EXPECT_EQ(r.sums.FSUM(F_COUNT, 1, 1), 50.0);
    EXPECT_EQ(r.sums.FSUM(F_WEIGHT, 1, 1), 50.0);
    EXPECT_EQ(r.sums.FSUM(F_EROT, 1, 1), 0.0);
}

// The weight is the radius over RWREF, but at least 1: 0.75 / 0.5 = 1.5 for the outer molecule, so
// the weighted count is 1 + 1.5 = 2.5 while the plain count stays 2. The velocity sums carry the
// weight too.
TEST(SampleFlow, RadialWeightCountsOnlyBeyondTheReferenceRadius) {
    vorta::Run r;
    test::BoxSpec b;
    b.per_cell = 2;
    test::make_box(r, b);
    r.prob.IAXI = 1;
    r.prob.IRWF = 1;
    r.prob.RWREF = 0.5e-3f;
    r.store.MPOS(POS_Y, 1) = 0.25e-3f;  // inside the reference radius: weight 1
    r.store.MPOS(POS_Y, 2) = 0.75e-3f;  // weight 1.5
    sample_flow(r);
    EXPECT_EQ(r.sums.FSUM(F_COUNT, 1, 1), 2.0);
    EXPECT_NEAR(r.sums.FSUM(F_WEIGHT, 1, 1), 2.5, 1e-6);
    EXPECT_NEAR(r.sums.FSUM(F_U, 1, 1), r.store.MVEL(VEL_U, 1) + 1.5 * r.store.MVEL(VEL_U, 2), 1e-3);
    // Without weighting (plane flow) the two counts agree.
    r.prob.IAXI = 0;
    // IRWF is still 1, so IAXI alone switches the weighting off. Without the reset the earlier 2.5
    // against 2 would stay in the sums and the two counts could not agree.
    reset_sample(r);
    sample_flow(r);
    EXPECT_EQ(r.sums.FSUM(F_WEIGHT, 1, 1), r.sums.FSUM(F_COUNT, 1, 1));
}

TEST(SampleFlow, HistoryWrapsAfterTwoHundredSamples) {
    vorta::Run r;
    test::BoxSpec b;
    b.per_cell = 3;
    test::make_box(r, b);
    for (int i = 1; i <= 201; ++i) {
        r.clock.TFLOW = static_cast<float>(i);
        // The last sample gets a different molecule number, so that an overwritten entry can be
        // told from an old one.
        r.store.NMOL = i <= 200 ? 3 : 2;
        sample_flow(r);
        if (i == 200) {
            EXPECT_EQ(r.results.NHIST, 1);
        }
    }
    // NHIST is the column the next sample goes to. Sample 200 fills the last column and sets it
    // back to 1; sample 201 then overwrites column 1 and leaves column 200 as it was.
    EXPECT_EQ(r.results.NHIST, 2);
    EXPECT_EQ(r.results.HIST(HIST_TIME, 1), 201.0f);
    EXPECT_EQ(r.results.HIST(HIST_NMOL, 1), 2.0f);
    EXPECT_EQ(r.results.HIST(HIST_TIME, 200), 200.0f);
    EXPECT_EQ(r.results.HIST(HIST_NMOL, 200), 3.0f);
}

}  // namespace
}  // namespace vorta
