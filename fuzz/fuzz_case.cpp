// Case files: read_case on any bytes, then the run set-up that writes the
// problem data file ZARND.DAT. The set-up must never write a file that the
// problem data reader refuses; a case small enough for the caps of the
// harness then runs on through the grid, the initialisation and a few steps.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/harness.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"

using namespace vorta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_work_dir();
    fuzz::write_input("CASE.DAT", data, size);

    // The case and its set-up; either may refuse it.
    CaseDescription c;
    Run r;
    if (!fuzz::accepted([&] { c = read_case("CASE.DAT"); })) return 0;
    if (!fuzz::accepted([&] { set_up_run(r, c, "ZARND.DAT"); })) return 0;

    // What the set-up wrote, the reader takes.
    try {
        read_problem_data(r, "ZARND.DAT", "ZARND.TXT");
    } catch (const Fatal& e) {
        fuzz::fault(std::string("the set-up wrote problem data that the reader refuses: ") + e.what());
    } catch (const fuzz::TooLarge&) {
        return 0;
    }
    // scripts/fuzz keeps the problem data that its case seeds set up, as seeds of the data harness.
    if (const char* keep = std::getenv("VORTA_FUZZ_KEEP_DATA")) {
        static int kept = 0;
        std::filesystem::copy_file("ZARND.DAT", std::string(keep) + "/setup-" + std::to_string(++kept) + ".DAT",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    fuzz::accepted([&] { fuzz::build_and_step(r); });
    return 0;
}
