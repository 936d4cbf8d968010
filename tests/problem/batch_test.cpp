// vorta-batch as a user runs it: the set-up chain in an empty working
// directory, the time loop with its progress lines, CSV rows and plot files,
// the options, why a run stopped, and the exit status of fatal errors, write
// failures, Ctrl-C and wrong usage.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace {

using Result = vorta::test::BatchResult;
// Runs vorta-batch with `args` in the current directory, stopped after `seconds`
// (status 124); its output is caught in directory `out_dir`.
Result batch(const std::string& args, int seconds = vorta::test::BATCH_TIME_LIMIT,
             const std::filesystem::path& out_dir = ".") {
    return vorta::test::run_batch(args, seconds, out_dir);
}

// Starts vorta-batch with `args` in the current directory, its output going to
// batch.out and batch.err there, and Ctrl-C reaching it whatever the test runner
// does with SIGINT. Returns the process id.
pid_t start_batch(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!std::freopen("batch.out", "w", stdout) || !std::freopen("batch.err", "w", stderr)) _exit(127);
    signal(SIGINT, SIG_DFL);
    std::vector<char*> argv{const_cast<char*>(VORTA_BATCH)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(VORTA_BATCH, argv.data());
    _exit(127);
}

// The exit status of process pid, -1 when a signal ended it.
int exit_status(pid_t pid) {
    int rc = 0;
    if (waitpid(pid, &rc, 0) != pid) return -2;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string item; std::getline(in, item, sep);) v.push_back(item);
    return v;
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
    std::vector<std::string> v;
    for (const std::string& l : split(text, '\n'))
        if (l.rfind(start, 0) == 0) v.push_back(l);
    return v;
}

// The figures of a progress line under the names of the CSV header.
std::map<std::string, std::string> progress_fields(const std::string& line) {
    static const std::map<std::string, std::string> names = {{"time", "time"},
                                                             {"molecules", "molecules"},
                                                             {"moves", "moves"},
                                                             {"collisions", "collisions"},
                                                             {"reflections", "reflections"},
                                                             {"substitutions", "substitutions"},
                                                             {"sep/mfp", "worst_sep_ratio"},
                                                             {"samples", "samples"}};
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    std::map<std::string, std::string> f;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        auto n = names.find(w[i]);
        if (n != names.end()) f[n->second] = w[i + 1];
        if (w[i] == "drag" && i + 2 < w.size()) f["drag_" + w[i + 1]] = w[i + 2];
    }
    return f;
}

// The index of the first line of `lines` that starts with `start` (-1: none).
int line_index(const std::vector<std::string>& lines, const std::string& start) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
}

// The reason the run stopped, as the line just before the totals (empty when it is not there).
std::string stop_line(const std::string& out) {
    std::vector<std::string> lines = split(out, '\n');
    int wall = line_index(lines, "wall time: ");
    if (wall < 1 || lines[static_cast<std::size_t>(wall - 1)].rfind("Run stopped: ", 0) != 0) return "";
    return lines[static_cast<std::size_t>(wall - 1)];
}

// The data rows of a CSV file (after the header).
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> lines = split(text, '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(split(lines[i], ','));
    return rows;
}

}  // namespace

TEST(BatchSetup, EveryDemonstrationInAnEmptyDirectory) {
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("demonstration case " + std::to_string(k));
        vorta::test::TempDir dir;
        Result r = batch("--demo " + std::to_string(k) + " --setup-only");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "Maximum number of molecules is set to")) << r.out;
        EXPECT_TRUE(contains(r.out, "divisions in the x, y directions"));
        EXPECT_TRUE(contains(r.out, "Steady flow provisionally set to"));
        EXPECT_TRUE(contains(r.err,
                             "Marginal computer resources: The number of simulated molecules in a square mean "
                             "free path is "))
            << r.err;
        EXPECT_FALSE(contains(r.err, "Very marginal"));
        EXPECT_TRUE(std::filesystem::exists("VORTA.CFG"));
        EXPECT_TRUE(std::filesystem::exists("ZARND.DAT"));
        EXPECT_TRUE(contains(vorta::test::read_text("ZARND.TXT"), "The maximum number of molecules is"));
    }
}

