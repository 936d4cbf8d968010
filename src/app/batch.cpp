// vorta-batch: the run without a window, for scripts, tests and benchmarks.
// Texts that the window would show go to standard output, message boxes to
// standard error as "TITLE: TEXT". Exit status 0 success, 1 fatal error, 2 wrong usage,
// 130 interrupted (Ctrl-C).
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/batch_run.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"
#include "core/options.hpp"
#include "core/run.hpp"
#include "grid/cells.hpp"
#include "problem/setup.hpp"
#include "run/new_run.hpp"
#include "run/restart.hpp"
#include "run/steering.hpp"

namespace {

// What the command line asks for.
struct BatchOptions {
    enum class Source { none, demo, case_file, data_file, restart };
    Source source = Source::none;  // where the case comes from
    int demo = 0;                  // demonstration case 1..5
    std::string file;              // case file or problem data file
    bool setup_only = false;       // stop after the set-up chain
    bool help = false;             // print the options and stop
    bool version = false;          // print the version and stop
    bool plot_files = true;        // write the plot files at every output
    double seed = 0;               // start of the random number generator (0: its own start)
    vorta::BatchLimits limits;     // when the time loop stops, and the CSV file
};

// A command line that cannot be run (exit status 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void print_help(std::ostream& o) {
    o << "usage: vorta-batch (--demo N | --case FILE | --data FILE) [--setup-only]\n"
         "                   [--outputs K] [--time T] [--no-plot-files] [--csv FILE] [--seed X]\n"
         "       vorta-batch --continue [--outputs K] [--time T] [--no-plot-files] [--csv FILE]\n"
         "       vorta-batch --help | --version\n"
         "\n"
         "Runs a case in the current working directory without a window. The options\n"
         "file VORTA.CFG is read (or created with the defaults), the run is set up and\n"
         "the problem data file ZARND.DAT and its summary ZARND.TXT are written there.\n"
         "\n"
         "  --demo N       demonstration case N (1 to 5): VODEMON.DAT from the working\n"
         "                 directory, else from the installed data directory\n"
         "  --case FILE    any case file in the format of the demonstration cases\n"
         "  --data FILE    an existing problem data file: copied to ZARND.DAT and read\n"
         "                 without the set-up (detailed gas data, the argon, hard-sphere\n"
         "                 and nitrogen presets, unsteady sampling)\n"
         "  --continue     continue the run of the working directory from its restart\n"
         "                 files (ZARNP.RES, ZARNM.RES, ZARNV.RES), written at the end of\n"
         "                 the set-up and after every output\n"
         "  --setup-only   stop after the set-up, the grid and the initialisation\n"
         "  --outputs K    stop after K output intervals (of this run or continuation)\n"
         "  --time T       stop when the flow time reaches T seconds\n"
         "                 (default: stop when the flow has been steady for 10 output\n"
         "                 intervals since it became steady and since the last sample\n"
         "                 reset, or at the time limit of the problem data)\n"
         "  --no-plot-files  write no plot files (ZARNSU.TEC, ZARNFF.TEC, AS/AF####.TEC)\n"
         "  --csv FILE     write the progress figures, one row per output\n"
         "  --seed X       start the random number generator at X (0 < X < 1)\n"
         "  --help         this text\n"
         "  --version      the version of vorta-batch\n"
         "\n"
         "After every output one progress line is printed: flow time, molecules, moves,\n"
         "collisions, reflections, substitutions, worst separation ratio, samples, the\n"
         "reactions since the start (with a reacting gas) and the drag of each surface\n"
         "(per metre of width in plane flow, for the whole body in axially symmetric\n"
         "flow). The run ends with a line saying why it\n"
         "stopped, then the wall time and the moves and collisions per second, the\n"
         "processor time and the moves and collisions per second of it, and the wall\n"
         "time from which on the drag stayed within 1 % of its final value. Ctrl-C\n"
         "ends the run after the current step (during the set-up at the end of the\n"
         "current phase); a second Ctrl-C ends it at once.\n"
         "\n"
         "Window texts go to standard output, message boxes to standard error as\n"
         "TITLE: TEXT. Exit status: 0 success, 1 fatal error (text on standard error),\n"
         "2 wrong usage, 130 interrupted by Ctrl-C.\n";
}

