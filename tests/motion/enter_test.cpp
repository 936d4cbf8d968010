#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/store.hpp"
#include "motion/enter.hpp"
#include "motion/initialise.hpp"
#include "motion/motion_helpers.hpp"
#include "support/fixtures.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {


// An initialised 1 x 1 section of 10 x 10 base cells with the given sides and
// stream, then emptied, so that only entered molecules are in the store. The
// entry interval is set to a power of two, so that the entry windows of whole
// intervals come out exact.
vorta::Run empty_after_start(std::initializer_list<int> sides, float SVX, float SVY, float molecules = 10000.0f) {
    vorta::Run r;
    make_gas(r, {{M_ARGON, 2}});
    hand_empty_grid(r, 0, 1, 0, 1, 10, 10, sides);
    stream_case(r, 1e20f, 300.0f, SVX, SVY, 1.0f, molecules);
    initialise(r);
    r.store.NMOL = 0;
    reindex(r);
    for (int C = 1; C <= r.grid.NCELL; ++C) r.store.KCELL(COUNT, C) = 0;
    const float tent = std::exp2(std::floor(std::log2(r.clock.TENT)));
    for (std::size_t k = 0; k < r.stream.ENTN.size(); k += 2) r.stream.ENTN.data()[k] *= tent / r.clock.TENT;
    r.clock.TENT = r.clock.TNXENT = tent;
    return r;
}

// One entry interval later: the flow time reaches the next entry time.
void next_interval(vorta::Run& r) {
    r.clock.TFLOW = r.clock.TNXENT;
    enter(r);
}

// Mean of q under the density q exp(-(q - s)^2) on q >= 0 (normal speed ratio
// of the molecules that cross a plane from a stream with inward speed ratio s).
double flux_mean_ratio(double s) {
    double a = 0, b = 0;
    for (int k = 0; k < 200000; ++k) {
        double q = (k + 0.5) * 1e-4;
        double f = q * std::exp(-(q - s) * (q - s));
        a += q * f, b += f;
    }
    return a / b;
}

}  // namespace

// An element that carries 0.25 molecules per interval enters one molecule at
// every fourth interval.
TEST(Enter, QuarterMoleculePerIntervalEntersEveryFourth) {
    vorta::Run r = empty_after_start({3, 2, 2, 2}, 0.0f, 0.0f);
    ASSERT_EQ(r.geom.NENT, 1);
    r.stream.ENTN(PER_INTERVAL, 1, 1) = 0.25f;
    std::vector<int> when;
    for (int k = 1; k <= 16; ++k) {
        int before = r.store.NMOL;
        next_interval(r);
        if (r.store.NMOL > before) {
            EXPECT_EQ(r.store.NMOL, before + 1);
            when.push_back(k);
        }
    }
    EXPECT_EQ(when, (std::vector<int>{4, 8, 12, 16}));
    EXPECT_EQ(r.clock.CENTER, 4.0);
    EXPECT_EQ(index_fault(r), "");
}

