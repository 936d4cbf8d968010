#include "app/batch_run.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"
#include "run/forces.hpp"
#include "run/time_step.hpp"

namespace vorta {

namespace {

std::atomic<bool> g_interrupted{false};
extern "C" void on_interrupt(int) { g_interrupted = true; }

// The figures of one output, taken partly before the output step (the sample
// it used and the forces it averaged) and partly after it.
struct Progress {
    double time = 0, moves = 0, collisions = 0, reflections = 0, sep_ratio = 0;
    int molecules = 0, substitutions = 0, samples = 0;
    std::vector<double> drag;
};

// A running count kept in floating point, as a whole number.
long long count(double x) { return std::llround(x); }

std::string progress_line(const Progress& p, int iaxi) {
    std::ostringstream s;
    s << "time " << fmt::general(p.time, 13, 6) << " s  molecules " << p.molecules << "  moves "
      << count(p.moves) << "  collisions " << count(p.collisions) << "  reflections " << count(p.reflections)
      << "  substitutions " << p.substitutions << "  worst sep/mfp "
      << fmt::general(p.sep_ratio, 10, 3) << "  samples " << p.samples;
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
    for (double d : p.drag) s << ',' << d;
    return s.str();
}

}  // namespace

void run_batch(Run& r, const BatchLimits& lim) {
    std::ofstream csv;
    if (!lim.csv.empty()) {
        csv.open(lim.csv, std::ios::trunc);
        if (!csv) throw Fatal("Cannot create the CSV file " + lim.csv);
        csv << "time,molecules,moves,collisions,reflections,substitutions,worst_sep_ratio,samples";
        for (int s = 1; s <= r.prob.NSURF; ++s) csv << ",drag_" << s;
        csv << '\n';
    }

    g_interrupted = false;
    auto old_handler = std::signal(SIGINT, on_interrupt);
    const Clock& c = r.clock;
    double moves0 = c.CMOVE, colls0 = c.CCOLL;
    int outputs = 0, steady = 0;
    auto t0 = std::chrono::steady_clock::now();

    for (;;) {
        StepReport rep = time_step(r);
        if (rep.output) {
            Progress p;
            p.samples = r.results.NSOUT;
            p.drag.assign(static_cast<std::size_t>(r.prob.NSURF), 0.0);
            ++outputs;
            p.time = c.TFLOW;
            p.molecules = r.store.NMOL;
            p.moves = c.CMOVE;
            p.collisions = c.CCOLL;
            p.reflections = c.CREFL;
            p.substitutions = c.NSUBS;
            p.sep_ratio = c.WCSMFP;
            for (int s = 1; s <= r.prob.NSURF; ++s) p.drag[static_cast<std::size_t>(s - 1)] = r.results.DRAG(s);
            r.kit->text(0, 0, progress_line(p, r.prob.IAXI));
            r.kit->end_line();
            if (csv) csv << csv_row(p) << '\n' << std::flush;
            if (c.TFLOW > c.TSTEADY) ++steady;
        }
        if (rep.finished || g_interrupted) break;
        if (lim.outputs >= 0 && outputs >= lim.outputs) break;
        if (lim.time >= 0 && c.TFLOW >= lim.time) break;
        if (lim.outputs < 0 && lim.time < 0 && steady >= lim.steady_outputs) break;
    }
    std::signal(SIGINT, old_handler);

    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (g_interrupted) std::cout << "Run interrupted at flow time " << fmt::general(c.TFLOW, 13, 6) << " s\n";
    std::cout << "wall time: " << fmt::fixed(wall, 0, 2) << " s\n";
    double w = wall > 0 ? wall : 1e-9;
    std::cout << "molecule moves per second: " << static_cast<long long>((c.CMOVE - moves0) / w) << '\n';
    std::cout << "collisions per second: " << static_cast<long long>((c.CCOLL - colls0) / w) << '\n';
}

}  // namespace vorta
