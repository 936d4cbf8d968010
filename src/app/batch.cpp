// vorta-batch: the run without a window, for scripts, tests and benchmarks.
// Texts that the window would show go to standard output, message boxes to
// standard error as "TITLE: TEXT". Exit status 0 success, 1 fatal error, 2 wrong usage,
// 130 interrupted (Ctrl-C).
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/batch_run.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"
#include "core/options.hpp"
#include "core/processor.hpp"
#include "core/run.hpp"
#include "grid/cells.hpp"
#include "problem/setup.hpp"
#include "run/ensemble.hpp"
#include "run/continue_run.hpp"
#include "run/new_run.hpp"
#include "run/restart.hpp"
#include "run/steering.hpp"
#ifdef VORTA_MPI
#include "app/mpi_replicas.hpp"
#endif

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
    bool vtk_files = false;        // write the VTK files at every output
    double seed = 0;               // start of the random number generator (0: its own start)
    bool ensemble = false;         // one replica of an ensemble, one per MPI rank
    vorta::BatchLimits limits;     // when the time loop stops, and the CSV file
};

// A command line that cannot be run (exit status 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void print_help(std::ostream& o) {
    o << "usage: vorta-batch (--demo N | --case FILE | --data FILE) [--setup-only]\n"
         "                   [--outputs K] [--time T] [--no-plot-files] [--vtk] [--csv FILE]\n"
         "                   [--seed X] [--ensemble]\n"
         "       vorta-batch --continue [--outputs K] [--time T] [--no-plot-files] [--vtk]\n"
         "                   [--csv FILE] [--ensemble]\n"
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
         "  --vtk          write the results for ParaView too, at every output: the\n"
         "                 flowfield cells ZARNFF.vtu and the surfaces ZARNSU.vtp, or\n"
         "                 with unsteady sampling AF####.vtu, AS####.vtp and the\n"
         "                 collections ZARNFF.pvd and ZARNSU.pvd over the outputs\n"
         "  --csv FILE     write the progress figures, one row per output\n"
         "  --seed X       start the random number generator at X (0 < X < 1)\n"
         "  --ensemble     run as one replica of an ensemble, one per MPI process\n"
         "                 (mpirun -n K vorta-batch --ensemble ...): every replica runs\n"
         "                 the case with a generator start of its own (from its rank and\n"
         "                 --seed), their samples are merged at every output, and the\n"
         "                 first writes the plot files, the CSV file and the progress;\n"
         "                 replica k keeps its restart files in rank-000k/\n"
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
        } else if (a == "--ensemble") {
#ifdef VORTA_MPI
            o.ensemble = true;
#else
            throw UsageError("--ensemble needs a vorta-batch built with MPI (cmake -DVORTA_MPI=ON)");
#endif
        } else if (a == "--no-plot-files") {
            o.plot_files = false;
        } else if (a == "--vtk") {
            o.vtk_files = true;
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

// The case (or the data file as it stands), the problem data and its summary,
// written in directory `dir` (the working directory when empty).
void run_setup_chain(vorta::Run& r, const BatchOptions& o, const std::string& dir) {
    using Source = BatchOptions::Source;
    if (o.source == Source::data_file) {
        // The user's file is read as given, so that its messages name it, and
        // replaces ZARND.DAT only once it has been read without fault.
        vorta::prepare_problem_from_data_file(r, o.file, dir);
        if (dir.empty()) copy_to_data_file(o.file);
        return;
    }
    const std::string path = o.source == Source::demo ? vorta::demo_case_path(o.demo) : o.file;
    vorta::prepare_problem(r, vorta::read_case(path), dir);
}

// Surfaces, cells and the molecules at zero time, with the grid's figures, the
// time they took and the size of the samples; the restart files go to `restart_dir`.
void build_and_report(vorta::Run& r, const std::string& restart_dir) {
    double grid_s = vorta::build_and_initialise(r, restart_dir);
    std::cout << vorta::grid_summary(r) << "\ngrid set-up time: " << vorta::fmt::fixed(grid_s, 0, 2) << " s\n";
    std::cout << "initial molecules: " << r.store.NMOL << "  time step: " << vorta::fmt::general(r.clock.DTM, 12, 5)
              << " s  output interval: " << vorta::fmt::general(r.clock.DTOUT, 12, 5) << " s\n";
    std::cout << "samples per output interval: " << r.prob.NSPOI << "  molecules per sample: " << r.store.NMOL;
    int later = vorta::molecules_after_approach(r);
    if (later != r.store.NMOL) std::cout << ", about " << later << " from the approach to steady flow on";
    std::cout << '\n';
}

// Creates the directory of a replica's files.
void make_directory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw vorta::Fatal("Cannot create the directory " + dir + ": " + ec.message());
}

// While it exists, swallows the standard output of a replica other than the
// first; the stream has its own buffer back before the program ends.
class Silence {
public:
    explicit Silence(bool on) : old_(on ? std::cout.rdbuf(&discard_) : nullptr) {}
    ~Silence() {
        if (old_) std::cout.rdbuf(old_);
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    struct Discard : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
    } discard_;
    std::streambuf* old_;
};

