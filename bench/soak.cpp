// Soak run: a demonstration case (2 by default) followed for a span of wall
// time, long after the flow has become steady, with the plot files written at
// every output. After every output one line gives the resident memory of the
// process and the run's counters, and the molecule store is checked entry by
// entry; at the end the resident memory at the first steady output is set
// beside the last. Exit status 1 when a store check fails.
//
//   cmake --build build --target soak && nice build/bench/soak [minutes] [case] [--vtk]
//
// Runs in a temporary directory, removed at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/run.hpp"
#include "grid/cells.hpp"
#include "motion/initialise.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"
#include "run/time_step.hpp"

namespace {

// Resident memory of this process [kB] from /proc/self/status (VmRSS).
long resident_kb() {
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            f >> kb;
            return kb;
        }
        f.ignore(1 << 20, '\n');
    }
    return -1;
}

// The faults of the molecule store: every molecule in a flow cell and listed
// once, in its cell's block at the slot it carries; the blocks in cell order
// without overlap, inside MREF, each holding no more than its capacity.
std::vector<std::string> store_faults(const vorta::Run& r) {
    using namespace vorta;
    const Store& s = r.store;
    const int ncell = r.grid.NCELL;
    std::vector<std::string> bad;
    auto fault = [&](const std::string& text) {
        if (bad.size() < 10) bad.push_back(text);
    };
    if (s.NMOL < 0 || s.NMOL > s.MNM) fault("NMOL " + std::to_string(s.NMOL) + " beyond MNM " + std::to_string(s.MNM));
    long listed = 0;
    int end_prev = 0;
    for (int C = 1; C <= ncell; ++C) {
        const int off = s.KCELL(OFFSET, C), n = s.KCELL(COUNT, C), cap = s.KCELL(CAPACITY, C);
        if (off < end_prev || n < 0 || n > cap || off + cap > s.MMREF)
            fault("cell " + std::to_string(C) + ": block " + std::to_string(off) + "+" + std::to_string(n) + "/" +
                  std::to_string(cap) + " overlaps or leaves MREF");
        end_prev = off + cap;
        listed += n;
        for (int slot = off + 1; slot <= off + n && slot <= s.MMREF; ++slot) {
            const int M = s.MREF(slot);
            if (M < 1 || M > s.NMOL || s.MIND(CELL, M) != C || s.MIND(SLOT, M) != slot)
                fault("cell " + std::to_string(C) + ", slot " + std::to_string(slot) + ": molecule " +
                      std::to_string(M) + " is not listed there");
        }
    }
    if (listed != s.NMOL) fault(std::to_string(listed) + " molecules listed, " + std::to_string(s.NMOL) + " stored");
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int demo = argc > 2 ? std::atoi(argv[2]) : 2;
    const bool vtk = argc > 3 && std::string(argv[3]) == "--vtk";
    const std::string case_path =
        fs::absolute(std::string(VORTA_SOURCE_DIR) + "/data/VODEMO" + std::to_string(demo) + ".DAT").string();
    const fs::path dir = fs::temp_directory_path() / ("vorta-soak-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    int status = 0;
    try {
        vorta::Run r;
        vorta::set_up_run(r, vorta::read_case(case_path));
        vorta::read_problem_data(r);
        vorta::build_grid(r);
        vorta::initialise(r);
        r.display.ITECP = 2;
        r.display.IVTK = vtk ? 2 : 1;
        std::cout << "demonstration " << demo << ", " << minutes << " min of wall time, " << r.grid.NCELL
                  << " flow cells, plot files" << (vtk ? " with the VTK files" : "") << ", resident memory "
                  << resident_kb() << " kB after the set-up" << std::endl;

        // The time loop: one line per output.
        const auto t0 = std::chrono::steady_clock::now();
        long rss_steady = -1, rss_last = -1, rss_max = 0;
        int checks = 0, failed = 0, steady_output = 0;
        for (;;) {
            const vorta::StepReport rep = vorta::time_step(r);
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (rep.output) {
                const vorta::Clock& c = r.clock;
                const long rss = resident_kb();
                const bool steady = c.TFLOW > c.TSTEADY;
                if (steady && rss_steady < 0) rss_steady = rss, steady_output = c.NOUT;
                rss_last = rss;
                rss_max = std::max(rss_max, rss);
                const auto faults = store_faults(r);
                ++checks;
                if (!faults.empty()) ++failed;
                std::ostringstream line;
                line << "wall " << static_cast<long>(wall) << " s  output " << c.NOUT << "  time " << c.TFLOW
                     << " s" << (steady ? " (steady)" : "") << "  molecules " << r.store.NMOL << "  MNM "
                     << r.store.MNM << "  moves " << static_cast<long long>(c.CMOVE) << "  collisions "
                     << static_cast<long long>(c.CCOLL) << "  reflections " << static_cast<long long>(c.CREFL)
                     << "  substitutions " << c.NSUBS << "  samples " << r.results.NSOUT << "  RSS " << rss
                     << " kB  store " << (faults.empty() ? "ok" : "FAULTY");
                std::cout << line.str() << std::endl;
                for (const auto& f : faults) std::cout << "  store fault: " << f << std::endl;
            }
            if (rep.finished || wall > 60.0 * minutes) break;
        }
        std::cout << "first steady output " << steady_output << ": RSS " << rss_steady << " kB; last output "
                  << r.clock.NOUT << ": RSS " << rss_last << " kB; largest " << rss_max << " kB\n"
                  << "store checks: " << checks << ", failed " << failed << std::endl;
        status = failed > 0 ? 1 : 0;
    } catch (const vorta::Fatal& e) {
        std::cerr << e.what() << '\n';
        status = 1;
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return status;
}
