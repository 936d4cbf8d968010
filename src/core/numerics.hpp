// Small numerical routines shared by the Monte Carlo parts.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// Two floats handled together, such as the x and y of a point: one SSE2
// register where the machine has one, else two floats. Every operation is the
// IEEE operation on each of the two, so that the results are bit for bit those
// of the same arithmetic written out for x and for y.
struct F2 {
#if defined(__SSE2__)
    // x, y in the two low lanes; the high lanes hold x, y again (built from two
    // floats) or zeros (a load), so that a divisor built from two non-zero
    // floats divides no lane by zero.
    __m128 v;
    F2() : v(_mm_setzero_ps()) {}
    F2(__m128 a) : v(a) {}  // NOLINT: the register is the value
    explicit F2(float a) : v(_mm_set1_ps(a)) {}
    F2(float x, float y) : v(_mm_setr_ps(x, y, x, y)) {}
    // The two floats at p and p + 1 (x and y of a position table column).
    static F2 load(const float* p) {
        return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    }
    // Stored as a pair of floats: a store of the __m64 type may change memory of
    // any type, so that after it the compiler would read every table's origin and
    // strides afresh; one of floats leaves them in registers through a loop.
    void store(float* p) const {
        typedef float Pair __attribute__((vector_size(8), aligned(4)));
        *reinterpret_cast<Pair*>(p) = Pair{x(), y()};
    }
    float x() const { return _mm_cvtss_f32(v); }
    float y() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, 1)); }
    friend F2 operator+(F2 a, F2 b) { return _mm_add_ps(a.v, b.v); }
    friend F2 operator-(F2 a, F2 b) { return _mm_sub_ps(a.v, b.v); }
    friend F2 operator*(F2 a, F2 b) { return _mm_mul_ps(a.v, b.v); }
    friend F2 operator/(F2 a, F2 b) { return _mm_div_ps(a.v, b.v); }
    friend F2 abs(F2 a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a.v); }
    // Each of a limited to lo .. hi; a NaN becomes lo.
    friend F2 clamp(F2 a, F2 lo, F2 hi) { return _mm_min_ps(_mm_max_ps(a.v, lo.v), hi.v); }
    // Comparisons as bits: bit 0 for x, bit 1 for y (false with a NaN).
    friend int greater(F2 a, F2 b) { return _mm_movemask_ps(_mm_cmpgt_ps(a.v, b.v)) & 3; }
    friend int less(F2 a, F2 b) { return _mm_movemask_ps(_mm_cmplt_ps(a.v, b.v)) & 3; }
    // a where take holds, else b, lane by lane and without a branch.
    friend F2 select(bool take, F2 a, F2 b) {
        const __m128 m = _mm_castsi128_ps(_mm_set1_epi32(-static_cast<int>(take)));
        return _mm_or_ps(_mm_and_ps(m, a.v), _mm_andnot_ps(m, b.v));
    }
    // Each truncated toward zero (both lie within the int range).
    void truncate(int& i, int& j) const {
        const __m128i n = _mm_cvttps_epi32(v);
        i = _mm_cvtsi128_si32(n);
        j = _mm_cvtsi128_si32(_mm_shuffle_epi32(n, 1));
    }
#else
    float vx = 0.0f, vy = 0.0f;
    F2() = default;
    explicit F2(float a) : vx(a), vy(a) {}
    F2(float x, float y) : vx(x), vy(y) {}
    static F2 load(const float* p) { return {p[0], p[1]}; }
    void store(float* p) const { p[0] = vx, p[1] = vy; }
    float x() const { return vx; }
    float y() const { return vy; }
    friend F2 operator+(F2 a, F2 b) { return {a.vx + b.vx, a.vy + b.vy}; }
    friend F2 operator-(F2 a, F2 b) { return {a.vx - b.vx, a.vy - b.vy}; }
    friend F2 operator*(F2 a, F2 b) { return {a.vx * b.vx, a.vy * b.vy}; }
    friend F2 operator/(F2 a, F2 b) { return {a.vx / b.vx, a.vy / b.vy}; }
    friend F2 abs(F2 a) { return {std::fabs(a.vx), std::fabs(a.vy)}; }
    friend F2 clamp(F2 a, F2 lo, F2 hi) {
        auto one = [](float c, float l, float h) { return !(c >= l) ? l : (c > h ? h : c); };
        return {one(a.vx, lo.vx, hi.vx), one(a.vy, lo.vy, hi.vy)};
    }
    friend int greater(F2 a, F2 b) { return (a.vx > b.vx ? 1 : 0) | (a.vy > b.vy ? 2 : 0); }
    friend int less(F2 a, F2 b) { return (a.vx < b.vx ? 1 : 0) | (a.vy < b.vy ? 2 : 0); }
    friend F2 select(bool take, F2 a, F2 b) { return take ? a : b; }
    void truncate(int& i, int& j) const {
        i = static_cast<int>(vx);
        j = static_cast<int>(vy);
    }
#endif
};

#if defined(__SSE2__)
// The two floats at a in the low half of a register and the two at b in the
// high half (x and y of two molecules' position or velocity columns).
inline __m128 load_pairs(const float* a, const float* b) {
    return _mm_loadh_pi(F2::load(a).v, reinterpret_cast<const __m64*>(b));
}
#endif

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
