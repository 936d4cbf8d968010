// Restart files: every variant reads back bit for bit, a continued run is the
// run that was never stopped, a stop at any instant of the writing leaves a
// complete set, and damaged files are refused with the file and the fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/options.hpp"
#include "run/new_run.hpp"
#include "run/restart.hpp"
#include "run/time_step.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;

// A case set up in the working directory (which writes the first set of
// restart files) and run through `outputs` output intervals.
void run_case(vorta::Run& r, const std::string& case_file, int outputs, bool plot_files = false,
              bool data_file = false) {
    read_options(r.opt, *r.kit);
    if (data_file)
        prepare_problem_from_data_file(r, case_file);
    else
        prepare_problem(r, read_case(case_file));
    r.display.ITECP = plot_files ? 2 : 1;
    build_and_initialise(r);
    for (int k = 0; k < outputs;)
        if (time_step(r).output) ++k;
}

// The contents of every restart file (and previous file) of the working directory.
std::map<std::string, std::string> restart_files() {
    std::map<std::string, std::string> m;
    for (const char* name : RESTART_FILES)
        for (const std::string& path : {std::string(name), std::string(name) + PREVIOUS_SUFFIX})
            if (fs::exists(path)) m[path] = test::read_text(path);
    return m;
}

// The record of a restart file without its 64-byte frame (which names the set).
std::string record_of(const std::string& path) { return test::read_text(path).substr(64); }

// A restart file's contents made into the first format, whose checksum took
// the record byte by byte (FNV-1a): as a file of an earlier version would be.
void make_format_1(std::string& file) {
    const std::uint32_t version = 1;
    std::memcpy(file.data() + 12, &version, 4);
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t k = 64; k < file.size(); ++k) h = (h ^ static_cast<unsigned char>(file[k])) * 1099511628211ull;
    std::memcpy(file.data() + 40, &h, 8);
}

std::string demo(int k) { return demo_case_path(k); }
std::string data(const std::string& name) { return std::string(VORTA_SOURCE_DIR) + "/data/" + name; }

}  // namespace

// Writing, reading and writing again gives the same records, bit for bit, in
// every variant: plane flow, axially symmetric flow with radial weighting and
// the delay buffer, a vibrating and reacting gas, a case without surfaces, and
// a single gas that does not rotate (fewer rows of velocities and indices than
// the store has room for).
TEST(Restart, EveryVariantReadsBackBitForBit) {
    struct Variant {
        std::string file;
        bool data_file;
    };
    const Variant cases[] = {{demo(1), false},
                             {demo(3), false},
                             {data("VOREACT.DAT"), false},
                             {test::fixture("case_no_surface.DAT"), false},
                             {test::fixture("box_at_rest.DAT"), true}};
    for (const Variant& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        vorta::Run r;
        run_case(r, c.file, 1, false, c.data_file);
        if (c.data_file) {
            EXPECT_EQ(r.store.NVEL, 3);
            EXPECT_EQ(r.store.NIND, 2);
        }
        std::string before[3];
        for (int k = 0; k < 3; ++k) before[k] = record_of(RESTART_FILES[k]);
        vorta::Run back;
        read_restart(back);
        write_restart(back);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(record_of(RESTART_FILES[k]) == before[k]) << RESTART_FILES[k];
        EXPECT_EQ(back.store.NMOL, r.store.NMOL);
        EXPECT_EQ(back.rng.x, r.rng.x);
    }
}

// A set written by an earlier version, in the first format, still reads, and
// a run continued from it writes the same records.
TEST(Restart, FilesOfTheFirstFormatStillRead) {
    test::TempDir dir;
    vorta::Run r;
    run_case(r, demo(1), 1);
    for (const char* name : RESTART_FILES) {
        fs::remove(std::string(name) + PREVIOUS_SUFFIX);
        std::string s = test::read_text(name);
        make_format_1(s);
        test::write_text(name, s);
    }
    std::string before[3];
    for (int k = 0; k < 3; ++k) before[k] = record_of(RESTART_FILES[k]);
    vorta::Run back;
    read_restart(back);
    EXPECT_EQ(back.clock.TFLOW, r.clock.TFLOW);
    write_restart(back);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(record_of(RESTART_FILES[k]) == before[k]) << RESTART_FILES[k];
}

