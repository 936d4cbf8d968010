// Processor time of each phase of the time step: stream entry, moves,
// collisions, the index check and sort before a sample, sampling and the
// output step (results, steering and restart files), over a number of steps of
// a run continued from the restart files of a directory. The shares say where
// a run's time goes without a sampling profiler's skid, and a phase's time per
// molecule move or per collision compares builds phase by phase:
//
//   build/bench/phase_times DIR [steps]
//
// The run is continued in a scratch copy of DIR (its files are not changed);
// no plot files are written.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "collide/collide.hpp"
#include "collide/sample.hpp"
#include "core/errors.hpp"
#include "core/run.hpp"
#include "core/store.hpp"
#include "motion/enter.hpp"
#include "motion/move.hpp"
#include "run/continue_run.hpp"
#include "run/restart.hpp"
#include "run/steering.hpp"

namespace {

double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs phase() and adds its processor time to `sum`.
template <class Phase>
void timed(double& sum, Phase&& phase) {
    const double t0 = cpu_now();
    phase();
    sum += cpu_now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::cerr << "usage: phase_times DIR [steps]\n";
        return 2;
    }
    const fs::path from = fs::absolute(argv[1]);
    const int steps = argc > 2 ? std::atoi(argv[2]) : 500;
    const fs::path dir = fs::temp_directory_path() / ("vorta-phase-times-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    fs::current_path(dir);
    int status = 0;
    try {
        vorta::Run r;
        std::istringstream in;
        std::ostringstream out;
        vorta::continue_run(r, in, out);
        r.display.ITECP = 1;  // no plot files
        vorta::Clock& c = r.clock;
        double entry = 0, moves = 0, collisions = 0, index = 0, sampling = 0, output = 0;
        const double moves0 = c.CMOVE, colls0 = c.CCOLL;
        for (int i = 0; i < steps && c.TFLOW < c.TSTOP; ++i) {
            // The phases of time_step, in its order.
            c.TFLOW += c.DTM;
            timed(entry, [&] { vorta::enter(r); });
            timed(moves, [&] { vorta::move_molecules(r); });
            timed(collisions, [&] { vorta::collide(r); });
            if (c.TNXSMP < c.TFLOW) {
                timed(index, [&] { vorta::prepare_sample_index(r); });
                timed(sampling, [&] { vorta::sample_flow(r); });
                if (c.TNXOUT < c.TFLOW)
                    timed(output, [&] {
                        vorta::output_results(r, nullptr);
                        vorta::write_restart(r);
                    });
            }
        }
        const double nmoves = c.CMOVE - moves0, ncolls = c.CCOLL - colls0;
        const double total = entry + moves + collisions + index + sampling + output;
        std::cout << steps << " steps, " << nmoves << " moves, " << ncolls << " collisions, " << total
                  << " s of processor time\n"
                  << "molecule moves per processor second: " << nmoves / total << '\n';
        auto line = [&](const char* name, double t, double per, const char* unit) {
            std::cout << std::left << std::setw(34) << name << std::right << std::fixed << std::setprecision(3)
                      << std::setw(8) << t << " s " << std::setw(6) << std::setprecision(1) << 100.0 * t / total
                      << " %" << std::setw(9) << std::setprecision(2) << 1e9 * t / per << " ns " << unit << '\n';
        };
        line("entry", entry, nmoves, "per move");
        line("moves", moves, nmoves, "per move");
        line("collisions", collisions, ncolls, "per collision");
        line("index check and sort", index, nmoves, "per move");
        line("sampling", sampling, nmoves, "per move");
        line("output (results, restart files)", output, nmoves, "per move");
    } catch (const vorta::Fatal& e) {
        std::cerr << e.what() << '\n';
        status = 1;
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return status;
}
