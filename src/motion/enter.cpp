#include "motion/enter.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "grid/find_cell.hpp"
#include "motion/move.hpp"

namespace vorta {

namespace {

// Stops the run when no normal speed could be drawn for species L at side m.
[[noreturn]] void no_entry_speed(int m, int L, float s) {
    throw Fatal("Stream entry at side " + std::to_string(m) + ": no normal speed of species " + std::to_string(L) +
                " was accepted in " + std::to_string(ENTRY_SPEED_DRAWS) + " draws (inward speed ratio " +
                fmt::free(s) + "); the stream data give no speed distribution.");
}

// Normal speed ratio q of a molecule of species L crossing side m into the
// flow, from the density q exp(-(q - s)^2) on q >= 0, by acceptance-rejection
// on [s-3, s+3] (clipped at 0, at least [0, 3]); c2 and c3 are the side's
// constants ENTC(2), ENTC(3).
inline float normal_speed_ratio(Run& r, int m, int L, float s, float c2, float c3) {
    float a = std::max(0.0f, s - 3.0f), b = std::max(3.0f, s + 3.0f);
    for (int draws = 0; draws < ENTRY_SPEED_DRAWS; ++draws) {
        float q = a + random(r) * (b - a);
        float P = (2.0f * q / c2) * std::exp(c3 - (q - s) * (q - s));
        if (random(r) < P) return q;
    }
    no_entry_speed(m, L, s);
}

// The molecules of every element and species that crossed into the flow between
// `from` and the flow time.
void enter_since(Run& r, float from) {
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    const Gas& gas = r.gas;
    Stream& st = r.stream;
    Store& s = r.store;
    Grid& gr = r.grid;
    Clock& clk = r.clock;
    const float window = clk.TFLOW - from;
    const float share = window / clk.TENT;  // entry intervals in the window

    for (int k = 1; k <= g.NENT; ++k) {
        const int m = g.IENTS(k);
        const float x1 = g.ENTR(ENT_X1, k), y1 = g.ENTR(ENT_Y1, k), w = g.ENTR(ENT_EXTENT, k);
        for (int L = 1; L <= gas.NSPEC; ++L) {
            // Whole molecules of the window; the fraction is carried over.
            float a = st.ENTN(REMAINDER, L, k) + st.ENTN(PER_INTERVAL, L, k) * share;
            int n = static_cast<int>(a);
            st.ENTN(REMAINDER, L, k) = a - static_cast<float>(n);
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
                        x = x + static_cast<float>(gr.NDISP(CUT_IN_ROW, std::max(j, 1))) * g.DXB + DISPLACED_ENTRY_GTOLS * g.GTOL;
                    } else if (m == 4) {
                        int j = std::min(static_cast<int>((x - p.XMIN) / g.DXB + 1.0f), p.NDIVX);
                        y = y - static_cast<float>(gr.NDISP(CUT_IN_COLUMN, std::max(j, 1))) * g.DYB - DISPLACED_ENTRY_GTOLS * g.GTOL;
                    }
                }

                // A point in no flow cell (round-off where a surface meets the side) is dropped.
                int e = find_cell(r, x, y);
                if (e < 1 || gr.ICELL(FLOW_CELL, e) < 1) {
                    clk.NSUBS += 1;
                    continue;
                }
                int C = gr.ICELL(FLOW_CELL, e);

                if (s.NMOL >= s.MNM) extend_mnm(r, 1.1f);
                clk.CENTER += 1.0;
                int N = ++s.NMOL;
                s.MPOS(POS_X, N) = x;
                s.MPOS(POS_Y, N) = y;

                // Velocity: flux-weighted normal component, Maxwellian tangential ones.
                float q = normal_speed_ratio(r, m, L, st.ENTC(SPEED_RATIO, L, m), st.ENTC(ACCEPT_B, L, m),
                                             st.ENTC(ACCEPT_C, L, m));
                float t1, t2;
                if (m <= 2) {
                    s.MVEL(VEL_U, N) = m == 1 ? q * vmp : -q * vmp;
                    normal_pair(r, t1, t2, vmp);
                    s.MVEL(VEL_V, N) = t1 + p.SVY;
                    s.MVEL(VEL_W, N) = t2;
                } else {
                    s.MVEL(VEL_V, N) = m == 3 ? q * vmp : -q * vmp;
                    normal_pair(r, t1, t2, vmp);
                    s.MVEL(VEL_U, N) = t1 + p.SVX;
                    s.MVEL(VEL_W, N) = t2;
                }

                // Internal energy at the stream temperature, species, time and cell.
                if (s.NVEL == 4) s.MVEL(EROT, N) = gas.SROT(ROT_DOF, L) > 0 ? rot_energy(r, L, p.STMP) : 0.0f;
                for (int v = 1; v <= gas.MAXVIB; ++v)
                    s.MVIB(v, N) = v <= gas.NVIBM(L) ? vib_level(r, L, p.STMP, v) : std::uint8_t{0};
                if (s.NIND == 3) s.MIND(SPECIES, N) = L;
                // Time and place. The molecule crossed the element at a random
                // moment of the window, so it moves on from the element through the
                // time since then, to where it would be now; its clock is the flow
                // time, jittered by up to half its cell's interval so that new
                // molecules do not all move in the same steps. (Left at the
                // element, or moved through only a part of one time step, the
                // molecules of a pass form a saw-tooth in the cells along the
                // boundary, which a sample locked in phase with the passes sees up
                // to 10 % too dense.)
                float crossed = from + random(r) * window;
                float r2 = random(r);
                s.MTIM(N) = clk.TFLOW + (2.0f * r2 - 1.0f) * gr.RCELL(HALF_INTERVAL, C);
                s.MIND(CELL, N) = C;
                add_to_cell(r, C, N);
                advance_molecule(r, N, C, clk.TFLOW - crossed);
            }
        }
    }
}

}  // namespace

void enter(Run& r) {
    Clock& clk = r.clock;
    if (!(clk.TENT > 0.0f)) throw Fatal("enter: the entry interval TENT is not positive");
    // The stream has entered up to one entry interval before the next entry time;
    // one pass brings it up to the flow time, however many intervals that is.
    const float from = clk.TNXENT - clk.TENT;
    if (clk.TFLOW > from) enter_since(r, from);
    clk.TNXENT = clk.TFLOW + clk.TENT;
}

}  // namespace vorta
