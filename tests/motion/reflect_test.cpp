#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "motion/motion_helpers.hpp"
#include "motion/reflect.hpp"

using namespace vorta;
using namespace vorta::test;

namespace {


// A run with one molecule at (x, y) moving with (u, v, w), one element and sums.
vorta::Run one_molecule(std::initializer_list<SpeciesSpec> gas, float u, float v, float w, float x = 0.5f,
                        float y = 0.0f) {
    vorta::Run r;
    make_gas(r, gas);
    make_store(r, 4, 1);
    r.store.NMOL = 1;
    r.store.MPOS(POS_X, 1) = x;
    r.store.MPOS(POS_Y, 1) = y;
    r.store.MVEL(VEL_U, 1) = u;
    r.store.MVEL(VEL_V, 1) = v;
    r.store.MVEL(VEL_W, 1) = w;
    r.store.MIND(CELL, 1) = 1;
    return r;
}

struct Mean {
    double s = 0, s2 = 0;
    long n = 0;
    void add(double x) { s += x, s2 += x * x, ++n; }
    double mean() const { return s / n; }
    double var() const { return s2 / n - mean() * mean(); }
    double sd_of_mean() const { return std::sqrt(var() / n); }
};

}  // namespace

// A specular element reverses the normal component and keeps the tangential and
// out-of-plane ones, on elements of any orientation; a molecule along the
// normal adds 2 m |v_n| to the normal-momentum sum. Codes 0 and -1.49 are specular.
TEST(ReflectPlane, SpecularReversesTheNormalComponent) {
    struct Case {
        float x1, y1, x2, y2, Ts;
    };
    for (Case c : {Case{1, 0, 0, 0, -1.0f}, Case{0, 0, 1, 1, 0.0f}, Case{0.3f, 0.9f, 0.1f, -0.4f, -1.49f},
                   Case{0, 1, 0, 0, -0.5f}}) {
        vorta::Run r = one_molecule({{M_ARGON}}, 0, 0, 0);
        make_element(r, c.x1, c.y1, c.x2, c.y2, c.Ts);
        float nx = r.geom.SEL(NORMAL_X, 1), ny = r.geom.SEL(NORMAL_Y, 1);
        // Along the normal, into the surface.
        r.store.MVEL(VEL_U, 1) = -300.0f * nx;
        r.store.MVEL(VEL_V, 1) = -300.0f * ny;
        r.store.MVEL(VEL_W, 1) = 0;
        reflect_plane(r, 1, 1);
        EXPECT_NEAR(r.store.MVEL(VEL_U, 1), 300.0f * nx, 1e-3f);
        EXPECT_NEAR(r.store.MVEL(VEL_V, 1), 300.0f * ny, 1e-3f);
        EXPECT_NEAR(r.sums.SSUM(S_NORMAL, 1, 1), 2.0 * M_ARGON * 300.0, 1e-6 * M_ARGON * 300.0);
        EXPECT_EQ(r.sums.SSUM(S_HITS, 1, 1), 1.0);
        EXPECT_NEAR(r.sums.SSUM(S_INCIDENT, 1, 1) + r.sums.SSUM(S_REFLECTED, 1, 1), 0.0,
                    1e-6 * r.sums.SSUM(S_INCIDENT, 1, 1));
        // Net force on the surface is 2 m v_n along -n.
        EXPECT_NEAR(r.sums.SFORCE(FORCE_X, 1), -2.0 * M_ARGON * 300.0 * nx, 1e-5 * M_ARGON * 300.0);
        EXPECT_NEAR(r.sums.SFORCE(FORCE_Y, 1), -2.0 * M_ARGON * 300.0 * ny, 1e-5 * M_ARGON * 300.0);

        // Oblique: tangential and third components kept, speed kept.
        r.store.MVEL(VEL_U, 1) = -200.0f * nx + 150.0f * ny;
        r.store.MVEL(VEL_V, 1) = -200.0f * ny - 150.0f * nx;
        r.store.MVEL(VEL_W, 1) = 77.0f;
        reflect_plane(r, 1, 1);
        float u = r.store.MVEL(VEL_U, 1), v = r.store.MVEL(VEL_V, 1);
        EXPECT_NEAR(u * nx + v * ny, 200.0f, 1e-3f);
        EXPECT_NEAR(u * ny - v * nx, 150.0f, 1e-3f);
        EXPECT_EQ(r.store.MVEL(VEL_W, 1), 77.0f);
        EXPECT_NEAR(r.sums.SSUM(S_TANGENT, 1, 1), 0.0, 1e-9 * M_ARGON);
    }
}

