// Forces on a surface as the force panel shows them: drag along the stream,
// lift across it (anticlockwise), and the moment about the origin (clockwise),
// from the momentum that molecules reflected by the surface have given it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.hpp"
#include "motion/motion_helpers.hpp"
#include "motion/reflect.hpp"
#include "run/forces.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {

constexpr float V = 800.0f;      // beam speed [m/s]
constexpr float FNUM = 1.0e15f;  // real molecules per simulated molecule
constexpr float SPAN = 1.0e-3f;  // sampling time [s]

// A horizontal plate from (1, 0) to (0, 0), the flow above it, with the given
// temperature code, hit from above by `hits` molecules of a beam moving at V
// along the stream direction theta; molecule i hits at x = (i + 0.5)/hits. The
// sample spans SPAN, the stream is the beam.
vorta::Run beam_on_plate(float theta, float code, int hits) {
    vorta::Run r;
    make_gas(r, {{M_ARGON}});
    make_store(r, 4, 1);
    make_element(r, 1.0f, 0.0f, 0.0f, 0.0f, code);
    r.store.NMOL = 1;
    r.store.MIND(CELL, 1) = 1;
    const float ux = V * std::cos(theta), uy = V * std::sin(theta);
    for (int i = 0; i < hits; ++i) {
        r.store.MPOS(POS_X, 1) = (static_cast<float>(i) + 0.5f) / static_cast<float>(hits);
        r.store.MPOS(POS_Y, 1) = 1e-6f;
        r.store.MVEL(VEL_U, 1) = ux;
        r.store.MVEL(VEL_V, 1) = uy;
        r.store.MVEL(VEL_W, 1) = 0.0f;
        reflect_plane(r, 1, 1);
    }
    r.prob.SVX = ux;
    r.prob.SVY = uy;
    r.prob.FNUM = FNUM;
    r.stream.SSPEED = V;
    r.clock.TSMPI = 0.0f;
    r.clock.TFLOW = SPAN;
    return r;
}

constexpr double DEG = 3.14159265358979 / 180.0;

}  // namespace

// A specular plate: each molecule gives the plate 2 m V |sin theta| downwards,
// at its hit point x. Drag = that force along the stream, lift = along the
// stream turned anticlockwise; the moment of a downward push right of the
// origin is clockwise (positive). A stream straight down has no lift; one
// sloping down to the right pushes the plate down and back, so its lift
// (anticlockwise of the stream) is negative, and one sloping down to the left
// has positive lift.
TEST(SurfaceForces, SpecularPlateAtEveryStreamAngle) {
    const int hits = 100;
    for (double deg : {-90.0, -30.0, -60.0, -150.0, -120.0}) {
        const double th = deg * DEG;
        vorta::Run r = beam_on_plate(static_cast<float>(th), -1.0f, hits);
        SurfaceForces f = surface_forces(r, 1);
        ASSERT_TRUE(f.valid);
        const double rate = FNUM / SPAN;
        const double push = 2.0 * M_ARGON * V * std::sin(th);  // y momentum per hit (negative: downwards)
        const double drag = rate * hits * push * std::sin(th);
        const double lift = rate * hits * push * std::cos(th);
        const double moment = -rate * hits * push * 0.5;  // mean lever arm 0.5 m
        SCOPED_TRACE("stream angle " + std::to_string(deg));
        EXPECT_NEAR(f.drag, drag, 1e-4 * std::fabs(drag));
        EXPECT_GT(f.drag, 0.0);
        EXPECT_NEAR(f.lift, lift, 1e-4 * rate * hits * std::fabs(push));
        if (deg > -90.0) {
            EXPECT_LT(f.lift, 0.0);
        } else if (deg < -90.0) {
            EXPECT_GT(f.lift, 0.0);
        }
        EXPECT_NEAR(f.moment, moment, 1e-4 * std::fabs(moment));
        EXPECT_GT(f.moment, 0.0);
    }
}

