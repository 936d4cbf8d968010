#include "app/batch_run.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <sys/resource.h>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"
#include "run/forces.hpp"
#include "run/steering.hpp"
#include "run/time_step.hpp"

namespace vorta {

namespace {

// The figures of one output, taken partly before the output step (the sample
// it used and the forces it averaged) and partly after it.
struct Progress {
    double time = 0, moves = 0, collisions = 0, reflections = 0, sep_ratio = 0;
    double reactions = -1;  // reactions since the start (< 0: the gas has none)
    int molecules = 0, substitutions = 0, samples = 0;
    std::vector<double> drag;
};

// The run's counts, or in an ensemble those of all its replicas (a collective call).
EnsembleCounts counts(const Run& r, Ensemble* ensemble) {
    return ensemble ? ensemble->total_counts(r) : run_counts(r);
}

// A running count kept in floating point, as a whole number.
long long count(double x) { return std::llround(x); }

// "1 output interval", "2 output intervals".
std::string intervals(int k) { return std::to_string(k) + (k == 1 ? " output interval" : " output intervals"); }

// A number in general notation with d significant digits, without the blanks of its field.
std::string num(double x, int d = 5) {
    std::string s = fmt::general(x, 24, d);
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? s : s.substr(a, b - a + 1);
}

std::string progress_line(const Progress& p, int iaxi) {
    std::ostringstream s;
    s << "time " << fmt::general(p.time, 13, 6) << " s  molecules " << p.molecules << "  moves "
      << count(p.moves) << "  collisions " << count(p.collisions) << "  reflections " << count(p.reflections)
      << "  substitutions " << p.substitutions << "  worst sep/mfp "
      << fmt::general(p.sep_ratio, 10, 3) << "  samples " << p.samples;
    if (p.reactions >= 0) s << "  reactions " << count(p.reactions);
    for (std::size_t i = 0; i < p.drag.size(); ++i)
        s << "  drag " << i + 1 << ' ' << fmt::general(p.drag[i], 12, 5) << (iaxi == 1 ? " N" : " N/m");
    return s.str();
}

std::string csv_row(const Progress& p) {
    std::ostringstream s;
    s.precision(9);
    s << p.time << ',' << p.molecules << ',' << count(p.moves) << ',' << count(p.collisions) << ','
      << count(p.reflections) << ',' << p.substitutions << ',' << p.sep_ratio << ','
      << p.samples;
    if (p.reactions >= 0) s << ',' << count(p.reactions);
    for (double d : p.drag) s << ',' << d;
    return s.str();
}

// Writes one line to the CSV file and passes it on to the system at once, so that
// a full disk stops the run at the row that did not fit.
void write_csv_line(std::ofstream& csv, const std::string& path, const std::string& line) {
    errno = 0;
    csv << line << '\n' << std::flush;
    if (!csv) throw Fatal("Cannot write the CSV file " + path + ": " + system_reason(errno));
}

// The output intervals for which the flow has been steady, after an output that
// followed `before` of them: they count from TSTEADY on and, with steady
// sampling, from the last sample reset, so that the last output's sample holds
// every one of them.
int steady_outputs(const Run& r, int before) {
    const Clock& c = r.clock;
    bool restarted = r.prob.ISTEADY == 1 && c.TSMPI == c.TFLOW;
    return c.TFLOW > c.TSTEADY && !restarted ? before + 1 : 0;
}

// The line saying why the run stopped; `done` is the flow time of the last whole step.
std::string stop_line(const Run& r, const BatchLimits& lim, StopReason why, float done) {
    const Clock& c = r.clock;
    std::string s = "Run stopped: ";
    switch (why) {
    case StopReason::steady:
        s += "the flow has been steady for " + intervals(lim.steady_outputs);
        if (r.prob.ISTEADY == 1)
            s += "; the last output used " + std::to_string(r.results.NSOUT) + " samples taken since flow time " +
                 num(c.TSMPI) + " s";
        break;
    case StopReason::outputs:
        s += intervals(lim.outputs) + " done (--outputs " + std::to_string(lim.outputs) + ")";
        break;
    case StopReason::time:
        s += "the flow time has reached " + num(c.TFLOW) + " s (--time " + num(lim.time, 6) + ")";
        break;
    case StopReason::time_limit:
        s += "time limit: the flow time has reached its limit of " + num(c.TSTOP) + " s";
        break;
    case StopReason::interrupted:
        s += "interrupted (Ctrl-C) at flow time " + num(done, 6) + " s";
        break;
    }
    return s;
}

// Processor time of this process so far, user and system [s]: the measure of
// work on a machine shared with other programs, where wall time is not.
double cpu_seconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// The total drag of the body at one output, with the wall time and flow time
// [s] at which it was reached.
struct DragPoint {
    double wall, time, drag;
};

// The first output from which on the total drag stayed within DRAG_SETTLED of
// the last output's, or null when there was no output.
const DragPoint* drag_settled(const std::vector<DragPoint>& history) {
    if (history.empty()) return nullptr;
    const double last = history.back().drag, band = DRAG_SETTLED * std::fabs(last);
    std::size_t k = history.size() - 1;
    while (k > 0 && std::fabs(history[k - 1].drag - last) <= band) --k;
    return &history[k];
}

}  // namespace

std::string expected_stop(const Run& r, const BatchLimits& lim) {
    const Clock& c = r.clock;
    std::string s = "expected stop: ";
    // The earliest flow time at which a limit may stop the run, for the comparison with TSTOP.
    double first = 0;
    if (lim.outputs < 0 && lim.time < 0) {
        // The last of the steady output intervals ends at least that many less
        // one after the flow has become steady (the first one may end at once).
        first = earliest_steady_time(r) + static_cast<float>(lim.steady_outputs - 1) * c.DTOUT;
        s += "when the flow has been steady for " + intervals(lim.steady_outputs) +
             ", at the earliest after flow time " + num(first) + " s";
    } else {
        double at_outputs = lim.outputs >= 0 ? lim.outputs * static_cast<double>(c.DTOUT) : 0;
        if (lim.outputs >= 0)
            s += "after " + intervals(lim.outputs) + ", at flow time about " + num(at_outputs) + " s";
        if (lim.outputs >= 0 && lim.time >= 0) s += ", or ";
        if (lim.time >= 0) s += "at flow time " + num(lim.time, 6) + " s";
        if (lim.outputs >= 0 && lim.time >= 0) s += ", whichever comes first";
        first = lim.outputs < 0 ? lim.time : lim.time < 0 ? at_outputs : std::min(at_outputs, lim.time);
    }
    if (first >= c.TSTOP) s += "; the time limit, flow time " + num(c.TSTOP) + " s, may come first";
    return s;
}

StopReason run_batch(Run& r, const BatchLimits& lim, Ensemble* ensemble) {
    // The CSV file and its header: a file that cannot be written stops the run
    // before its first step.
    std::ofstream csv;
    if (!lim.csv.empty()) {
        errno = 0;
        csv.open(lim.csv, std::ios::trunc);
        if (!csv) throw Fatal("Cannot create the CSV file " + lim.csv + ": " + system_reason(errno));
        std::string header = "time,molecules,moves,collisions,reflections,substitutions,worst_sep_ratio,samples";
        if (r.gas.NREAC > 0) header += ",reactions";
        for (int s = 1; s <= r.prob.NSURF; ++s) header += ",drag_" + std::to_string(s);
        write_csv_line(csv, lim.csv, header);
    }

    // The time loop: one progress line and CSV row per output; the limits are
    // tested after every step, Ctrl-C at the start of the next.
    const Clock& c = r.clock;
    const EnsembleCounts start = counts(r, ensemble);
    const double moves0 = c.CMOVE, colls0 = c.CCOLL;  // this replica's own
    int outputs = 0, steady = 0;
    float done = c.TFLOW;
    StopReason why = StopReason::time_limit;
    std::vector<DragPoint> drags;
    auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = cpu_seconds();
    for (;;) {
        StepReport rep;
        try {
            rep = time_step(r, ensemble);
        } catch (const Closed&) {
            // The other replicas stop at their next merge.
            if (ensemble) ensemble->replicas().stop(130, stop_line(r, lim, StopReason::interrupted, done));
            why = StopReason::interrupted;
            break;
        }
        done = c.TFLOW;
        if (rep.output) {
            Progress p;
            p.samples = r.results.NSOUT;
            p.drag.assign(static_cast<std::size_t>(r.prob.NSURF), 0.0);
            ++outputs;
            p.time = c.TFLOW;
            const EnsembleCounts now = counts(r, ensemble);
            p.molecules = static_cast<int>(now.molecules);
            p.moves = now.moves;
            p.collisions = now.collisions;
            p.reflections = now.reflections;
            p.substitutions = static_cast<int>(now.substitutions);
            p.sep_ratio = c.WCSMFP;
            if (r.gas.NREAC > 0) p.reactions = now.reactions;
            for (int s = 1; s <= r.prob.NSURF; ++s) p.drag[static_cast<std::size_t>(s - 1)] = r.results.DRAG(s);
            double total = 0;
            for (double d : p.drag) total += d;
            drags.push_back({std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), c.TFLOW,
                             total});
            r.kit->text(0, 0, progress_line(p, r.prob.IAXI));
            r.kit->end_line();
            if (csv.is_open()) write_csv_line(csv, lim.csv, csv_row(p));
            steady = steady_outputs(r, steady);
        }
        if (lim.outputs >= 0 && outputs >= lim.outputs) {
            why = StopReason::outputs;
            break;
        }
        if (lim.time >= 0 && c.TFLOW >= lim.time) {
            why = StopReason::time;
            break;
        }
        if (lim.outputs < 0 && lim.time < 0 && steady >= lim.steady_outputs) {
            why = StopReason::steady;
            break;
        }
        if (rep.finished) {
            why = StopReason::time_limit;
            break;
        }
    }