// A diffuse surface at rest re-emits the flux-weighted half-Maxwellian of its
// temperature: normal speeds with mean b sqrt(pi)/2 and all positive, tangential
// and out-of-plane components with mean 0 and variance b^2/2, rotational energy
// with mean kT; whatever the incident velocity. A moving surface shifts the
// tangential and out-of-plane means by its speeds.
TEST(ReflectPlane, DiffuseEmitsTheFluxWeightedHalfMaxwellian) {
    const float Ts = 500.0f;
    for (float VT : {0.0f, 120.0f}) {
        vorta::Run r = one_molecule({{M_ARGON, 2}}, 0, 0, 0);
        make_element(r, 1, 1, 0, 0, Ts, VT, -2 * VT);
        float nx = r.geom.SEL(NORMAL_X, 1), ny = r.geom.SEL(NORMAL_Y, 1);
        double b = std::sqrt(2.0 * BOLTZD * Ts / M_ARGON);
        Mean vn, vt, w, erot;
        const int n = 200000;
        for (int k = 0; k < n; ++k) {
            r.store.MVEL(VEL_U, 1) = -500.0f * nx + 100.0f * ny;
            r.store.MVEL(VEL_V, 1) = -500.0f * ny - 100.0f * nx;
            r.store.MVEL(VEL_W, 1) = 50.0f;
            r.store.MVEL(EROT, 1) = 1e-21f;
            reflect_plane(r, 1, 1);
            float u = r.store.MVEL(VEL_U, 1), v = r.store.MVEL(VEL_V, 1);
            float un = u * nx + v * ny;
            ASSERT_GE(un, 0.0f);
            vn.add(un);
            vt.add(u * ny - v * nx);
            w.add(r.store.MVEL(VEL_W, 1));
            erot.add(r.store.MVEL(EROT, 1));
        }
        EXPECT_NEAR(vn.mean(), b * std::sqrt(PI) / 2, 4 * vn.sd_of_mean());
        EXPECT_NEAR(vn.var(), b * b * (1 - PI / 4), 0.02 * b * b);
        EXPECT_NEAR(vt.mean(), VT, 4 * vt.sd_of_mean());
        EXPECT_NEAR(w.mean(), -2 * VT, 4 * w.sd_of_mean());
        EXPECT_NEAR(vt.var(), b * b / 2, 0.02 * b * b / 2);
        EXPECT_NEAR(w.var(), b * b / 2, 0.02 * b * b / 2);
        EXPECT_NEAR(erot.mean(), BOLTZD * Ts, 4 * erot.sd_of_mean());
        // The number of hits and the incident normal momentum are summed exactly.
        EXPECT_EQ(r.sums.SSUM(S_HITS, 1, 1), n);
        EXPECT_NEAR(r.sums.SSUM(S_NORMAL, 1, 1) - M_ARGON * vn.s, n * M_ARGON * 500.0, n * M_ARGON * 500.0 * 1e-4);
    }
}

// Vibrational levels of diffusely re-emitted molecules follow the surface temperature.
TEST(ReflectPlane, DiffuseDrawsVibrationalLevelsAtTheSurfaceTemperature) {
    const float Ts = 2000.0f, theta = 2000.0f;
    vorta::Run r = one_molecule({{M_ARGON, 2, theta}}, 0, -100.0f, 0);
    make_element(r, 1, 0, 0, 0, Ts);
    Mean level;
    for (int k = 0; k < 100000; ++k) {
        r.store.MVEL(VEL_V, 1) = -100.0f;
        reflect_plane(r, 1, 1);
        level.add(r.store.MVIB(1, 1));
    }
    double expect = 1.0 / (std::exp(theta / Ts) - 1.0);  // harmonic oscillator mean level
    EXPECT_NEAR(level.mean(), expect, 4 * level.sd_of_mean());
}

