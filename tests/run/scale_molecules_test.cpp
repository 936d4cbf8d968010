// Scaling of the molecule number at the approach to steady flow.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "core/store.hpp"
#include "motion/motion_helpers.hpp"
#include "run/steering.hpp"
#include "support/fixtures.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {

// The molecules of a store as a multiset of (x, y, u, cell).
using Key = std::tuple<float, float, float, int>;
std::map<Key, int> molecules(const Run& r) {
    std::map<Key, int> m;
    const Store& s = r.store;
    for (int n = 1; n <= s.NMOL; ++n) m[{s.MPOS(POS_X, n), s.MPOS(POS_Y, n), s.MVEL(VEL_U, n), s.MIND(CELL, n)}] += 1;
    return m;
}

}  // namespace

// F = 2 gives every molecule exactly one copy in its own cell; F = 2.5 one copy
// and a second with probability 1/2; F = 0.5 keeps each with probability 1/2.
// The entry numbers scale with F and the index is rebuilt.
TEST(ScaleMolecules, DuplicatesAndThinsAtRandom) {
    struct Case {
        float F;
        double copies_mean;  // expected molecules per original
        double copies_var;   // variance per original
    };
    const int n0 = 4000;
    for (Case c : {Case{2.0f, 2.0, 0.0}, Case{2.5f, 2.5, 0.25}, Case{0.5f, 0.5, 0.25}}) {
        TempDir dir;
        vorta::Run r = filled_run(5000, 13, n0, false);
        r.stream.ENTN.resize(2, 1, 2);
        r.stream.ENTN.fill(0.4f);
        auto orig = molecules(r);
        scale_molecules(r, c.F);

        double sd = std::sqrt(n0 * c.copies_var);
        EXPECT_NEAR(r.store.NMOL, n0 * c.copies_mean, 4.0 * sd + 1e-9) << "F = " << c.F;
        for (const auto& [key, k] : molecules(r)) {
            ASSERT_TRUE(orig.count(key)) << "a molecule that was not there before";
            if (c.F == 2.0f) {
                EXPECT_EQ(k, 2 * orig[key]);
            } else if (c.F == 2.5f) {
                EXPECT_TRUE(k == 2 * orig[key] || k == 3 * orig[key]);
            }
        }
        EXPECT_FLOAT_EQ(r.stream.ENTN(PER_INTERVAL, 1, 2), 0.4f * c.F);
        EXPECT_FLOAT_EQ(r.stream.ENTN(REMAINDER, 1, 1), 0.4f * c.F);
        EXPECT_GE(r.store.MNM, r.store.NMOL);
        EXPECT_EQ(index_fault(r), "");
        for (int C = 1; C <= r.grid.NCELL; ++C)
            EXPECT_EQ(r.store.KCELL(CAPACITY, C), block_capacity(r, r.store.KCELL(COUNT, C)));
        EXPECT_FALSE(std::filesystem::exists("EXTMOLS.SCR"));
    }
}
