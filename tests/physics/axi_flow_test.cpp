// Axially symmetric flows without collisions that must keep their known
// states: a uniform stream and a gas at rest keep a number density that is
// uniform in radius, with radial weighting, and a disc in a free-molecular
// stream feels the drag of kinetic theory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "collide/collide.hpp"
#include "core/store.hpp"
#include "grid/cells.hpp"
#include "grid/grid_fixtures.hpp"
#include "motion/enter.hpp"
#include "motion/initialise.hpp"
#include "motion/motion_helpers.hpp"
#include "motion/move.hpp"
#include "run/forces.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {

constexpr float STMP = 300.0f;

// An axially symmetric section 0..xlen along the axis and 0..rmax in radius,
// divided nx x ny, with the given side codes (the axis below), for argon.
void axi_section(vorta::Run& r, float xlen, float rmax, int nx, int ny, std::initializer_list<int> sides) {
    empty_section(r, 0.0f, xlen, 0.0f, rmax, nx, ny, 1);
    int k = 0;
    for (int sd : sides) r.prob.IBS[++k] = sd;
    make_gas(r, {{M_ARGON}});
}

// Argon at rest or streaming along the axis at speed u, with or without radial
// weighting of the reference radius of one base cell, and about `molecules`
// simulated molecules: the weights thin the volume of revolution to the share
// (2 a R - a^2) / R^2 of its molecules, a the reference radius and R the outer one.
void axi_stream(vorta::Run& r, float u, float molecules, bool weighting = true) {
    Problem& p = r.prob;
    stream_case(r, 1.0e19f, STMP, u, 0.0f, 1.0f, molecules);
    p.IRWF = weighting ? 1 : 0;
    p.RWREF = p.YMAX / static_cast<float>(p.NDIVY);
    const float a = p.RWREF, R = p.YMAX;
    const float volume = PI * R * R * (p.XMAX - p.XMIN);
    p.FNUM = p.SND * volume * (weighting ? (2.0f * a * R - a * a) / (R * R) : 1.0f) / molecules;
}

// Statistics of a ratio over batches: mean and standard error.
struct Batches {
    std::vector<double> q;
    double mean() const {
        double m = 0;
        for (double x : q) m += x / static_cast<double>(q.size());
        return m;
    }
    double error() const {
        double m = mean(), s = 0;
        for (double x : q) s += (x - m) * (x - m);
        return std::sqrt(s / static_cast<double>(q.size() - 1) / static_cast<double>(q.size()));
    }
};

// Number density [1/m3] of each radial band of base cells from the weighted
// molecules now in the store; and the simulated molecules of each band.
void bands(const vorta::Run& r, std::vector<double>& density, std::vector<double>& count) {
    const Problem& p = r.prob;
    const int ny = p.NDIVY;
    density.assign(static_cast<std::size_t>(ny) + 1, 0.0);
    count.assign(static_cast<std::size_t>(ny) + 1, 0.0);
    const double dr = (p.YMAX - p.YMIN) / ny;
    for (int N = 1; N <= r.store.NMOL; ++N) {
        const float y = r.store.MPOS(POS_Y, N);
        const int j = std::min(ny, static_cast<int>(y / dr) + 1);
        density[static_cast<std::size_t>(j)] += radial_weight_factor(r, y);
        count[static_cast<std::size_t>(j)] += 1.0;
    }
    for (int j = 1; j <= ny; ++j) {
        const double volume = 3.14159265358979 * dr * dr * (2.0 * j - 1.0) * (p.XMAX - p.XMIN);
        density[static_cast<std::size_t>(j)] *= p.FNUM / volume;
    }
}

}  // namespace

