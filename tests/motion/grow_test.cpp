#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "core/errors.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "motion/grow.hpp"
#include "motion/motion_helpers.hpp"
#include "support/fixtures.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {

// A store of capacity mnm over ncell cells holding nmol molecules with random
// contents; every free slot and every MREF slot carries junk too, so that a
// restore can be checked bit for bit.
vorta::Run filled_run(int mnm, int ncell, int nmol, bool vib) {
    vorta::Run r;
    if (vib)
        make_gas(r, {{5.0e-26f, 2, 2000.0f}, {6.6e-26f}});
    else
        make_gas(r, {{6.6e-26f}});
    make_store(r, mnm, ncell);
    Store& s = r.store;
    for (int n = 1; n <= mnm; ++n) {
        s.MPOS(1, n) = random(r);
        s.MPOS(2, n) = -random(r);
        for (int k = 1; k <= s.NVEL; ++k) s.MVEL(k, n) = 1000.0f * (random(r) - 0.5f);
        s.MTIM(n) = 1e-3f * random(r);
        for (int k = 1; k <= s.NIND; ++k) s.MIND(k, n) = static_cast<int>(1e6f * random(r));
        if (vib) s.MVIB(1, n) = static_cast<std::uint8_t>(127 * random(r));
    }
    for (int k = 1; k <= s.MMREF; ++k) s.MREF(k) = -static_cast<int>(1e6f * random(r));
    s.NMOL = nmol;
    for (int n = 1; n <= nmol; ++n) {
        s.MIND(2, n) = 1 + static_cast<int>(ncell * random(r)) % ncell;
        if (s.NIND == 3) s.MIND(3, n) = 1 + n % 2;
    }
    reindex(r);
    return r;
}

template <class T, int R>
bool same_bits(const Table<T, R>& a, const Table<T, R>& b, std::size_t n) {
    return std::memcmp(a.data(), b.data(), n * sizeof(T)) == 0;
}

template <class T, int R>
bool zero_from(const Table<T, R>& a, std::size_t from) {
    for (std::size_t k = from; k < a.size(); ++k)
        if (a.data()[k] != T{}) return false;
    return true;
}

}  // namespace

// Every slot, free ones included, comes back bit for bit at its index; the new
// slots are zero, the index stays valid and no scratch file is left behind.
TEST(ExtendMnm, RestoresEverySlotAndRemovesScratchFiles) {
    for (bool vib : {false, true}) {
        TempDir dir;
        vorta::Run r = filled_run(200, 7, 120, vib);
        Store before = r.store;
        extend_mnm(r, 1.1f);
        const Store& s = r.store;
        EXPECT_EQ(s.MNM, 220);
        EXPECT_EQ(s.MMREF, 1320);
        EXPECT_EQ(s.NMOL, 120);
        EXPECT_TRUE(same_bits(s.MPOS, before.MPOS, 2 * 200));
        EXPECT_TRUE(same_bits(s.MVEL, before.MVEL, static_cast<std::size_t>(s.NVEL) * 200));
        EXPECT_TRUE(same_bits(s.MIND, before.MIND, static_cast<std::size_t>(s.NIND) * 200));
        EXPECT_TRUE(same_bits(s.MTIM, before.MTIM, 200));
        EXPECT_TRUE(same_bits(s.MREF, before.MREF, 1200));
        EXPECT_TRUE(zero_from(s.MPOS, 2 * 200));
        EXPECT_TRUE(zero_from(s.MVEL, static_cast<std::size_t>(s.NVEL) * 200));
        EXPECT_TRUE(zero_from(s.MTIM, 200));
        EXPECT_TRUE(zero_from(s.MREF, 1200));
        if (vib) {
            EXPECT_EQ(s.MVIB.extent(0), 1);
            EXPECT_TRUE(same_bits(s.MVIB, before.MVIB, 200));
            EXPECT_TRUE(zero_from(s.MVIB, 200));
        } else {
            EXPECT_TRUE(s.MVIB.empty());
        }
        EXPECT_EQ(index_fault(r), "");
        EXPECT_FALSE(std::filesystem::exists("EXTMOLS.SCR"));
        EXPECT_FALSE(std::filesystem::exists("EXTMOLI.SCR"));
    }
}

