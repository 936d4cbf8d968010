// Test helper: a rectangle of closed rectangular cells filled by hand with a
// gas in equilibrium (optionally drifting), without the grid builder.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "core/run.hpp"
#include "core/store.hpp"
#include "problem/gas.hpp"

namespace vorta::test {

struct BoxSpec {
    int gas = 3;              // gas preset code
    int nx = 1, ny = 1;       // cells in x and y
    float dx = 1.0e-3f;       // cell width [m]
    float dy = 1.0e-3f;       // cell height [m]
    int per_cell = 100;       // molecules per cell
    float T = 300.0f;         // temperature [K]
    float vx = 0, vy = 0;     // drift velocity [m/s]
    float nd = 1.0e20f;       // number density [1/m3]
    float ratio = 1.0f;       // cell area / bounding-box area
    int capacity_factor = 2;  // MNM = capacity_factor * molecules + 10
    float x0 = 0, y0 = 0;     // lower left corner of the first cell [m]
    std::vector<float> fractions;  // mole fractions of the species (empty: the preset's)
};

// Species tables and pair table of a preset, with the store layout it implies.
inline void set_gas(Run& r, int code) {
    fill_preset(r, code);
    correct_vibrational_modes(r);
    build_pair_table(r);
    Gas& g = r.gas;
    r.store.NIND = g.NSPEC > 1 ? 3 : 2;
    r.store.NVEL = 3;
    for (int L = 1; L <= g.NSPEC; ++L)
        if (g.SROT(ROT_DOF, L) > 0) r.store.NVEL = 4;
}

// Species of a new molecule, drawn from the stream fractions.
inline int draw_species(Run& r) {
    const Gas& g = r.gas;
    if (g.NSPEC == 1) return 1;
    float total = 0;
    for (int L = 1; L <= g.NSPEC; ++L) total += g.SFRAC(L);
    float x = random(r) * total, acc = 0;
    for (int L = 1; L <= g.NSPEC; ++L) {
        acc += g.SFRAC(L);
        if (x < acc) return L;
    }
    return g.NSPEC;
}

// Builds the cells, the store, the sums and the stream values, and fills every
// cell with per_cell molecules of the gas at temperature T drifting at (vx, vy).
inline void make_box(Run& r, const BoxSpec& b) {
    set_gas(r, b.gas);
    Gas& g = r.gas;
    for (std::size_t k = 0; k < b.fractions.size(); ++k) g.SFRAC(static_cast<int>(k) + 1) = b.fractions[k];
    Grid& gr = r.grid;
    Store& s = r.store;
    int n = g.NSPEC;

    // Stream values of the box gas.
    Problem& p = r.prob;
    p.SND = b.nd;
    p.STMP = b.T;
    p.SVX = b.vx;
    p.SVY = b.vy;
    float vol = b.dx * b.dy;
    p.FNUM = b.nd * vol / static_cast<float>(b.per_cell);
    p.NMVMCT = 3;
    Stream& st = r.stream;
    st.VMP.resize(n);
    st.VMPMAX = 0;
    float mass = 0, ftot = 0;
    for (int L = 1; L <= n; ++L) {
        st.VMP(L) = std::sqrt(2.0f * BOLTZ * b.T / g.SPROP(MASS, L));
        st.VMPMAX = std::max(st.VMPMAX, st.VMP(L));
        mass += g.SFRAC(L) * g.SPROP(MASS, L);
        ftot += g.SFRAC(L);
    }
    st.SDENS = b.nd * mass / ftot;
    st.SSPEED = std::sqrt(b.vx * b.vx + b.vy * b.vy);
    st.SMACH = 0;

    // Cells: rectangles side by side, centroid and bounding box, fresh cell times.
    gr.NCELL = b.nx * b.ny;
    gr.RCELL.resize(12, gr.NCELL);
    for (int j = 1; j <= b.ny; ++j)
        for (int i = 1; i <= b.nx; ++i) {
            int C = (j - 1) * b.nx + i;
            float x0 = b.x0 + (i - 1) * b.dx, y0 = b.y0 + (j - 1) * b.dy;
            gr.RCELL(VOLUME, C) = vol;
            gr.RCELL(CENTROID_X, C) = x0 + 0.5f * b.dx;
            gr.RCELL(CENTROID_Y, C) = y0 + 0.5f * b.dy;
            gr.RCELL(CELL_XMIN, C) = x0;
            gr.RCELL(CELL_XMAX, C) = x0 + b.dx;
            gr.RCELL(CELL_YMIN, C) = y0;
            gr.RCELL(CELL_YMAX, C) = y0 + b.dy;
            gr.RCELL(AREA_RATIO, C) = b.ratio;
            gr.RCELL(MAX_SIGMA_CR, C) = 2.0f * st.VMPMAX * g.SPAIR(CROSS_SECTION, 1, 1);
        }

    // Store, list and sub-cell tables.
    int total = gr.NCELL * b.per_cell;
    s.MNM = b.capacity_factor * total + 10;
    s.MMREF = 6 * s.MNM;
    s.MPOS.resize(2, s.MNM);
    s.MVEL.resize(4, s.MNM);
    s.MTIM.resize(s.MNM);
    s.MHALF.resize(s.MNM);
    s.MIND.resize(3, s.MNM);
    if (g.MAXVIB > 0) s.MVIB.resize(g.MAXVIB, s.MNM);
    s.MREF.resize(s.MMREF);
    s.KCELL.resize(3, gr.NCELL);
    int ips = 2 * s.MNM / gr.NCELL;
    s.IPS.resize(3, ips);
    int nsub = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(ips))));
    s.ISCH.resize(2, nsub);
    s.ISUBRC.resize(2, nsub);

    // Molecules: uniform positions, Maxwellian velocities, equilibrium internal energy.
    s.NMOL = 0;
    for (int C = 1; C <= gr.NCELL; ++C)
        for (int k = 0; k < b.per_cell; ++k) {
            int N = ++s.NMOL;
            int L = draw_species(r);
            s.MPOS(POS_X, N) = gr.RCELL(CELL_XMIN, C) + random(r) * b.dx;
            s.MPOS(POS_Y, N) = gr.RCELL(CELL_YMIN, C) + random(r) * b.dy;
            float a, c, d, e;
            normal_pair(r, a, c, st.VMP(L));
            normal_pair(r, d, e, st.VMP(L));
            s.MVEL(VEL_U, N) = a + b.vx;
            s.MVEL(VEL_V, N) = c + b.vy;
            s.MVEL(VEL_W, N) = d;
            if (s.NVEL == 4) s.MVEL(EROT, N) = g.SROT(ROT_DOF, L) > 0 ? rot_energy(r, L, b.T) : 0.0f;
            for (int m = 1; m <= g.MAXVIB; ++m) s.MVIB(m, N) = m <= g.NVIBM(L) ? vib_level(r, L, b.T, m) : 0;
            s.MIND(CELL, N) = C;
            if (s.NIND == 3) s.MIND(SPECIES, N) = L;
        }
    reindex(r);

    // Sampling sums and results.
    Sums& m = r.sums;
    m.FSUM.resize(Range(0, g.MAXVIB + 8), gr.NCELL, n);
    m.CNCOL.resize(gr.NCELL);
    m.CSEP.resize(gr.NCELL);
    m.CPAIR.resize(n, n);
    m.RCOUNT.resize(1);
    r.results.VAR.resize(Range(0, n + 18), gr.NCELL);
    r.results.HIST.resize(2, 200);
    r.results.NHIST = 1;
}

