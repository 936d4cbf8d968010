#include "motion/reflect.hpp"

#include <cmath>

#include "core/constants.hpp"
#include "core/numerics.hpp"

namespace vorta {

namespace {

// Velocity of a molecule at the hit point, split along the element:
// in-plane (u, v) and the third component w.
struct HitVelocity {
    float u, v, w;
};

// Vibrational modes of species L (none when no species vibrates).
int modes(const Run& r, int L) { return r.gas.MAXVIB > 0 ? r.gas.NVIBM(L) : 0; }

// Energy of molecule N relative to the surface [J]: translational energy in the
// surface frame plus rotational and vibrational energy.
double internal_energy(const Run& r, int N, int L) {
    const Store& s = r.store;
    double e = 0.0;
    if (s.NVEL == 4) e += s.MVEL(EROT, N);
    for (int m = 1; m <= modes(r, L); ++m)
        e += static_cast<double>(s.MVIB(m, N)) * BOLTZD * r.gas.VIBT(m, L);
    return e;
}

// Incident sums, re-emission by the element's model and reflected sums, for
// molecule N hitting element s with weight W. The in-plane velocity c (and the
// third component) are replaced by the reflected ones. (x, y) is the hit point
// in the meridian plane, used for the moment in plane flow; VW is the
// out-of-plane speed of the surface at the hit point.
template <bool AXI>
void reflect(Run& r, int N, int s, HitVelocity& c, float x, float y, float W, float VW) {
    Store& st = r.store;
    const Geometry& g = r.geom;
    Sums& sums = r.sums;
    int L = st.NIND == 3 ? st.MIND(SPECIES, N) : 1;
    int isf = g.IPTSF(g.ISEL(START_POINT, s));
    double m = r.gas.SPROP(MASS, L);
    double mW = m * W;
    float nx = g.SEL(NORMAL_X, s), ny = g.SEL(NORMAL_Y, s);
    float VT = r.prob.VSURF(SURF_SPEED, isf);

    // Incident molecule: normal and tangential components along n and t = (ny, -nx).
    float vn = nx * c.u + ny * c.v;
    float vt = ny * c.u - nx * c.v;
    if (AXI) {
        sums.SFORCE(FORCE_X, isf) += mW * c.u;
    } else {
        sums.SFORCE(FORCE_X, isf) += m * c.u;
        sums.SFORCE(FORCE_Y, isf) += m * c.v;
        sums.SFORCE(MOMENT, isf) += m * (static_cast<double>(y) * c.u - static_cast<double>(x) * c.v);
    }
    double dvt = static_cast<double>(vt) - VT, dw = static_cast<double>(c.w) - VW;
    double E = W * (0.5 * m * (static_cast<double>(vn) * vn + dvt * dvt + dw * dw) + internal_energy(r, N, L));
    sums.SSUM(S_HITS, s, L) += 1.0;
    sums.SSUM(S_WEIGHT, s, L) += W;
    sums.SSUM(S_NORMAL, s, L) += -mW * vn;
    sums.SSUM(S_TANGENT, s, L) += mW * dvt;
    sums.SSUM(S_ACROSS, s, L) += mW * dw;
    sums.SSUM(S_INCIDENT, s, L) += E;

    // Re-emission: diffuse at the surface temperature, diffuse adiabatic with the
    // temperature of the energy brought in so far, or specular.
    float Ts = g.SEL(TEMP_CODE, s);
    const SurfaceModel model = surface_model(Ts);
    float vn_out, vt_out, w_out;
    if (model != SurfaceModel::specular) {
        float T = Ts;
        if (model == SurfaceModel::adiabatic) {
            // Zero heat transfer: the element re-emits at the temperature that
            // carries away, on average, the energy that the incident molecules bring.
            int zeta = r.gas.SROT(ROT_DOF, L);
            sums.SADIA(ADIA_DOF, s) += W * (zeta + 4);
            sums.SADIA(ADIA_ENERGY, s) += E;
            T = static_cast<float>(2.0 * sums.SADIA(ADIA_ENERGY, s) / (BOLTZD * sums.SADIA(ADIA_DOF, s)));
            for (int k = 1; k <= modes(r, L); ++k) {
                float xv = r.gas.VIBT(k, L) / T;
                if (xv < VIB_FROZEN_RATIO) sums.SADIA(ADIA_DOF, s) += W * 2.0f * xv / (std::exp(xv) - 1.0f);
            }
        }
        // Flux-weighted half-Maxwellian at T, relative to the moving surface.
        float b = std::sqrt(BOLTZ2 * T / static_cast<float>(m));
        vn_out = std::sqrt(-std::log(random(r))) * b;
        float a1, a2;
        normal_pair(r, a1, a2, b);
        vt_out = VT + a1;
        w_out = a2 + VW;
        if (st.NVEL == 4 && r.gas.SROT(ROT_DOF, L) > 0) st.MVEL(EROT, N) = rot_energy(r, L, T);
        for (int k = 1; k <= modes(r, L); ++k) st.MVIB(k, N) = vib_level(r, L, T, k);
    } else {
        vn_out = -vn;
        vt_out = vt;
        w_out = c.w;
    }
    c.u = vn_out * nx + vt_out * ny;
    c.v = vn_out * ny - vt_out * nx;
    c.w = w_out;

    // Reflected molecule, subtracted.
    if (AXI) {
        sums.SFORCE(FORCE_X, isf) -= mW * c.u;
    } else {
        sums.SFORCE(FORCE_X, isf) -= m * c.u;
        sums.SFORCE(FORCE_Y, isf) -= m * c.v;
        sums.SFORCE(MOMENT, isf) -= m * (static_cast<double>(y) * c.u - static_cast<double>(x) * c.v);
    }
    dvt = static_cast<double>(vt_out) - VT;
    dw = static_cast<double>(w_out) - VW;
    sums.SSUM(S_NORMAL, s, L) += mW * vn_out;
    sums.SSUM(S_TANGENT, s, L) -= mW * dvt;
    sums.SSUM(S_ACROSS, s, L) -= mW * dw;
    sums.SSUM(S_REFLECTED, s, L) -=
        W * (0.5 * m * (static_cast<double>(vn_out) * vn_out + dvt * dvt + dw * dw) + internal_energy(r, N, L));
}

}  // namespace

void reflect_plane(Run& r, int N, int s) {
    Store& st = r.store;
    HitVelocity c{st.MVEL(VEL_U, N), st.MVEL(VEL_V, N), st.MVEL(VEL_W, N)};
    int isf = r.geom.IPTSF(r.geom.ISEL(START_POINT, s));
    reflect<false>(r, N, s, c, st.MPOS(POS_X, N), st.MPOS(POS_Y, N), 1.0f, r.prob.VSURF(SURF_SPIN, isf));
    st.MVEL(VEL_U, N) = c.u;
    st.MVEL(VEL_V, N) = c.v;
    st.MVEL(VEL_W, N) = c.w;
}

void reflect_axi(Run& r, int N, int s, float x, float y, float z, float rh, float W) {
    Store& st = r.store;
    // Turn the velocity from the frame of the start point into the frame of the
    // hit point: radial and circumferential components there.
    float u = st.MVEL(VEL_U, N), v = st.MVEL(VEL_V, N), w = st.MVEL(VEL_W, N);
    HitVelocity c{u, (w * z + v * y) / rh, (w * y - v * z) / rh};
    int isf = r.geom.IPTSF(r.geom.ISEL(START_POINT, s));
    reflect<true>(r, N, s, c, x, rh, W, r.prob.VSURF(SURF_SPIN, isf) * rh);
    st.MVEL(VEL_U, N) = c.u;
    st.MVEL(VEL_V, N) = c.v;
    st.MVEL(VEL_W, N) = c.w;
}

}  // namespace vorta
