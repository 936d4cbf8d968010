/*
 * Gives tests a scratch working directory, whole-file text access and child processes with
 * captured output. The working directory is process-wide state, so relative paths follow the
 * innermost live TempDir. Batch runs go through the general command runner, which reads its
 * capture files back before deleting them.
 */
#include "support/fixtures.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "core/run.hpp"
#include "grid/cells.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"

namespace vorta::test {

TempDir::TempDir() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("vorta-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    // Saved before the change below, so nested directories unwind in reverse order.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Leaves the directory before deleting it; the error codes keep filesystem failures from
    // throwing out of the destructor.
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
}

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::filesystem::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

std::string fixture(const std::string& name) { return std::string(VORTA_FIXTURES) + "/" + name; }

BatchResult run_batch(const std::string& args, int seconds, const std::filesystem::path& out_dir) {
    return run_command(std::string(VORTA_BATCH) + " " + args, seconds, out_dir);
}

BatchResult run_command(const std::string& command, int seconds, const std::filesystem::path& out_dir) {
    const std::filesystem::path out = out_dir / "batch.out", err = out_dir / "batch.err";
    const std::string cmd = "timeout " + std::to_string(seconds) + " " + command + " > " + out.string() + " 2> " +
                            err.string();
    const int rc = std::system(cmd.c_str());
    // A shell that did not exit normally gives -1; otherwise the status is the one timeout passes
    // on.
    BatchResult r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_text(out), read_text(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

void set_up_demo_grid(Run& r, int k) {
    {
        // The block ends before the grid is built, so the caller's working directory is back by
        // then.
        TempDir dir;
        set_up_run(r, read_case(demo_case_path(k)));
        read_problem_data(r);
    }
    build_grid(r);
}

}  // namespace vorta::test