// Redraws every molecule's position uniformly in its own (rectangular) cell: the
// free motion of a gas at rest in closed cells, without the moves. Without it the
// partners of a molecule never change, and energy spreads through the cell only
// by slow diffusion from neighbour to neighbour.
inline void scatter_in_cells(Run& r) {
    Store& s = r.store;
    const auto& R = r.grid.RCELL;
    for (int N = 1; N <= s.NMOL; ++N) {
        int C = s.MIND(CELL, N);
        s.MPOS(POS_X, N) = R(CELL_XMIN, C) + random(r) * (R(CELL_XMAX, C) - R(CELL_XMIN, C));
        s.MPOS(POS_Y, N) = R(CELL_YMIN, C) + random(r) * (R(CELL_YMAX, C) - R(CELL_YMIN, C));
    }
}

// Sets the overall step to dt and every cell's interval to it.
inline void set_step(Run& r, float dt) {
    r.clock.DTM = dt;
    r.clock.DTMI = dt;
    for (int C = 1; C <= r.grid.NCELL; ++C) r.grid.RCELL(HALF_INTERVAL, C) = 0.5f * dt;
}

// Mean collision frequency per molecule [1/s] of kinetic theory for the variable
// hard sphere gas of the run at number density nd and temperature T.
inline double kinetic_collision_rate(const Run& r, double nd, double T) {
    const Gas& g = r.gas;
    double ftot = 0;
    for (int L = 1; L <= g.NSPEC; ++L) ftot += g.SFRAC(L);
    double nu = 0;
    for (int L = 1; L <= g.NSPEC; ++L) {
        double nuL = 0;
        for (int M = 1; M <= g.NSPEC; ++M) {
            double d = g.SPAIR(MEAN_DIAM, L, M), tr = g.SPAIR(MEAN_TREF, L, M);
            double om = g.SPAIR(MEAN_VISC, L, M), mr = g.SPAIR(REDUCED_MASS, L, M);
            nuL += 2.0 * std::sqrt(M_PI) * d * d * nd * g.SFRAC(M) / ftot * std::pow(T / tr, 1.0 - om) *
                   std::sqrt(2.0 * 1.3806e-23 * tr / mr);
        }
        nu += g.SFRAC(L) / ftot * nuL;
    }
    return nu;
}

}  // namespace vorta::test