TEST(BatchSetup, CaseFileAndDataFile) {
    vorta::test::TempDir dir;
    Result r = batch("--case " + vorta::test::fixture("case_two_arcs.DAT") + " --setup-only");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(vorta::test::read_text("ZARND.TXT"), "Surface 1 is a diffuse adiabatic surface"));

    // A data file as it stands: argon with unsteady sampling, no set-up texts.
    // The fixture's 2.0E11 real molecules per simulated one would fill the flow
    // with 25 million molecules at the initialisation; 1000 times more gives 25 000.
    std::string argon = vorta::test::read_text(vorta::test::fixture("data_argon_unsteady.DAT"));
    argon.replace(argon.find("\n2.0E11\n"), 8, "\n2.0E14\n");
    vorta::test::write_text("ARGON.DAT", argon);
    r = batch("--data ARGON.DAT --setup-only");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "Maximum number of molecules"));
    // 1.0E21 per m3 in the flow volume of 0.487542E-02 m3 over 2.0E14: 24 377,
    // within 5 standard deviations of the count.
    const std::size_t at = r.out.find("initial molecules: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NEAR(std::stod(r.out.substr(at + 19)), 24377.0, 5.0 * std::sqrt(24377.0));
    EXPECT_EQ(vorta::test::read_text("ZARND.DAT"), argon);
    const std::string summary = vorta::test::read_text("ZARND.TXT");
    EXPECT_TRUE(contains(summary, "The gas is argon"));
    EXPECT_TRUE(contains(summary, "The sampling is for an unsteady flow"));
    EXPECT_TRUE(contains(summary, "The points on line 1 are read individually"));

    // The data file in the working directory itself.
    r = batch("--data ZARND.DAT --setup-only");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(BatchSetup, OptionsFileIsKept) {
    vorta::test::TempDir dir;
    vorta::test::write_text("VORTA.CFG", "1 21.0 79.0 0.0 2\n");
    Result r = batch("--demo 1 --setup-only");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vorta::test::read_text("VORTA.CFG"), "1 21.0 79.0 0.0 2\n");
    // KHCELL 2: 11 layers, outermost twice the surface layer.
    EXPECT_TRUE(contains(vorta::test::read_text("ZARND.TXT"), " and the number of cell layers is 11"));
    EXPECT_TRUE(contains(vorta::test::read_text("ZARND.TXT"), "The outermost layer is 2 times thicker"));

    // Air that does not add up: the defaults take its place, and the console says so.
    vorta::test::write_text("VORTA.CFG", "1 21.0 78.0 0.0 2\n");
    r = batch("--demo 1 --setup-only");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "Options Warning: VORTA.CFG could not be read: defaults written. The percentages of "
                                "O2, N2 and O add up to 99, not 100."))
        << r.err;
    EXPECT_EQ(vorta::test::read_text("VORTA.CFG"), " 1 20 80 0 1\n");
}

TEST(BatchSetup, FatalErrorsExitWithStatusOne) {
    vorta::test::TempDir dir;
    Result r = batch("--case NOSUCH.DAT");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Cannot open the case file NOSUCH.DAT")) << r.err;

    r = batch("--data NOSUCH.DAT");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Cannot open the problem data file NOSUCH.DAT")) << r.err;

    // A word where a number belongs.
    std::string text = vorta::test::read_text(vorta::test::fixture("case_no_surface.DAT"));
    text.replace(text.find("250."), 4, "warm");
    vorta::test::write_text("BAD.DAT", text);
    r = batch("--case BAD.DAT");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "BAD.DAT, line 39: expected the stream temperature in K (a number), found \"warm\""))
        << r.err;

    // Too little memory: the error box, then the stop.
    text = vorta::test::read_text(vorta::test::fixture("case_no_surface.DAT"));
    text.replace(text.find("2.0  MB"), 7, "0.001");
    vorta::test::write_text("SMALL.DAT", text);
    r = batch("--case SMALL.DAT --setup-only");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Inadequate computer resources: The number of simulated molecules")) << r.err;

    // A gas option that does not exist.
    text = vorta::test::read_text(vorta::test::fixture("data_argon_unsteady.DAT"));
    text.replace(text.find("\n2\n2.0E11"), 3, "\n9\n");
    vorta::test::write_text("GAS.DAT", text);
    r = batch("--data GAS.DAT");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Gas option 9 has not yet been set")) << r.err;
}

