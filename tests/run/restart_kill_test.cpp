// A run killed (SIGKILL, as by a power cut) at random instants, many of them
// inside the writing of restart files, always continues from a complete set:
// the state read back is that of one of the outputs the run reached, and the
// continued run goes on. Long: it starts and kills the program many times.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.hpp"
#include "run/restart.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;

// Starts vorta-batch with `args` in the working directory, its output to batch.out.
pid_t start(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!std::freopen("batch.out", "w", stdout) || !std::freopen("batch.err", "w", stderr)) _exit(127);
    std::vector<char*> argv{const_cast<char*>(VORTA_BATCH)};
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(VORTA_BATCH, argv.data());
    _exit(127);
}

// The flow times of the outputs in the progress lines of a run's output.
std::vector<double> output_times(const std::string& out) {
    std::vector<double> t;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("time ", 0) == 0) t.push_back(std::stod(line.substr(5)));
    return t;
}

}  // namespace

TEST(LongRestart, KilledAtRandomInstantsAlwaysContinues) {
    const std::vector<std::string> args = {"--demo", "1", "--outputs", "12", "--no-plot-files"};

    // The uninterrupted run: the flow times of its outputs and its length.
    test::TempDir reference;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = start(args);
    int status = 0;
    waitpid(pid, &status, 0);
    const double length = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<double> times = output_times(test::read_text("batch.out"));
    ASSERT_EQ(times.size(), 12u);

    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> when(0.0, length);
    int tried = 0, before_first_set = 0, while_writing = 0, continued = 0;
    for (int k = 0; k < 60; ++k) {
        test::TempDir dir;
        pid = start(args);
        std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ++tried;
        bool writing = false;
        for (const char* name : RESTART_FILES) writing = writing || fs::exists(std::string(name) + ".tmp");
        while_writing += writing ? 1 : 0;
        if (!fs::exists("ZARNP.RES") && !fs::exists(std::string("ZARNP.RES") + PREVIOUS_SUFFIX)) {
            ++before_first_set;  // killed in the set-up, before the first set was in place
            continue;
        }
        SCOPED_TRACE("instant " + std::to_string(k));
        // The state read back is that of the set-up or of one of the outputs.
        vorta::Run r;
        ASSERT_NO_THROW(read_restart(r));
        bool known = r.clock.TFLOW == 0.0f;
        for (double t : times) known = known || std::fabs(r.clock.TFLOW - t) <= 1e-5 * t;
        EXPECT_TRUE(known) << "restored flow time " << r.clock.TFLOW;
        // And the run goes on from it.
        pid = start({"--continue", "--outputs", "1", "--no-plot-files"});
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::read_text("batch.err");
        ++continued;
    }
    std::printf("instants tried %d: before the first set %d, inside the writing of a set %d, continued %d\n", tried,
                before_first_set, while_writing, continued);
    EXPECT_EQ(continued + before_first_set, tried);
    EXPECT_GT(while_writing, 0);
}

}  // namespace vorta
