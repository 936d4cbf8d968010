// Whether two runs reached the same state: reads the newest restart set of each
// of two directories and compares them as records, apart from the sub-cell work
// tables (IPS, ISCH, ISUBRC), whose contents between collision steps are those
// of whichever cell was sorted last and mean nothing. The way to check that a
// change that only reorders or shortens work leaves every molecule and every
// sum as it was, bit for bit:
//
//   build/bench/same_state DIR1 DIR2
//
// Exit status 0 when the states are the same, 1 when they differ (the first
// differing file and byte are printed), 2 on wrong usage or unreadable files.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/run.hpp"
#include "run/restart.hpp"

namespace {

// The restart set of `dir` as written again with the sub-cell work tables
// cleared, into `out`.
void normalised(const std::string& dir, const std::string& out) {
    vorta::Run r;
    vorta::read_restart(r, dir);
    vorta::Store& s = r.store;
    s.IPS.fill(0);
    s.ISCH.fill(0);
    s.ISUBRC.fill(0);
    std::filesystem::create_directories(out);
    vorta::write_restart(r, out);
}

std::vector<char> bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::cerr << "usage: same_state DIR1 DIR2\n";
        return 2;
    }
    const fs::path tmp = fs::temp_directory_path() / ("vorta-same-state-" + std::to_string(::getpid()));
    int status = 0;
    try {
        normalised(argv[1], (tmp / "1").string());
        normalised(argv[2], (tmp / "2").string());
        for (const char* name : vorta::RESTART_FILES) {
            const std::vector<char> a = bytes(tmp / "1" / name), b = bytes(tmp / "2" / name);
            if (a == b) continue;
            std::size_t k = 0;
            while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
            std::cout << name << " differs from byte " << k << " (lengths " << a.size() << ", " << b.size() << ")\n";
            status = 1;
        }
        if (status == 0) std::cout << "same state\n";
    } catch (const vorta::Fatal& e) {
        std::cerr << e.what() << '\n';
        status = 2;
    }
    fs::remove_all(tmp);
    return status;
}
