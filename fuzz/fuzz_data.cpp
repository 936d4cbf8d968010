// Problem data files: read_problem_data on any bytes, as vorta-batch --data
// reads a user's file, then the grid, the initialisation and a few time steps
// for data within the caps of the harness.
#include "fuzz/harness.hpp"
#include "run/new_run.hpp"

using namespace vorta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_work_dir();
    fuzz::write_input("INPUT.DAT", data, size);
    Run r;
    if (!fuzz::accepted([&] { prepare_problem_from_data_file(r, "INPUT.DAT"); })) return 0;
    fuzz::accepted([&] { fuzz::build_and_step(r); });
    return 0;
}