// An adiabatic element re-emits a monatomic molecule at T = E / 2k of the mean
// incident energy per molecule, so that on average the reflected molecules carry
// away the energy brought in: no heat transfer.
TEST(ReflectPlane, AdiabaticReEmitsTheIncidentEnergy) {
    vorta::Run r = one_molecule({{M_ARGON}}, 0, -700.0f, 300.0f);
    make_element(r, 1, 0, 0, 0, -2.0f);
    double E = 0.5 * M_ARGON * (700.0 * 700.0 + 300.0 * 300.0);
    reflect_plane(r, 1, 1);
    EXPECT_DOUBLE_EQ(r.sums.SADIA(ADIA_DOF, 1), 4.0);
    EXPECT_NEAR(r.sums.SADIA(ADIA_ENERGY, 1), E, 1e-6 * E);
    // Many hits with the same incident energy: the reflected energy balances it.
    for (int k = 0; k < 100000; ++k) {
        r.store.MVEL(VEL_U, 1) = 0;
        r.store.MVEL(VEL_V, 1) = -700.0f;
        r.store.MVEL(VEL_W, 1) = 300.0f;
        reflect_plane(r, 1, 1);
    }
    double in = r.sums.SSUM(S_INCIDENT, 1, 1), out = -r.sums.SSUM(S_REFLECTED, 1, 1);
    EXPECT_NEAR(out / in, 1.0, 0.01);
}

// In axially symmetric flow the velocity is turned into the frame of the hit
// point; a specular hit on a cylinder reverses the radial component there. Only
// the axial force is summed, with the weight.
TEST(ReflectAxi, TurnsIntoTheHitFrameAndSumsOnlyTheAxialForce) {
    // Cylinder of radius 1 facing the axis: element from (0,1) to (1,1), normal (0,-1).
    vorta::Run r = one_molecule({{M_ARGON}}, 10.0f, 0.0f, 200.0f, 0.5f, 0.9f);
    make_element(r, 0, 1, 1, 1, -1.0f);
    // The molecule started at radius 0.9 in the meridian plane, moving purely
    // circumferentially; it meets r = 1 at y = 0.9, z = sqrt(1 - 0.81).
    float y = 0.9f, z = std::sqrt(1.0f - 0.81f), rh = 1.0f;
    float vr = (200.0f * z) / rh, vth = (200.0f * y) / rh;
    reflect_axi(r, 1, 1, 0.5f, y, z, rh, 3.0f);
    EXPECT_NEAR(r.store.MVEL(VEL_U, 1), 10.0f, 1e-4f);
    EXPECT_NEAR(r.store.MVEL(VEL_V, 1), -vr, 1e-3f);
    EXPECT_NEAR(r.store.MVEL(VEL_W, 1), vth, 1e-3f);
    EXPECT_NEAR(r.sums.SSUM(S_NORMAL, 1, 1), 2.0 * M_ARGON * 3.0 * vr, 1e-5 * M_ARGON * vr);
    EXPECT_EQ(r.sums.SSUM(S_WEIGHT, 1, 1), 3.0);
    EXPECT_NEAR(r.sums.SFORCE(FORCE_X, 1), 0.0, 1e-9 * M_ARGON);
    EXPECT_EQ(r.sums.SFORCE(FORCE_Y, 1), 0.0);
    EXPECT_EQ(r.sums.SFORCE(MOMENT, 1), 0.0);

    // A rotating diffuse disc (angular velocity 100 rad/s) gives re-emitted
    // molecules a mean circumferential speed of 100 r.
    vorta::Run d = one_molecule({{M_ARGON}}, 300.0f, 0.0f, 0.0f, 1.0f, 0.5f);
    make_element(d, 1, 2, 1, 0, 300.0f, 0.0f, 100.0f);  // disc at x = 1 facing -x
    Mean wth;
    for (int k = 0; k < 50000; ++k) {
        d.store.MVEL(VEL_U, 1) = 300.0f;
        d.store.MVEL(VEL_V, 1) = 0;
        d.store.MVEL(VEL_W, 1) = 0;
        reflect_axi(d, 1, 1, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f);
        ASSERT_LT(d.store.MVEL(VEL_U, 1), 0.0f);
        wth.add(d.store.MVEL(VEL_W, 1));
    }
    EXPECT_NEAR(wth.mean(), 50.0, 4 * wth.sd_of_mean());
}
