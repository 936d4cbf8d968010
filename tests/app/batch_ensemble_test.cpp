// vorta-batch --ensemble under mpirun -n 2: the run and its files, a
// continuation from the restart files of every replica, and a replica that
// cannot go on stopping the whole ensemble.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/fixtures.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;

// vorta-batch --ensemble with `args` as two replicas on this machine. Open MPI
// refuses to start as root (as in CI) unless told, and is kept to the loopback.
test::BatchResult ensemble(const std::string& args) {
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 0);
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 0);
    ::setenv("OMPI_MCA_btl", "self,vader", 0);
    ::setenv("OMPI_MCA_oob_tcp_if_include", "lo", 0);
    return test::run_command(std::string(VORTA_MPIEXEC) + " -n 2 --oversubscribe " + VORTA_BATCH + " --ensemble " +
                             args);
}

// The last line of a text.
std::string last_line(const std::string& text) {
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

TEST(BatchEnsemble, ContinuedEnsembleEndsAsTheRunThrough) {
    const std::string box = "--data " + test::fixture("box_at_rest.DAT");
    test::TempDir dir;
    fs::create_directories("through");
    fs::current_path("through");
    test::BatchResult through = ensemble(box + " --outputs 3 --csv run.csv");
    ASSERT_EQ(through.status, 0) << through.err;
    fs::current_path("..");

    // Two outputs, then one more from the restart files of both replicas.
    test::BatchResult first = ensemble(box + " --outputs 2 --csv run.csv");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("ensemble of 2 replicas"), std::string::npos) << first.out;
    for (const char* f : {"rank-0000/ZARNP.RES", "rank-0001/ZARNV.RES", "rank-0001/ZARND.TXT", "ZARNFF.TEC"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists("rank-0000/ZARND.TXT")) << "the first replica writes its summary in the working directory";
    test::BatchResult next = ensemble("--continue --outputs 1 --csv run.csv");
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(last_line(test::read_text("run.csv")), last_line(test::read_text("through/run.csv")));
    EXPECT_EQ(test::read_text("ZARNFF.TEC"), test::read_text("through/ZARNFF.TEC"));
}

TEST(BatchEnsemble, AReplicaThatCannotGoOnStopsTheEnsemble) {
    test::TempDir dir;
    test::BatchResult first = ensemble("--data " + test::fixture("box_at_rest.DAT") + " --outputs 1");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string kept = test::read_text("rank-0000/ZARNM.RES");
    fs::remove("rank-0001/ZARNP.RES");
    fs::remove("rank-0001/ZARNP.RES.prev");

    test::BatchResult next = ensemble("--continue --outputs 1");
    EXPECT_NE(next.status, 0);
    EXPECT_NE(next.status, 124) << "the ensemble did not stop";
    EXPECT_NE(next.err.find("replica 1: Cannot continue the run: The restart file rank-0001/ZARNP.RES"),
              std::string::npos)
        << next.err;
    EXPECT_EQ(next.out.find("Continuing"), std::string::npos) << next.out;
    EXPECT_EQ(test::read_text("rank-0000/ZARNM.RES"), kept) << "the first replica went on";
}

}  // namespace
}  // namespace vorta
