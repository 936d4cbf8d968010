// Two replicas of a gas at rest in a closed box, one per MPI rank (run under
// mpirun -n 2): their merged samples, their plot files, the scatter of the
// merged result and an ensemble continued from its restart files.
#include <gtest/gtest.h>
#include <mpi.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/mpi_replicas.hpp"
#include "collide/results.hpp"
#include "core/kit.hpp"
#include "run/ensemble.hpp"
#include "run/new_run.hpp"
#include "run/time_step.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

MpiReplicas* mpi = nullptr;  // the ranks of this test program
constexpr double SEED = 0.3183098861837907;

// An ensemble of one, for a replica run alone.
class Alone : public Replicas {
public:
    int count() const override { return 1; }
    int index() const override { return 0; }
    void sum(std::span<double>) override {}
    void minimum(std::span<double>) override {}
    [[noreturn]] void stop(int status, const std::string& message) override { throw EnsembleStopped(message, status); }
};

// A directory that every rank shares, made by rank 0 and removed at the end;
// each rank works in its own subdirectory "replica-<rank>" of it.
class SharedDir {
public:
    SharedDir() {
        std::string path;
        if (mpi->index() == 0) {
            path = (std::filesystem::temp_directory_path() / ("vorta-ensemble-" + std::to_string(::getpid()))).string();
            std::filesystem::create_directories(path);
        }
        int n = static_cast<int>(path.size());
        MPI_Bcast(&n, 1, MPI_INT, 0, MPI_COMM_WORLD);
        path.resize(static_cast<std::size_t>(n));
        MPI_Bcast(path.data(), n, MPI_CHAR, 0, MPI_COMM_WORLD);
        base_ = path;
        old_ = std::filesystem::current_path();
        std::filesystem::create_directories(own());
        std::filesystem::current_path(own());
    }
    ~SharedDir() {
        std::filesystem::current_path(old_);
        MPI_Barrier(MPI_COMM_WORLD);
        std::error_code ec;
        if (mpi->index() == 0) std::filesystem::remove_all(base_, ec);
    }
    std::filesystem::path of(int rank) const { return base_ / ("replica-" + std::to_string(rank)); }
    std::filesystem::path own() const { return of(mpi->index()); }

private:
    std::filesystem::path base_, old_;
};

// The box at rest set up with this rank's generator start, its restart files in `restart_dir`.
void set_up(Run& r, const std::string& restart_dir) {
    r.rng.x = replica_start(SEED, mpi->index());
    prepare_problem_from_data_file(r, test::fixture("box_at_rest.DAT"));
    std::filesystem::create_directories(restart_dir);
    build_and_initialise(r, restart_dir);
}

// Runs until `outputs` more outputs are done.
void run_outputs(Run& r, Ensemble& e, int outputs) {
    for (int k = 0; k < outputs;)
        if (time_step(r, &e).output) ++k;
}

// This rank's replica of the box in an ensemble of every rank, run through
// `outputs` outputs, its restart files in rank-NNNN/.
struct Replica {
    Ensemble ensemble{*mpi, replica_directory(mpi->index())};
    vorta::Run r;
    explicit Replica(int outputs) {
        set_up(r, ensemble.restart_directory());
        run_outputs(r, ensemble, outputs);
    }
};

// Every value of every table of sums, in order.
std::vector<double> values(const Sums& s) {
    std::vector<double> v;
    s.for_each_table([&](const auto& t) { v.insert(v.end(), t.data(), t.data() + t.size()); });
    return v;
}

// The relative standard deviation of the number density over the cells.
double density_scatter(const Run& r) {
    const int n = r.grid.NCELL;
    double s = 0, s2 = 0;
    for (int C = 1; C <= n; ++C) {
        const double x = r.results.VAR(V_ND, C);
        s += x, s2 += x * x;
    }
    const double mean = s / n;
    return std::sqrt((s2 - n * mean * mean) / (n - 1)) / mean;
}

