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
        int C = std::abs(s.MIND(CELL, N));
        int L = 1;
        if constexpr (MULTI) L = std::abs(s.MIND(SPECIES, N));
        double* f = &FSUM(F_COUNT, C, L);  // the cell's sums of species L, indexed by row

        // Radial weighting factor: molecules beyond the reference radius stand for more.
        double W = 1.0;
        if constexpr (WEIGHTED) {
            double y = s.MPOS(POS_Y, N);
            if (y > rwref) W = y / rwref;
        }

        // Number, momentum and energy sums.
        double u = s.MVEL(VEL_U, N), v = s.MVEL(VEL_V, N), w = s.MVEL(VEL_W, N);
        f[F_COUNT] += 1.0;
        f[F_WEIGHT] += W;
        f[F_U] += W * u;
        f[F_V] += W * v;
        f[F_W] += W * w;
        f[F_UU] += W * u * u;
        f[F_VV] += W * v * v;
        f[F_WW] += W * w * w;
        if constexpr (ROT) f[F_EROT] += W * s.MVEL(EROT, N);
        if constexpr (VIB) {
            for (int m = 1; m <= g.NVIBM(L); ++m)
                f[F_EROT + m] += W * static_cast<double>(s.MVIB(m, N)) * BOLTZD * g.VIBT(m, L);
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
    res.HIST(HIST_TIME, res.NHIST) = ck.TFLOW;
    res.HIST(HIST_NMOL, res.NHIST) = static_cast<float>(r.store.NMOL);
    res.NHIST = res.NHIST == 200 ? 1 : res.NHIST + 1;
}

}  // namespace vorta
