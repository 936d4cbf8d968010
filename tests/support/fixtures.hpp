// Helpers shared by the tests.
#pragma once

#include <filesystem>
#include <string>

namespace vorta {
struct Run;
}

namespace vorta::test {

// A fresh empty directory under the system's temporary directory; the test's
// working directory is changed into it for the fixture's lifetime.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_, old_;
};

std::string read_text(const std::filesystem::path& p);
void write_text(const std::filesystem::path& p, const std::string& s);
std::string fixture(const std::string& name);  // path of tests/fixtures/<name>

// What a run of vorta-batch gave.
struct BatchResult {
    int status;  // exit status; 124 when the time limit ended the run
    std::string out, err;
};
// Runs vorta-batch with `args` in the current directory, stopped after `seconds`
// (BATCH_TIME_LIMIT unless given) so that a run that would go on for ever fails
// instead; its output is caught in directory `out_dir`.
inline constexpr int BATCH_TIME_LIMIT = 300;
BatchResult run_batch(const std::string& args, int seconds = BATCH_TIME_LIMIT,
                      const std::filesystem::path& out_dir = ".");
// The same for any command line, e.g. vorta-batch under mpirun.
BatchResult run_command(const std::string& command, int seconds = BATCH_TIME_LIMIT,
                        const std::filesystem::path& out_dir = ".");

// Demonstration case k set up as a new run sets it up (case file, run set-up,
// problem data file, in a temporary directory) and its grid built, with the
// kit that r holds.
void set_up_demo_grid(Run& r, int k);

}  // namespace vorta::test
