// Small hand-made run states for the motion tests: a gas, a store with cells,
// a single surface element, and an independent check of the cell index.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "core/constants.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "core/run.hpp"
#include "grid/find_cell.hpp"
#include "motion/enter.hpp"
#include "motion/move.hpp"

namespace vorta::test {

inline constexpr float M_ARGON = 6.63e-26f;  // argon-like [kg]

// One step of the time loop without collisions.
inline void step(Run& r) {
    r.clock.TFLOW += r.clock.DTM;
    enter(r);
    move_molecules(r);
}

// One species per entry: mass [kg], rotational degrees of freedom, vibrational
// temperature [K] (0: none). Diameter 4e-10 m, reference temperature 273 K, omega 0.75.
struct SpeciesSpec {
    float mass;
    int rot = 0;
    float thetav = 0;
};

inline void make_gas(Run& r, std::initializer_list<SpeciesSpec> species) {
    Gas& g = r.gas;
    g.NSPEC = static_cast<int>(species.size());
    g.MAXVIB = 0;
    for (const SpeciesSpec& sp : species)
        if (sp.thetav > 0) g.MAXVIB = 1;
    g.SFRAC.resize(g.NSPEC);
    g.SPROP.resize(4, g.NSPEC);
    g.SROT.resize(2, g.NSPEC);
    g.NVIBM.resize(g.NSPEC);
    g.VIBT.resize(std::max(1, g.MAXVIB), g.NSPEC);
    int L = 0;
    for (const SpeciesSpec& sp : species) {
        ++L;
        g.SFRAC(L) = 1.0f / static_cast<float>(g.NSPEC);
        g.SPROP(DIAM, L) = 4.0e-10f;
        g.SPROP(TREF, L) = 273.0f;
        g.SPROP(VISC, L) = 0.75f;
        g.SPROP(MASS, L) = sp.mass;
        g.SROT(ROT_DOF, L) = sp.rot;
        g.SROT(ZROT, L) = sp.rot > 0 ? 5 : 0;
        g.NVIBM(L) = sp.thetav > 0 ? 1 : 0;
        g.VIBT(1, L) = sp.thetav;
    }
    bool rot = false;
    for (const SpeciesSpec& sp : species) rot = rot || sp.rot > 0;
    r.store.NVEL = rot ? 4 : 3;
    r.store.NIND = g.NSPEC > 1 ? 3 : 2;
}

// An empty store of capacity mnm for ncell cells (blocks of standard capacity).
inline void make_store(Run& r, int mnm, int ncell) {
    Store& s = r.store;
    r.grid.NCELL = ncell;
    s.MNM = mnm;
    s.MMREF = static_cast<int>(6.0f * static_cast<float>(mnm));
    s.NMOL = 0;
    s.MPOS.resize(2, mnm);
    s.MVEL.resize(4, mnm);
    s.MTIM.resize(mnm);
    s.MHALF.resize(mnm);
    s.MIND.resize(3, mnm);
    if (r.gas.MAXVIB > 0) s.MVIB.resize(r.gas.MAXVIB, mnm);
    s.MREF.resize(s.MMREF);
    s.KCELL.resize(3, ncell);
    if (r.grid.RCELL.extent(1) != ncell) r.grid.RCELL.resize(12, ncell);
    for (int C = 1; C <= ncell; ++C) {
        s.KCELL(CAPACITY, C) = mnm / ncell;
        s.KCELL(OFFSET, C) = C == 1 ? 0 : s.KCELL(OFFSET, C - 1) + s.KCELL(CAPACITY, C - 1);
    }
}

// Empty sampling sums for nsel elements and nsurf surfaces.
inline void make_sums(Run& r, int nsel, int nsurf) {
    r.sums.SSUM.resize(Range(0, 6), std::max(1, nsel), r.gas.NSPEC);
    r.sums.SADIA.resize(2, std::max(1, nsel));
    r.sums.SFORCE.resize(3, std::max(1, nsurf));
}

// One surface of one element from (x1, y1) to (x2, y2) (the flow on its right)
// with temperature code Ts and surface speeds VT (in-plane) and VW.
inline void make_element(Run& r, float x1, float y1, float x2, float y2, float Ts, float VT = 0, float VW = 0) {
    Geometry& g = r.geom;
    r.prob.NSURF = 1;
    r.prob.VSURF.resize(2, 1);
    r.prob.VSURF(SURF_SPEED, 1) = VT;
    r.prob.VSURF(SURF_SPIN, 1) = VW;
    g.NPTOT = 2;
    g.XPT.resize(2);
    g.YPT.resize(2);
    g.IPTSF.resize(2);
    g.XPT(1) = x1, g.YPT(1) = y1, g.XPT(2) = x2, g.YPT(2) = y2;
    g.IPTSF(1) = g.IPTSF(2) = 1;
    g.NSEL = 1;
    g.ISEL.resize(3, 1);
    g.SEL.resize(9, 1);
    float a = y2 - y1, b = -(x2 - x1), c = x2 * y1 - x1 * y2, L = std::sqrt(a * a + b * b);
    g.ISEL(START_POINT, 1) = 1;
    g.ISEL(END_POINT, 1) = 2;
    g.ISEL(ORIENTATION, 1) = std::fabs(a) <= std::fabs(b) ? 1 : 2;
    g.SEL(LINE_A, 1) = a, g.SEL(LINE_B, 1) = b, g.SEL(LINE_C, 1) = c, g.SEL(LENGTH, 1) = L;
    g.SEL(NORMAL_X, 1) = a / L, g.SEL(NORMAL_Y, 1) = b / L, g.SEL(AREA, 1) = L;
    g.SEL(MID_DISTANCE, 1) = L / 2, g.SEL(TEMP_CODE, 1) = Ts;
    make_sums(r, 1, 1);
}

// The entry elements of the stream sides of a working section without surfaces.
inline void whole_side_entry(Run& r) {
    const Problem& p = r.prob;
    Geometry& g = r.geom;
    g.NENT = 0;
    for (int m = 1; m <= 4; ++m) g.NENT += p.IBS[m] == 3 ? 1 : 0;
    g.ENTR.resize(5, std::max(1, g.NENT));
    g.IENTS.resize(std::max(1, g.NENT));
    int k = 0;
    auto add = [&](int m, float x1, float y1, float x2, float y2, float w) {
        ++k;
        g.ENTR(ENT_X1, k) = x1, g.ENTR(ENT_Y1, k) = y1, g.ENTR(ENT_X2, k) = x2, g.ENTR(ENT_Y2, k) = y2;
        g.ENTR(ENT_EXTENT, k) = w;
        g.IENTS(k) = m;
    };
    bool axi = p.IAXI == 1;
    if (p.IBS[1] == 3)
        add(1, p.XMIN + g.GTOL, p.YMIN, p.XMIN + g.GTOL, p.YMAX,
            axi ? p.YMAX * p.YMAX - p.YMIN * p.YMIN : p.YMAX - p.YMIN);
    if (p.IBS[2] == 3)
        add(2, p.XMAX - g.GTOL, p.YMAX, p.XMAX - g.GTOL, p.YMIN,
            axi ? p.YMIN * p.YMIN - p.YMAX * p.YMAX : p.YMIN - p.YMAX);
    if (p.IBS[3] == 3) add(3, p.XMAX, p.YMIN + g.GTOL, p.XMIN, p.YMIN + g.GTOL, p.XMIN - p.XMAX);
    if (p.IBS[4] == 3) add(4, p.XMIN, p.YMAX - g.GTOL, p.XMAX, p.YMAX - g.GTOL, p.XMAX - p.XMIN);
}

// A plane working section [xmin, xmax] x [ymin, ymax] without surfaces, with its
// grid built by hand: every base cell is a flow cell far from any surface.
// Sides as IBS codes (min x, max x, min y, max y).
inline void hand_empty_grid(Run& r, float xmin, float xmax, float ymin, float ymax, int ndivx, int ndivy,
                            std::initializer_list<int> sides) {
    Problem& p = r.prob;
    Geometry& g = r.geom;
    Grid& G = r.grid;
    p.XMIN = xmin, p.XMAX = xmax, p.YMIN = ymin, p.YMAX = ymax;
    p.NDIVX = ndivx, p.NDIVY = ndivy;
    int m = 0;
    for (int sd : sides) p.IBS[++m] = sd;
    p.NSURF = 0;
    g.XLEN = xmax - xmin, g.YLEN = ymax - ymin;
    g.DXB = g.XLEN / static_cast<float>(ndivx), g.DYB = g.YLEN / static_cast<float>(ndivy);
    g.NBASE = ndivx * ndivy;
    g.GTOL = GTOL_FACTOR * (g.DXB + g.DYB);
    g.NSEL = 0;
    G.IBASE.resize(3, ndivy, ndivx);
    G.LEVSG = 0;
    G.NGCELL = G.NCELL = g.NBASE;
    G.ICELL.resize(2, g.NBASE);
    G.RCELL.resize(12, g.NBASE);
    G.NDISP.resize(4, std::max(ndivx, ndivy));
    G.ICHECK.resize(8);
    for (int i = 1; i <= ndivx; ++i)
        for (int j = 1; j <= ndivy; ++j) {
            G.IBASE(BASE_CODE, j, i) = 100;
            int e = (j - 1) * ndivx + i;
            G.ICELL(FLOW_CELL, e) = e;
            float x0 = xmin + static_cast<float>(i - 1) * g.DXB, y0 = ymin + static_cast<float>(j - 1) * g.DYB;
            G.RCELL(VOLUME, e) = g.DXB * g.DYB;
            G.RCELL(CENTROID_X, e) = x0 + 0.5f * g.DXB;
            G.RCELL(CENTROID_Y, e) = y0 + 0.5f * g.DYB;
            G.RCELL(CELL_XMIN, e) = x0, G.RCELL(CELL_XMAX, e) = x0 + g.DXB;
            G.RCELL(CELL_YMIN, e) = y0, G.RCELL(CELL_YMAX, e) = y0 + g.DYB;
            G.RCELL(AREA_RATIO, e) = 1.0f;
        }
    set_base_kinds(r);
    r.store.KCELL.resize(3, G.NCELL);
    whole_side_entry(r);
}

// Stream data of a case with about `molecules` simulated molecules in the
// flow area `area` [m2] (depth 1 m), with a store of twice that capacity.
// Call after the grid is built (the grid sizes the surface sums).
inline void stream_case(Run& r, float SND, float STMP, float SVX, float SVY, float area, float molecules) {
    Problem& p = r.prob;
    p.SND = SND, p.STMP = STMP, p.SVX = SVX, p.SVY = SVY;
    p.FNUM = SND * area / molecules;
    p.TIMREF = 1e-3f;
    p.OUTINT = 10.0f;
    p.AVGFRAC = 0.5f;
    p.NSPOI = 10;
    p.NOUTST = 5;
    r.store.MNM = static_cast<int>(2.0f * molecules);
    r.store.MMREF = 6 * r.store.MNM;
    if (r.sums.SSUM.empty()) make_sums(r, 0, 0);  // a grid without surfaces
}

// Every invariant of the cell index; an empty text when all hold.
inline std::string index_fault(const Run& r) {
    const Store& s = r.store;
    const auto& K = s.KCELL;
    long listed = 0;
    for (int C = 1; C <= r.grid.NCELL; ++C) {
        if (K(OFFSET, C) != (C == 1 ? 0 : K(OFFSET, C - 1) + K(CAPACITY, C - 1)))
            return "block of cell " + std::to_string(C) + " not contiguous";
        if (K(COUNT, C) < 0 || K(COUNT, C) > K(CAPACITY, C))
            return "count of cell " + std::to_string(C) + " out of its block";
        for (int slot = K(OFFSET, C) + 1; slot <= K(OFFSET, C) + K(COUNT, C); ++slot) {
            int M = s.MREF(slot);
            if (M < 1 || M > s.NMOL) return "slot " + std::to_string(slot) + " lists no molecule";
            if (s.MIND(SLOT, M) != slot) return "molecule " + std::to_string(M) + " does not point back to its slot";
            if (std::abs(s.MIND(CELL, M)) != C) return "molecule " + std::to_string(M) + " listed in the wrong cell";
        }
        listed += K(COUNT, C);
    }
    int last = r.grid.NCELL;
    if (last > 0 && K(OFFSET, last) + K(CAPACITY, last) > s.MMREF) return "blocks exceed MMREF";
    if (listed != s.NMOL) return "listed " + std::to_string(listed) + " molecules of " + std::to_string(s.NMOL);
    return "";
}

// The end of a sub-step that crossed into another base cell: molecule N (which
// was number `start`) lies in flow cell `cell` with its cell C, or, for cell 0,
// left the flow and was counted; the index stays sound either way.
inline void expect_crossing(const Run& r, int N, int C, int start, int cell, const char* what) {
    if (cell == 0) {
        EXPECT_EQ(N, start - 1) << what;
        EXPECT_EQ(r.clock.CEXIT, 1.0) << what;
        EXPECT_EQ(r.store.NMOL, 0) << what;
    } else {
        EXPECT_EQ(C, cell) << what;
        EXPECT_EQ(r.store.MIND(CELL, N), cell) << what;
        EXPECT_EQ(r.store.KCELL(COUNT, cell), 1) << what;
    }
    EXPECT_EQ(index_fault(r), "") << what;
}

// A store of capacity mnm over ncell cells holding nmol molecules with random
// contents; every free slot and every MREF slot carries junk too, so that a
// restore can be checked bit for bit.
inline vorta::Run filled_run(int mnm, int ncell, int nmol, bool vib) {
    vorta::Run r;
    if (vib)
        make_gas(r, {{5.0e-26f, 2, 2000.0f}, {6.6e-26f}});
    else
        make_gas(r, {{6.6e-26f}});
    make_store(r, mnm, ncell);
    Store& s = r.store;
    for (int n = 1; n <= mnm; ++n) {
        s.MPOS(POS_X, n) = random(r);
        s.MPOS(POS_Y, n) = -random(r);
        for (int k = 1; k <= s.NVEL; ++k) s.MVEL(k, n) = 1000.0f * (random(r) - 0.5f);
        s.MTIM(n) = 1e-3f * random(r);
        s.MHALF(n) = 1e-6f * random(r);
        for (int k = 1; k <= s.NIND; ++k) s.MIND(k, n) = static_cast<int>(1e6f * random(r));
        if (vib) s.MVIB(1, n) = static_cast<std::uint8_t>(127 * random(r));
    }
    for (int k = 1; k <= s.MMREF; ++k) s.MREF(k) = -static_cast<int>(1e6f * random(r));
    s.NMOL = nmol;
    for (int n = 1; n <= nmol; ++n) {
        s.MIND(CELL, n) = 1 + static_cast<int>(ncell * random(r)) % ncell;
        if (s.NIND == 3) s.MIND(SPECIES, n) = 1 + n % 2;
    }
    reindex(r);
    return r;
}

}  // namespace vorta::test
