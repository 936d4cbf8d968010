#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "core/run.hpp"
#include "problem/gas.hpp"

using namespace vorta;

TEST(Random, FirstValueOfTheFixedSequence) {
    vorta::Run r;
    // frac(1.2703368156508077e-05 * 13967501) = 0.4343074293947211, rounded to float.
    EXPECT_EQ(random(r), static_cast<float>(0.4343074293947211));
    EXPECT_EQ(random(r), static_cast<float>(0.45437819696962833));
    vorta::Run again;  // every run starts from the same state
    EXPECT_EQ(random(again), static_cast<float>(0.4343074293947211));
}

TEST(Random, UniformMeanAndVariance) {
    vorta::Run r;
    const int n = 1000000;
    double s = 0, s2 = 0;
    float lo = 1, hi = 0;
    for (int i = 0; i < n; ++i) {
        float x = random(r);
        s += x;
        s2 += double(x) * x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    double mean = s / n, var = s2 / n - mean * mean;
    // Standard deviations of the sample mean and variance of U(0,1).
    double sd_mean = std::sqrt(1.0 / 12.0 / n);
    double sd_var = std::sqrt((1.0 / 80.0 - 1.0 / 144.0) / n);
    EXPECT_LT(std::fabs(mean - 0.5), 5 * sd_mean) << mean;
    EXPECT_LT(std::fabs(var - 1.0 / 12.0), 5 * sd_var) << var;
    EXPECT_GT(lo, 0.0f);
    EXPECT_LT(hi, 1.0f);
}

TEST(ErrorFunction, WithinTheApproximationError) {
    // 1.5e-7 of the rational approximation plus a few roundings in single precision.
    const double tol = 1.5e-7 + 4 * FLT_EPSILON;
    for (double x = -3.9; x <= 3.9; x += 0.05) {
        float xf = static_cast<float>(x);
        EXPECT_NEAR(vorta::erf(xf), std::erf(double(xf)), tol) << xf;
    }
    EXPECT_NEAR(vorta::erf(0.0f), 0.0f, 2e-7f);
    for (float x : {0.01f, 0.3f, 1.0f, 2.2f, 3.99f})
        EXPECT_EQ(vorta::erf(-x), -vorta::erf(x)) << x;
    EXPECT_EQ(vorta::erf(4.0f), 1.0f);
    EXPECT_EQ(vorta::erf(-4.0f), -1.0f);
    EXPECT_EQ(vorta::erf(50.0f), 1.0f);
}

TEST(GammaFunction, WithinThePolynomialErrorAndRecurrence) {
    struct Case { float x; int steps; };  // steps: multiplications of the recurrence (or the 1/x)
    const Case cases[] = {{0.05f, 1}, {0.5f, 1}, {0.77f, 1}, {1.0f, 0},  {1.23f, 0}, {1.5f, 0},
                          {1.73f, 0}, {1.999f, 0}, {2.0f, 1}, {2.5f, 1}, {3.2f, 2},  {4.5f, 3},
                          {7.3f, 6},  {10.5f, 9}};
    for (const Case& c : cases) {
        double exact = std::tgamma(double(c.x));
        double rel = 5e-5 + (c.steps + 3) * FLT_EPSILON;
        EXPECT_NEAR(vorta::gamma(c.x) / exact, 1.0, rel) << c.x;
    }
    EXPECT_NEAR(vorta::gamma(0.5f), 1.7725f, 1e-4f);
    EXPECT_NEAR(vorta::gamma(1.0f), 1.0f, 5e-5f);
    EXPECT_NEAR(vorta::gamma(2.0f), 1.0f, 5e-5f);
}

TEST(NormalPair, ComponentsHaveVarianceHalfTheScaleSquared) {
    vorta::Run r;
    const int n = 200000;
    const float s = 300.0f;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int i = 0; i < n; ++i) {
        float a, b;
        normal_pair(r, a, b, s);
        sa += a, sb += b, saa += double(a) * a, sbb += double(b) * b, sab += double(a) * b;
    }
    double v = s * s / 2.0;
    double sd_mean = std::sqrt(v / n), sd_var = v * std::sqrt(2.0 / n), sd_cov = v / std::sqrt(double(n));
    EXPECT_LT(std::fabs(sa / n), 5 * sd_mean);
    EXPECT_LT(std::fabs(sb / n), 5 * sd_mean);
    EXPECT_LT(std::fabs(saa / n - v), 5 * sd_var);
    EXPECT_LT(std::fabs(sbb / n - v), 5 * sd_var);
    EXPECT_LT(std::fabs(sab / n), 5 * sd_cov);  // independent components
}

