#include "motion/enter.hpp"

#include <algorithm>
#include <cmath>

#include "core/errors.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "grid/find_cell.hpp"
#include "motion/move.hpp"

namespace vorta {

namespace {

// Normal speed ratio q of a molecule crossing into the flow, from the density
// q exp(-(q - s)^2) on q >= 0, by acceptance-rejection on [s-3, s+3] (clipped
// at 0, at least [0, 3]); c2 and c3 are the side's constants ENTC(2), ENTC(3).
inline float normal_speed_ratio(Run& r, float s, float c2, float c3) {
    float a = std::max(0.0f, s - 3.0f), b = std::max(3.0f, s + 3.0f);
    for (;;) {
        float q = a + random(r) * (b - a);
        float P = (2.0f * q / c2) * std::exp(c3 - (q - s) * (q - s));
        if (random(r) < P) return q;
    }
}

// One entry interval: the molecules of every element and species.
void enter_once(Run& r) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    const Gas& gas = r.gas;
    Stream& st = r.stream;
    Store& s = r.store;
    Grid& gr = r.grid;
    Clock& clk = r.clock;

    for (int k = 1; k <= g.NENT; ++k) {
        const int m = g.IENTS(k);
        const float x1 = g.ENTR(1, k), y1 = g.ENTR(2, k), w = g.ENTR(5, k);
        for (int L = 1; L <= gas.NSPEC; ++L) {
            // Whole molecules of this interval; the fraction is carried over.
            float a = st.ENTN(2, L, k) + st.ENTN(1, L, k);
            int n = static_cast<int>(a);
            st.ENTN(2, L, k) = a - static_cast<float>(n);
            const float vmp = st.VMP(L);

            for (int i = 1; i <= n; ++i) {
                // Position: the i-th of n equal parts of the element (equal areas
                // on an x side in axially symmetric flow).
                float frac = (static_cast<float>(i) - random(r)) / static_cast<float>(n);
                float x, y;
                if (m <= 2) {
                    x = x1;
                    y = p.IAXI == 1 ? std::sqrt(std::max(0.0f, y1 * y1 + w * frac)) : y1 + w * frac;
                } else {
                    x = x1 + w * frac;
                    y = y1;
                }

                // Radial weighting: a molecule far from the axis stands for more
                // real molecules, so fewer candidates are kept.
                if (p.IRWF == 1) {
                    float W = std::max(1.0f, y / p.RWREF);
                    if (random(r) > 1.0f / W) continue;
                }

                // Behind a flow-disturbance boundary the stream enters at the
                // displaced boundary of the region still in the flow.
                if (p.IFDB != 0) {
                    if (m == 1) {
                        int j = std::min(static_cast<int>((y - p.YMIN) / g.DYB + 1.0f), p.NDIVY);
                        x = x + static_cast<float>(gr.NDISP(1, std::max(j, 1))) * g.DXB + 10.0f * g.GTOL;
                    } else if (m == 4) {
                        int j = std::min(static_cast<int>((x - p.XMIN) / g.DXB + 1.0f), p.NDIVX);
                        y = y - static_cast<float>(gr.NDISP(4, std::max(j, 1))) * g.DYB - 10.0f * g.GTOL;
                    }
                }

                // A point in no flow cell (round-off where a surface meets the side) is dropped.
                int e = find_cell(r, x, y);
                if (e < 1 || gr.ICELL(2, e) < 1) {
                    clk.NSUBS += 1;
                    continue;
                }
                int C = gr.ICELL(2, e);

                if (s.NMOL >= s.MNM) extend_mnm(r, 1.1f);
                clk.CENTER += 1.0;
                int N = ++s.NMOL;
                s.MPOS(1, N) = x;
                s.MPOS(2, N) = y;

                // Velocity: flux-weighted normal component, Maxwellian tangential ones.
                float q = normal_speed_ratio(r, st.ENTC(1, L, m), st.ENTC(2, L, m), st.ENTC(3, L, m));
                float t1, t2;
                if (m <= 2) {
                    s.MVEL(1, N) = m == 1 ? q * vmp : -q * vmp;
                    normal_pair(r, t1, t2, vmp);
                    s.MVEL(2, N) = t1 + p.SVY;
                    s.MVEL(3, N) = t2;
                } else {
                    s.MVEL(2, N) = m == 3 ? q * vmp : -q * vmp;
                    normal_pair(r, t1, t2, vmp);
                    s.MVEL(1, N) = t1 + p.SVX;
                    s.MVEL(3, N) = t2;
                }

                // Internal energy at the stream temperature, species, time and cell.
                if (s.NVEL == 4) s.MVEL(4, N) = gas.SROT(1, L) > 0 ? rot_energy(r, L, p.STMP) : 0.0f;
                for (int v = 1; v <= gas.MAXVIB; ++v)
                    s.MVIB(v, N) = v <= gas.NVIBM(L) ? vib_level(r, L, p.STMP, v) : std::uint8_t{0};
                if (s.NIND == 3) s.MIND(3, N) = L;
                // Time. Entry runs once per TENT, so at a sample the molecules
                // that crossed since the last pass are missing; inserting them as
                // if they had crossed at a random moment of the last time step
                // makes up for that exactly: the molecule moves on from the
                // element through that part of the step, and its clock is the
                // flow time, jittered by up to half its cell's interval so that
                // new molecules do not all move in the same steps. (A clock set
                // back by a random part of TENT with the molecule left at the
                // element thins the cells along the boundary by 3 % in a uniform
                // stream and by 10 % where their intervals exceed the step.)
                float r1 = random(r), r2 = random(r);
                s.MTIM(N) = clk.TFLOW + (2.0f * r2 - 1.0f) * gr.RCELL(10, C);
                s.MIND(2, N) = C;
                add_to_cell(r, C, N);
                advance_molecule(r, N, C, r1 * clk.DTM);
            }
        }
    }
}

}  // namespace

void enter(Run& r) {
    Clock& clk = r.clock;
    if (!(clk.TENT > 0.0f)) throw Fatal("enter: the entry interval TENT is not positive");
    // One pass per entry interval that has passed, so that a long step catches up.
    // (Should TENT fall below the float resolution of the flow time, the entry
    // time could no longer advance; the loop then stops after one pass.)
    while (clk.TNXENT < clk.TFLOW) {
        enter_once(r);
        float next = clk.TNXENT + clk.TENT;
        if (!(next > clk.TNXENT)) break;
        clk.TNXENT = next;
    }
}

}  // namespace vorta