// A factor too small to add a whole slot still grows the store by one; the
// duplicate of a molecule into a full store grows it by the store operation.
TEST(ExtendMnm, SmallStoresStillGrow) {
    TempDir dir;
    vorta::Run r = filled_run(5, 2, 5, false);
    extend_mnm(r, 1.1f);  // INT(5.5) = 5
    EXPECT_EQ(r.store.MNM, 6);
    duplicate_molecule(r, 3, r.store.MIND(2, 3));
    EXPECT_EQ(r.store.NMOL, 6);
    duplicate_molecule(r, 3, r.store.MIND(2, 3));
    EXPECT_EQ(r.store.NMOL, 7);
    EXPECT_GE(r.store.MNM, 7);
    EXPECT_EQ(index_fault(r), "");
}

// When a scratch file cannot be written the program stops with a message that
// names it, and the store in memory is untouched.
TEST(ExtendMnm, FailureKeepsEveryMolecule) {
    for (const char* blocked : {"EXTMOLS.SCR", "EXTMOLI.SCR"}) {
        TempDir dir;
        std::filesystem::create_directory(blocked);
        vorta::Run r = filled_run(50, 3, 40, false);
        Store before = r.store;
        try {
            extend_mnm(r, 1.5f);
            FAIL() << "no error with " << blocked << " blocked";
        } catch (const Fatal& e) {
            EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
        }
        EXPECT_EQ(r.store.MNM, 50);
        EXPECT_EQ(r.store.MMREF, 300);
        EXPECT_TRUE(same_bits(r.store.MPOS, before.MPOS, 100));
        EXPECT_TRUE(same_bits(r.store.MIND, before.MIND, 100));
        EXPECT_TRUE(same_bits(r.store.MREF, before.MREF, 300));
        EXPECT_EQ(index_fault(r), "");
        EXPECT_FALSE(std::filesystem::is_regular_file("EXTMOLS.SCR"));
        EXPECT_FALSE(std::filesystem::is_regular_file("EXTMOLI.SCR"));
    }
}

TEST(ExtendMnm, RefusesFactorsThatDoNotGrow) {
    TempDir dir;
    vorta::Run r = filled_run(50, 3, 40, false);
    EXPECT_THROW(extend_mnm(r, 1.0f), Fatal);
    EXPECT_THROW(extend_mnm(r, 1e9f), Fatal);  // beyond the integer range of MREF
    EXPECT_EQ(r.store.MNM, 50);
}

namespace {

// The molecules of a store as a multiset of (x, y, u, cell).
using Key = std::tuple<float, float, float, int>;
std::map<Key, int> molecules(const Run& r) {
    std::map<Key, int> m;
    const Store& s = r.store;
    for (int n = 1; n <= s.NMOL; ++n) m[{s.MPOS(1, n), s.MPOS(2, n), s.MVEL(1, n), s.MIND(2, n)}] += 1;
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
        EXPECT_FLOAT_EQ(r.stream.ENTN(1, 1, 2), 0.4f * c.F);
        EXPECT_FLOAT_EQ(r.stream.ENTN(2, 1, 1), 0.4f * c.F);
        EXPECT_GE(r.store.MNM, r.store.NMOL);
        EXPECT_EQ(index_fault(r), "");
        for (int C = 1; C <= r.grid.NCELL; ++C)
            EXPECT_EQ(r.store.KCELL(3, C), block_capacity(r, r.store.KCELL(2, C)));
        EXPECT_FALSE(std::filesystem::exists("EXTMOLS.SCR"));
    }
}
