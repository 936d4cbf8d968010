// Ensembles without MPI: the generator starts of the replicas, and the merged
// sample of two identical replicas, which must give the results of one.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/constants.hpp"
#include "core/options.hpp"
#include "core/rng.hpp"
#include "run/ensemble.hpp"
#include "run/new_run.hpp"
#include "run/time_step.hpp"
#include "support/fixtures.hpp"

namespace vorta {
namespace {

// Two replicas that are copies of each other: every sum doubles.
class Twins : public Replicas {
public:
    int count() const override { return 2; }
    int index() const override { return 0; }
    void sum(std::span<double> values) override {
        for (double& v : values) v *= 2;
    }
    void minimum(std::span<double>) override {}
    [[noreturn]] void stop(int status, const std::string& message) override { throw EnsembleStopped(message, status); }
};

TEST(ReplicaStart, ReproducibleAndOnTheGeneratorsFullCycle) {
    EXPECT_EQ(replica_start(Rng::START, 0), Rng::START) << "an ensemble of one is the plain run";
    std::set<double> starts;
    for (int k = 1; k <= 64; ++k) {
        const double x = replica_start(0.25, k);
        EXPECT_EQ(x, replica_start(0.25, k));
        EXPECT_NE(x, replica_start(0.75, k)) << "the seed changes every start";
        // An odd multiple of 2^-29: the generator's states stay odd multiples, never 0.
        const double m = std::ldexp(x, 29);
        EXPECT_EQ(m, std::floor(m));
        EXPECT_EQ(std::fmod(m, 2.0), 1.0);
        starts.insert(x);
    }
    EXPECT_EQ(starts.size(), 64u);
}

TEST(ReplicaStart, SequencesOfTwoReplicasAreUncorrelated) {
    // The correlation of N pairs of independent uniform draws has the standard
    // deviation 1/sqrt(N); allowed: 4 of these.
    constexpr int N = 100000;
    Rng a{replica_start(Rng::START, 1)}, b{replica_start(Rng::START, 2)};
    double sa = 0, sb = 0, sab = 0, saa = 0, sbb = 0;
    for (int i = 0; i < N; ++i) {
        const double x = a.next(), y = b.next();
        sa += x, sb += y, sab += x * y, saa += x * x, sbb += y * y;
    }
    const double cov = sab / N - sa / N * sb / N;
    const double rho = cov / std::sqrt((saa / N - sa / N * sa / N) * (sbb / N - sb / N * sb / N));
    EXPECT_LT(std::fabs(rho), 4 / std::sqrt(static_cast<double>(N)));
}

// Demonstration 1 to its first output, alone or as one of two identical replicas.
struct FirstOutput {
    Run r;
    FirstOutput(Ensemble* e) {
        test::TempDir dir;
        read_options(r.opt, *r.kit);
        prepare_problem(r, read_case(demo_case_path(1)));
        r.display.ITECP = 1;
        build_and_initialise(r);
        while (!time_step(r, e).output) {
        }
    }
};

TEST(Ensemble, TwoIdenticalReplicasGiveTheResultsOfOne) {
    // The merged sample holds twice the sums over twice the samples and flow
    // time: every flow and surface property and every drag is that of one
    // replica, bit for bit (doubling is exact), where one replica's sample
    // suffices for it; the counts of molecule samples and hits are twice those of one.
    Twins twins;
    Ensemble e(twins, "");
    FirstOutput alone(nullptr), pair(&e);
    EXPECT_EQ(e.merged_sums().NREPL, 2);
    EXPECT_EQ(pair.r.results.NSOUT, 2 * alone.r.results.NSOUT);
    const Results &a = alone.r.results, &p = pair.r.results;
    int differ = 0, compared = 0;
    for (int C = a.VAR.lower(1); C <= a.VAR.upper(1); ++C) {
        // A cell whose own sample is too small for a temperature or a collision
        // time may have them in the merged sample.
        if (!(a.VAR(V_SAMPLES, C) > MIN_TTR_SAMPLES && a.VAR(V_MCT, C) < NO_COLLISION_TIME)) continue;
        compared += 1;
        for (int k = a.VAR.lower(0); k <= a.VAR.upper(0); ++k)
            differ += p.VAR(k, C) != (k == V_SAMPLES ? 2 : 1) * a.VAR(k, C);
    }
    EXPECT_GT(compared, a.VAR.extent(1) / 2);
    for (int j = a.VARS.lower(2); j <= a.VARS.upper(2); ++j)
        for (int s = a.VARS.lower(1); s <= a.VARS.upper(1); ++s)
            for (int k = a.VARS.lower(0); k <= a.VARS.upper(0); ++k)
                differ += p.VARS(k, s, j) != (k == VS_HITS ? 2 : 1) * a.VARS(k, s, j);
    EXPECT_EQ(differ, 0) << "flow and surface properties differ";
    for (int s = 1; s <= alone.r.prob.NSURF; ++s) EXPECT_EQ(pair.r.results.DRAG(s), alone.r.results.DRAG(s));
    EXPECT_EQ(pair.r.clock.DTM, alone.r.clock.DTM) << "the steering follows the same results";
}

}  // namespace
}  // namespace vorta
