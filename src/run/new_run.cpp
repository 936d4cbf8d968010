/*
 * Takes a new run to its stored state at zero time: either prepare function fills the run first,
 * then build_and_initialise makes the grid before the molecules.
 */
#include "run/new_run.hpp"

#include <chrono>

#include "core/files.hpp"
#include "core/kit.hpp"
#include "grid/cells.hpp"
#include "motion/initialise.hpp"
#include "problem/data_file.hpp"
#include "run/restart.hpp"

namespace vorta {

void prepare_problem(Run& r, const CaseDescription& c, const std::string& dir) {
    const std::string data_path = in_directory(dir, "ZARND.DAT");
    set_up_run(r, c, data_path);
    read_problem_data(r, data_path, in_directory(dir, "ZARND.TXT"));
}

void prepare_problem_from_data_file(Run& r, const std::string& data_path, const std::string& dir) {
    read_problem_data(r, data_path, in_directory(dir, "ZARND.TXT"));
    r.prob.MEMMOL = r.store.MNM;
}

double build_and_initialise(Run& r, const std::string& restart_dir) {
    auto t0 = std::chrono::steady_clock::now();
    build_grid(r);
    // Taken before the poll and the molecules, so it covers build_grid alone.
    double grid_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    poll_close(r);
    initialise(r);
    poll_close(r);
    // Restart files already in the directory are kept as the previous set, and this one gets a
    // higher serial number.
    write_restart(r, restart_dir);
    return grid_seconds;
}

}  // namespace vorta
