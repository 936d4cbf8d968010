// Whole-run benchmark: demonstration case 1 (or the demonstration or case file
// given) set up as a new run and advanced a fixed number of time steps; reports
// molecule moves and collisions per second of wall time and of processor time
// of the time loop, and the peak memory of the process. On a shared machine only
// the processor-time rates mean anything.
//
//   cmake --build build --target run_bench && build/bench/run_bench [steps] [demo number | case file]
//
// Runs in a temporary directory; plot files are not written.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "core/errors.hpp"
#include "core/kit.hpp"
#include "core/run.hpp"
#include "grid/cells.hpp"
#include "motion/initialise.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"
#include "run/time_step.hpp"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int steps = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::string which = argc > 2 ? argv[2] : "1";
    const bool demo = which.find_first_not_of("0123456789") == std::string::npos;
    const std::string case_path =
        fs::absolute(demo ? std::string(VORTA_SOURCE_DIR) + "/data/VODEMO" + which + ".DAT" : which).string();
    const fs::path dir = fs::temp_directory_path() / "vorta-run-bench";
    fs::create_directories(dir);
    fs::current_path(dir);
    try {
        vorta::Run r;
        vorta::set_up_run(r, vorta::read_case(case_path));
        vorta::read_problem_data(r);
        vorta::build_grid(r);
        vorta::initialise(r);
        r.display.ITECP = 1;  // no plot files: the benchmark measures the solver

        const double moves0 = r.clock.CMOVE, colls0 = r.clock.CCOLL;
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        for (int i = 0; i < steps; ++i)
            if (vorta::time_step(r).finished) break;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;

        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::cout << (demo ? "demonstration " : "case ") << which << ", " << steps << " steps, flow time " << r.clock.TFLOW << " s, "
                  << r.store.NMOL << " molecules\n"
                  << "wall time: " << wall << " s\n"
                  << "molecule moves per second: " << static_cast<long long>((r.clock.CMOVE - moves0) / wall) << '\n'
                  << "collisions per second: " << static_cast<long long>((r.clock.CCOLL - colls0) / wall) << '\n'
                  << "CPU time: " << cpu << " s\n"
                  << "molecule moves per CPU second: " << static_cast<long long>((r.clock.CMOVE - moves0) / cpu)
                  << '\n'
                  << "collisions per CPU second: " << static_cast<long long>((r.clock.CCOLL - colls0) / cpu) << '\n'
                  << "peak memory: " << ru.ru_maxrss / 1024 << " MB\n";
    } catch (const vorta::Fatal& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