// The number that the whole of text v gives, else a usage error naming the option.
double number(const std::string& v, const std::string& opt) {
    std::size_t used = 0;
    double x = 0;
    try {
        x = std::stod(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != v.size() || !std::isfinite(x))
        throw UsageError(opt + " needs a number, not \"" + v + "\"");
    return x;
}

BatchOptions parse_arguments(int argc, char** argv) {
    BatchOptions o;
    auto value = [&](int& i, const std::string& opt) -> std::string {
        if (i + 1 >= argc) throw UsageError(opt + " needs a value");
        return argv[++i];
    };
    auto set_source = [&](BatchOptions::Source s, const std::string& opt) {
        if (o.source != BatchOptions::Source::none)
            throw UsageError("only one of --demo, --case, --data and --continue may be given (" + opt + ")");
        o.source = s;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--demo") {
            set_source(BatchOptions::Source::demo, a);
            double n = number(value(i, a), a);
            if (n < 1 || n > vorta::DEMO_CASES || n != std::floor(n))
                throw UsageError("--demo needs a demonstration case number; cases 1 to " +
                                 std::to_string(vorta::DEMO_CASES) + " exist");
            o.demo = static_cast<int>(n);
        } else if (a == "--case") {
            set_source(BatchOptions::Source::case_file, a);
            o.file = value(i, a);
        } else if (a == "--data") {
            set_source(BatchOptions::Source::data_file, a);
            o.file = value(i, a);
        } else if (a == "--continue") {
            set_source(BatchOptions::Source::restart, a);
        } else if (a == "--setup-only") {
            o.setup_only = true;
        } else if (a == "--outputs") {
            double k = number(value(i, a), a);
            if (k < 1 || k > 1e9 || k != std::floor(k))
                throw UsageError("--outputs needs a whole number of at least 1");
            o.limits.outputs = static_cast<int>(k);
        } else if (a == "--time") {
            o.limits.time = number(value(i, a), a);
            if (!(o.limits.time > 0)) throw UsageError("--time needs a flow time above zero in seconds");
        } else if (a == "--no-plot-files") {
            o.plot_files = false;
        } else if (a == "--csv") {
            o.limits.csv = value(i, a);
        } else if (a == "--seed") {
            o.seed = number(value(i, a), a);
            if (!(o.seed > 0 && o.seed < 1)) throw UsageError("--seed needs a number between 0 and 1");
        } else {
            throw UsageError("unknown option \"" + a + "\"");
        }
    }
    if (!o.help && !o.version && o.source == BatchOptions::Source::none)
        throw UsageError("give one of --demo N, --case FILE, --data FILE or --continue");
    if (o.source == BatchOptions::Source::restart && o.setup_only)
        throw UsageError("--setup-only sets up a new run; a continued run has been set up");
    if (o.source == BatchOptions::Source::restart && o.seed > 0)
        throw UsageError("--seed starts a new run's generator; a continued run's comes from its restart files");
    return o;
}

// Copies a problem data file to "ZARND.DAT" in the working directory.
void copy_to_data_file(const std::string& from) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists("ZARND.DAT", ec) && fs::equivalent(from, "ZARND.DAT", ec)) return;
    std::ifstream in(from, std::ios::binary);
    if (!in) throw vorta::Fatal("Cannot open the problem data file " + from);
    std::ostringstream s;
    s << in.rdbuf();
    vorta::write_file_atomically("ZARND.DAT", s.str());
}

