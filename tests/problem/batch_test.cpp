// vorta-batch as a user runs it: the set-up chain in an empty working
// directory, the time loop with its progress lines, CSV rows and plot files,
// the options, and the exit status of fatal errors and wrong usage.
#include <gtest/gtest.h>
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
Result batch(const std::string& args) { return vorta::test::run_batch(args); }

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

TEST(BatchUsage, HelpAndWrongUsage) {
    vorta::test::TempDir dir;
    Result r = batch("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--demo N", "--case FILE", "--data FILE", "--setup-only", "--outputs K", "--time T",
                            "--no-plot-files", "--csv FILE", "--seed X", "--help"})
        EXPECT_TRUE(contains(r.out, opt)) << opt;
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
    for (const char* total : {"wall time: ", "molecule moves per second: ", "collisions per second: "}) {
        EXPECT_EQ(lines_starting(r.out, total).size(), 1u) << total;
        EXPECT_GT(r.out.find(total), r.out.rfind(lines.back())) << total << " comes after the progress lines";
    }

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
    EXPECT_TRUE(contains(r.err, "Cannot create the CSV file no/such/dir/progress.csv")) << r.err;
    EXPECT_TRUE(lines_starting(r.out, "time ").empty());
}

// Ctrl-C ends a run cleanly after the current step: the totals are printed, the
// exit status is 0 and the plot files of the last output are complete.
TEST(BatchRun, InterruptEndsTheRunCleanly) {
    vorta::test::TempDir dir;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child runs demonstration 1 to steady flow, some fifteen seconds.
        if (!std::freopen("batch.out", "w", stdout) || !std::freopen("batch.err", "w", stderr)) _exit(127);
        execl(VORTA_BATCH, VORTA_BATCH, "--demo", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Interrupt once the first output has been printed (or give up after a minute).
    for (int k = 0; k < 600 && vorta::test::read_text("batch.out").find("\ntime ") == std::string::npos; ++k)
        usleep(100000);
    kill(pid, SIGINT);
    int rc = 0;
    ASSERT_EQ(waitpid(pid, &rc, 0), pid);
    ASSERT_TRUE(WIFEXITED(rc)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    std::string out = vorta::test::read_text("batch.out");
    EXPECT_NE(out.find("Run interrupted at flow time"), std::string::npos) << out;
    EXPECT_NE(out.find("molecule moves per second: "), std::string::npos);
    EXPECT_EQ(vorta::test::read_text("ZARNFF.TEC").rfind("VARIABLES = ", 0), 0u);
}
