// vorta-batch as a user runs it: the set-up chain in an empty working
// directory, the options, and the exit status of fatal errors and wrong usage.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/fixtures.hpp"

namespace {

struct Result {
    int status;  // exit status
    std::string out, err;
};

// Runs vorta-batch with `args` in the current directory.
Result batch(const std::string& args) {
    std::string cmd = std::string(VORTA_BATCH) + " " + args + " > batch.out 2> batch.err";
    int rc = std::system(cmd.c_str());
    Result r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, vorta::test::read_text("batch.out"),
             vorta::test::read_text("batch.err")};
    std::filesystem::remove("batch.out");
    std::filesystem::remove("batch.err");
    return r;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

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
    r = batch("--data " + vorta::test::fixture("data_argon_unsteady.DAT") + " --setup-only");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "Maximum number of molecules"));
    EXPECT_EQ(vorta::test::read_text("ZARND.DAT"),
              vorta::test::read_text(vorta::test::fixture("data_argon_unsteady.DAT")));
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

    r = batch("--demo 6");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "VODEMO6.DAT")) << r.err;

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
    for (const char* opt : {"--demo N", "--case FILE", "--data FILE", "--setup-only", "--help"})
        EXPECT_TRUE(contains(r.out, opt)) << opt;
    for (const char* args :
         {"", "--demo", "--demo 0", "--demo 8", "--demo two", "--demo 1 --case X.DAT", "--fast", "--case"}) {
        r = batch(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    EXPECT_FALSE(std::filesystem::exists("ZARND.DAT"));
}