// A stream moving away from a side at ten most probable speeds enters nothing there.
// Stream data that are not numbers give no normal speed to accept: the entry
// stops the run after a bounded number of draws instead of drawing for ever. (A
// child process under an alarm runs it, so that endless drawing fails the test.)
TEST(EnterDeathTest, NoAcceptableNormalSpeedStopsTheRun) {
    vorta::Run r = empty_after_start({3, 4, 2, 2}, 300.0f, 0.0f);
    for (int row : {SPEED_RATIO, ACCEPT_B, ACCEPT_C}) r.stream.ENTC(row, 1, 1) = std::nanf("");
    EXPECT_EXIT(
        {
            alarm(60);
            try {
                next_interval(r);
            } catch (const Fatal& e) {
                std::cerr << e.what() << '\n';
                std::exit(1);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "^Stream entry at side 1: no normal speed of species 1 was accepted in 100000 draws \\(inward speed ratio "
        "nan\\)");
}

TEST(Enter, StreamMovingAwayEntersNothing) {
    float vmp = std::sqrt(2.0f * BOLTZ * 300.0f / M_ARGON);
    vorta::Run r = empty_after_start({3, 3, 2, 2}, -10.0f * vmp, 0.0f);
    for (int k = 0; k < 50; ++k) next_interval(r);
    EXPECT_GT(r.store.NMOL, 0);  // through the downstream side, which it moves toward
    for (int N = 1; N <= r.store.NMOL; ++N) ASSERT_GT(r.store.MPOS(POS_X, N), 0.5f);
}

// The entering molecules have the flux-weighted normal speed of the stream (for
// streams at rest, toward and away from the side), the stream's tangential
// velocity and temperature across, rotational energy at the stream temperature;
// they lie on the element inside the flow, in the cell that holds them.
TEST(Enter, FluxWeightedVelocities) {
    for (float s : {0.0f, 1.0f, -1.0f, 4.0f}) {
        float vmp = std::sqrt(2.0f * BOLTZ * 300.0f / M_ARGON);
        vorta::Run r = empty_after_start({3, 2, 2, 2}, s * vmp, 200.0f, 20000.0f);
        double q = 0, q2 = 0, v = 0, v2 = 0, w2 = 0, er = 0, age = 0;
        // Each pass moves its new molecules on from the element through the time
        // since they crossed it, a random part of the window since the last
        // pass; a short entry interval keeps them all in the first column.
        const float window = std::exp2(std::floor(std::log2(0.02f / ((s + 4.0f) * vmp))));
        for (std::size_t k = 0; k < r.stream.ENTN.size(); k += 2)
            r.stream.ENTN.data()[k] *= window / r.clock.TENT;
        r.clock.TENT = r.clock.TNXENT = window;
        while (r.store.NMOL < 20000) next_interval(r);
        const Store& st = r.store;
        int n = st.NMOL;
        for (int N = 1; N <= n; ++N) {
            double qq = st.MVEL(VEL_U, N) / vmp;
            ASSERT_GT(qq, 0.0);
            q += qq, q2 += qq * qq;
            v += st.MVEL(VEL_V, N), v2 += (st.MVEL(VEL_V, N) - 200.0) * (st.MVEL(VEL_V, N) - 200.0);
            w2 += st.MVEL(VEL_W, N) * st.MVEL(VEL_W, N);
            er += st.MVEL(EROT, N);
            // Travelled from the element for a fraction of the window, uniform in [0, 1].
            double f = (st.MPOS(POS_X, N) - r.geom.GTOL) / (st.MVEL(VEL_U, N) * window);
            ASSERT_GE(f, -1e-3);
            ASSERT_LE(f, 1.0 + 1e-3);
            age += f;
            ASSERT_GT(st.MPOS(POS_Y, N), 0.0f);
            ASSERT_LT(st.MPOS(POS_Y, N), 1.0f);
            ASSERT_EQ(st.MIND(CELL, N), 10 * std::min(9, static_cast<int>((st.MPOS(POS_Y, N) + r.geom.GTOL) * 10)) + 1);
        }
        EXPECT_NEAR(age / n, 0.5, 4 * std::sqrt(1.0 / 12.0 / n));
        double qm = q / n, sd = std::sqrt((q2 / n - qm * qm) / n);
        EXPECT_NEAR(qm, flux_mean_ratio(s), 4 * sd) << "s = " << s;
        double kT_m = BOLTZD * 300.0 / M_ARGON;
        EXPECT_NEAR(v / n, 200.0, 4 * std::sqrt(kT_m / n));
        EXPECT_NEAR(v2 / n, kT_m, 4 * kT_m * std::sqrt(2.0 / n));
        EXPECT_NEAR(w2 / n, kT_m, 4 * kT_m * std::sqrt(2.0 / n));
        EXPECT_NEAR(er / n, BOLTZD * 300.0, 4 * BOLTZD * 300.0 / std::sqrt(n));
        EXPECT_EQ(index_fault(r), "");
    }
}

// A long time step enters in one pass the molecules of the whole time since the
// last entry, and the next entry falls due an entry interval later; the
// molecules' clocks lie within half the cell interval of the flow time.
TEST(Enter, CatchesUpSeveralIntervals) {
    vorta::Run r = empty_after_start({3, 3, 3, 3}, 100.0f, 50.0f);
    Clock& c = r.clock;
    float per = 0;
    for (int k = 1; k <= r.geom.NENT; ++k) per += r.stream.ENTN(PER_INTERVAL, 1, k);
    c.TFLOW = 3.5f * c.TENT;
    enter(r);
    EXPECT_FLOAT_EQ(c.TNXENT, 4.5f * c.TENT);
    EXPECT_NEAR(r.store.NMOL, 3.5 * per, r.geom.NENT);
    float h = r.grid.RCELL(HALF_INTERVAL, 1);
    for (int N = 1; N <= r.store.NMOL; ++N) {
        ASSERT_GE(r.store.MTIM(N), c.TFLOW - h);
        ASSERT_LE(r.store.MTIM(N), c.TFLOW + h);
    }
    EXPECT_EQ(index_fault(r), "");
}

// The store grows when entry fills it.
TEST(Enter, GrowsAFullStore) {
    TempDir dir;
    vorta::Run r = empty_after_start({3, 3, 3, 3}, 0.0f, 0.0f, 100.0f);
    ASSERT_EQ(r.store.MNM, 200);
    while (r.store.NMOL < 1000) next_interval(r);
    EXPECT_GE(r.store.MNM, r.store.NMOL);
    EXPECT_EQ(index_fault(r), "");
}