// A run of four outputs, and a run of two continued from its restart files for
// two more, give the same counters, molecule store and plot files: the state
// of the random generator goes with the set, so continuing is invisible.
TEST(Restart, ContinuedRunIsTheRunNeverStopped) {
    test::TempDir whole;
    vorta::Run a;
    run_case(a, demo(1), 4, true);
    const std::string ff = test::read_text("ZARNFF.TEC"), su = test::read_text("ZARNSU.TEC");

    test::TempDir split;
    {
        vorta::Run first;
        run_case(first, demo(1), 2, true);
    }
    vorta::Run b;
    read_restart(b);
    EXPECT_EQ(b.clock.NOUT, 2);
    for (int k = 0; k < 2;)
        if (time_step(b).output) ++k;

    EXPECT_EQ(b.clock.TFLOW, a.clock.TFLOW);
    EXPECT_EQ(b.clock.CMOVE, a.clock.CMOVE);
    EXPECT_EQ(b.clock.CCOLL, a.clock.CCOLL);
    EXPECT_EQ(b.clock.CREFL, a.clock.CREFL);
    ASSERT_EQ(b.store.NMOL, a.store.NMOL);
    EXPECT_EQ(std::memcmp(b.store.MPOS.data(), a.store.MPOS.data(), 2 * sizeof(float) * a.store.NMOL), 0);
    EXPECT_EQ(std::memcmp(b.store.MVEL.data(), a.store.MVEL.data(), 4 * sizeof(float) * a.store.NMOL), 0);
    EXPECT_TRUE(test::read_text("ZARNFF.TEC") == ff);
    EXPECT_TRUE(test::read_text("ZARNSU.TEC") == su);
}

// A stop at any instant of writing a set: the three files are put in place one
// after the other, each first kept as NAME.prev. At each of those instants the
// reader finds a complete set, the new one once all three are in place, else
// the one before it; never a mix of two outputs.
TEST(Restart, AStopWhileWritingLeavesACompleteSet) {
    test::TempDir dir;
    vorta::Run r;
    run_case(r, demo(1), 1);  // set 2 in place, set 1 kept
    std::map<std::string, std::string> old_set = restart_files();
    const float old_time = r.clock.TFLOW;
    for (int k = 0; k < 1;)
        if (time_step(r).output) ++k;  // set 3 in place, set 2 kept
    std::map<std::string, std::string> new_set = restart_files();
    const float new_time = r.clock.TFLOW;

    // State at the instant after `done` steps of putting the new set in place
    // (step 2k: file k kept as .prev; step 2k+1: its new version in place).
    for (int done = 0; done <= 6; ++done) {
        SCOPED_TRACE("stopped after step " + std::to_string(done));
        for (const auto& [path, text] : new_set) fs::remove(path);
        for (int k = 0; k < 3; ++k) {
            const std::string name = RESTART_FILES[k], prev = name + PREVIOUS_SUFFIX;
            const int steps = std::max(0, std::min(2, done - 2 * k));
            if (steps == 0) {  // not reached: the old set as it was
                test::write_text(name, old_set[name]);
                test::write_text(prev, old_set[prev]);
            } else if (steps == 1) {  // kept, the new file not yet in place
                test::write_text(prev, old_set[name]);
            } else {  // done
                test::write_text(name, new_set[name]);
                test::write_text(prev, old_set[name]);
            }
        }
        vorta::Run back;
        const RestartSet set = read_restart(back);
        EXPECT_EQ(back.clock.TFLOW, done == 6 ? new_time : old_time);
        EXPECT_EQ(set.previous, done >= 2 && done <= 5);  // the new set begun but incomplete
    }
}