// A stream along the axis through an empty section with stream sides, and a
// gas at rest in a closed section (a cylinder of symmetry round it), with and
// without radial weighting: the number density of every radial band stays that
// of the gas (within 4 standard errors of 20 batches), and with weighting the
// number of simulated molecules per band beyond the innermost does not grow
// with the radius. In the closed section with weighting the total weight and
// energy of the molecules wander (every copy and removal is a random step, and
// no stream side holds them), so there the profile is compared with the
// section's mean density, and collisions part the copies that the weighting
// makes; the temperature is checked where it is held (stream sides) or
// conserved (no weighting).
TEST(AxiFlow, DensityUniformInRadiusWithRadialWeighting) {
    struct Case {
        const char* what;
        int sides[4];
        float u;
        bool closed, weighting;
    };
    const Case cases[] = {{"stream", {3, 3, 1, 3}, 600.0f, false, true},
                          {"gas at rest", {2, 2, 1, 2}, 0.0f, true, false},
                          {"gas at rest, weighted", {2, 2, 1, 2}, 0.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vorta::Run r;
        axi_section(r, 0.2f, 0.1f, 10, 10, {c.sides[0], c.sides[1], c.sides[2], c.sides[3]});
        build_grid(r);
        axi_stream(r, c.u, 20000.0f, c.weighting);
        initialise(r);
        const int per_batch = 100, batches = 20;
        auto advance = [&] {
            step(r);
            if (c.closed) collide(r);
        };
        for (int k = 0; k < 2 * per_batch; ++k) advance();
        const int ny = r.prob.NDIVY;
        std::vector<Batches> dens(static_cast<std::size_t>(ny) + 1), mols(static_cast<std::size_t>(ny) + 1);
        std::vector<double> d, n;
        double energy = 0, weight = 0;
        for (int b = 0; b < batches; ++b) {
            std::vector<double> dsum(static_cast<std::size_t>(ny) + 1, 0.0), nsum(dsum);
            for (int k = 0; k < per_batch; ++k) {
                advance();
                bands(r, d, n);
                for (int j = 1; j <= ny; ++j) dsum[j] += d[j] / per_batch, nsum[j] += n[j] / per_batch;
            }
            double reference = r.prob.SND;
            if (c.closed && c.weighting) {
                double weight_sum = 0, volume_sum = 0;
                for (int j = 1; j <= ny; ++j) weight_sum += dsum[j] * (2 * j - 1), volume_sum += 2 * j - 1;
                reference = weight_sum / volume_sum;
            }
            for (int j = 1; j <= ny; ++j) {
                dens[j].q.push_back(dsum[j] / reference);
                mols[j].q.push_back(nsum[j] / nsum[2]);
            }
            for (int N = 1; N <= r.store.NMOL; ++N) {
                const double W = radial_weight_factor(r, r.store.MPOS(POS_Y, N));
                const double du = r.store.MVEL(VEL_U, N) - c.u, v = r.store.MVEL(VEL_V, N),
                             w = r.store.MVEL(VEL_W, N);
                energy += W * (du * du + v * v + w * w), weight += W;
            }
        }
        for (int j = 1; j <= ny; ++j) {
            SCOPED_TRACE("band " + std::to_string(j));
            EXPECT_NEAR(dens[j].mean(), 1.0, 4.0 * dens[j].error());
            EXPECT_LT(4.0 * dens[j].error(), 0.05);
            if (j >= 2 && c.weighting) {
                EXPECT_NEAR(mols[j].mean(), 1.0, 0.15);
            }
        }
        if (!(c.closed && c.weighting)) {
            EXPECT_NEAR(M_ARGON * energy / weight / (3.0 * BOLTZD), STMP, 0.02 * STMP);
        }
        EXPECT_EQ(index_fault(r), "");
    }
}

// A specular disc facing a free-molecular stream along the axis: its drag is
// pi R^2 (2 p(s) - 2 p(-s)), with p(s) = n k T (s e^(-s^2)/sqrt(pi) +
// (1/2 + s^2)(1 + erf s)) the momentum flux onto a face toward which the stream
// moves with speed ratio s; the rim, parallel to the stream, takes no axial
// force. Checked within 4 standard errors of 20 batches.
TEST(AxiFlow, DiscInAFreeMolecularStreamFeelsTheKineticDrag) {
    const float u = 700.0f, R = 0.06f, xd = 0.1f, t = 0.02f;
    vorta::Run r;
    axi_section(r, 0.3f, 0.2f, 15, 10, {3, 3, 1, 3});
    // The disc's outline with the flow on its right: up its downstream face,
    // along its rim, down its upstream face to the axis.
    add_surface(r, {{xd + t, 0.0f}, {xd + t, R}, {xd, R}, {xd, 0.0f}}, 0.0f, 8, 1, -1.0f);
    build_grid(r);
    axi_stream(r, u, 40000.0f);
    initialise(r);
    const float crossing = 0.3f / u;
    while (r.clock.TFLOW < crossing) step(r);

    const double s = u / r.stream.VMP(1);
    auto p = [&](double x) {
        return r.prob.SND * BOLTZD * STMP *
               (x * std::exp(-x * x) / std::sqrt(3.14159265358979) + (0.5 + x * x) * (1.0 + std::erf(x)));
    };
    const double drag = 3.14159265358979 * R * R * 2.0 * (p(s) - p(-s));
    Batches q;
    for (int b = 0; b < 20; ++b) {
        reset_sample(r);
        const float end = r.clock.TFLOW + 0.5f * crossing;
        while (r.clock.TFLOW < end) step(r);
        q.q.push_back(surface_forces(r, 1).drag / drag);
    }
    EXPECT_LT(4.0 * q.error(), 0.05);
    EXPECT_NEAR(q.mean(), 1.0, 4.0 * q.error());
}