    // Why the run stopped, then the totals: per second of wall time and, what a
    // shared machine does not distort, per second of processor time.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const EnsembleCounts end = counts(r, ensemble);
    std::cout << stop_line(r, lim, why, done) << '\n';
    std::cout << "wall time: " << fmt::fixed(wall, 0, 2) << " s\n";
    double w = wall > 0 ? wall : 1e-9;
    std::cout << "molecule moves per second: " << static_cast<long long>((end.moves - start.moves) / w) << '\n';
    std::cout << "collisions per second: " << static_cast<long long>((end.collisions - start.collisions) / w) << '\n';
    // Processor time is this process's own: its rates count this replica's moves.
    double cpu = cpu_seconds() - cpu0;
    std::cout << "CPU time: " << fmt::fixed(cpu, 0, 2) << " s\n";
    double u = cpu > 0 ? cpu : 1e-9;
    std::cout << "molecule moves per CPU second: " << static_cast<long long>((c.CMOVE - moves0) / u) << '\n';
    std::cout << "collisions per CPU second: " << static_cast<long long>((c.CCOLL - colls0) / u) << '\n';
    if (const DragPoint* d = drag_settled(drags); d != nullptr && r.prob.NSURF > 0)
        std::cout << "drag within 1 % of its final value from wall time " << fmt::fixed(d->wall, 0, 2)
                  << " s (flow time " << num(d->time) << " s)\n";
    if (ensemble && ensemble->merges() > 0) {
        // What the merges of the samples cost, beside the wall time per output.
        const double k = ensemble->merges();
        std::cout << ensemble_of(ensemble->replicas().count()) << ": wall time per output "
                  << fmt::fixed(outputs > 0 ? wall / outputs : 0.0, 0, 4) << " s, merge time per output "
                  << fmt::fixed(ensemble->merge_seconds() / k, 0, 6) << " s (" << ensemble->merged_values()
                  << " values), waiting for the slowest replica " << fmt::fixed(ensemble->wait_seconds() / k, 0, 6)
                  << " s\n";
    }
    return why;
}

}  // namespace vorta
