// Growth of the molecule store through the scratch files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/errors.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "motion/motion_helpers.hpp"
#include "support/fixtures.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {

template <class T, int R, int Rows>
bool same_bits(const Table<T, R, Rows>& a, const Table<T, R, Rows>& b, std::size_t n) {
    return std::memcmp(a.data(), b.data(), n * sizeof(T)) == 0;
}

template <class T, int R, int Rows>
bool zero_from(const Table<T, R, Rows>& a, std::size_t from) {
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
        EXPECT_TRUE(same_bits(s.MVEL, before.MVEL, static_cast<std::size_t>(s.MVEL.extent(0)) * 200));
        EXPECT_TRUE(same_bits(s.MIND, before.MIND, static_cast<std::size_t>(s.MIND.extent(0)) * 200));
        EXPECT_TRUE(same_bits(s.MTIM, before.MTIM, 200));
        EXPECT_TRUE(same_bits(s.MHALF, before.MHALF, 200));
        EXPECT_TRUE(same_bits(s.MREF, before.MREF, 1200));
        EXPECT_TRUE(zero_from(s.MPOS, 2 * 200));
        EXPECT_TRUE(zero_from(s.MVEL, static_cast<std::size_t>(s.MVEL.extent(0)) * 200));
        EXPECT_TRUE(zero_from(s.MTIM, 200));
        EXPECT_TRUE(zero_from(s.MHALF, 200));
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
    duplicate_molecule(r, 3, r.store.MIND(CELL, 3));
    EXPECT_EQ(r.store.NMOL, 6);
    duplicate_molecule(r, 3, r.store.MIND(CELL, 3));
    EXPECT_EQ(r.store.NMOL, 7);
    EXPECT_GE(r.store.MNM, 7);
    EXPECT_EQ(index_fault(r), "");
}

// When a scratch file cannot be written (a directory in its place, or a full
// disk) the program stops with a message that names it and the system's
// reason, and the store in memory is untouched.
TEST(ExtendMnm, FailureKeepsEveryMolecule) {
    struct Case {
        const char* blocked;
        bool full;  // a link to /dev/full, else a directory
        const char* message;
    };
    for (const Case& c : {Case{"EXTMOLS.SCR", false, "PROGRAM COULD NOT OPEN EXTMOLS.SCR FOR WRITING: Is a directory"},
                          Case{"EXTMOLI.SCR", false, "PROGRAM COULD NOT OPEN EXTMOLI.SCR FOR WRITING: Is a directory"},
                          Case{"EXTMOLS.SCR", true, "PROGRAM COULD NOT WRITE EXTMOLS.SCR (record "},
                          Case{"EXTMOLI.SCR", true, "PROGRAM COULD NOT WRITE EXTMOLI.SCR (record "}}) {
        const char* blocked = c.blocked;
        SCOPED_TRACE(c.message);
        TempDir dir;
        if (c.full)
            std::filesystem::create_symlink("/dev/full", blocked);
        else
            std::filesystem::create_directory(blocked);
        vorta::Run r = filled_run(50, 3, 40, false);
        Store before = r.store;
        try {
            extend_mnm(r, 1.5f);
            FAIL() << "no error with " << blocked << " blocked";
        } catch (const Fatal& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            if (c.full) {
                EXPECT_NE(text.find("): No space left on device"), std::string::npos) << text;
            }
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
