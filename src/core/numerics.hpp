// Small numerical routines shared by the Monte Carlo parts.
#pragma once

#include <cstdint>

#include "core/run.hpp"

namespace vorta {

// Tests gathered into the bits of one word: bit b set where test(b) holds, for
// b = 0 .. n-1 (n at most TEST_BITS). A loop over molecules or cells whose tests
// no branch predictor can learn (about half due, in no order) judges a block at
// once and then visits the set bits, instead of mispredicting half its tests.
inline constexpr int TEST_BITS = 64;
template <class Test>
inline std::uint64_t test_bits(int n, Test&& test) {
    std::uint64_t bits = 0;
    for (int b = 0; b < n; ++b) bits |= static_cast<std::uint64_t>(test(b)) << b;
    return bits;
}

// Uniform random number in (0, 1) from the run's generator.
inline float random(Run& r) { return r.rng.next(); }

// Error function, rational approximation (Abramowitz and Stegun 7.1.26), error below 1.5e-7.
float erf(float x);
// Gamma function for x > 0, polynomial approximation (A&S 6.1.35) with the recurrence, error below 5e-5.
float gamma(float x);
// Angle of (x, y) about the centre (xc, yc), in [0, 2 pi).
float angle_about(float x, float y, float xc, float yc);
// Two independent normal components, each with mean 0 and variance s^2/2.
void normal_pair(Run& r, float& a, float& b, float s);
// Rotational energy [J] of a species-L molecule in equilibrium at temperature T.
float rot_energy(Run& r, int L, float T);
// Vibrational level (0..127) of mode m of a species-L molecule in equilibrium at temperature T.
std::uint8_t vib_level(Run& r, int L, float T, int m);

}  // namespace vorta
