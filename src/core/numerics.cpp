#include "core/numerics.hpp"

#include <cmath>

#include "core/constants.hpp"

namespace vorta {

float erf(float x) {
    float z = std::fabs(x);
    float e = 1.0f;
    if (z < 4.0f) {
        const float a1 = 0.254829592f, a2 = -0.284496736f, a3 = 1.421413741f, a4 = -1.453152027f,
                    a5 = 1.061405429f;
        float t = 1.0f / (1.0f + 0.3275911f * z);
        e = 1.0f - t * (a1 + t * (a2 + t * (a3 + t * (a4 + t * a5)))) * std::exp(-z * z);
    }
    return x < 0.0f ? -e : e;
}

float gamma(float x) {
    float factor = 1.0f, g;
    if (x < 1.0f) {
        factor = 1.0f / x;
        g = x;
    } else {
        g = x - 1.0f;
        while (g >= 1.0f) {
            factor *= g;
            g -= 1.0f;
        }
    }
    return factor * (1.0f - 0.5748646f * g + 0.9512363f * g * g - 0.6998588f * g * g * g +
                     0.4245549f * g * g * g * g - 0.1010678f * g * g * g * g * g);
}

float angle_about(float x, float y, float xc, float yc) {
    float t = std::atan2(y - yc, x - xc);
    if (t < 0.0f) t += TWOPI;
    return t;
}

void normal_pair(Run& r, float& a, float& b, float s) {
    float rr = std::sqrt(-std::log(random(r)));
    float th = TWOPI * random(r);
    a = rr * std::sin(th) * s;
    b = rr * std::cos(th) * s;
}

float rot_energy(Run& r, int L, float T) {
    int zeta = r.gas.SROT(ROT_DOF, L);
    if (zeta == 2) return -std::log(random(r)) * BOLTZ * T;
    // No rotational freedom: no energy. One degree of freedom: the energy is the
    // square of a normal component of variance 1/2 (times kT); the rejection
    // below would never accept there.
    if (zeta <= 0) return 0.0f;
    if (zeta == 1) {
        float a, b;
        normal_pair(r, a, b, 1.0f);
        return a * a * BOLTZ * T;
    }
    // Acceptance-rejection of the reduced energy e on [0, 10) against the
    // equilibrium density divided by its maximum at e = a.
    float a = 0.5f * static_cast<float>(zeta) - 1.0f;
    float e;
    for (;;) {
        e = 10.0f * random(r);
        float p = std::pow(e / a, a) * std::exp(a - e);
        if (random(r) < p) break;
    }
    return e * BOLTZ * T;
}

std::uint8_t vib_level(Run& r, int L, float T, int m) {
    float x = -std::log(random(r)) * T / r.gas.VIBT(m, L);
    if (!(x < 127.0f)) return 127;  // also catches an infinite ratio
    return static_cast<std::uint8_t>(static_cast<int>(x));
}

}  // namespace vorta