// Geometry mistakes that used to leave the run moving molecules for ever end
// within seconds with the reason and status 1; a box outlined clockwise, with
// room for the flow inside it, runs. Every run has a time limit, so that one
// that does not end fails the test instead of hanging it.
TEST(BatchSetup, ImpossibleGeometryEndsWithTheReason) {
    vorta::test::TempDir dir;
    // Demonstration 1 with its arc clockwise: the half cylinder below the plane of symmetry.
    std::string demo = vorta::test::read_text(std::string(VORTA_SOURCE_DIR) + "/data/VODEMO1.DAT");
    demo.replace(demo.find("\n-2 "), 4, "\n2  ");
    vorta::test::write_text("CLOCKWISE.DAT", demo);
    // A problem data file of one base cell, crossed by a surface whose region is 2 mm deep.
    std::string one = vorta::test::read_text(vorta::test::fixture("data_argon_unsteady.DAT"));
    one.replace(one.find("\n40\n20\n"), 7, "\n1\n1\n");
    one.replace(one.find("\n2.0E11\n"), 8, "\n2.0E14\n");
    vorta::test::write_text("ONECELL.DAT", one);

    struct Case {
        std::string args;
        int status;
        const char* message;  // on standard error
        std::size_t outputs = 0;  // progress lines
    };
    const std::vector<Case> cases = {
        {"--case " + vorta::test::fixture("case_body_outside.DAT"), 1,
         "Geometry Error in Data: Surface   1 has 41 points outside the working section (x from -0.04 to 0.04, "
         "y from 0 to 0.04): the first is point 1 at (0.09, 0.02)."},
        {"--case CLOCKWISE.DAT", 1,
         "Geometry Error in Data: Surface   1 has 42 points outside the working section (x from -0.045 to 0.075, "
         "y from 0 to 0.06): the first is point 2 at ("},
        {"--case " + vorta::test::fixture("case_overlapping_cylinders.DAT"), 1,
         "Geometry Error in Data: Surface   2 crosses surface   1: its segment from point "},
        {"--case " + vorta::test::fixture("case_bow_tie_plate.DAT"), 1,
         "Geometry Error in Data: Surface   1 crosses itself: its segment from point "},
        {"--case " + vorta::test::fixture("case_plate_clockwise.DAT"), 1,
         "Geometry Error in Data: The surface region of surface   1 reaches across surface   1: "},
        {"--data ONECELL.DAT", 1,
         "Geometry Error in Data: Molecules are being lost: in the time step to the flow time "},
        {"--case " + vorta::test::fixture("case_box_clockwise.DAT"), 0, "", 2},
    };
    for (const Case& c : cases) {
        Result r = batch(c.args + " --outputs 2 --no-plot-files", 60);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << c.args << "\n" << r.err;
        EXPECT_EQ(lines_starting(r.out, "time ").size(), c.outputs) << c.args;
    }
}