// Damaged or foreign restart files are refused with the file and the fault,
// and a failed continue changes nothing on disk.
TEST(Restart, BadFilesAreRefusedWithTheFileAndTheFault) {
    struct Case {
        const char* what;
        const char* file;
        void (*damage)(std::string&);
        const char* message;
    };
    const Case cases[] = {
        {"missing", "ZARNP.RES", nullptr, "The restart file ZARNP.RES is missing"},
        {"truncated", "ZARNM.RES", [](std::string& s) { s.resize(s.size() / 2); }, "truncated"},
        {"garbage", "ZARNP.RES", [](std::string& s) { s.assign(200, 'x'); }, "is not a restart file of this program"},
        {"other byte order", "ZARNP.RES", [](std::string& s) { std::swap(s[8], s[11]), std::swap(s[9], s[10]); },
         "was written on a machine of the other byte order"},
        {"other version", "ZARNP.RES", [](std::string& s) { s[12] = 7; }, "was written by another version"},
        {"damaged record", "ZARNV.RES", [](std::string& s) { s[s.size() / 2] ^= 0x55; }, "checksum"},
        {"damaged last molecule bytes", "ZARNM.RES", [](std::string& s) { s[s.size() - 3] ^= 0x55; }, "checksum"},
        // The generator's state in the frame, outside the checksum: NaN.
        {"damaged generator", "ZARNV.RES", [](std::string& s) { std::memset(&s[48], 0xff, 8); },
         "is damaged: its frame holds the generator state -nan"},
        // Five rows of velocities (size 19), the checksum made good: more than the store has room for.
        {"velocity rows", "ZARNP.RES",
         [](std::string& s) {
             const std::int32_t rows = 5;
             std::memcpy(&s[64 + 18 * 4], &rows, 4);
             make_format_1(s);
         },
         "is damaged: the molecules have 5 velocity and 3 index rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        vorta::Run r;
        run_case(r, demo(1), 0);
        for (const char* name : RESTART_FILES) fs::remove(std::string(name) + PREVIOUS_SUFFIX);  // one set only
        if (c.damage) {
            std::string s = test::read_text(c.file);
            c.damage(s);
            test::write_text(c.file, s);
        } else {
            fs::remove(c.file);
        }
        const std::map<std::string, std::string> before = restart_files();
        vorta::Run back;
        try {
            read_restart(back);
            ADD_FAILURE() << "no error";
        } catch (const Fatal& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            if (c.damage) {
                EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
            }
        }
        EXPECT_TRUE(restart_files() == before);
    }
}

// Sizes that do not match the length of the records are refused before
// anything is allocated from them; with the previous set still there, the run
// continues from it instead.
TEST(Restart, SizesThatDoNotMatchTheRecords) {
    test::TempDir dir;
    vorta::Run r;
    run_case(r, demo(1), 1);
    // The capacity of the store (size 18) raised in ZARNP.RES, with its checksum
    // made good (in the first format, whose checksum is simple to redo here).
    std::string p = test::read_text("ZARNP.RES");
    const std::size_t item = 64 + 17 * 4;
    std::int32_t mnm = 0;
    std::memcpy(&mnm, p.data() + item, 4);
    mnm *= 1000;
    std::memcpy(p.data() + item, &mnm, 4);
    make_format_1(p);
    test::write_text("ZARNP.RES", p);

    vorta::Run back;
    const RestartSet set = read_restart(back);
    EXPECT_TRUE(set.previous);
    EXPECT_EQ(back.clock.TFLOW, 0.0f);  // the set written at the end of the set-up

    for (const char* name : RESTART_FILES) fs::remove(std::string(name) + PREVIOUS_SUFFIX);
    try {
        read_restart(back);
        ADD_FAILURE() << "no error";
    } catch (const Fatal& e) {
        EXPECT_NE(std::string(e.what()).find("The restart file ZARNM.RES holds a record of"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("but the sizes in ZARNP.RES call for"), std::string::npos) << e.what();
    }
}

// A record that cannot be written whole (here a molecule table of another
// length than the store's capacity) stops the writing with the file's name; the
// file begun is removed and the set on disk stays as it was.
TEST(Restart, AFailedWriteLeavesTheSetAsItWas) {
    test::TempDir dir;
    vorta::Run r;
    run_case(r, demo(1), 1);
    const std::map<std::string, std::string> before = restart_files();
    r.store.MTIM.resize(r.store.MNM - 1);
    try {
        write_restart(r);
        ADD_FAILURE() << "no error";
    } catch (const Fatal& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot write ZARNM.RES"), std::string::npos) << e.what();
    }
    EXPECT_EQ(restart_files(), before);
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

}  // namespace vorta