TEST(MpiReplicas, MergedSumsAreTheSumsOfTheReplicasRunAlone) {
    ASSERT_EQ(mpi->count(), 2) << "run under mpirun -n 2";
    SharedDir dir;
    // Each replica alone, with the generator start it has in the ensemble, to its first output.
    Alone alone;
    Ensemble solo(alone, "alone");
    vorta::Run a;
    set_up(a, "alone");
    run_outputs(a, solo, 1);
    std::vector<double> expected = values(solo.merged_sums());
    mpi->sum(expected);

    // The ensemble, to its first output: every value is the sum of the replicas'.
    Replica one(1);
    EXPECT_EQ(one.ensemble.merged_sums().NREPL, 2);
    const std::vector<double> merged = values(one.ensemble.merged_sums());
    ASSERT_EQ(merged.size(), expected.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < merged.size(); ++i) differ += merged[i] != expected[i];
    EXPECT_EQ(differ, 0u) << "of " << merged.size() << " merged sums";
    EXPECT_EQ(one.r.sums.NREPL, 1) << "the run keeps its own sums";
}

TEST(MpiReplicas, ReplicasWriteTheSamePlotFilesAndHalveTheVariance) {
    SharedDir dir;
    Replica four(4);
    const vorta::Run& r = four.r;
    mpi->barrier();

    // Every rank wrote its plot files from the merged sample: the same bytes.
    if (mpi->index() == 0) {
        for (const char* name : {"ZARNFF.TEC", "ZARNSU.TEC"})
            EXPECT_EQ(test::read_text(dir.of(0) / name), test::read_text(dir.of(1) / name)) << name;
    }
    EXPECT_FALSE(test::read_text("ZARNFF.TEC").empty());

    // The scatter of the density of the uniform gas over the cells falls by
    // 1/sqrt(2) from a replica's own sample to the merged one. Each relative
    // standard deviation over M cells is known to 1/sqrt(2M) of itself, so the
    // ratio to about 1/sqrt(M) of itself (5 % for 400 cells); allowed: 4 of these.
    const double merged = density_scatter(r);
    vorta::Run own = r;
    own.display.ITECP = 1;
    compute_results(own);
    double single[] = {density_scatter(own)};
    mpi->sum(single);
    const double ratio = merged / (single[0] / 2);
    const double sd = ratio / std::sqrt(static_cast<double>(r.grid.NCELL));
    EXPECT_NEAR(ratio, 1 / std::sqrt(2.0), 4 * sd)
        << "scatter of the merged " << merged << ", of one replica " << single[0] / 2;
}

TEST(MpiReplicas, ContinuedEnsembleGoesOnAsIfNeverStopped) {
    SharedDir dir;
    // One ensemble runs three outputs through; another continues from the
    // restart files written after the second.
    Replica two(2);
    Ensemble& through = two.ensemble;
    vorta::Run& r = two.r;
    vorta::Run c;
    Ensemble continued(*mpi, through.restart_directory());
    const RestartSet set = continued.read_restart(c);
    EXPECT_FALSE(set.previous);
    EXPECT_EQ(c.clock.NOUT, 2);
    c.display.ITECP = 1;
    run_outputs(r, through, 1);
    run_outputs(c, continued, 1);
    EXPECT_EQ(values(continued.merged_sums()), values(through.merged_sums()));
    EXPECT_EQ(c.clock.TFLOW, r.clock.TFLOW);
    EXPECT_EQ(c.store.NMOL, r.store.NMOL);
}

TEST(MpiReplicas, ReplicasOutOfStepAreStopped) {
    Ensemble e(*mpi, "");
    vorta::Run r;
    r.clock.TFLOW = mpi->index() == 0 ? 1e-4f : 2e-4f;
    try {
        e.check_in_step(r);
        ADD_FAILURE() << "replicas at different flow times went on";
    } catch (const Fatal& f) {
        EXPECT_NE(std::string(f.what()).find("out of step: their flow time ranges from"), std::string::npos)
            << f.what();
    }
}

TEST(MpiReplicas, AStoppingReplicaStopsTheOthersWithItsMessage) {
    // Replica 1 stops while replica 0 merges: both learn replica 1's message.
    try {
        if (mpi->index() == 1) mpi->stop(1, "replica 1: disk full");
        double v[] = {1.0};
        mpi->sum(v);
        ADD_FAILURE() << "the sum went on";
    } catch (const EnsembleStopped& e) {
        EXPECT_EQ(std::string(e.what()), "replica 1: disk full");
        EXPECT_EQ(e.status(), 1);
    }
    // The ranks go on together afterwards.
    double v[] = {1.0};
    mpi->sum(v);
    EXPECT_EQ(v[0], 2.0);
}

}  // namespace
}  // namespace vorta

int main(int argc, char** argv) {
    vorta::MpiReplicas replicas(argc, argv);
    vorta::mpi = &replicas;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
