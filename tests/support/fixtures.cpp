#include "support/fixtures.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace vorta::test {

TempDir::TempDir() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("vorta-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
}

TempDir::~TempDir() {
    std::error_code ec;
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

BatchResult run_batch(const std::string& args) {
    const std::string cmd = "timeout " + std::to_string(BATCH_TIME_LIMIT) + " " + std::string(VORTA_BATCH) + " " +
                            args + " > batch.out 2> batch.err";
    const int rc = std::system(cmd.c_str());
    BatchResult r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_text("batch.out"), read_text("batch.err")};
    std::filesystem::remove("batch.out");
    std::filesystem::remove("batch.err");
    return r;
}

}  // namespace vorta::test
