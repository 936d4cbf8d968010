// Ensembles: K replicas of one case, each with a random sequence of its own,
// run side by side, one process each. At every output their samples are
// merged, so that the results are those of a sample K times as large and the
// same on every replica, and every replica steers its run from them alike:
// the cell intervals, DTM, the approach to steady flow with the molecule
// scaling and the sample resets stay in step.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/run.hpp"
#include "run/restart.hpp"
#include "run/steering.hpp"

namespace vorta {

// The ensemble has stopped: a replica failed (status 1) or was interrupted
// (status 130). The text is that replica's message, the same on every replica.
class EnsembleStopped : public Fatal {
public:
    EnsembleStopped(const std::string& text, int status) : Fatal(text), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// How the replicas of an ensemble reach each other; the front end fills it in.
// Every call is collective: each replica makes the same calls in the same
// order. A call on which another replica has stopped throws EnsembleStopped,
// on every replica still running, with the message of the one that stopped.
class Replicas {
public:
    virtual ~Replicas() = default;
    virtual int count() const = 0;  // replicas in the ensemble
    virtual int index() const = 0;  // this replica, 0 .. count() - 1
    // Replaces every value by its sum over the replicas; every replica receives the same bits.
    virtual void sum(std::span<double> values) = 0;
    // Replaces every value by its smallest value over the replicas.
    virtual void minimum(std::span<double> values) = 0;
    // This replica stops with `status` and `message`: the others learn it at
    // their next call. Throws EnsembleStopped with the message of the lowest
    // replica that stops at this point (this one's, unless a lower one stops too).
    [[noreturn]] virtual void stop(int status, const std::string& message) = 0;
};

// Start of the random generator of replica `replica` of an ensemble whose
// generator start is `seed` (Rng::START unless one is given): replica 0
// starts at the seed itself, so that an ensemble of one replica is the plain
// run; every other replica at a point of the generator's cycle (an odd
// multiple of 2^-29, the lattice the generator's states keep to) that a 64-bit
// mix of the seed's bits and the replica number chooses.
double replica_start(double seed, int replica);

// Name of the directory of replica k's restart files: "rank-0003".
std::string replica_directory(int k);
// "ensemble of 1 replica", "ensemble of 4 replicas".
std::string ensemble_of(int count);

// Counts of the whole ensemble, summed over its replicas.
struct EnsembleCounts {
    double molecules = 0, moves = 0, collisions = 0, reflections = 0, substitutions = 0, reactions = 0;
};
// The counts of one run: NMOL, CMOVE, CCOLL, CREFL, NSUBS, CREAC.
EnsembleCounts run_counts(const Run& r);

// The ensemble's part in the run: merging the samples at an output, the
// molecule numbers and counts of the whole ensemble, keeping the replicas in
// step, and the restart files of each replica in a directory of its own.
class Ensemble {
public:
    // `restart_dir`: where this replica keeps its restart files, relative to
    // its working directory (the working directory when empty).
    Ensemble(Replicas& link, std::string restart_dir);

    Replicas& replicas() { return link_; }
    const std::string& restart_directory() const { return dir_; }

    // Stops every replica with a Fatal that says what differs unless all are at
    // the same point of the same case: the same flow time, schedule, sample,
    // steering state and table sizes. Made after the set-up, after a continue
    // and before every merge.
    void check_in_step(const Run& r);
    // Waits until every replica has come here.
    void wait_for_all();
    // Checks that the replicas are in step, then sums the sampling sums of
    // every replica into merged_sums(), which hold count() replicas' samples (NREPL).
    void merge(const Run& r);
    Sums& merged_sums() { return merged_; }
    // Wall time of the merges so far [s], the time spent before them waiting
    // for the slowest replica [s], and their number.
    double merge_seconds() const { return merge_seconds_; }
    double wait_seconds() const { return wait_seconds_; }
    int merges() const { return merges_; }
    // Values summed by each merge: the size of the ensemble's sums.
    std::size_t merged_values() const { return buffer_.size(); }

    // The counts and the molecule numbers of the whole ensemble now (collective calls).
    EnsembleCounts total_counts(const Run& r);
    MoleculeNumbers molecule_numbers(const Run& r);

    // Writes this replica's restart files in its directory.
    void write_restart(Run& r);
    // Restores this replica from its restart files: the newest output that
    // every replica has complete (a replica stopped in the middle of writing
    // may be one output behind the others), then checks that all are in step.
    RestartSet read_restart(Run& r);

private:
    Replicas& link_;
    std::string dir_;
    std::vector<double> buffer_;
    Sums merged_;
    double merge_seconds_ = 0, wait_seconds_ = 0;
    int merges_ = 0;
};

// While it exists, the ensemble's merged sample stands in for the run's own
// sums, so that the results computed meanwhile are those of every replica.
class MergedSample {
public:
    MergedSample(Ensemble& e, Run& r);
    ~MergedSample();
    MergedSample(const MergedSample&) = delete;
    MergedSample& operator=(const MergedSample&) = delete;

private:
    Ensemble& e_;
    Run& r_;
};

}  // namespace vorta
