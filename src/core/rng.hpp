// The program's uniform random number generator.
#pragma once

#include <cmath>

namespace vorta {

// Multiplicative generator on a double state: x <- frac(x * 13967501). Every
// start of the program draws the same sequence from the same fixed state.
struct Rng {
    static constexpr double START = 1.2703368156508077e-05;
    double x = START;

    // Uniform in (0, 1): a zero draw is nudged to the smallest positive float so
    // that -ln(R) stays finite, and rounding to float never reaches 1.
    float next() {
        // The product stays below 2^24; removing its whole part is exact and
        // gives the same bits as fmod, far faster. Each draw waits for the one
        // before it: with SSE4.1 the truncation is one instruction, which
        // halves the chain of the integer conversion and back.
        const double y = x * 13967501.0;
        x = y - std::trunc(y);
        float r = static_cast<float>(x);
        if (r <= 0.0f) r = 1.17549435e-38f;
        if (r >= 1.0f) r = 0.99999994f;
        return r;
    }
};

}  // namespace vorta
