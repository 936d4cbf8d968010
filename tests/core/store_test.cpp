#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/constants.hpp"
#include "core/run.hpp"
#include "core/store.hpp"

using namespace vorta;

namespace {

// A molecule store built by hand. Every molecule carries a tag from which all
// its fields follow, so that a partial copy or a mixed-up slot shows.
struct Rig {
    vorta::Run r;
    std::multiset<std::pair<int, int>> model;  // (tag, cell) of every molecule
    std::set<int> marked;                      // tags of molecules a reaction consumed
    int next_tag = 1;

    Rig(int ncell, int mnm) {
        r.grid.NCELL = ncell;
        Store& s = r.store;
        s.MNM = mnm;
        s.MMREF = static_cast<int>(6.0f * static_cast<float>(mnm));
        s.NVEL = 4;
        s.NIND = 3;
        r.gas.MAXVIB = 1;
        s.MPOS.resize(2, mnm);
        s.MVEL.resize(4, mnm);
        s.MTIM.resize(mnm);
        s.MHALF.resize(mnm);
        s.MIND.resize(3, mnm);
        s.MVIB.resize(1, mnm);
        s.MREF.resize(s.MMREF);
        s.KCELL.resize(3, ncell);  // all blocks empty with capacity 0
        r.grid.RCELL.resize(12, ncell);
        for (int C = 1; C <= ncell; ++C) r.grid.RCELL(HALF_INTERVAL, C) = 1e-6f * static_cast<float>(C);
    }

    Store& st() { return r.store; }
    int tag(int N) { return static_cast<int>(st().MPOS(POS_X, N)); }
    int cell(int N) { return std::abs(st().MIND(CELL, N)); }

    void set_fields(int N, int t) {
        Store& s = st();
        s.MPOS(POS_X, N) = static_cast<float>(t);
        s.MPOS(POS_Y, N) = 0.5f * static_cast<float>(t);
        for (int k = 1; k <= 4; ++k) s.MVEL(k, N) = static_cast<float>(10 * t + k);
        s.MTIM(N) = static_cast<float>(t) + 0.25f;
        s.MIND(SPECIES, N) = t % 5 + 1;
        s.MVIB(1, N) = static_cast<std::uint8_t>(t % 128);
    }

    // A new molecule in cell C, entered in the list as the program does it.
    int add(int C) {
        Store& s = st();
        int N = ++s.NMOL;
        int t = next_tag++;
        set_fields(N, t);
        s.MIND(CELL, N) = C;
        add_to_cell(r, C, N);
        model.insert({t, C});
        return N;
    }

    void remove(int N) {
        model.erase(model.find({tag(N), cell(N)}));
        int n = N;
        remove_molecule(r, n, cell(N));
        EXPECT_EQ(n, N - 1);
    }

    void duplicate(int M) {
        model.insert({tag(M), cell(M)});
        duplicate_molecule(r, M, cell(M));
    }

    // Molecule N moves to cell C, as a move changes its cell (in one call) or
    // as the list operations one by one do it.
    void move(int N, int C, bool in_one_call = false) {
        model.erase(model.find({tag(N), cell(N)}));
        if (in_one_call && C != cell(N)) {
            change_cell(r, N, cell(N), C);
        } else {
            remove_from_cell(r, cell(N), N);
            st().MIND(CELL, N) = C;
            add_to_cell(r, C, N);
        }
        model.insert({tag(N), C});
    }

    // Molecule N changes to cell C without the list being told.
    void misplace(int N, int C) {
        model.erase(model.find({tag(N), cell(N)}));
        st().MIND(CELL, N) = C;
        model.insert({tag(N), C});
    }

    // Removes every molecule of cell C in one forward loop over the store.
    void empty_cell(int C) {
        for (int N = 1; N <= st().NMOL; ++N)
            if (cell(N) == C) {
                model.erase(model.find({tag(N), C}));
                remove_molecule(r, N, C);
            }
    }

