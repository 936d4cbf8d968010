#include "motion/initialise.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/kit.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "grid/find_cell.hpp"
#include "problem/chemistry.hpp"
#include "problem/gas.hpp"

namespace vorta {

namespace {

// Inward stream speed over the most probable speed of species L at side m
// (1 smallest x, 2 largest x, 3 smallest y, 4 largest y).
float inward_ratio(const Run& r, int m, int L) {
    float vmp = r.stream.VMP(L);
    switch (m) {
        case 1: return r.prob.SVX / vmp;
        case 2: return -r.prob.SVX / vmp;
        case 3: return r.prob.SVY / vmp;
        default: return -r.prob.SVY / vmp;
    }
}

// Stream quantities of every species and of the mixture.
void stream_quantities(Run& r) {
    const Gas& g = r.gas;
    const Problem& p = r.prob;
    Stream& st = r.stream;
    float mbar = 0.0f, zbar = 0.0f;
    st.VMPMAX = 0.0f;
    for (int L = 1; L <= g.NSPEC; ++L) {
        float m = g.SPROP(MASS, L);
        mbar += g.SFRAC(L) * m;
        zbar += g.SFRAC(L) * static_cast<float>(g.SROT(ROT_DOF, L) + 3);
        st.VMP(L) = std::sqrt(2.0f * BOLTZ * p.STMP / m);
        st.VMPMAX = std::max(st.VMPMAX, st.VMP(L));
    }
    st.SDENS = mbar * p.SND;
    st.SPRES = p.SND * BOLTZ * p.STMP;
    st.SSPEED = std::sqrt(p.SVX * p.SVX + p.SVY * p.SVY);
    float gam = (zbar + 2.0f) / zbar;
    st.SMACH = st.SSPEED / std::sqrt(gam * BOLTZ * p.STMP / mbar);
}

// Variable-hard-sphere collision frequencies, mean collision time and mean free path of the stream.
void collision_frequencies(Run& r) {
    const Gas& g = r.gas;
    const Problem& p = r.prob;
    Stream& st = r.stream;
    float rate = 0.0f;
    st.SMFP = 0.0f;
    for (int L = 1; L <= g.NSPEC; ++L) {
        float nu = 0.0f;
        for (int M = 1; M <= g.NSPEC; ++M) {
            float om = g.SPAIR(MEAN_VISC, L, M), d = g.SPAIR(MEAN_DIAM, L, M);
            float tref = g.SPAIR(MEAN_TREF, L, M), mr = g.SPAIR(REDUCED_MASS, L, M);
            nu += 2.0f * SQRTPI * d * d * p.SND * g.SFRAC(M) * std::pow(p.STMP / tref, 1.0f - om) *
                  std::sqrt(2.0f * BOLTZ * tref / mr);
        }
        st.SNU(L) = nu;
        rate += g.SFRAC(L) * nu;
        st.SMFP += g.SFRAC(L) * (2.0f / SQRTPI) * st.VMP(L) / nu;
    }
    st.SMCT = 1.0f / rate;
}

// Molecules of each species that cross each entry element in one TENT, and the
// constants of the normal-speed acceptance test of each side.
void entry_numbers(Run& r) {
    const Gas& g = r.gas;
    const Problem& p = r.prob;
    const Geometry& geo = r.geom;
    Stream& st = r.stream;
    for (int k = 1; k <= geo.NENT; ++k) {
        float x1 = geo.ENTR(ENT_X1, k), y1 = geo.ENTR(ENT_Y1, k), x2 = geo.ENTR(ENT_X2, k), y2 = geo.ENTR(ENT_Y2, k);
        int m = geo.IENTS(k);
        float A;
        if (p.IAXI == 0)
            A = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
        else if (m <= 2)
            A = PI * std::fabs(y2 * y2 - y1 * y1);
        else
            A = 2.0f * PI * y1 * std::fabs(x2 - x1);
        for (int L = 1; L <= g.NSPEC; ++L) {
            float s = inward_ratio(r, m, L);
            float F;
            if (std::fabs(s) < FLUX_RATIO_LIMIT)
                F = (std::exp(-s * s) + SQRTPI * s * (1.0f + erf(s))) / (2.0f * SQRTPI);
            else
                F = s >= FLUX_RATIO_LIMIT ? s : 0.0f;
            st.ENTN(PER_INTERVAL, L, k) = g.SFRAC(L) * p.SND * st.VMP(L) * A * r.clock.TENT * F / p.FNUM;
            st.ENTN(REMAINDER, L, k) = 0.0f;
        }
    }
    for (int m = 1; m <= 4; ++m)
        for (int L = 1; L <= g.NSPEC; ++L) {
            float s = inward_ratio(r, m, L);
            st.ENTC(SPEED_RATIO, L, m) = s;
            st.ENTC(ACCEPT_B, L, m) = s + std::sqrt(s * s + 2.0f);
            st.ENTC(ACCEPT_C, L, m) = 0.5f * (1.0f + s * (2.0f * s - st.ENTC(ACCEPT_B, L, m)));
        }
}

// Fills every cell with molecules of the stream's equilibrium distribution,
// carrying the fractional expected numbers from cell to cell. The store grows
// when it is full.
void place_molecules(Run& r) {
    const Gas& g = r.gas;
    const Problem& p = r.prob;
    Store& s = r.store;
    Grid& gr = r.grid;
    auto& K = s.KCELL;
    // Expected number of molecules of species L in cell C (cells cut off by the
    // flow-disturbance boundary carry a negative volume and get none), thinned
    // by the radial weight.
    auto expected = [&](int C, int L) {
        float a = gr.RCELL(VOLUME, C) * p.SND * g.SFRAC(L) / p.FNUM;
        if (a < 0.0f) a = 0.0f;
        if (p.IRWF == 1) a /= std::max(1.0f, gr.RCELL(CENTROID_Y, C) / p.RWREF);
        return a;
    };
    // A store too small for the whole gas grows once to hold it with a margin,
    // rather than by a tenth at a time, each time copying every molecule.
    double total = 0;
    for (int C = 1; C <= gr.NCELL; ++C)
        for (int L = 1; L <= g.NSPEC; ++L) total += expected(C, L);
    if (total + 1.0 > s.MNM) extend_mnm(r, static_cast<float>(1.05 * (total + 1.0) / s.MNM));

    s.NMOL = 0;
    float rem = 0.0f;
    for (int C = 1; C <= gr.NCELL; ++C) K(COUNT, C) = 0;
    for (int C = 1; C <= gr.NCELL; ++C) {
        if (C % SETUP_POLL_INTERVAL == 0) poll_close(r);
        K(OFFSET, C) = C == 1 ? 0 : K(OFFSET, C - 1) + K(CAPACITY, C - 1);
        for (int L = 1; L <= g.NSPEC; ++L) {
            float a = expected(C, L) + rem;
            int target = s.NMOL + static_cast<int>(a);
            rem = a - static_cast<float>(static_cast<int>(a));

            // Rejection placement in the cell's bounding box, given up after PLACEMENT_MISSES misses in a row.
            float xlo = gr.RCELL(CELL_XMIN, C), xhi = gr.RCELL(CELL_XMAX, C);
            float ylo = gr.RCELL(CELL_YMIN, C), yhi = gr.RCELL(CELL_YMAX, C);
            int tries = 0;
            while (s.NMOL < target && tries < PLACEMENT_MISSES) {
                float x = xlo + random(r) * (xhi - xlo);
                float y = ylo + random(r) * (yhi - ylo);
                int e = find_cell(r, x, y);
                ++tries;
                if (e < 1 || gr.ICELL(FLOW_CELL, e) != C) continue;
                tries = 0;

                if (s.NMOL >= s.MNM) extend_mnm(r, 1.1f);
                int N = ++s.NMOL;
                K(COUNT, C) += 1;
                int slot = K(OFFSET, C) + K(COUNT, C);
                if (slot > s.MMREF)
                    throw Fatal("The initial number of molecules exceeds MNM in cell " + std::to_string(C));
                s.MIND(SLOT, N) = slot;
                s.MREF(slot) = N;
                s.MIND(CELL, N) = C;
                if (s.NIND == 3) s.MIND(SPECIES, N) = L;
                s.MPOS(POS_X, N) = x;
                s.MPOS(POS_Y, N) = y;
                s.MTIM(N) = (2.0f * random(r) - 1.0f) * gr.RCELL(HALF_INTERVAL, C);
                s.MHALF(N) = gr.RCELL(HALF_INTERVAL, C);
                float c[3];
                for (float& ck : c) {
                    float a1 = random(r), a2 = random(r);
                    ck = std::sqrt(-std::log(a1)) * std::sin(TWOPI * a2);
                }
                float vmp = r.stream.VMP(L);
                s.MVEL(VEL_U, N) = vmp * c[0] + p.SVX;
                s.MVEL(VEL_V, N) = vmp * c[1] + p.SVY;
                s.MVEL(VEL_W, N) = vmp * c[2];
                if (s.NVEL == 4) s.MVEL(EROT, N) = g.SROT(ROT_DOF, L) > 0 ? rot_energy(r, L, p.STMP) : 0.0f;
                for (int m = 1; m <= g.MAXVIB; ++m)
                    s.MVIB(m, N) = m <= g.NVIBM(L) ? vib_level(r, L, p.STMP, m) : std::uint8_t{0};
            }
            K(CAPACITY, C) = block_capacity(r, K(COUNT, C));
        }
    }
}

}  // namespace

void initialise(Run& r) {
    Gas& g = r.gas;
    Problem& p = r.prob;
    Geometry& geo = r.geom;
    Grid& gr = r.grid;
    Store& s = r.store;
    Stream& st = r.stream;
    Clock& clk = r.clock;
    if (g.NSPEC < 1 || gr.NCELL < 1 || !(p.FNUM > 0.0f) || !(p.STMP > 0.0f) || !(p.SND > 0.0f))
        throw Fatal("initialise: the problem data and the cells must be in place (species " +
                    std::to_string(g.NSPEC) + ", cells " + std::to_string(gr.NCELL) + ", FNUM " +
                    fmt::free(p.FNUM) + ", STMP " + fmt::free(p.STMP) + ", SND " + fmt::free(p.SND) + ")");

    // Species tables and the collision counts of the pairs.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE VMP", [&] {
        st.VMP.resize(g.NSPEC);
        st.SNU.resize(g.NSPEC);
        st.ENTN.resize(2, g.NSPEC, geo.NENT);
        st.ENTC.resize(3, g.NSPEC, 4);
        r.sums.CPAIR.resize(g.NSPEC, g.NSPEC);
    });
    clk.CCOLL = clk.CMOVE = clk.CREFL = clk.CENTER = clk.CEXIT = clk.CREAC = 0.0;
    clk.NSUBS = 0;

    // Stream, collision pairs, reaction constants, collision frequencies.
    stream_quantities(r);
    build_pair_table(r);
    if (g.NREAC > 0) set_reaction_constants(r);
    collision_frequencies(r);

    // Entry interval: a quarter of the time in which the stream (or the fastest
    // thermal molecules) cross a base cell, and at most a quarter of the time to
    // cross a mean free path; the time step is 0.4 of it and at most a tenth of
    // the mean collision time.
    float speed = st.SSPEED / st.VMPMAX > 1.0f ? st.SSPEED : st.VMPMAX;
    clk.TENT = 0.25f * geo.DXB / speed;
    if (0.25f * st.SMFP / st.VMPMAX < clk.TENT) clk.TENT = 0.25f * st.SMFP / st.VMPMAX;
    clk.DTM = 0.4f * clk.TENT;
    if (0.1f * st.SMCT < clk.DTM) clk.DTM = 0.1f * st.SMCT;
    clk.DTMI = clk.DTM;

    // Cell times, half intervals, largest sigma*c_r and pair remainders.
    for (int C = 1; C <= gr.NCELL; ++C) {
        gr.RCELL(CELL_TIME, C) = 0.0f;
        gr.RCELL(HALF_INTERVAL, C) = clk.DTM / 2.0f;
        gr.RCELL(MAX_SIGMA_CR, C) = 2.0f * st.VMPMAX * g.SPAIR(CROSS_SECTION, 1, 1);
        gr.RCELL(PAIR_REMAINDER, C) = 0.0f;
    }
    entry_numbers(r);
    poll_close(r);

    // The molecule store and the cell-ordered list.
    bool rotates = false;
    for (int L = 1; L <= g.NSPEC; ++L) rotates = rotates || g.SROT(ROT_DOF, L) > 0;
    s.NVEL = rotates ? 4 : 3;
    s.NIND = g.NSPEC > 1 ? 3 : 2;
    s.MNM = std::max(s.MNM, 1);
    s.MMREF = std::max(s.MMREF, static_cast<int>(6.0f * static_cast<float>(s.MNM)));
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE INITIAL MOLECULES", [&] {
        for_each_molecule_table(s, g.MAXVIB, [&](auto& t, int rows) { size_molecule_table(t, rows, s.MNM); });
        s.MREF.resize(s.MMREF);
        if (s.KCELL.extent(1) != gr.NCELL) s.KCELL.resize(3, gr.NCELL);
    });
    place_molecules(r);
    poll_close(r);

    // The initial molecule number in the window.
    const std::string label = "Initial number of molecules";
    r.kit->text(100, 2700, label);
    r.kit->text(r.kit->text_width(label) + 150, 2700, fmt::integer(s.NMOL, 10));
    r.kit->end_line();
    clk.NMINI = clk.NMSI = s.NMOL;

    // Molecule-number history and output file number.
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE INITIAL MOLECULES", [&] { r.results.HIST.resize(2, 200); });
    r.results.HIST(HIST_TIME, 1) = 0.0f;
    r.results.HIST(HIST_NMOL, 1) = static_cast<float>(s.NMOL);
    r.results.NHIST = 2;
    r.display.NOUTF = 1;

    // Delay buffer of the radial weighting with steady-flow sampling. It starts
    // full of copies of random molecules, so that every duplicate from the first
    // on releases one: a buffer filled by the first requests would hold that
    // many molecules out of the flow for the whole run.
    s.NBUF = 0;
    if (p.IRWF == 1 && p.ISTEADY == 1) {
        s.MBUF = std::max(100, s.MNM / 250);
        allocate_or_stop("PROGRAM COULD NOT ALLOCATE DELAY BUFFER MOLECULES", [&] {
            for_each_buffer_table(s, g.MAXVIB, [&](auto&, auto& b, int rows) { size_molecule_table(b, rows, s.MBUF); });
        });
        if (s.NMOL > s.MBUF) {
            for (int k = 1; k <= s.MBUF; ++k)
                buffer_molecule(s, g.MAXVIB, std::max(1, static_cast<int>(random(r) * static_cast<float>(s.NMOL))), k);
            s.NBUF = s.MBUF;
        }
    }

    // Sub-cell work arrays of the collisions.
    int n1 = (2 * s.MNM) / gr.NCELL;
    int n2 = static_cast<int>(std::sqrt(static_cast<float>(n1)));
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE INITIAL MOLECULES", [&] {
        s.IPS.resize(3, n1);
        s.ISCH.resize(2, n2);
        s.ISUBRC.resize(2, n2);
    });

    // Schedule and display settings.
    clk.TFLOW = 0.0f;
    clk.TSTOP = 100000.0f * p.TIMREF;
    r.display.REFLEN = -1.0f;
    r.display.IDUNITS = r.opt.IUNITS;
    r.display.IHALF = 1;
    clk.DTOUT = p.OUTINT * p.TIMREF;
    clk.TNXOUT = clk.DTOUT;
    float avg = clk.DTOUT * p.AVGFRAC;
    clk.DTSMP = avg / static_cast<float>(p.NSPOI);
    clk.TSGAP = clk.DTOUT - avg;
    clk.TSTEADY = static_cast<float>(p.NOUTST) * clk.DTOUT;
    clk.NOUT = 0;
    clk.TNXSMP = clk.TSGAP + clk.DTSMP;
    clk.TNXENT = clk.TENT;
    r.display.NSTRM = 0;

    // Output arrays of the flow and surface results.
    int maxel = 1;
    for (int k = 1; k <= p.NSURF; ++k) maxel = std::max(maxel, geo.ISSEL(ELEMENTS, k));
    try {
        r.results.VAR.resize(Range(0, g.NSPEC + 18), gr.NCELL);
        r.results.VARS.resize(Range(0, g.NSPEC + 9), std::max(1, p.NSURF), maxel);
    } catch (const std::bad_alloc& e) {
        throw Fatal(std::string("PROGRAM COULD NOT ALLOCATE VAR,VARS ") + e.what());
    }
    poll_close(r);

    reset_sample(r);
    r.kit->message_box("Initialization Complete", "The flow simulation will now start from zero time.", ICON_INFO);
}

}  // namespace vorta
