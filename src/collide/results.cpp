#include "collide/results.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/constants.hpp"
#include "core/files.hpp"
#include "core/format.hpp"

namespace vorta {

namespace {

constexpr double SQRT_8_3PI = 0.92132;             // mean thermal speed / rms speed
constexpr double DEG = 180.0 / 3.1415927;           // degrees per radian

// One number of a plot-file point record.
void put(std::ostream& out, double x) { out << ' ' << fmt::exponent(x, 14, 6); }

// The header line of a plot file: VARIABLES = and the quoted names.
void header(std::ostream& out, const std::vector<std::string>& names, char species, int nspec) {
    out << "VARIABLES = ";
    bool first = true;
    for (const std::string& n : names) {
        out << (first ? "" : ",") << '"' << n << '"';
        first = false;
    }
    for (int L = 1; L <= nspec; ++L) out << ",\"" << species << L << '"';
    out << '\n';
}

void zone(std::ostream& out, int points) { out << "ZONE I=" << fmt::free(points) << " F=POINT\n"; }

// Surface properties of every element: fluxes, pressure, shear, energy fluxes,
// adiabatic temperature and species shares; written to the surface file.
void surface_properties(Run& r, bool write, std::ostream& out) {
    const Gas& g = r.gas;
    const Geometry& geo = r.geom;
    const Sums& sm = r.sums;
    Results& res = r.results;
    int nspec = g.NSPEC;
    if (r.prob.NSURF < 1) return;
    if (write && nspec >= 1 && nspec <= 9)
        header(out, {"S", "NF", "PR", "SSP", "SSC", "EI", "ER", "ET", "TS"}, 'N', nspec);
    double span = static_cast<double>(r.clock.TFLOW) - r.clock.TSMPI;
    for (int s = 1; s <= r.prob.NSURF; ++s) {
        if (write) zone(out, geo.ISSEL(ELEMENTS, s));
        for (int j = 1; j <= geo.ISSEL(ELEMENTS, s); ++j) {
            int e = geo.ISSEL(ELEMENTS_BEFORE, s) + j;
            // Sums over the species of hits, momentum and energy, per unit area and time.
            double area = geo.SEL(AREA, e);
            double F = (span > 0.0 && area > 0.0) ? r.prob.FNUM / (span * area) : 0.0;
            double T[7] = {0, 0, 0, 0, 0, 0, 0};
            for (int L = 1; L <= nspec; ++L)
                for (int i = 0; i <= 6; ++i) T[i] += sm.SSUM(i, e, L);
            double v[10];
            v[1] = geo.SEL(MID_DISTANCE, e);
            for (int i = 1; i <= 6; ++i) v[i + 1] = F * T[i];
            v[8] = v[6] + v[7];
            v[9] = sm.SADIA(ADIA_DOF, e) > 0.1 ? 2.0 * sm.SADIA(ADIA_ENERGY, e) / (BOLTZD * sm.SADIA(ADIA_DOF, e))
                                               : 0.0;
            if (write) {
                for (int i = 1; i <= 9; ++i) put(out, v[i]);
                for (int L = 1; L <= nspec; ++L) put(out, sm.SSUM(S_HITS, e, L));
                out << '\n';
            }
            res.VARS(VS_HITS, s, j) = static_cast<float>(T[0]);
            for (int i = 1; i <= 9; ++i) res.VARS(i, s, j) = static_cast<float>(v[i]);
            if (T[0] > 0.0)
                for (int L = 1; L <= nspec; ++L)
                    res.VARS(VS_TS + L, s, j) = static_cast<float>(100.0 * sm.SSUM(S_HITS, e, L) / T[0]);
        }
    }
}

// Flow properties of cell C from its sums. Returns false when the cell's
// sample is too small to be written (fewer molecules than samples).
bool cell_properties(Run& r, int C) {
    const Gas& g = r.gas;
    const Problem& pb = r.prob;
    const Clock& ck = r.clock;
    const Sums& sm = r.sums;
    Table<float, 2>& VAR = r.results.VAR;
    const Table<float, 2>& RCELL = r.grid.RCELL;
    int nspec = g.NSPEC;
    bool adequate = true;

    VAR(V_X, C) = RCELL(CENTROID_X, C);
    VAR(V_Y, C) = RCELL(CENTROID_Y, C);

    // Cells outside the flow-disturbance boundary hold the stream.
    if (RCELL(VOLUME, C) <= 0.0f) {
        VAR(V_ND, C) = pb.SND;
        VAR(V_D, C) = r.stream.SDENS;
        VAR(V_U, C) = pb.SVX;
        VAR(V_V, C) = pb.SVY;
        VAR(V_P, C) = 0.0f;
        for (int k = 8; k <= 11; ++k) VAR(k, C) = pb.STMP;
        VAR(V_MA, C) = r.stream.SMACH;
        VAR(V_MC, C) = 0.0f;
        VAR(V_MCT, C) = -1.0f;
        VAR(V_MFP, C) = 0.0f;
        VAR(V_SOF, C) = 0.0f;
        VAR(V_SPEED, C) = std::sqrt(pb.SVX * pb.SVX + pb.SVY * pb.SVY);
        if (pb.SVX != 0.0f || pb.SVY != 0.0f) VAR(V_ANGLE, C) = static_cast<float>(std::atan2(pb.SVY, pb.SVX) * DEG);
        for (int L = 1; L <= nspec; ++L) VAR(V_ANGLE + L, C) = 100.0f * g.SFRAC(L);
        return true;
    }

    // Sums over the species: counts, mass, momentum and energy.
    bool rot = r.store.NVEL == 4;
    double T0 = 0, T1 = 0, T2 = 0, T3 = 0, T4 = 0, T6 = 0, T7 = 0, T8 = 0, T9 = 0;
    for (int L = 1; L <= nspec; ++L) {
        double m = g.SPROP(MASS, L);
        double sq = sm.FSUM(F_UU, C, L) + sm.FSUM(F_VV, C, L) + sm.FSUM(F_WW, C, L);
        T0 += sm.FSUM(F_COUNT, C, L);
        T1 += sm.FSUM(F_WEIGHT, C, L);
        T2 += m * sm.FSUM(F_WEIGHT, C, L);
        T3 += m * sm.FSUM(F_U, C, L);
        T4 += m * sm.FSUM(F_V, C, L);
        T6 += m * sq;
        if (sm.FSUM(F_WEIGHT, C, L) > 0.0) T7 += sq;
        if (rot) {
            T8 += sm.FSUM(F_EROT, C, L);
            T9 += g.SROT(ROT_DOF, L) * sm.FSUM(F_WEIGHT, C, L);
        }
    }
    VAR(V_SAMPLES, C) = static_cast<float>(T0);
    if (T0 < ck.NSAMPL) adequate = false;

    double u = 0, v = 0, q = 0;
    if (T0 <= 0.0 || T1 <= 0.0 || T2 <= 0.0) {
        for (int k = 3; k <= 18 + nspec; ++k) VAR(k, C) = 0.0f;
    } else {
        // Density and mean velocity.
        double F = pb.FNUM / (static_cast<double>(ck.NSAMPL) * RCELL(VOLUME, C));
        double n = F * T1;
        u = T3 / T2;
        v = T4 / T2;
        q = u * u + v * v;
        VAR(V_ND, C) = static_cast<float>(n);
        VAR(V_D, C) = static_cast<float>(n * T2 / T1);
        VAR(V_U, C) = static_cast<float>(u);
        VAR(V_V, C) = static_cast<float>(v);

        // Translational, rotational and overall temperatures; the pressure.
        double ttr = T0 > 1.0 ? std::fabs(T6 - q * T2) / (3.0 * BOLTZD * T1) : 1.0;
        double trt = T9 > 0.01 ? (2.0 / BOLTZD) * T8 / T9 : 0.0;
        double rdof = T9 / T1;
        double zeta = 3.0 + rdof;
        double tov = (3.0 * ttr + rdof * trt) / zeta;
        VAR(V_P, C) = static_cast<float>(n * BOLTZD * tov);
        VAR(V_TTR, C) = static_cast<float>(ttr);
        VAR(V_TRT, C) = static_cast<float>(trt);
        VAR(V_TVB, C) = 0.0f;

        // Vibrational temperature: iterated from the vibrational energy and the
        // effective vibrational degrees of freedom at that temperature.
        if (g.MAXVIB > 0) {
            double tv = tov, zv = 0.0;
            double E = 0.0;
            for (int L = 1; L <= nspec; ++L)
                for (int m = 1; m <= g.NVIBM(L); ++m) E += sm.FSUM(F_EROT + m, C, L);
            for (int round = 0; round < 6; ++round) {
                if (!(tv > 1.0e-6)) continue;
                zv = 0.0;
                for (int L = 1; L <= nspec; ++L) {
                    double zl = 0.0;
                    for (int m = 1; m <= g.NVIBM(L); ++m) {
                        double x = g.VIBT(m, L) / tv;
                        if (x < 50.0) zl += 2.0 * x / std::expm1(x);
                    }
                    zv += zl * sm.FSUM(F_WEIGHT, C, L);
                }
                zv /= T1;
                if (zv > 0.001) {
                    double t = (E / T1) * (2.0 / BOLTZD);
                    tv = t < 1.0e-6 ? 0.0 : 0.5 * (t / zv + tv);
                    if (tv > 10.0 * ttr) tv = 0.0;
                } else {
                    tv = 0.0;
                }
            }
            VAR(V_TVB, C) = static_cast<float>(tv);
            zeta = 3.0 + rdof + zv;
            tov = (zv * tv + rdof * trt + 3.0 * ttr) / zeta;
        }
        VAR(V_TOV, C) = static_cast<float>(tov);

        // Mach number from the speed of sound of the overall temperature.
        double a2 = (zeta + 2.0) * tov * BOLTZD * T1 / (T2 * zeta);
        VAR(V_MA, C) = a2 > 0.0 ? static_cast<float>(std::sqrt(q / a2)) : 0.0f;

        // Molecules per cell, mean collision time, mean free path and the ratio of
        // the mean collision separation to the mean free path.
        double mc = T0 / ck.NSAMPL;
        double ncol = sm.CNCOL(C);
        double mct = ncol > 2.0 ? mc * 0.5 * (static_cast<double>(ck.TFLOW) - ck.TSMPI) / ncol : 1.0e10;
        double mfp = SQRT_8_3PI * std::sqrt(std::fabs(T7 / T1 - q)) * mct;
        double sof = (ncol > 2.0 && mfp > 0.0) ? (sm.CSEP(C) / ncol) / mfp : 0.0;
        VAR(V_MC, C) = static_cast<float>(mc);
        VAR(V_MCT, C) = static_cast<float>(mct);
        VAR(V_MFP, C) = static_cast<float>(mfp);
        VAR(V_SOF, C) = static_cast<float>(sof);
        if (sof > r.clock.WCSMFP && adequate) r.clock.WCSMFP = static_cast<float>(sof);
        for (int L = 1; L <= nspec; ++L) VAR(V_ANGLE + L, C) = static_cast<float>(100.0 * sm.FSUM(F_WEIGHT, C, L) / T1);
    }

    // Flow speed and angle; a cell at rest keeps its previous angle.
    VAR(V_SPEED, C) = static_cast<float>(std::sqrt(q));
    if (T0 > 0.5 && (u != 0.0 || v != 0.0)) VAR(V_ANGLE, C) = static_cast<float>(std::atan2(v, u) * DEG);
    return adequate;
}

// The values of a flowfield point record after x and y: rows 3..16 and the species rows.
void point_values(const Run& r, int C, std::vector<double>& out) {
    const Table<float, 2>& VAR = r.results.VAR;
    out.clear();
    for (int k = 3; k <= 16; ++k) out.push_back(VAR(k, C));
    for (int L = 1; L <= r.gas.NSPEC; ++L) out.push_back(VAR(V_ANGLE + L, C));
}

// Values at boundary point p: the mean of the flow cells on its two sides, or
// the one that exists; false when neither exists.
bool boundary_values(const Run& r, int p, std::vector<double>& out) {
    int c1 = r.grid.NBPT(SIDE_1, p), c2 = r.grid.NBPT(SIDE_2, p);
    if (c1 <= 0 && c2 <= 0) return false;
    if (c1 > 0 && c2 > 0) {
        std::vector<double> b;
        point_values(r, c1, out);
        point_values(r, c2, b);
        for (size_t i = 0; i < out.size(); ++i) out[i] = 0.5 * (out[i] + b[i]);
    } else {
        point_values(r, c1 > 0 ? c1 : c2, out);
    }
    return true;
}

// The flowfield file: the cells with an adequate sample, then every boundary outline.
void flowfield_file(const Run& r, int written, std::ostream& out) {
    const Grid& gr = r.grid;
    int nspec = r.gas.NSPEC;
    if (nspec >= 1 && nspec <= 9)
        header(out, {"X", "Y", "ND", "D", "U", "V", "P", "TTR", "TRT", "TVB", "TOV", "MA", "MC", "MCT", "MFP", "SOF"},
               'F', nspec);
    zone(out, written);
    std::vector<double> vals;
    for (int C = 1; C <= gr.NCELL; ++C) {
        if (!r.results.IC(C)) continue;
        put(out, r.results.VAR(V_X, C));
        put(out, r.results.VAR(V_Y, C));
        point_values(r, C, vals);
        for (double x : vals) put(out, x);
        out << '\n';
    }
    for (int l = 1; l <= gr.NLOOP; ++l) {
        int np = gr.IBLOOP(LOOP_POINTS, l);
        if (np <= 0) continue;
        zone(out, np);
        int first = gr.IBLOOP(LOOP_START, l);
        // A first point without a flow cell takes the values of the loop's first
        // point that has one (zeros when none has).
        vals.assign(14 + nspec, 0.0);
        for (int p = first + 1; p <= first + np; ++p)
            if (boundary_values(r, p, vals)) break;
        for (int p = first + 1; p <= first + np; ++p) {
            boundary_values(r, p, vals);  // keeps the previous values when no cell is beside p
            put(out, gr.PBPT(POS_X, p));
            put(out, gr.PBPT(POS_Y, p));
            for (double x : vals) put(out, x);
            out << '\n';
        }
    }
}

}  // namespace

void compute_results(Run& r) {
    Clock& ck = r.clock;
    Problem& pb = r.prob;
    Grid& gr = r.grid;
    Results& res = r.results;
    ck.NOUT += 1;

    // Plot-file names: replaced at every output for steady sampling, numbered otherwise.
    bool write = r.display.ITECP == 2;
    std::string su = "ZARNSU.TEC", ff = "ZARNFF.TEC";
    if (pb.ISTEADY != 1) {
        su = "AS" + fmt::four_digits(ck.NOUT) + ".TEC";
        ff = "AF" + fmt::four_digits(ck.NOUT) + ".TEC";
    }

    // Surface properties.
    std::ostringstream sf;
    surface_properties(r, write, sf);
    if (write) write_file_atomically(su, sf.str());

    // Flow properties of every cell, and which cells have an adequate sample.
    if (res.IC.extent(0) != gr.NCELL) res.IC.resize(gr.NCELL);
    int written = gr.NCELL;
    ck.WCSMFP = 0.0f;
    for (int C = 1; C <= gr.NCELL; ++C) {
        res.IC(C) = cell_properties(r, C) ? 1 : 0;
        if (!res.IC(C)) written -= 1;
    }
    if (write) write_file_atomically(ff, [&](std::ostream& out) { flowfield_file(r, written, out); });
}

}  // namespace vorta