// The case (or the data file as it stands), the problem data and its summary.
void run_setup_chain(vorta::Run& r, const BatchOptions& o) {
    using Source = BatchOptions::Source;
    if (o.source == Source::data_file) {
        // The user's file is read as given, so that its messages name it, and
        // replaces ZARND.DAT only once it has been read without fault.
        vorta::prepare_problem_from_data_file(r, o.file);
        copy_to_data_file(o.file);
        return;
    }
    const std::string path = o.source == Source::demo ? vorta::demo_case_path(o.demo) : o.file;
    vorta::prepare_problem(r, vorta::read_case(path));
}

// Surfaces, cells and the molecules at zero time, with the grid's figures, the
// time they took and the size of the samples.
void build_and_report(vorta::Run& r) {
    double grid_s = vorta::build_and_initialise(r);
    std::cout << vorta::grid_summary(r) << "\ngrid set-up time: " << vorta::fmt::fixed(grid_s, 0, 2) << " s\n";
    std::cout << "initial molecules: " << r.store.NMOL << "  time step: " << vorta::fmt::general(r.clock.DTM, 12, 5)
              << " s  output interval: " << vorta::fmt::general(r.clock.DTOUT, 12, 5) << " s\n";
    std::cout << "samples per output interval: " << r.prob.NSPOI << "  molecules per sample: " << r.store.NMOL;
    int later = vorta::molecules_after_approach(r);
    if (later != r.store.NMOL) std::cout << ", about " << later << " from the approach to steady flow on";
    std::cout << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    BatchOptions opt;
    try {
        opt = parse_arguments(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "vorta-batch: " << e.what() << "\n(vorta-batch --help lists the options)\n";
        return 2;
    }
    if (opt.help) {
        print_help(std::cout);
        return 0;
    }
    if (opt.version) {
        std::cout << "vorta-batch " << VORTA_VERSION << '\n';
        return 0;
    }
    int status = 0;
    try {
        // Ctrl-C is the console's close request: the set-up stops at its next
        // poll, the time loop after the current step.
        vorta::Run run;
        vorta::ConsoleKit kit;
        vorta::ConsoleKit::catch_interrupt();
        run.kit = &kit;
        vorta::read_options(run.opt, kit);
        if (!opt.limits.csv.empty() && !opt.setup_only) {
            // A CSV path that cannot be written stops the run before the set-up time is spent.
            errno = 0;
            std::ofstream probe(opt.limits.csv, std::ios::app);
            if (!probe)
                throw vorta::Fatal("Cannot create the CSV file " + opt.limits.csv + ": " + vorta::system_reason(errno));
        }
        if (opt.source == BatchOptions::Source::restart) {
            // The whole run state from the newest complete set of restart files.
            const vorta::RestartSet set = vorta::read_restart(run);
            run.kit = &kit;
            run.display.ITECP = opt.plot_files ? 2 : 1;
            std::cout << "Continuing the run at flow time " << vorta::fmt::general(run.clock.TFLOW, 13, 6)
                      << " s, after output " << run.clock.NOUT << ", from the restart files of set " << set.serial
                      << (set.previous ? " (the newest set was incomplete)" : "") << std::endl;
        } else {
            if (opt.seed > 0) run.rng.x = opt.seed;
            run_setup_chain(run, opt);
            vorta::poll_close(run);
            run.display.ITECP = opt.plot_files ? 2 : 1;
            build_and_report(run);
        }
        if (!opt.setup_only) {
            std::cout << vorta::expected_stop(run, opt.limits) << std::endl;
            if (vorta::run_batch(run, opt.limits) == vorta::StopReason::interrupted) status = 130;
        }
    } catch (const vorta::Fatal& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const vorta::Closed&) {
        std::cout << "Run stopped: interrupted (Ctrl-C) during the set-up" << std::endl;
        return 130;
    } catch (const std::exception& e) {
        std::cerr << "vorta-batch: " << e.what() << '\n';
        return 1;
    }
    // Texts that did not reach standard output (a full disk, a closed pipe) make the run a failure too.
    if (!std::cout.flush()) {
        std::cerr << "vorta-batch: cannot write the standard output\n";
        return 1;
    }
    return status;
}
