#include "collide/sample.hpp"

#include <cstdlib>

#include "core/constants.hpp"

namespace vorta {

namespace {

// One pass over the store. MULTI: the store has a species row; ROT: molecules
// carry a rotational energy; VIB: some species vibrates; WEIGHTED: axially
// symmetric flow with radial weighting factors.
template <bool MULTI, bool ROT, bool VIB, bool WEIGHTED>
void sample_molecules(Run& r) {
    const Store& s = r.store;
    const Gas& g = r.gas;
    Table<double, 3>& FSUM = r.sums.FSUM;
    const double rwref = r.prob.RWREF;
    for (int N = 1; N <= s.NMOL; ++N) {
        int C = std::abs(s.MIND(2, N));
        int L = 1;
        if constexpr (MULTI) L = std::abs(s.MIND(3, N));
        double* f = &FSUM(0, C, L);

        // Radial weighting factor: molecules beyond the reference radius stand for more.
        double W = 1.0;
        if constexpr (WEIGHTED) {
            double y = s.MPOS(2, N);
            if (y > rwref) W = y / rwref;
        }

        // Number, momentum and energy sums.
        double u = s.MVEL(1, N), v = s.MVEL(2, N), w = s.MVEL(3, N);
        f[0] += 1.0;
        f[1] += W;
        f[2] += W * u;
        f[3] += W * v;
        f[4] += W * w;
        f[5] += W * u * u;
        f[6] += W * v * v;
        f[7] += W * w * w;
        if constexpr (ROT) f[8] += W * s.MVEL(4, N);
        if constexpr (VIB) {
            for (int m = 1; m <= g.NVIBM(L); ++m)
                f[8 + m] += W * static_cast<double>(s.MVIB(m, N)) * BOLTZD * g.VIBT(m, L);
        }
    }
}

template <bool MULTI, bool ROT>
void sample_dispatch(Run& r, bool vib, bool weighted) {
    if (vib) {
        if (weighted) sample_molecules<MULTI, ROT, true, true>(r);
        else sample_molecules<MULTI, ROT, true, false>(r);
    } else {
        if (weighted) sample_molecules<MULTI, ROT, false, true>(r);
        else sample_molecules<MULTI, ROT, false, false>(r);
    }
}

}  // namespace

void sample_flow(Run& r) {
    Clock& ck = r.clock;
    ck.NSAMPL += 1;

    // Flowfield sums of every molecule in its cell and species.
    bool multi = r.store.NIND == 3;
    bool rot = r.store.NVEL == 4;
    bool vib = r.gas.MAXVIB > 0;
    bool weighted = r.prob.IAXI == 1 && r.prob.IRWF == 1;
    if (multi) {
        if (rot) sample_dispatch<true, true>(r, vib, weighted);
        else sample_dispatch<true, false>(r, vib, weighted);
    } else {
        if (rot) sample_dispatch<false, true>(r, vib, weighted);
        else sample_dispatch<false, false>(r, vib, weighted);
    }

    // Next sample time and one point of the molecule-number history.
    ck.TNXSMP += ck.DTSMP;
    Results& res = r.results;
    res.HIST(1, res.NHIST) = ck.TFLOW;
    res.HIST(2, res.NHIST) = static_cast<float>(r.store.NMOL);
    res.NHIST = res.NHIST == 200 ? 1 : res.NHIST + 1;
}

}  // namespace vorta