namespace {

// Mean of the reduced energy e of the density e^(zeta/2-1) exp(-e) cut off at
// e = 10, the interval the sampler draws from; plain midpoint integration.
double truncated_mean(double zeta) {
    double a = zeta / 2 - 1, num = 0, den = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        double e = (i + 0.5) * 10.0 / n;
        double p = std::pow(e, a) * std::exp(-e);
        num += e * p;
        den += p;
    }
    return num / den;
}

}  // namespace

TEST(RotEnergy, EquipartitionForOneToThreeDegreesOfFreedom) {
    vorta::Run r;
    fill_preset(r, 1);  // O2 and N2, two rotational degrees of freedom
    r.gas.SROT(ROT_DOF, 2) = 3;  // a non-linear molecule for the acceptance-rejection branch
    const float T = 450.0f;
    const double kT = double(BOLTZ) * T;
    for (int L : {1, 2}) {
        double zeta = r.gas.SROT(ROT_DOF, L);
        double expect = zeta == 2 ? 1.0 : truncated_mean(zeta);  // in kT
        const int n = 200000;
        double s = 0;
        for (int i = 0; i < n; ++i) {
            float E = rot_energy(r, L, T);
            ASSERT_GE(E, 0.0f);
            s += E / kT;
        }
        double sd = std::sqrt(zeta / 2 / n);  // the energy is Gamma(zeta/2) distributed in kT
        EXPECT_NEAR(expect, zeta / 2, 0.002);   // the cut at 10 kT is a small correction
        EXPECT_LT(std::fabs(s / n - expect), 4 * sd) << "zeta " << zeta << ": mean " << s / n << " kT";
    }
    // One degree of freedom (detailed gas data could give it) has mean kT/2; none gives 0.
    r.gas.SROT(ROT_DOF, 2) = 1;
    const int n = 100000;
    double s = 0;
    for (int i = 0; i < n; ++i) s += rot_energy(r, 2, T) / kT;
    EXPECT_LT(std::fabs(s / n - 0.5), 4 * std::sqrt(0.5 / n)) << s / n;
    r.gas.SROT(ROT_DOF, 2) = 0;
    EXPECT_EQ(rot_energy(r, 2, T), 0.0f);
}

TEST(VibLevel, BoltzmannDistributionOfHarmonicLevels) {
    vorta::Run r;
    fill_preset(r, 6);  // O2 vibrates with theta 2256 K
    const float theta = r.gas.VIBT(1, 1);
    const float T = 1.5f * theta;
    const int n = 200000, top = 12;
    std::vector<int> count(top + 1, 0);
    for (int i = 0; i < n; ++i) count[std::min<int>(vib_level(r, 1, T, 1), top)] += 1;
    // P(level = i) = (1 - q) q^i with q = exp(-theta/T); the last bin holds the tail.
    double q = std::exp(-theta / double(T));
    for (int i = 0; i <= top; ++i) {
        double p = i < top ? (1 - q) * std::pow(q, i) : std::pow(q, top);
        double sd = std::sqrt(n * p * (1 - p));
        EXPECT_LT(std::fabs(count[i] - n * p), 4.5 * sd) << "level " << i << ": " << count[i] << " vs " << n * p;
    }
}

TEST(VibLevel, NeverAbove127) {
    vorta::Run r;
    fill_preset(r, 6);
    // T/theta = 30: levels of 127 and more have probability exp(-127/30) and are all cut to 127.
    r.gas.VIBT(1, 1) = 100.0f;
    const int n = 100000;
    int at_top = 0, highest = 0;
    for (int i = 0; i < n; ++i) {
        int v = vib_level(r, 1, 3000.0f, 1);
        highest = std::max(highest, v);
        at_top += v == 127;
    }
    double p = std::exp(-127.0 / 30.0);
    EXPECT_EQ(highest, 127);
    EXPECT_LT(std::fabs(at_top - n * p), 5 * std::sqrt(n * p * (1 - p))) << at_top;
    // A vanishing theta/T: every level is the limit.
    r.gas.VIBT(1, 1) = 1.0e-6f;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(vib_level(r, 1, 1.0e6f, 1), 127);
}