// The run of this process: the whole run, or one replica of `ensemble`. Returns the exit status.
int run_case(const BatchOptions& opt, vorta::Ensemble* ensemble) {
    // Only the first replica of an ensemble speaks: the others keep their texts,
    // messages and plot files to themselves, since they are the same.
    const bool first = !ensemble || ensemble->replicas().index() == 0;
    const std::string dir = ensemble ? ensemble->restart_directory() : "";
    vorta::Run run;
    vorta::ConsoleKit console;
    vorta::ConsoleKit::catch_interrupt();
    vorta::Kit& kit = first ? static_cast<vorta::Kit&>(console) : vorta::NullKit::instance();
    run.kit = &kit;

    // The options file: the first replica reads it, or writes the defaults,
    // before the others read it.
    if (first) vorta::read_options(run.opt, kit);
    if (ensemble) ensemble->wait_for_all();
    if (!first) vorta::read_options(run.opt, kit);
    vorta::BatchLimits limits = opt.limits;
    if (!first) limits.csv.clear();
    if (!limits.csv.empty() && !opt.setup_only) {
        // A CSV path that cannot be written stops the run before the set-up time is spent.
        errno = 0;
        std::ofstream probe(limits.csv, std::ios::app);
        if (!probe)
            throw vorta::Fatal("Cannot create the CSV file " + limits.csv + ": " + vorta::system_reason(errno));
    }
    if (ensemble && opt.source != BatchOptions::Source::restart) make_directory(dir);

    if (opt.source == BatchOptions::Source::restart) {
        // The whole run state from the newest complete set of restart files.
        const vorta::RestartSet set = ensemble ? ensemble->read_restart(run) : vorta::continue_run(run, std::cin, std::cout);
        run.kit = &kit;
        run.display.ITECP = opt.plot_files && first ? 2 : 1;
        run.display.IVTK = opt.vtk_files && first ? 2 : 1;
        std::cout << "Continuing the run at flow time " << vorta::fmt::general(run.clock.TFLOW, 13, 6)
                  << " s, after output " << run.clock.NOUT << ", from the restart files of set " << set.serial
                  << (set.previous ? " (the newest set was incomplete)" : "") << std::endl;
    } else {
        // Each replica of an ensemble sets the case up alike, with a generator
        // start of its own; the first writes the problem data in the working
        // directory, the others in their own.
        const double seed = opt.seed > 0 ? opt.seed : vorta::Rng::START;
        run.rng.x = ensemble ? vorta::replica_start(seed, ensemble->replicas().index()) : seed;
        run_setup_chain(run, opt, first ? "" : dir);
        vorta::poll_close(run);
        run.display.ITECP = opt.plot_files && first ? 2 : 1;
        run.display.IVTK = opt.vtk_files && first ? 2 : 1;
        build_and_report(run, dir);
        if (ensemble) ensemble->check_in_step(run);
    }
    if (ensemble)
        std::cout << vorta::ensemble_of(ensemble->replicas().count())
                  << ": their samples are merged at every output; restart files in rank-NNNN/" << std::endl;

    int status = 0;
    if (!opt.setup_only) {
        std::cout << vorta::expected_stop(run, limits) << std::endl;
        if (vorta::run_batch(run, limits, ensemble) == vorta::StopReason::interrupted) status = 130;
    }
    // Every replica has come through: none stopped after the last merge.
    if (ensemble) ensemble->check_in_step(run);
    return status;
}

// The ensemble has stopped: the first replica prints why.
int ensemble_stopped(vorta::Ensemble& ensemble, const vorta::EnsembleStopped& s) {
    if (ensemble.replicas().index() == 0)
        (s.status() == 130 ? std::cout : std::cerr) << s.what() << std::endl;
    return s.status();
}

// Ends the run with `text` and `status`: alone, prints it; in an ensemble,
// stops every replica, and the first prints the text of the lowest replica that stopped.
int stop_run(vorta::Ensemble* ensemble, int status, const std::string& text) {
    if (!ensemble) {
        (status == 130 ? std::cout : std::cerr) << text << std::endl;
        return status;
    }
    vorta::Replicas& link = ensemble->replicas();
    try {
        link.stop(status, link.count() > 1 ? "replica " + std::to_string(link.index()) + ": " + text : text);
    } catch (const vorta::EnsembleStopped& s) {
        return ensemble_stopped(*ensemble, s);
    }
    return status;  // not reached: stop() always throws
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::string lacking = vorta::missing_processor_features(); !lacking.empty()) {
        std::cerr << "vorta-batch: " << lacking << '\n';
        return 1;
    }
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

    // An ensemble: this process is the replica of its MPI rank.
    std::optional<vorta::Ensemble> ensemble;
#ifdef VORTA_MPI
    std::optional<vorta::MpiReplicas> mpi;
    if (opt.ensemble) {
        mpi.emplace(argc, argv);
        ensemble.emplace(*mpi, vorta::replica_directory(mpi->index()));
    }
#endif
    vorta::Ensemble* e = ensemble ? &*ensemble : nullptr;
    Silence silence(e && e->replicas().index() != 0);

    int status = 0;
    try {
        // Ctrl-C is the console's close request: the set-up stops at its next
        // poll, the time loop after the current step.
        status = run_case(opt, e);
    } catch (const vorta::EnsembleStopped& s) {
        return ensemble_stopped(*e, s);
    } catch (const vorta::Fatal& f) {
        return stop_run(e, 1, f.what());
    } catch (const vorta::Closed&) {
        return stop_run(e, 130, "Run stopped: interrupted (Ctrl-C) during the set-up");
    } catch (const std::exception& x) {
        return stop_run(e, 1, std::string("vorta-batch: ") + x.what());
    }
    // Texts that did not reach standard output (a full disk, a closed pipe) make the run a failure too.
    if (!std::cout.flush()) {
        std::cerr << "vorta-batch: cannot write the standard output\n";
        return 1;
    }
    return status;
}