    // The invariants of the cell-ordered list, and the molecules against the model.
    ::testing::AssertionResult consistent() {
        Store& s = st();
        const auto& K = s.KCELL;
        int ncell = r.grid.NCELL;
        if (K(OFFSET, 1) != 0) return ::testing::AssertionFailure() << "first block starts at " << K(OFFSET, 1);
        std::vector<int> seen(static_cast<std::size_t>(s.NMOL) + 1, 0);
        int listed = 0;
        for (int C = 1; C <= ncell; ++C) {
            if (C < ncell && K(OFFSET, C + 1) != K(OFFSET, C) + K(CAPACITY, C))
                return ::testing::AssertionFailure() << "gap or overlap after cell " << C;
            if (K(COUNT, C) < 0 || K(COUNT, C) > K(CAPACITY, C))
                return ::testing::AssertionFailure() << "cell " << C << " lists " << K(COUNT, C) << " in " << K(CAPACITY, C);
            for (int slot = K(OFFSET, C) + 1; slot <= K(OFFSET, C) + K(COUNT, C); ++slot) {
                int M = s.MREF(slot);
                if (M < 1 || M > s.NMOL || seen[static_cast<std::size_t>(M)]++)
                    return ::testing::AssertionFailure() << "slot " << slot << " lists " << M;
                if (std::abs(s.MIND(SLOT, M)) != slot) return ::testing::AssertionFailure() << "MIND(SLOT) of " << M;
                if ((s.MIND(SLOT, M) < 0) != (marked.count(tag(M)) > 0))
                    return ::testing::AssertionFailure() << "removal mark of " << M;
                if (cell(M) != C) return ::testing::AssertionFailure() << M << " listed in cell " << C;
                ++listed;
            }
        }
        if (K(OFFSET, ncell) + K(CAPACITY, ncell) > s.MMREF) return ::testing::AssertionFailure() << "blocks exceed MMREF";
        if (listed != s.NMOL) return ::testing::AssertionFailure() << listed << " listed of " << s.NMOL;
        std::multiset<std::pair<int, int>> have;
        for (int N = 1; N <= s.NMOL; ++N) {
            int t = tag(N);
            bool ok = s.MPOS(POS_Y, N) == 0.5f * t && s.MTIM(N) == t + 0.25f && s.MIND(SPECIES, N) == t % 5 + 1 &&
                      s.MVIB(1, N) == t % 128 && s.MHALF(N) == r.grid.RCELL(HALF_INTERVAL, cell(N));
            for (int k = 1; k <= 4; ++k) ok = ok && s.MVEL(k, N) == static_cast<float>(10 * t + k);
            if (!ok) return ::testing::AssertionFailure() << "fields of molecule " << N << " mixed up";
            have.insert({t, cell(N)});
        }
        if (have != model) return ::testing::AssertionFailure() << "molecules differ from the model";
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST(Store, RandomSequenceKeepsTheIndexConsistent) {
    Rig g(7, 60);
    std::mt19937 gen(20261212);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(1, n)(gen); };
    int substitutions = 0, grown_in_place = 0, rebuilt = 0;
    auto standard = [&] {
        for (int C = 1; C <= 7; ++C)
            if (g.st().KCELL(CAPACITY, C) != block_capacity(g.r, g.st().KCELL(COUNT, C))) return false;
        return true;
    };
    // Molecules crowd into one cell at a time, so that blocks keep filling up.
    int hot = 1;
    auto target = [&] { return pick(10) <= 7 ? hot : pick(7); };
    for (int step = 0; step < 40000; ++step) {
        Store& s = g.st();
        if (step % 300 == 0) hot = pick(7);
        int op = pick(100);
        if (s.NMOL < 2 || (op <= 30 && s.NMOL < s.MNM)) {
            // Record which way a full block was enlarged, to be sure both are exercised.
            auto before = s.KCELL;
            bool was_standard = standard();
            int C = target();
            g.add(C);
            if (s.KCELL(CAPACITY, C) > before(CAPACITY, C)) {
                if (!was_standard && standard() && s.KCELL(CAPACITY, C) == block_capacity(g.r, s.KCELL(COUNT, C)))
                    ++rebuilt;
                else
                    ++grown_in_place;
            }
        } else if (op <= 50) {
            g.remove(pick(s.NMOL));
        } else if (op <= 60 && s.NMOL < s.MNM) {
            g.duplicate(pick(s.NMOL));
        } else if (op <= 95) {
            g.move(pick(s.NMOL), target(), op % 2 == 0);
        } else if (op <= 97) {
            // A lost molecule is replaced by a copy of another of its cell.
            int N = pick(s.NMOL), C = g.cell(N), n = N;
            g.model.erase(g.model.find({g.tag(N), C}));
            int before = s.NMOL;
            substitute_lost(g.r, n, C);
            EXPECT_EQ(n, N - 1);
            if (s.NMOL == before) {
                EXPECT_EQ(g.cell(s.NMOL), C);
                g.model.insert({g.tag(s.NMOL), C});
            }
            ++substitutions;
        } else if (op <= 98 && pick(10) == 1) {
            reindex(g.r);
            for (int C = 1; C <= 7; ++C) ASSERT_EQ(s.KCELL(CAPACITY, C), block_capacity(g.r, s.KCELL(COUNT, C)));
        } else if (op > 98) {
            // A consistent index is left exactly as it is.
            auto before = s.KCELL;
            check_index(g.r);
            for (int C = 1; C <= 7; ++C)
                for (int k = 1; k <= 3; ++k) ASSERT_EQ(s.KCELL(k, C), before(k, C));
        }
        ASSERT_TRUE(g.consistent()) << "after step " << step << ", operation " << op;
    }
    EXPECT_EQ(g.r.clock.NSUBS, substitutions);
    EXPECT_GT(grown_in_place, 10);
    EXPECT_GT(rebuilt, 10);
}

// Sorting by cell renumbers the molecules in list order, whole records moving
// together, and leaves every block and slot where it was; a sorted store stays as it is.
TEST(Store, SortByCellNumbersTheMoleculesInListOrder) {
    Rig g(9, 400);
    std::mt19937 gen(20261213);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(1, n)(gen); };
    for (int round = 0; round < 20; ++round) {
        Store& s = g.st();
        for (int k = 0; k < 200; ++k) {
            int op = pick(10);
            if (s.NMOL < 2 || (op <= 4 && s.NMOL < s.MNM)) g.add(pick(9));
            else if (op <= 6) g.remove(pick(s.NMOL));
            else g.move(pick(s.NMOL), pick(9));
        }
        auto blocks = s.KCELL;
        sort_by_cell(g.r);
        ASSERT_TRUE(g.consistent()) << "round " << round;
        int expected = 0;
        for (int C = 1; C <= 9; ++C) {
            for (int k = 1; k <= 3; ++k) ASSERT_EQ(s.KCELL(k, C), blocks(k, C));
            for (int slot = s.KCELL(OFFSET, C) + 1; slot <= s.KCELL(OFFSET, C) + s.KCELL(COUNT, C); ++slot)
                ASSERT_EQ(s.MREF(slot), ++expected);
        }
        std::vector<float> tags;
        for (int N = 1; N <= s.NMOL; ++N) tags.push_back(s.MPOS(POS_X, N));
        sort_by_cell(g.r);
        for (int N = 1; N <= s.NMOL; ++N) ASSERT_EQ(s.MPOS(POS_X, N), tags[static_cast<std::size_t>(N - 1)]);
    }
}

TEST(Store, BlockWithoutRoomToGrowTriggersReindex) {
    Rig g(2, 24);  // MMREF 144; standard capacity 12 + 4.95 * count
    Store& s = g.st();
    // Empty blocks of capacity 0 grow by at least one slot: 0, 1, 4, 19.
    g.add(1);
    EXPECT_EQ(s.KCELL(CAPACITY, 1), 1);
    for (int i = 0; i < 18; ++i) g.add(1);
    EXPECT_EQ(s.KCELL(CAPACITY, 1), 19);
    EXPECT_EQ(s.KCELL(OFFSET, 2), 19);
    ASSERT_TRUE(g.consistent());
    // Capacities stay when molecules leave; cell 2 grows the same way behind cell 1.
    g.empty_cell(1);
    EXPECT_EQ(s.NMOL, 0);
    for (int i = 0; i < 19; ++i) g.add(2);
    g.empty_cell(2);
    EXPECT_EQ(s.KCELL(CAPACITY, 2), 19);
    ASSERT_TRUE(g.consistent());
    // The 20th molecule of cell 1: 19 -> 94 slots, cell 2 and its molecules
    // shifted up by 75 (ending at 113 <= 144).
    for (int i = 0; i < 3; ++i) g.add(2);
    for (int i = 0; i < 20; ++i) g.add(1);
    EXPECT_EQ(s.KCELL(CAPACITY, 1), 94);
    EXPECT_EQ(s.KCELL(OFFSET, 2), 94);
    EXPECT_EQ(s.KCELL(CAPACITY, 2), 19);
    ASSERT_TRUE(g.consistent());
    // Cell 2 fills at 19 and cannot grow by 75 more: the whole index is rebuilt.
    g.empty_cell(1);
    for (int i = 0; i < 17; ++i) g.add(2);
    EXPECT_EQ(s.NMOL, 20);
    EXPECT_EQ(s.KCELL(OFFSET, 1), 0);
    EXPECT_EQ(s.KCELL(CAPACITY, 1), 12);   // INT(24/2 + 0)
    EXPECT_EQ(s.KCELL(OFFSET, 2), 12);
    EXPECT_EQ(s.KCELL(COUNT, 2), 20);
    EXPECT_EQ(s.KCELL(CAPACITY, 2), 111);  // INT(12 + 4.95 * 20)
    ASSERT_TRUE(g.consistent());
}

TEST(Store, ReindexWithoutMoleculesKeepsTheBlocks) {
    Rig g(3, 30);
    Store& s = g.st();
    for (int C : {1, 2, 2, 3}) g.add(C);
    auto before = s.KCELL;
    g.empty_cell(2);
    g.empty_cell(1);
    g.empty_cell(3);
    s.KCELL(COUNT, 2) = 5;  // a stale count is cleared
    reindex(g.r);
    for (int C = 1; C <= 3; ++C) {
        EXPECT_EQ(s.KCELL(OFFSET, C), before(OFFSET, C));
        EXPECT_EQ(s.KCELL(COUNT, C), 0);
        EXPECT_EQ(s.KCELL(CAPACITY, C), before(CAPACITY, C));
    }
}

TEST(Store, NegativeCellNumbersAreIndexedUnderTheirAbsoluteValue) {
    Rig g(3, 30);
    Store& s = g.st();
    for (int C : {1, 2, 3, 3}) g.add(C);
    // Molecules made by a reaction carry their cell negated until they are entered.
    s.NMOL = 6;
    g.set_fields(5, 100);
    s.MIND(CELL, 5) = -2;
    g.set_fields(6, 101);
    s.MIND(CELL, 6) = -3;
    g.model.insert({100, 2});
    g.model.insert({101, 3});
    check_index(g.r);  // the listed molecules are all in place: nothing to repair
    reindex(g.r);
    EXPECT_EQ(s.KCELL(COUNT, 2), 2);
    EXPECT_EQ(s.KCELL(COUNT, 3), 3);
    EXPECT_EQ(s.MIND(CELL, 5), -2);  // the sign is left for the reaction step
    EXPECT_TRUE(g.consistent());
}

TEST(Store, CheckIndexRepairsAMoleculeListedInTheWrongCell) {
    Rig g(4, 40);
    Store& s = g.st();
    for (int C : {1, 2, 2, 3, 4, 4, 4}) g.add(C);
    g.misplace(2, 4);
    EXPECT_FALSE(g.consistent());
    check_index(g.r);
    EXPECT_TRUE(g.consistent());
    EXPECT_EQ(s.KCELL(COUNT, 4), 4);
}

// Every sample finds a sound index, whether or not its count is one at which
// the store is also sorted.
TEST(Store, EverySampleRepairsTheIndex) {
    for (int nsampl = 0; nsampl < 2 * SORT_SAMPLES; ++nsampl) {
        Rig g(4, 40);
        for (int C : {1, 2, 2, 3, 4, 4, 4}) g.add(C);
        g.misplace(5, 1);
        g.r.clock.NSAMPL = nsampl;
        prepare_sample_index(g.r);
        EXPECT_TRUE(g.consistent()) << "sample count " << nsampl;
    }
}

TEST(Store, RemovingTheLastMoleculeOrLastSlotMovesNothing) {
    Rig g(2, 20);
    Store& s = g.st();
    for (int C : {1, 1, 2, 1}) g.add(C);  // molecule 4 is the last of the store and of cell 1
    std::vector<int> mref(s.MREF.data(), s.MREF.data() + s.MREF.size());
    g.remove(4);
    EXPECT_EQ(s.NMOL, 3);
    EXPECT_EQ(s.KCELL(COUNT, 1), 2);
    EXPECT_EQ(std::vector<int>(s.MREF.data(), s.MREF.data() + s.MREF.size()), mref);
    EXPECT_TRUE(g.consistent());
    // Molecule 2 holds the last listed slot of cell 1; molecule 3 (cell 2) moves into its number.
    ASSERT_EQ(s.MIND(SLOT, 2), s.KCELL(OFFSET, 1) + s.KCELL(COUNT, 1));
    int slot1 = s.MIND(SLOT, 1);
    g.remove(2);
    EXPECT_EQ(s.MREF(slot1), 1);
    EXPECT_EQ(g.cell(2), 2);
    EXPECT_EQ(s.MREF(s.MIND(SLOT, 2)), 2);
    EXPECT_TRUE(g.consistent());
}

TEST(Store, RemovalLoopVisitsTheMoleculeMovedIntoTheHole) {
    Rig g(3, 30);
    for (int i = 0; i < 20; ++i) g.add(i % 3 + 1);
    g.empty_cell(2);  // a forward loop that steps back after each removal
    EXPECT_EQ(g.st().NMOL, 13);
    for (int N = 1; N <= g.st().NMOL; ++N) EXPECT_NE(g.cell(N), 2);
    EXPECT_TRUE(g.consistent());
}

TEST(Store, SubstituteLostInACellLeftEmptySkipsTheCopy) {
    Rig g(3, 30);
    Store& s = g.st();
    for (int C : {1, 2, 3, 1}) g.add(C);
    double rng_state = g.r.rng.x;
    int N = 2, n = N;
    g.model.erase(g.model.find({g.tag(2), 2}));
    substitute_lost(g.r, n, 2);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(s.NMOL, 3);
    EXPECT_EQ(s.KCELL(COUNT, 2), 0);
    EXPECT_EQ(g.r.clock.NSUBS, 1);
    EXPECT_EQ(g.r.rng.x, rng_state);  // no molecule to choose, no draw
    EXPECT_TRUE(g.consistent());
    // In a cell with molecules the copy comes from that cell.
    g.model.erase(g.model.find({g.tag(1), 1}));
    n = 1;
    substitute_lost(g.r, n, 1);
    EXPECT_EQ(s.NMOL, 3);
    EXPECT_EQ(g.cell(3), 1);
    g.model.insert({g.tag(3), 1});
    EXPECT_TRUE(g.consistent());
}

TEST(Store, ResetSampleZeroesEverySum) {
    vorta::Run r;
    Sums& m = r.sums;
    m.FSUM.resize(vorta::Range(0, 9), 2, 2);
    m.CNCOL.resize(2);
    m.CSEP.resize(2);
    m.SSUM.resize(vorta::Range(0, 6), 3, 2);
    m.SADIA.resize(2, 3);
    m.SFORCE.resize(3, 1);
    m.RCOUNT.resize(1);
    m.CPAIR.resize(2, 2);
    for (auto* t : {&m.CNCOL, &m.CSEP, &m.RCOUNT}) t->fill(1.0);
    m.FSUM.fill(1.0);
    m.SSUM.fill(1.0);
    m.SADIA.fill(1.0);
    m.SFORCE.fill(1.0);
    m.CPAIR.fill(1.0);
    r.clock.TFLOW = 2.5f;
    r.clock.NSAMPL = 7;
    r.store.NMOL = 42;
    reset_sample(r);
    EXPECT_EQ(r.clock.NSAMPL, 0);
    EXPECT_EQ(r.clock.TSMPI, 2.5f);
    EXPECT_EQ(r.clock.NMSI, 42);
    double total = 0;
    for (auto* t : {&m.CNCOL, &m.CSEP, &m.RCOUNT})
        for (std::size_t i = 0; i < t->size(); ++i) total += t->data()[i];
    for (std::size_t i = 0; i < m.FSUM.size(); ++i) total += m.FSUM.data()[i];
    for (std::size_t i = 0; i < m.SSUM.size(); ++i) total += m.SSUM.data()[i];
    for (std::size_t i = 0; i < m.SADIA.size(); ++i) total += m.SADIA.data()[i];
    for (std::size_t i = 0; i < m.SFORCE.size(); ++i) total += m.SFORCE.data()[i];
    for (std::size_t i = 0; i < m.CPAIR.size(); ++i) total += m.CPAIR.data()[i];
    EXPECT_EQ(total, 0.0);
}

// A recombination marks the consumed molecule by negating its slot until the
// collision step removes it; the mark and the list entry must survive every
// movement of entries in between.
TEST(Store, RemovalMarksStayWithTheirMolecules) {
    Rig g(3, 30);
    Store& s = g.st();
    for (int C : {1, 1, 1, 1, 2, 2, 3}) g.add(C);
    auto mark = [&](int N) {
        s.MIND(SLOT, N) = -s.MIND(SLOT, N);
        g.marked.insert(g.tag(N));
    };
    mark(2);
    mark(4);  // the last entry of cell 1
    mark(6);
    ASSERT_TRUE(g.consistent());
    g.remove(1);  // molecule 4 fills the hole in the list, molecule 7 takes number 1
    ASSERT_TRUE(g.consistent());
    // Cell 1 fills up and grows, shifting the blocks of cells 2 and 3.
    int cap = s.KCELL(CAPACITY, 1);
    while (s.KCELL(CAPACITY, 1) == cap) g.add(1);
    ASSERT_TRUE(g.consistent());
    reindex(g.r);
    ASSERT_TRUE(g.consistent());
    // The collision step removes the marked molecules, using the magnitude of the slot.
    for (int N = 1; N <= s.NMOL; ++N)
        if (s.MIND(SLOT, N) < 0) {
            g.marked.erase(g.tag(N));
            g.remove(N);
            --N;  // remove() stepped a copy back; visit the molecule moved into N
        }
    EXPECT_TRUE(g.marked.empty());
    EXPECT_TRUE(g.consistent());
}

// Dissociation products wait with their cell negated and no valid slot until the
// end of the collision step adds them to their cells.
TEST(Store, PendingProductsAreNeitherMisplacedNorListedTwice) {
    Rig g(2, 24);
    Store& s = g.st();
    // Cell 2 full at 19 behind a cell 1 of 94 slots: it cannot grow in place.
    for (int i = 0; i < 3; ++i) g.add(2);
    for (int i = 0; i < 20; ++i) g.add(1);
    g.empty_cell(1);
    for (int i = 0; i < 16; ++i) g.add(2);
    int X = g.add(1), Y = g.add(1);
    ASSERT_EQ(s.KCELL(COUNT, 2), s.KCELL(CAPACITY, 2));
    ASSERT_EQ(s.NMOL, 21);
    auto pending = [&](int C, int stale_slot) {
        int N = ++s.NMOL;
        int t = g.next_tag++;
        g.set_fields(N, t);
        s.MIND(CELL, N) = -C;
        s.MIND(SLOT, N) = stale_slot;  // whatever the slot held before
        g.model.insert({t, C});
        return N;
    };
    // A product whose stale slot names molecule X's entry moves into the number of
    // a consumed molecule Y: X's entry must stay.
    int slotX = s.MIND(SLOT, X);
    pending(2, slotX);
    s.MIND(SLOT, Y) = -s.MIND(SLOT, Y);
    g.model.erase(g.model.find({g.tag(Y), 1}));
    int n = Y;
    remove_molecule(g.r, n, 1);
    EXPECT_EQ(s.MREF(slotX), X);
    // A second product with a stale negative slot, then the end of the step adds both;
    // the first addition finds no room and re-indexes, which lists the second already.
    pending(2, -s.MIND(SLOT, 3));
    for (int N = 1; N <= s.NMOL; ++N)
        if (s.MIND(CELL, N) < 0) {
            s.MIND(CELL, N) = -s.MIND(CELL, N);
            add_to_cell(g.r, s.MIND(CELL, N), N);
        }
    EXPECT_EQ(s.KCELL(CAPACITY, 2), block_capacity(g.r, s.KCELL(COUNT, 2)));  // the re-index happened
    EXPECT_EQ(s.KCELL(COUNT, 2), 21);
    EXPECT_TRUE(g.consistent());
}
