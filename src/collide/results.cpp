#include "collide/results.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "collide/vtk_files.hpp"
#include "core/constants.hpp"
#include "core/files.hpp"
#include "core/format.hpp"

namespace vorta {

namespace {

// A point record of a plot file: its numbers, each a blank and 14 characters
// of exponent notation with 6 decimals, gathered as text and written to the
// stream a line at a time, at its end (or when the line is longer than the
// buffer) rather than number by number.
class PointRecord {
public:
    explicit PointRecord(std::ostream& out) : out_(out) {}
    PointRecord(const PointRecord&) = delete;
    PointRecord& operator=(const PointRecord&) = delete;
    void put(double x) {
        if (used_ + NUMBER + 1 > sizeof text_) write();  // room left for the number and the line end
        text_[used_] = ' ';
        used_ = static_cast<std::size_t>(fmt::exponent_into(text_ + used_ + 1, x, WIDTH, 6) - text_);
    }
    // The line end, and the line to the stream.
    void end() {
        text_[used_++] = '\n';
        write();
    }

private:
    static constexpr int WIDTH = 14;
    static constexpr std::size_t NUMBER = WIDTH + 1;
    void write() {
        out_.write(text_, static_cast<std::streamsize>(used_));
        used_ = 0;
    }
    std::ostream& out_;
    char text_[64 * NUMBER];
    std::size_t used_ = 0;
};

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
    double span = sampled_time(r);
    for (int s = 1; s <= r.prob.NSURF; ++s) {
        if (write) zone(out, geo.ISSEL(ELEMENTS, s));
        for (int j = 1; j <= geo.ISSEL(ELEMENTS, s); ++j) {
            int e = geo.ISSEL(ELEMENTS_BEFORE, s) + j;
            // Sums over the species of hits, momentum and energy.
            double T[S_REFLECTED + 1] = {};
            for (int L = 1; L <= nspec; ++L)
                for (int i = S_HITS; i <= S_REFLECTED; ++i) T[i] += sm.SSUM(i, e, L);

            // Per unit area and time, the sums from the weights on give the properties
            // from the number flux on, row by row; then the net energy flux and the
            // temperature of an adiabatic element.
            double area = geo.SEL(AREA, e);
            double F = (span > 0.0 && area > 0.0) ? r.prob.FNUM / (span * area) : 0.0;
            double v[VS_TS + 1];
            v[VS_S] = geo.SEL(MID_DISTANCE, e);
            for (int i = S_WEIGHT; i <= S_REFLECTED; ++i) v[VS_NF + i - S_WEIGHT] = F * T[i];
            v[VS_ET] = v[VS_EI] + v[VS_ER];
            double dof = sm.SADIA(ADIA_DOF, e);
            v[VS_TS] = dof > MIN_ADIABATIC_DOF ? 2.0 * sm.SADIA(ADIA_ENERGY, e) / (BOLTZD * dof) : 0.0;

            // The element's record and its properties with the species' shares of the hits.
            if (write) {
                PointRecord record(out);
                for (int i = VS_S; i <= VS_TS; ++i) record.put(v[i]);
                for (int L = 1; L <= nspec; ++L) record.put(sm.SSUM(S_HITS, e, L));
                record.end();
            }
            res.VARS(VS_HITS, s, j) = static_cast<float>(T[S_HITS]);
            for (int i = VS_S; i <= VS_TS; ++i) res.VARS(i, s, j) = static_cast<float>(v[i]);
            if (T[S_HITS] > 0.0)
                for (int L = 1; L <= nspec; ++L)
                    res.VARS(VS_TS + L, s, j) = static_cast<float>(100.0 * sm.SSUM(S_HITS, e, L) / T[S_HITS]);
        }
    }
}

// A cell outside the flow-disturbance boundary holds the stream.
void stream_cell_properties(Run& r, int C) {
    const Problem& pb = r.prob;
    Table<float, 2>& VAR = r.results.VAR;
    VAR(V_ND, C) = pb.SND;
    VAR(V_D, C) = r.stream.SDENS;
    VAR(V_U, C) = pb.SVX;
    VAR(V_V, C) = pb.SVY;
    VAR(V_P, C) = 0.0f;
    for (int k = V_TTR; k <= V_TOV; ++k) VAR(k, C) = pb.STMP;
    VAR(V_MA, C) = r.stream.SMACH;
    VAR(V_MC, C) = 0.0f;
    VAR(V_MCT, C) = -1.0f;
    VAR(V_MFP, C) = 0.0f;
    VAR(V_SOF, C) = 0.0f;
    VAR(V_SPEED, C) = std::sqrt(pb.SVX * pb.SVX + pb.SVY * pb.SVY);
    if (pb.SVX != 0.0f || pb.SVY != 0.0f)
        VAR(V_ANGLE, C) = static_cast<float>(std::atan2(pb.SVY, pb.SVX) * DEG_PER_RAD);
    for (int L = 1; L <= r.gas.NSPEC; ++L) VAR(V_ANGLE + L, C) = 100.0f * r.gas.SFRAC(L);
}

// Sums of a cell's sample over the species.
struct CellSums {
    double count = 0;       // molecule samples
    double weight = 0;      // their weights (radial weighting factors)
    double mass = 0;        // weighted mass [kg]
    double px = 0, py = 0;  // weighted momentum [kg m/s]
    double mc2 = 0;         // weighted m c^2 [J]
    double c2 = 0;          // weighted c^2 of the species sampled [m2/s2]
    double erot = 0;        // weighted rotational energy [J]
    double rot_dof = 0;     // weighted rotational degrees of freedom
};

CellSums cell_sums(const Run& r, int C) {
    const Gas& g = r.gas;
    const Table<double, 3>& FSUM = r.sums.FSUM;
    bool rot = r.store.NVEL == 4;
    CellSums t;
    for (int L = 1; L <= g.NSPEC; ++L) {
        double m = g.SPROP(MASS, L);
        double sq = FSUM(F_UU, C, L) + FSUM(F_VV, C, L) + FSUM(F_WW, C, L);
        t.count += FSUM(F_COUNT, C, L);
        t.weight += FSUM(F_WEIGHT, C, L);
        t.mass += m * FSUM(F_WEIGHT, C, L);
        t.px += m * FSUM(F_U, C, L);
        t.py += m * FSUM(F_V, C, L);
        t.mc2 += m * sq;
        if (FSUM(F_WEIGHT, C, L) > 0.0) t.c2 += sq;
        if (rot) {
            t.erot += FSUM(F_EROT, C, L);
            t.rot_dof += g.SROT(ROT_DOF, L) * FSUM(F_WEIGHT, C, L);
        }
    }
    return t;
}

// Vibrational temperature [K] of cell C, iterated from the vibrational energy and
// the effective vibrational degrees of freedom per molecule zv at that
// temperature, from the overall temperature tov on; weight is the cell's sampled
// weight, ttr its translational temperature [K].
double vibrational_temperature(const Run& r, int C, double weight, double ttr, double tov, double& zv) {
    const Gas& g = r.gas;
    const Table<double, 3>& FSUM = r.sums.FSUM;
    double tv = tov;
    zv = 0.0;
    double E = 0.0;
    for (int L = 1; L <= g.NSPEC; ++L)
        for (int m = 1; m <= g.NVIBM(L); ++m) E += FSUM(F_EROT + m, C, L);
    for (int pass = 0; pass < VIB_TEMP_PASSES; ++pass) {
        if (!(tv > MIN_VIB_TEMPERATURE)) continue;
        zv = 0.0;
        for (int L = 1; L <= g.NSPEC; ++L) {
            double zl = 0.0;
            for (int m = 1; m <= g.NVIBM(L); ++m) {
                double x = g.VIBT(m, L) / tv;
                if (x < EXP_LIMIT) zl += 2.0 * x / std::expm1(x);
            }
            zv += zl * FSUM(F_WEIGHT, C, L);
        }
        zv /= weight;
        if (zv > MIN_VIB_DOF) {
            double t = (E / weight) * TWO_BY_BOLTZD;
            tv = t < MIN_VIB_TEMPERATURE ? 0.0 : 0.5 * (t / zv + tv);
            if (tv > MAX_VIB_TTR_RATIO * ttr) tv = 0.0;
        } else {
            tv = 0.0;
        }
    }
    return tv;
}

// Flow properties of cell C from its sums. Returns false when the cell's
// sample is too small to be written (fewer molecules than samples).
bool cell_properties(Run& r, int C) {
    const Gas& g = r.gas;
    const Sums& sm = r.sums;
    Table<float, 2>& VAR = r.results.VAR;
    const auto& RCELL = r.grid.RCELL;
    int nspec = g.NSPEC;

    // Centroid; a cell outside the flow-disturbance boundary holds the stream.
    VAR(V_X, C) = RCELL(CENTROID_X, C);
    VAR(V_Y, C) = RCELL(CENTROID_Y, C);
    if (RCELL(VOLUME, C) <= 0.0f) {
        stream_cell_properties(r, C);
        return true;
    }

    // Sums over the species; the sample is adequate with a molecule per sample.
    const CellSums t = cell_sums(r, C);
    VAR(V_SAMPLES, C) = static_cast<float>(t.count);
    const double samples = sample_count(r);
    bool adequate = !(t.count < samples);

    double u = 0, v = 0, q = 0;
    if (t.count <= 0.0 || t.weight <= 0.0 || t.mass <= 0.0) {
        for (int k = V_ND; k <= V_ANGLE + nspec; ++k) VAR(k, C) = 0.0f;
    } else {
        // Density and mean velocity.
        double F = r.prob.FNUM / (samples * RCELL(VOLUME, C));
        double n = F * t.weight;
        u = t.px / t.mass;
        v = t.py / t.mass;
        q = u * u + v * v;
        VAR(V_ND, C) = static_cast<float>(n);
        VAR(V_D, C) = static_cast<float>(n * t.mass / t.weight);
        VAR(V_U, C) = static_cast<float>(u);
        VAR(V_V, C) = static_cast<float>(v);

        // Translational, rotational and overall temperatures; the pressure.
        double ttr = t.count > MIN_TTR_SAMPLES ? std::fabs(t.mc2 - q * t.mass) / (3.0 * BOLTZD * t.weight)
                                               : UNSAMPLED_TTR;
        double trt = t.rot_dof > MIN_ROT_DOF_SUM ? TWO_BY_BOLTZD * t.erot / t.rot_dof : 0.0;
        double rdof = t.rot_dof / t.weight;
        double zeta = 3.0 + rdof;
        double tov = (3.0 * ttr + rdof * trt) / zeta;
        VAR(V_P, C) = static_cast<float>(n * BOLTZD * tov);
        VAR(V_TTR, C) = static_cast<float>(ttr);
        VAR(V_TRT, C) = static_cast<float>(trt);
        VAR(V_TVB, C) = 0.0f;

        // Vibrational temperature, and the overall temperature with vibration.
        if (g.MAXVIB > 0) {
            double zv = 0.0;
            double tv = vibrational_temperature(r, C, t.weight, ttr, tov, zv);
            VAR(V_TVB, C) = static_cast<float>(tv);
            zeta = 3.0 + rdof + zv;
            tov = (zv * tv + rdof * trt + 3.0 * ttr) / zeta;
        }
        VAR(V_TOV, C) = static_cast<float>(tov);

        // Mach number from the speed of sound of the overall temperature.
        double a2 = (zeta + 2.0) * tov * BOLTZD * t.weight / (t.mass * zeta);
        VAR(V_MA, C) = a2 > 0.0 ? static_cast<float>(std::sqrt(q / a2)) : 0.0f;

        // Molecules per cell, mean collision time, mean free path and the ratio of
        // the mean collision separation to the mean free path.
        double mc = t.count / samples;
        double ncol = sm.CNCOL(C);
        bool collided = ncol > MIN_SAMPLED_COLLISIONS;
        double mct = collided ? mc * 0.5 * sampled_time(r) / ncol : NO_COLLISION_TIME;
        double mfp = SQRT_8_3PI * std::sqrt(std::fabs(t.c2 / t.weight - q)) * mct;
        double sof = (collided && mfp > 0.0) ? (sm.CSEP(C) / ncol) / mfp : 0.0;
        VAR(V_MC, C) = static_cast<float>(mc);
        VAR(V_MCT, C) = static_cast<float>(mct);
        VAR(V_MFP, C) = static_cast<float>(mfp);
        VAR(V_SOF, C) = static_cast<float>(sof);
        if (sof > r.clock.WCSMFP && adequate) r.clock.WCSMFP = static_cast<float>(sof);
        for (int L = 1; L <= nspec; ++L)
            VAR(V_ANGLE + L, C) = static_cast<float>(100.0 * sm.FSUM(F_WEIGHT, C, L) / t.weight);
    }

    // Flow speed and angle; a cell at rest keeps its previous angle.
    VAR(V_SPEED, C) = static_cast<float>(std::sqrt(q));
    if (t.count > MIN_ANGLE_SAMPLES && (u != 0.0 || v != 0.0))
        VAR(V_ANGLE, C) = static_cast<float>(std::atan2(v, u) * DEG_PER_RAD);
    return adequate;
}

// The values of a flowfield point record after x and y: number density to
// separation ratio, then the species percentages.
void point_values(const Run& r, int C, std::vector<double>& out) {
    const Table<float, 2>& VAR = r.results.VAR;
    out.clear();
    for (int k = V_ND; k <= V_SOF; ++k) out.push_back(VAR(k, C));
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
        point_values(r, C, vals);
        PointRecord record(out);
        record.put(r.results.VAR(V_X, C));
        record.put(r.results.VAR(V_Y, C));
        for (double x : vals) record.put(x);
        record.end();
    }
    for (int l = 1; l <= gr.NLOOP; ++l) {
        int np = gr.IBLOOP(LOOP_POINTS, l);
        if (np <= 0) continue;
        zone(out, np);
        int first = gr.IBLOOP(LOOP_START, l);
        // A first point without a flow cell takes the values of the loop's first
        // point that has one (zeros when none has).
        vals.assign(V_SOF - V_ND + 1 + nspec, 0.0);
        for (int p = first + 1; p <= first + np; ++p)
            if (boundary_values(r, p, vals)) break;
        for (int p = first + 1; p <= first + np; ++p) {
            boundary_values(r, p, vals);  // keeps the previous values when no cell is beside p
            PointRecord record(out);
            record.put(gr.PBPT(POS_X, p));
            record.put(gr.PBPT(POS_Y, p));
            for (double x : vals) record.put(x);
            record.end();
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
    if (r.display.IVTK == 2) write_vtk_files(r);
}

}  // namespace vorta