TEST(BatchUsage, HelpAndWrongUsage) {
    vorta::test::TempDir dir;
    Result r = batch("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--demo N", "--case FILE", "--data FILE", "--setup-only", "--outputs K", "--time T",
                            "--no-plot-files", "--csv FILE", "--seed X", "--help", "--version"})
        EXPECT_TRUE(contains(r.out, opt)) << opt;
    r = batch("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "vorta-batch " VORTA_VERSION "\n");
    for (const char* args :
         {"", "--demo", "--demo 0", "--demo 6", "--demo 8", "--demo two", "--demo 1 --case X.DAT", "--fast", "--case"}) {
        r = batch(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    r = batch("--demo 6");
    EXPECT_TRUE(contains(r.err, "cases 1 to 5 exist")) << r.err;
    EXPECT_FALSE(std::filesystem::exists("ZARND.DAT"));
}

// Run options that cannot be used: status 2 and a message naming the option,
// before anything is set up.
TEST(BatchUsage, WrongRunOptions) {
    vorta::test::TempDir dir;
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {Case{"--demo 1 --outputs 0", "--outputs needs a whole number of at least 1"},
                          Case{"--demo 1 --outputs 1.5", "--outputs needs a whole number of at least 1"},
                          Case{"--demo 1 --outputs x", "--outputs needs a number, not \"x\""},
                          Case{"--demo 1 --outputs", "--outputs needs a value"},
                          Case{"--demo 1 --time -1", "--time needs a flow time above zero"},
                          Case{"--demo 1 --time 0", "--time needs a flow time above zero"},
                          Case{"--demo 1 --time soon", "--time needs a number, not \"soon\""},
                          Case{"--demo 1 --seed 2", "--seed needs a number between 0 and 1"},
                          Case{"--demo 1 --seed 0", "--seed needs a number between 0 and 1"},
                          Case{"--demo 1 --csv", "--csv needs a value"}}) {
        Result r = batch(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_TRUE(contains(r.err, c.message)) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists("ZARND.DAT"));
}

// Two output intervals of the smallest plane demonstration: one progress line
// per output, the CSV rows agreeing with them, the totals, and the plot files.
TEST(BatchRun, OutputsProgressLinesCsvAndPlotFiles) {
    vorta::test::TempDir dir;
    Result r = batch("--demo 1 --outputs 2 --csv progress.csv");
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<std::string> lines = lines_starting(r.out, "time ");
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const char* total : {"wall time: ", "molecule moves per second: ", "collisions per second: ", "CPU time: ",
                              "molecule moves per CPU second: ", "collisions per CPU second: ",
                              "drag within 1 % of its final value from wall time "}) {
        EXPECT_EQ(lines_starting(r.out, total).size(), 1u) << total;
        EXPECT_GT(r.out.find(total), r.out.rfind(lines.back())) << total << " comes after the progress lines";
    }
    // The start says when the run will stop and how large its samples are; the end says why it stopped.
    EXPECT_TRUE(contains(r.out, "\nsamples per output interval: ")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nexpected stop: after 2 output intervals, at flow time about ")) << r.out;
    EXPECT_FALSE(contains(r.out, "time limit")) << r.out;
    EXPECT_EQ(stop_line(r.out), "Run stopped: 2 output intervals done (--outputs 2)") << r.out;

    const std::string csv = vorta::test::read_text("progress.csv");
    const std::string header =
        "time,molecules,moves,collisions,reflections,substitutions,worst_sep_ratio,samples,drag_1";
    ASSERT_EQ(csv.substr(0, csv.find('\n')), header);
    const std::vector<std::string> names = split(header, ',');
    const auto rows = csv_rows(csv);
    ASSERT_EQ(rows.size(), 2u) << csv;
    // The line prints time with 6 significant digits, the separation ratio with
    // 3 and the drag with 5; counts are whole numbers in both.
    const std::map<std::string, double> digits_tolerance = {
        {"time", 1e-5}, {"worst_sep_ratio", 5e-3}, {"drag_1", 1e-4}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(lines[k]);
        ASSERT_EQ(rows[k].size(), names.size());
        auto f = progress_fields(lines[k]);
        for (std::size_t j = 0; j < names.size(); ++j) {
            ASSERT_TRUE(f.count(names[j])) << names[j];
            auto tol = digits_tolerance.find(names[j]);
            if (tol == digits_tolerance.end()) {
                EXPECT_EQ(f[names[j]], rows[k][j]) << names[j];
            } else {
                double line_value = std::stod(f[names[j]]), csv_value = std::stod(rows[k][j]);
                EXPECT_NEAR(line_value, csv_value, tol->second * std::fabs(csv_value)) << names[j];
            }
        }
    }
    // The flow moves on: later time, more moves and collisions, samples taken.
    EXPECT_GT(std::stod(rows[1][0]), std::stod(rows[0][0]));
    EXPECT_GT(std::stod(rows[1][2]), std::stod(rows[0][2]));
    EXPECT_GT(std::stod(rows[1][3]), std::stod(rows[0][3]));
    EXPECT_GT(std::stoi(rows[0][7]), 0);

    const std::string su = vorta::test::read_text("ZARNSU.TEC"), ff = vorta::test::read_text("ZARNFF.TEC");
    EXPECT_EQ(su.rfind("VARIABLES = \"S\",\"NF\",\"PR\",", 0), 0u) << su.substr(0, 200);
    EXPECT_EQ(ff.rfind("VARIABLES = \"X\",\"Y\",\"ND\",", 0), 0u) << ff.substr(0, 200);
}

// --continue goes on from the restart files of the working directory with the
// run's own options; without restart files it says so; it takes no set-up and
// no generator start of its own.
TEST(BatchRun, ContinueFromTheRestartFiles) {
    vorta::test::TempDir dir;
    Result r = batch("--continue");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Cannot continue the run: The restart file ZARNP.RES is missing")) << r.err;
    for (const char* args : {"--continue --seed 0.5", "--continue --setup-only", "--continue --demo 1"}) {
        r = batch(args);
        EXPECT_EQ(r.status, 2) << args;
    }
    r = batch("--demo 1 --outputs 1 --no-plot-files");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string first = lines_starting(r.out, "time ").at(0);
    r = batch("--continue --outputs 2 --csv more.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Continuing the run at flow time")) << r.out;
    const std::vector<std::string> lines = lines_starting(r.out, "time ");
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_GT(std::stod(lines[0].substr(5)), std::stod(first.substr(5)));
    EXPECT_EQ(csv_rows(vorta::test::read_text("more.csv")).size(), 2u);
    EXPECT_TRUE(std::filesystem::exists("ZARNFF.TEC"));
}

// The axially symmetric demonstration and the reacting case run: the drag of
// the body of revolution is a force, that of the plane cylinder a force per
// metre; the reacting case counts its reactions in the progress line and the
// CSV column after the samples.
TEST(BatchRun, AxiallySymmetricAndReactingCases) {
    vorta::test::TempDir dir;
    Result r = batch("--demo 3 --outputs 1");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_starting(r.out, "time ");
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_TRUE(contains(lines[0], " N")) << lines[0];
    EXPECT_FALSE(contains(lines[0], "N/m")) << lines[0];
    EXPECT_FALSE(contains(lines[0], "reactions")) << lines[0];

    r = batch("--case " + std::string(VORTA_SOURCE_DIR) + "/data/VOREACT.DAT --outputs 2 --csv progress.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    lines = lines_starting(r.out, "time ");
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(contains(lines[1], "  reactions ")) << lines[1];
    EXPECT_TRUE(contains(lines[1], "N/m")) << lines[1];
    const std::string csv = vorta::test::read_text("progress.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "time,molecules,moves,collisions,reflections,substitutions,worst_sep_ratio,samples,reactions,drag_1");
    const auto rows = csv_rows(csv);
    ASSERT_EQ(rows.size(), 2u);
    const std::string reactions = lines[1].substr(lines[1].find("  reactions ") + 12);
    EXPECT_EQ(reactions.substr(0, reactions.find(' ')), rows[1][8]);
    EXPECT_GT(std::stod(rows[1][8]), std::stod(rows[0][8]));
}

// --time stops at the first step at or after the given flow time (here between
// the first two outputs, so one progress line); the plot files are left out on
// request and do not change the run; another generator start gives another run.
TEST(BatchRun, TimeLimitNoPlotFilesAndSeed) {
    vorta::test::TempDir dir;
    Result r = batch("--demo 1 --outputs 2 --no-plot-files --csv two.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto two = csv_rows(vorta::test::read_text("two.csv"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists("ZARNSU.TEC"));
    EXPECT_FALSE(std::filesystem::exists("ZARNFF.TEC"));

    const double t1 = std::stod(two[0][0]), t2 = std::stod(two[1][0]);
    std::ostringstream mid;
    mid.precision(9);
    mid << 0.5 * (t1 + t2);
    r = batch("--demo 1 --time " + mid.str() + " --csv one.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_starting(r.out, "time ").size(), 1u) << r.out;
    EXPECT_EQ(lines_starting(r.out, "expected stop: at flow time ").size(), 1u) << r.out;
    EXPECT_EQ(stop_line(r.out).rfind("Run stopped: the flow time has reached ", 0), 0u) << r.out;
    const auto one = csv_rows(vorta::test::read_text("one.csv"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], two[0]) << "the same generator start gives the same run, with or without plot files";
    EXPECT_TRUE(std::filesystem::exists("ZARNFF.TEC"));

    r = batch("--demo 1 --outputs 1 --no-plot-files --seed 0.3 --csv seed.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto seeded = csv_rows(vorta::test::read_text("seed.csv"));
    ASSERT_EQ(seeded.size(), 1u);
    EXPECT_NE(seeded[0][3], two[0][3]) << "collisions with another generator start";
}

TEST(BatchRun, CsvFileThatCannotBeCreated) {
    vorta::test::TempDir dir;
    Result r = batch("--demo 1 --outputs 1 --no-plot-files --csv no/such/dir/progress.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Cannot create the CSV file no/such/dir/progress.csv: No such file or directory"))
        << r.err;
    EXPECT_TRUE(lines_starting(r.out, "time ").empty());
}

// By default the run stops when the flow has been steady for 10 output
// intervals counted from the last sample reset, so that the sample of the last
// output, and so its plot files, holds all ten. In this flow without a body the
// molecules added at the approach to steady flow reset the sample once it is steady.
TEST(BatchRun, DefaultStopAfterTenSteadyIntervalsOfOneSample) {
    vorta::test::TempDir dir;
    Result r = batch("--case " + vorta::test::fixture("case_no_surface.DAT") + " --no-plot-files");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string per = "samples per output interval: ";
    ASSERT_EQ(lines_starting(r.out, per).size(), 1u) << r.out;
    const int nspoi = std::stoi(lines_starting(r.out, per)[0].substr(per.size()));
    const std::string expected =
        "expected stop: when the flow has been steady for 10 output intervals, at the earliest after flow time ";
    ASSERT_EQ(lines_starting(r.out, expected).size(), 1u) << r.out;
    const double earliest = std::stod(lines_starting(r.out, expected)[0].substr(expected.size()));

    std::vector<std::string> lines = lines_starting(r.out, "time ");
    ASSERT_GE(lines.size(), 10u) << r.out;
    auto last = progress_fields(lines.back());
    EXPECT_GE(std::stoi(last["samples"]), 10 * nspoi) << r.out;
    EXPECT_GT(std::stod(last["time"]), earliest);
    EXPECT_EQ(stop_line(r.out).rfind("Run stopped: the flow has been steady for 10 output intervals; the last "
                                     "output used " + last["samples"] + " samples taken since flow time ",
                                     0),
              0u)
        << r.out;
}

// A file that cannot be written stops the run with status 1, naming the file
// and the system's reason; the file as it was before is kept.
TEST(BatchRun, WriteFailuresStopTheRunWithTheSystemsReason) {
    struct Case {
        const char* name;
        const char* args;
        const char* file;     // written before the run, and expected unchanged after it ("" none)
        const char* blocked;  // the new file's temporary name: a link to /dev/full, or a directory ("" none)
        bool directory;
        const char* message;
    };
    const Case cases[] = {
        {"CSV rows", "--demo 1 --outputs 1 --no-plot-files --csv /dev/full", "", "", false,
         "Cannot write the CSV file /dev/full: No space left on device"},
        {"options file", "--demo 1 --setup-only", "VORTA.CFG", "VORTA.CFG.tmp", false,
         "Cannot write the file VORTA.CFG: No space left on device"},
        {"problem data file", "--demo 1 --setup-only", "ZARND.DAT", "ZARND.DAT.tmp", false,
         "Cannot write the file ZARND.DAT: No space left on device"},
        {"summary", "--demo 1 --setup-only", "ZARND.TXT", "ZARND.TXT.tmp", false,
         "Cannot write the file ZARND.TXT: No space left on device"},
        {"flowfield plot file", "--demo 1 --outputs 1", "ZARNFF.TEC", "ZARNFF.TEC.tmp", false,
         "Cannot write the file ZARNFF.TEC: No space left on device"},
        {"surface plot file", "--demo 1 --outputs 1", "ZARNSU.TEC", "ZARNSU.TEC.tmp", true,
         "Cannot create the file ZARNSU.TEC.tmp (the new ZARNSU.TEC): Is a directory"},
    };
    const std::string old_text = "written before\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorta::test::TempDir dir;
        if (*c.file) vorta::test::write_text(c.file, old_text);
        if (c.directory)
            std::filesystem::create_directory(c.blocked);
        else if (*c.blocked)
            std::filesystem::create_symlink("/dev/full", c.blocked);
        Result r = batch(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        EXPECT_TRUE(lines_starting(r.out, "time ").empty()) << r.out;
        EXPECT_EQ(stop_line(r.out), "");
        if (*c.file) {
            EXPECT_EQ(vorta::test::read_text(c.file), old_text);
        }
        // A link through which nothing could be written is cleared away.
        if (*c.blocked && !c.directory) {
            EXPECT_FALSE(std::filesystem::is_symlink(c.blocked));
        }
    }

    // The texts of the run itself.
    vorta::test::TempDir dir;
    const std::string cmd = std::string(VORTA_BATCH) + " --demo 1 --setup-only > /dev/full 2> batch.err";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc;
    EXPECT_TRUE(contains(vorta::test::read_text("batch.err"), "vorta-batch: cannot write the standard output"));
}

// In a working directory that cannot be written (one that has been removed:
// no permission stops the superuser) the first file stops the run.
TEST(BatchRun, WorkingDirectoryThatCannotBeWritten) {
    vorta::test::TempDir dir;
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(dir.path() / "gone");
    Result r = batch("--demo 1 --setup-only", vorta::test::BATCH_TIME_LIMIT, dir.path());
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Cannot create the file VORTA.CFG.tmp (the new VORTA.CFG): No such file or directory"))
        << r.err;
}

// Ctrl-C ends a run after the current step: the reason is the last line before
// the totals, the exit status is 130 and the plot files of the last output are
// complete.
TEST(BatchRun, InterruptEndsTheRunAfterTheTotals) {
    vorta::test::TempDir dir;
    // Demonstration 1 runs to steady flow in some thirty seconds.
    pid_t pid = start_batch({"--demo", "1"});
    ASSERT_GT(pid, 0);
    // Interrupt once the first output has been printed (or give up after a minute).
    for (int k = 0; k < 600 && vorta::test::read_text("batch.out").find("\ntime ") == std::string::npos; ++k)
        usleep(100000);
    kill(pid, SIGINT);
    EXPECT_EQ(exit_status(pid), 130);
    std::string out = vorta::test::read_text("batch.out");
    EXPECT_EQ(stop_line(out).rfind("Run stopped: interrupted (Ctrl-C) at flow time ", 0), 0u) << out;
    EXPECT_NE(out.find("molecule moves per second: "), std::string::npos);
    EXPECT_EQ(vorta::test::read_text("ZARNFF.TEC").rfind("VARIABLES = ", 0), 0u);
}

// Ctrl-C during the set-up stops the run at the next poll, before the time loop.
// The case file is a pipe, so that SIGINT surely arrives while vorta-batch is
// reading it and takes SIGINT as a close request.
TEST(BatchRun, InterruptDuringTheSetUp) {
    vorta::test::TempDir dir;
    ASSERT_EQ(mkfifo("CASE.DAT", 0600), 0);
    const std::string text = vorta::test::read_text(vorta::test::fixture("case_no_surface.DAT"));
    pid_t pid = start_batch({"--case", "CASE.DAT"});
    ASSERT_GT(pid, 0);
    // A writer can open the pipe once the reader has it open (wait a minute at most).
    int fd = -1;
    for (int k = 0; k < 600 && fd < 0; ++k) {
        fd = open("CASE.DAT", O_WRONLY | O_NONBLOCK);
        if (fd < 0) usleep(100000);
    }
    if (fd < 0) kill(pid, SIGKILL);
    ASSERT_GE(fd, 0) << "vorta-batch did not open the case file";
    kill(pid, SIGINT);
    fcntl(fd, F_SETFL, 0);
    auto old_pipe = signal(SIGPIPE, SIG_IGN);
    std::size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = write(fd, text.data() + sent, text.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    close(fd);
    signal(SIGPIPE, old_pipe);
    EXPECT_EQ(exit_status(pid), 130);
    const std::string out = vorta::test::read_text("batch.out");
    EXPECT_TRUE(contains(out, "\nRun stopped: interrupted (Ctrl-C) during the set-up\n")) << out;
    EXPECT_FALSE(contains(out, "initial molecules: ")) << out;
    EXPECT_FALSE(contains(out, "wall time: ")) << out;
}
