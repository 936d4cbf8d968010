// vorta: the desktop program. It opens its window, offers the run options and
// runs the flow in the window until the window is closed. Exit status 0 after a
// normal end or a closed window, 1 after a fatal error, 2 for wrong usage or
// when there is no display.
#include <QApplication>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

#include "core/processor.hpp"
#include "problem/setup.hpp"
#include "ui/controls.hpp"
#include "ui/program.hpp"

namespace {

// Thrown by whole_number, the value lambda and the option loop; main catches this type alone and
// turns it into a message and status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The ranges are written out as text, while the parser takes its limit for --demo from DEMO_CASES:
// a change there needs one here too.
void print_help(std::ostream& o) {
    o << "usage: vorta [--demo N | --continue] [--preset 800|1024|1280] [--steps K [--hold]]\n"
         "             [--unattended] [--report-poll-gap]\n"
         "       vorta --help | --version\n"
         "\n"
         "Opens the VORTA window in the current working directory, where the run files\n"
         "(VORTA.CFG, ZARND.DAT, ZARND.TXT, the restart and plot files) are read and\n"
         "written. Without options the run options are offered: continue the current run,\n"
         "select a demonstration case, review the data input menus, or read about the\n"
         "program and the method. The run goes on until the window is closed; the restart\n"
         "files of the last output let it be continued later.\n"
         "\n"
         "For scripts, screenshots and benchmarks:\n"
         "  --demo N         run demonstration case N (1 to 5) without asking\n"
         "  --continue       continue the run of the working directory without asking\n"
         "  --preset P       lay the window out for the screen preset P (800, 1024, 1280)\n"
         "                   instead of the one the screen width gives\n"
         "  --steps K        stop after K time steps\n"
         "  --hold           after the steps keep the window open until it is closed\n"
         "  --unattended     message boxes go to standard error as TITLE: TEXT\n"
         "  --report-poll-gap  at the end, print the longest time between two polls of\n"
         "                   the window's events during the time loop\n"
         "  --help, --version\n"
         "\n"
         "Without a display vorta says so and exits with status 2; vorta-batch runs the\n"
         "same cases without a window.\n";
}

// Reads v as a decimal number and accepts it only when the conversion used every character: "12x"
// stops after 2 of 3 and is refused. Both limits are included.
long long whole_number(const std::string& v, const std::string& opt, long long lo, long long hi) {
    std::size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(v, &used);
    } catch (const std::exception&) {
        // Text without a number and a number too large for long long both end here.
        used = 0;
    }
    // An empty v would pass the length comparison, 0 against 0; the test for used == 0 refuses it.
    if (used == 0 || used != v.size() || n < lo || n > hi)
        throw UsageError(opt + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ", not \"" + v + "\"");
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the options are read, so even --help ends with status 1 here.
    if (const std::string lacking = vorta::missing_processor_features(); !lacking.empty()) {
        std::cerr << "vorta: " << lacking << '\n';
        return 1;
    }
    vorta::ui::ProgramOptions o;
    // Only noted in the loop and acted on after it, so a wrong option beside --help still gives
    // status 2.
    bool help = false, version = false;
    try {
        // Moves the caller's i onto the value, so that the loop does not read it as an option. The
        // next argument is taken whatever it is: in "--steps --hold" whole_number gets "--hold"
        // and refuses it.
        auto value = [&](int& i, const std::string& opt) -> std::string {
            if (i + 1 >= argc) throw UsageError(opt + " needs a value");
            return argv[++i];
        };
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--help" || a == "-h") {
                help = true;
            } else if (a == "--version") {
                version = true;
            } else if (a == "--demo") {
                // A choice already made refuses a repeated --demo as well as a mix of the two.
                if (o.choice) throw UsageError("only one of --demo and --continue may be given");
                o.choice = 2;
                o.demo = static_cast<int>(whole_number(value(i, a), a, 1, vorta::DEMO_CASES));
            } else if (a == "--continue") {
                if (o.choice) throw UsageError("only one of --demo and --continue may be given");
                o.choice = 1;
            } else if (a == "--preset") {
                const long long p = whole_number(value(i, a), a, 800, 1280);
                // 900 passes the range test above and is refused here.
                if (p != 800 && p != 1024 && p != 1280) throw UsageError("--preset needs 800, 1024 or 1280");
                o.preset = static_cast<int>(p);
            } else if (a == "--steps") {
                // 0 is a valid count; a negative o.steps stands for no --steps.
                o.steps = whole_number(value(i, a), a, 0, 1000000000000LL);
            } else if (a == "--hold") {
                o.hold = true;
            } else if (a == "--unattended") {
                o.unattended = true;
            } else if (a == "--report-poll-gap") {
                o.report_poll_gap = true;
            } else {
                throw UsageError("unknown option \"" + a + "\"");
            }
        }
        // Tested after the loop, so that --hold may stand before --steps.
        if (o.hold && o.steps < 0) throw UsageError("--hold needs --steps K");
    } catch (const UsageError& e) {
        std::cerr << "vorta: " << e.what() << "\n(vorta --help lists the options)\n";
        return 2;
    }
    if (help) {
        print_help(std::cout);
        return 0;
    }
    if (version) {
        std::cout << "vorta " << VORTA_VERSION << '\n';
        return 0;
    }
    // Asked before QApplication is constructed, because Qt aborts the process when it cannot reach
    // a display, and the message and status 2 would be lost.
    if (const std::string why = vorta::ui::missing_display(); !why.empty()) {
        std::cerr << "vorta: " << why << ": the window cannot open; vorta-batch runs the same cases without one\n";
        return 2;
    }
    // Must exist before any widget and outlive them all. The loop above has already refused Qt's
    // own command-line options as unknown.
    QApplication app(argc, argv);
    vorta::ui::prepare_application(app);
    return vorta::ui::run_program(o);
}
