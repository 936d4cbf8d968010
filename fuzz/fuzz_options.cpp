// The options file VORTA.CFG: read_options on any bytes. An accepted file gives
// options in their ranges; a refused one is replaced by the defaults with one
// warning and reads back as they are; and with the options accepted, the
// set-up of every demonstration case writes a problem data file that its
// reader accepts.
#include <cmath>
#include <string>
#include <vector>

#include "core/constants.hpp"
#include "core/kit.hpp"
#include "core/options.hpp"
#include "fuzz/harness.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"

namespace {

using namespace vorta;

const std::vector<CaseDescription>& demo_cases() {
    static const std::vector<CaseDescription> cases = [] {
        std::vector<CaseDescription> c;
        for (int k = 1; k <= DEMO_CASES; ++k)
            c.push_back(read_case(std::string(VORTA_SOURCE_DIR) + "/data/VODEMO" + std::to_string(k) + ".DAT"));
        return c;
    }();
    return cases;
}

std::string describe(const Options& o) {
    return std::to_string(o.IUNITS) + " " + std::to_string(o.PCTO2) + " " + std::to_string(o.PCTN2) + " " +
           std::to_string(o.PCTO) + " " + std::to_string(o.KHCELL);
}

bool same(const Options& a, const Options& b) {
    return a.IUNITS == b.IUNITS && a.PCTO2 == b.PCTO2 && a.PCTN2 == b.PCTN2 && a.PCTO == b.PCTO &&
           a.KHCELL == b.KHCELL;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_work_dir();
    fuzz::write_input("VORTA.CFG", data, size);

    // The options as read, or the defaults written over the file with one warning.
    Options o;
    RecordingKit kit;
    bool taken = false;
    if (!fuzz::accepted([&] { taken = read_options(o, kit, "VORTA.CFG"); })) return 0;
    const RecordingKit::Call* box = kit.last_box();
    if (taken) {
        if (box) fuzz::fault("an options file taken as it stands gave the box " + box->text);
        const float sum = o.PCTO2 + o.PCTN2 + o.PCTO;
        if (o.IUNITS < 1 || o.IUNITS > 2 || !(o.PCTO2 >= 0 && o.PCTN2 >= 0 && o.PCTO >= 0) ||
            !(std::fabs(sum - 100.0f) <= PERCENT_SUM_TOL) || o.KHCELL < 1 || o.KHCELL > MAX_KHCELL)
            fuzz::fault("options out of their ranges were taken: " + describe(o));
    } else {
        if (!same(o, Options{})) fuzz::fault("a refused options file gave " + describe(o) + ", not the defaults");
        if (!box || box->text.rfind("VORTA.CFG could not be read: defaults written. ", 0) != 0)
            fuzz::fault("a refused options file gave no warning, or another one");
        Options again;
        RecordingKit quiet;
        if (!read_options(again, quiet, "VORTA.CFG") || !same(again, Options{}))
            fuzz::fault("the defaults written over a refused options file do not read back");
    }

    // The set-up with these options writes problem data that the reader takes.
    for (std::size_t k = 0; k < demo_cases().size(); ++k) {
        const std::string which = "with the options " + describe(o) + " demonstration case " + std::to_string(k + 1);
        Run r, back;
        r.opt = back.opt = o;
        try {
            set_up_run(r, demo_cases()[k], "ZARND.DAT");
        } catch (const Fatal& e) {
            fuzz::fault(which + " cannot be set up: " + e.what());
        }
        try {
            read_problem_data(back, "ZARND.DAT", "ZARND.TXT");
        } catch (const Fatal& e) {
            fuzz::fault(which + " is set up into problem data that the reader refuses: " + e.what());
        } catch (const fuzz::TooLarge&) {
        }
    }
    return 0;
}
