#include "run/ensemble.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/errors.hpp"
#include "core/format.hpp"

namespace vorta {

namespace {

// After its first draw the generator's state is a multiple of 2^-29 (a 29-bit
// number times 13967501 is exact in a double, and so is its fractional part);
// from an odd multiple it runs through a full cycle of 2^27 states.
constexpr int GENERATOR_BITS = 29;

// The splitmix64 finaliser: every bit of z reaches every bit of the result.
std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One item that every replica must hold alike, with the name a message gives it.
struct StepItem {
    const char* name;
    double value;
};

// What keeps the replicas of one case in step: the schedule, the sample, the
// steering state and the sizes of the sums.
std::vector<StepItem> step_items(const Run& r, std::size_t merged_values) {
    const Clock& c = r.clock;
    return {{"output number", static_cast<double>(c.NOUT)},
            {"flow time", c.TFLOW},
            {"time step DTM", c.DTM},
            {"next output time", c.TNXOUT},
            {"next sample time", c.TNXSMP},
            {"sample start time", c.TSMPI},
            {"samples", static_cast<double>(c.NSAMPL)},
            {"steady flow time", c.TSTEADY},
            {"moves per mean collision time", static_cast<double>(r.prob.NMVMCT)},
            {"real molecules per simulated one", r.prob.FNUM},
            {"sampling mode", static_cast<double>(r.prob.ISTEADY)},
            {"flow cells", static_cast<double>(r.grid.NCELL)},
            {"surface elements", static_cast<double>(r.geom.NSEL)},
            {"species", static_cast<double>(r.gas.NSPEC)},
            {"sampling sums", static_cast<double>(merged_values)}};
}

// The number of values of every table of sums together.
std::size_t sum_values(const Sums& s) {
    std::size_t n = 0;
    s.for_each_table([&](const auto& t) { n += t.size(); });
    return n;
}

}  // namespace

double replica_start(double seed, int replica) {
    if (replica == 0) return seed;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    const std::uint64_t z = mix64(bits + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(replica));
    const std::uint64_t k = (z >> (64 - GENERATOR_BITS)) | 1u;
    return std::ldexp(static_cast<double>(k), -GENERATOR_BITS);
}

std::string replica_directory(int k) { return "rank-" + fmt::four_digits(k); }

std::string ensemble_of(int count) {
    return "ensemble of " + std::to_string(count) + (count == 1 ? " replica" : " replicas");
}

Ensemble::Ensemble(Replicas& link, std::string restart_dir) : link_(link), dir_(std::move(restart_dir)) {}

void Ensemble::check_in_step(const Run& r) {
    // The smallest and the largest value of every item at once: the smallest
    // of each value and of its negative.
    const std::vector<StepItem> items = step_items(r, sum_values(r.sums));
    std::vector<double> v;
    for (const StepItem& it : items) v.push_back(it.value);
    for (const StepItem& it : items) v.push_back(-it.value);
    link_.minimum(v);
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double lo = v[i], hi = -v[n + i];
        if (lo != hi)
            throw Fatal(std::string("The replicas of the ensemble are out of step: their ") + items[i].name +
                        " ranges from " + fmt::free(lo) + " to " + fmt::free(hi));
    }
}

void Ensemble::wait_for_all() {
    double here = 0;
    link_.minimum({&here, 1});
}

void Ensemble::merge(const Run& r) {
    // The replicas meet at the check: the time until then is spent waiting for the slowest.
    const auto t0 = std::chrono::steady_clock::now();
    check_in_step(r);
    const auto t1 = std::chrono::steady_clock::now();

    // The run's sums in one buffer, summed at once.
    const std::size_t n = sum_values(r.sums);
    buffer_.resize(n);
    std::size_t at = 0;
    r.sums.for_each_table([&](const auto& t) {
        if (t.size() > 0) std::memcpy(buffer_.data() + at, t.data(), t.size() * sizeof(double));
        at += t.size();
    });
    link_.sum(buffer_);

    // The merged sums take the shape of the run's and the values of the buffer.
    if (sum_values(merged_) != n) merged_ = r.sums;
    merged_.NREPL = link_.count();
    at = 0;
    merged_.for_each_table([&](auto& t) {
        if (t.size() > 0) std::memcpy(t.data(), buffer_.data() + at, t.size() * sizeof(double));
        at += t.size();
    });
    wait_seconds_ += std::chrono::duration<double>(t1 - t0).count();
    merge_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    merges_ += 1;
}

MoleculeNumbers Ensemble::molecule_numbers(const Run& r) {
    const MoleculeNumbers own = vorta::molecule_numbers(r);
    double v[] = {own.now, own.at_last_output, own.at_sample_start, own.allowance};
    link_.sum(v);
    return {v[0], v[1], v[2], v[3]};
}

EnsembleCounts run_counts(const Run& r) {
    const Clock& c = r.clock;
    return {static_cast<double>(r.store.NMOL), c.CMOVE, c.CCOLL, c.CREFL, static_cast<double>(c.NSUBS), c.CREAC};
}

EnsembleCounts Ensemble::total_counts(const Run& r) {
    const EnsembleCounts own = run_counts(r);
    double v[] = {own.molecules, own.moves, own.collisions, own.reflections, own.substitutions, own.reactions};
    link_.sum(v);
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void Ensemble::write_restart(Run& r) { vorta::write_restart(r, dir_); }

RestartSet Ensemble::read_restart(Run& r) {
    RestartSet set = vorta::read_restart(r, dir_);
    // A replica stopped while the others were writing the sets of an output is
    // one output behind them: the others go back to their previous set.
    double newest_common = r.clock.NOUT;
    link_.minimum({&newest_common, 1});
    if (r.clock.NOUT > newest_common) {
        set = vorta::read_restart(r, dir_, set.serial);
        set.previous = true;
    }
    check_in_step(r);
    return set;
}

MergedSample::MergedSample(Ensemble& e, Run& r) : e_(e), r_(r) {
    e.merge(r);
    std::swap(r.sums, e.merged_sums());
}

MergedSample::~MergedSample() { std::swap(r_.sums, e_.merged_sums()); }

}  // namespace vorta
