// Bad problem data files and case files as a user makes them, run through
// vorta-batch: every one ends with exit status 1 and one message naming the
// user's own file, the line and what was expected, never with a crash or a
// silent run, and the ZARND.DAT already saved stays as it was. Every run has a
// time limit: some of these files once made the program run on for ever.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/fixtures.hpp"

namespace {

using Result = vorta::test::BatchResult;
Result batch(const std::string& args) { return vorta::test::run_batch(args); }

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A fixture with some of its lines (numbered from 1) replaced; a later edit of a line wins.
std::string edited(const std::string& name, const std::vector<std::pair<int, std::string>>& edits) {
    std::istringstream in(vorta::test::read_text(vorta::test::fixture(name)));
    std::string all;
    int k = 0;
    for (std::string l; std::getline(in, l);) {
        ++k;
        for (const auto& [n, text] : edits)
            if (n == k) l = text;
        all += l + "\n";
    }
    return all;
}

// The argon data file with line n replaced; its FNUM is 2.0E14 unless that is
// the line replaced, some 25 000 molecules (the fixture's 2.0E11 places 25 million).
std::string argon_with_line(int n, const std::string& text) {
    return edited("data_argon_unsteady.DAT", {{30, "2.0E14"}, {n, text}});
}

struct BadFile {
    std::string text;     // the file as the user gives it
    int line;             // the line the message names
    std::string message;  // what follows "BAD.DAT, line N: "
};

// Runs `option` BAD.DAT for every case, beside a ZARND.DAT saved before.
void expect_refused(const std::string& option, const std::vector<BadFile>& cases) {
    vorta::test::TempDir dir;
    const std::string saved = "saved problem data\n";
    for (const BadFile& k : cases) {
        SCOPED_TRACE(k.message);
        vorta::test::write_text("ZARND.DAT", saved);
        vorta::test::write_text("BAD.DAT", k.text);
        const Result r = batch(option + " BAD.DAT --setup-only");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "BAD.DAT, line " + std::to_string(k.line) + ": " + k.message + "\n");
        EXPECT_EQ(vorta::test::read_text("ZARND.DAT"), saved);
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace

// Values that once crashed the grid, filled the memory, ran with no molecules
// or were taken for words; each is now refused at its own line of the user's file.
TEST(BadInput, ProblemDataFileValuesOutOfRange) {
    const std::string layers = " (the layers are found in 1000 steps of the depth), found 1000000000";
    const std::string cells = " (the cell tables of 40000000 base cells already take the memory of the largest store)";
    expect_refused(
        "--data",
        {
            {argon_with_line(17, "1e30"), 17,
             "the depth of the surface region of surface 1 must lie between 0 and 1 m (10 times the longer side of "
             "the working section), found 1e+30"},
            {argon_with_line(19, "1000000000"), 19,
             "the outermost layer factor of surface 1 must lie between 1 and 1000" + layers},
            {argon_with_line(18, "1000000000"), 18,
             "the number of cell layers of surface 1 must lie between 2 and 1000" + layers},
            {argon_with_line(9, "1000000000"), 9,
             "the number of points of surface 1 must lie between 2 and 10000000 (the point tables hold 10000000 "
             "points in all, as many for every surface as for the largest), found 1000000000"},
            {argon_with_line(6, "1000000000"), 6,
             "the number of x divisions must lie between 1 and 40000000" + cells + ", found 1000000000"},
            {argon_with_line(6, "1e10"), 6,
             "the number of x divisions is out of range, found \"1e10\" (an integer lies between -2147483648 and "
             "2147483647)"},
            {argon_with_line(25, "1e308"), 25,
             "the stream number density per m3 is out of range, found \"1e308\" (a real number is 0 or of a size "
             "between 1.1754944e-38 and 3.4028235e+38)"},
            {argon_with_line(30, "1e30"), 30,
             "FNUM = 1e+30 gives 5e-12 simulated molecules in the working section at the stream density, fewer "
             "than one: the flow would hold no molecules"},
            {argon_with_line(30, "1e-30"), 30,
             "FNUM = 1e-30 gives 5e+48 simulated molecules in the working section at the stream density; the store "
             "holds at most 300000000"},
            {argon_with_line(27, "1e30"), 27,
             "the stream velocity in x must lie between -1e+05 and 1e+05 m/s, found 1e+30"},
            {argon_with_line(31, "1e30"), 31, "the reference time must lie between 1e-15 and 1e+09 s, found 1e+30"},
            {argon_with_line(1, std::string("\x7f" "ELF\x02\x01\x01\x00\x00", 9)), 1,
             "expected the flow type (0 plane, 1 axially symmetric) (an integer), found "
             "\"\\x7fELF\\x02\\x01\\x01\\x00\\x00\""},
            {std::string(5000, 'a'), 1,
             "the line is longer than 1000 characters where the flow type (0 plane, 1 axially symmetric) was "
             "expected; a problem data file is a text file of short lines"},
        });
}

// A case file's faults are found as it is read, at its own lines: a stream
// speed once reported as a reference time of zero, an arc once reported against
// the generated ZARND.DAT, and binary bytes once echoed raw.
TEST(BadInput, CaseFileFaultsAtTheirOwnLines) {
    const std::string binary = edited("case_two_arcs.DAT", {{6, std::string("\x00\x01\xff", 3)}});
    expect_refused("--case",
                   {
                       {edited("case_two_arcs.DAT", {{75, "1e30"}}), 75,
                        "the stream velocity in x must lie between -1e+05 and 1e+05 m/s, found 1e+30"},
                       {edited("case_two_arcs.DAT", {{48, "-0.0101"}}), 50,
                        "Line 1 arc segment 1 ends are not on circle centered at 0 0"},
                       {binary, 6,
                        "expected the memory allowance for molecules in MB (a number), found \"\\x00\\x01\\xff\""},
                   });
}

// The largest layer count and outermost layer factor the data accept build
// their grid and place the molecules: the limits are within what the tables hold.
TEST(BadInput, LargestLayerCountsStillBuildTheGrid) {
    vorta::test::TempDir dir;
    const std::string all = edited("data_argon_unsteady.DAT", {{30, "2.0E14"}, {18, "1000"}, {19, "1000"}});
    vorta::test::write_text("LAYERS.DAT", all);
    const Result r = batch("--data LAYERS.DAT --setup-only");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "initial molecules: ")) << r.out;
    EXPECT_EQ(vorta::test::read_text("ZARND.DAT"), all);
}