// A diffuse plate at 300 K: each molecule gives up its whole incident momentum
// and takes back, on average, c = sqrt(pi k T / 2m) along the normal (a
// flux-weighted half-Maxwellian) and nothing along the plate. So per hit
// drag = m V - m c sin(theta) and lift = -m c cos(theta), checked within 4
// standard deviations of the re-emitted momenta (normal variance
// (2 - pi/2) kT/m, tangential kT/m per molecule).
TEST(SurfaceForces, DiffusePlateAtEveryStreamAngle) {
    const int hits = 20000;
    const double T = 300.0, pi = 3.14159265358979;
    const double c = std::sqrt(pi * BOLTZD * T / (2.0 * M_ARGON));
    const double var_n = (2.0 - pi / 2.0) * BOLTZD * T / M_ARGON, var_t = BOLTZD * T / M_ARGON;
    for (double deg : {-90.0, -30.0, -150.0}) {
        const double th = deg * DEG, sn = std::sin(th), cs = std::cos(th);
        vorta::Run r = beam_on_plate(static_cast<float>(th), static_cast<float>(T), hits);
        SurfaceForces f = surface_forces(r, 1);
        const double k = FNUM / SPAN * hits * M_ARGON;  // force per unit of mean momentum per hit
        const double sd_drag = std::sqrt((sn * sn * var_n + cs * cs * var_t) / hits);
        const double sd_lift = std::sqrt((cs * cs * var_n + sn * sn * var_t) / hits);
        const double sd_moment = std::sqrt(var_n / 3.0 / hits);  // lever arms uniform on (0, 1)
        SCOPED_TRACE("stream angle " + std::to_string(deg));
        EXPECT_NEAR(f.drag, k * (V - c * sn), 4.0 * k * sd_drag);
        EXPECT_NEAR(f.lift, -k * c * cs, 4.0 * k * sd_lift);
        // Downward push (V |sin| + c per hit) at the mean lever arm 0.5 m: clockwise.
        EXPECT_NEAR(f.moment, 0.5 * k * (c - V * sn), 4.0 * k * sd_moment);
    }
}

// A vertical wall from (1, 0) to (1, 2), the flow to its right, hit at height
// 1.5 by a molecule moving left: the wall is pushed to the left above the
// origin, an anticlockwise (negative) moment of 1.5 times the push.
TEST(SurfaceForces, ReflectionWithALeverArm) {
    vorta::Run r;
    make_gas(r, {{M_ARGON}});
    make_store(r, 4, 1);
    make_element(r, 1.0f, 0.0f, 1.0f, 2.0f, -1.0f);
    r.store.NMOL = 1;
    r.store.MIND(CELL, 1) = 1;
    r.store.MPOS(POS_X, 1) = 1.0f + 1e-6f;
    r.store.MPOS(POS_Y, 1) = 1.5f;
    r.store.MVEL(VEL_U, 1) = -300.0f;
    reflect_plane(r, 1, 1);
    const double push = -2.0 * M_ARGON * 300.0;
    EXPECT_NEAR(r.sums.SFORCE(FORCE_X, 1), push, 1e-6 * std::fabs(push));
    EXPECT_NEAR(r.sums.SFORCE(FORCE_Y, 1), 0.0, 1e-9 * std::fabs(push));
    EXPECT_NEAR(r.sums.SFORCE(MOMENT, 1), 1.5 * push, 1e-6 * std::fabs(push));
}

// No forces before a sample has any length or when the stream is at rest.
TEST(SurfaceForces, NotValidWithoutSampleOrStream) {
    vorta::Run r = beam_on_plate(static_cast<float>(-45.0 * DEG), -1.0f, 1);
    r.clock.TFLOW = r.clock.TSMPI;
    EXPECT_FALSE(surface_forces(r, 1).valid);
    r.clock.TFLOW = SPAN;
    r.stream.SSPEED = 0.0f;
    EXPECT_FALSE(surface_forces(r, 1).valid);
}
