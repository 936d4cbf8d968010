// The run set-up: sizes a case from its memory allowance, grades the allowance,
// chooses the base grid, the surface points and layers, the gas model, FNUM and
// the run-control values, shows the main estimates and writes "ZARND.DAT".
#include "problem/setup.hpp"

#include <cmath>
#include <sstream>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/numerics.hpp"
#include "problem/gas.hpp"
#include "problem/ranges.hpp"

namespace vorta {

namespace {

// A case must describe a working section, a stream and surfaces of known
// segments before anything is derived from it.
void check_case(const CaseDescription& c) {
    auto bad = [](const std::string& what) { throw Fatal("Data Error: " + what); };
    if (!(c.memory_mb > 0.0f && c.memory_mb <= MAX_MEMORY_MB))
        bad("the memory allowance must lie between 0 and " + std::to_string(static_cast<int>(MAX_MEMORY_MB)) + " MB");
    if (c.flow_type != 0 && c.flow_type != 1) bad("the flow type must be 0 (plane) or 1 (axially symmetric)");
    if (!(c.XMAX > c.XMIN)) bad("the working section needs XMAX > XMIN");
    if (!(c.YMAX > c.YMIN)) bad("the working section needs YMAX > YMIN");
    if (!(section_elongation(c.XMAX - c.XMIN, c.YMAX - c.YMIN) <= MAX_SECTION_ELONGATION))
        bad("the working section is more than " + fmt::free(MAX_SECTION_ELONGATION) +
            " times as long one way as the other: the base cells would not fit in memory");
    for (int k = 0; k < 4; ++k)
        if (c.sides[k] < 1 || c.sides[k] > 4) bad("side codes must be 1, 2, 3 or 4");
    if (!(c.SND > 0.0f)) bad("the stream number density must be positive");
    if (!(c.STMP > 0.0f)) bad("the stream temperature must be positive");
    if (c.surfaces.size() > static_cast<std::size_t>(MAX_SURFACES))
        bad("there are " + std::to_string(c.surfaces.size()) + " surfaces, more than " +
            std::to_string(MAX_SURFACES));
    for (std::size_t s = 0; s < c.surfaces.size(); ++s) {
        if (c.surfaces[s].segments.empty()) bad("surface " + std::to_string(s + 1) + " has no segments");
        for (const auto& g : c.surfaces[s].segments)
            if (g.type != 1 && g.type != 2 && g.type != -2)
                bad("surface " + std::to_string(s + 1) + " has a segment of type " + std::to_string(g.type) +
                    " (1 line, 2 clockwise arc, -2 anticlockwise arc)");
    }
}

}  // namespace

float segment_length(const CaseSurface& s, std::size_t k) {
    const Segment& g = s.segments[k];
    float xs = k == 0 ? g.xs : s.segments[k - 1].xe;
    float ys = k == 0 ? g.ys : s.segments[k - 1].ye;
    if (g.type == 1) return std::sqrt((g.xe - xs) * (g.xe - xs) + (g.ye - ys) * (g.ye - ys));

    // An arc: radius from the centre to the start, times the angle turned
    // through in the arc's own direction (a full circle when it closes on itself).
    float R = std::sqrt((xs - g.xc) * (xs - g.xc) + (ys - g.yc) * (ys - g.yc));
    float ts = angle_about(xs, ys, g.xc, g.yc);
    float te = angle_about(g.xe, g.ye, g.xc, g.yc);
    float turn = g.type == 2 ? ts - te : te - ts;
    if (turn < 0.0f) turn += TWOPI;
    if (turn < ARC_CLOSED_ANGLE) turn = TWOPI;
    return R * turn;
}

ResourceGrade grade_resources(float nsq) {
    if (nsq < 1.0f)
        return {"  This number is clearly insufficient for a good calculation.", "Inadequate computer resources",
                ICON_ERROR, true};
    if (nsq < 10.0f)
        return {"  This number may prove to be inadequate.", "Very marginal computer resources", ICON_WARNING, false};
    if (nsq < 30.0f) return {"  This number should be adequate.", "Marginal computer resources", ICON_WARNING, false};
    if (nsq < 100.0f)
        return {"  This should allow a good simulation.", "Adequate computer resources", ICON_INFO, false};
    return {"  This is more than sufficient for a good simulation.", "More than adequate computer resources", ICON_INFO,
            false};
}

SetupEstimates estimate_run(const CaseDescription& c, const Options& opt) {
    check_case(c);
    SetupEstimates e;
    const float xlen = c.XMAX - c.XMIN, ylen = c.YMAX - c.YMIN;

    // Flow area, less the corner behind a flow-disturbance boundary, and the
    // molecules that the memory allowance provides (10 000 per MB).
    e.area = xlen * ylen;
    if (c.IFDB == 1) e.area -= 0.5f * (c.YMAX - c.YFDB) * (c.XFDB - c.XMIN);
    e.MEMMOL = static_cast<int>(c.memory_mb / 100.0f * 1000000.0f);

    // Mean free path of a 4.0E-10 m molecule in the stream and the simulated
    // molecules in a square mean free path.
    e.lambda = 1.0f / (std::sqrt(2.0f) * PI * REF_DIAMETER * REF_DIAMETER * c.SND);
    e.nsq = static_cast<float>(e.MEMMOL) / (e.area / (e.lambda * e.lambda));

    // Base grid: about 30 molecules per base cell, cells between 0.2 and 4 mean
    // free paths wide, and finer cells for small allowances. At least one cell
    // each way, so that a tiny allowance still gives a grid.
    e.NX = static_cast<int>(std::sqrt((static_cast<float>(e.MEMMOL) / 30.0f) * xlen / ylen));
    if (e.NX < 1) e.NX = 1;
    float w = (xlen / static_cast<float>(e.NX)) / e.lambda;
    if (w < 0.2f)
        e.NX = e.NX / 2;
    else if (w > 4.0f)
        e.NX = 2 * e.NX;
    if (c.memory_mb < 70.0f) e.NX = static_cast<int>(1.4f * static_cast<float>(e.NX));
    if (e.NX < 1) e.NX = 1;
    e.NY = static_cast<int>(static_cast<float>(e.NX) * ylen / xlen);
    if (e.NY < 1) e.NY = 1;
    e.dx = xlen / static_cast<float>(e.NX);

    // Stream: speed of sound and speed of air, Mach number, stagnation temperature.
    e.a = std::sqrt(GAMMA_K_AIR * c.STMP / MASS_AIR);
    e.V = std::sqrt(c.SVX * c.SVX + c.SVY * c.SVY);
    e.M = e.V / e.a;
    e.T0 = (e.M * e.M / 5.0f + 1.0f) * c.STMP;

    // Surfaces: points at about one base-cell width apart along every segment,
    // and a surface region of 7.9 cell widths with layers thinned by KHCELL.
    const float CF = static_cast<float>(opt.KHCELL);
    e.depth = 7.9f * e.dx;
    e.layers = static_cast<int>(16.0f / (1.0f / CF + 1.0f) + ROUND_UP);
    // The point tables hold the largest surface's points for every surface.
    const int most = c.surfaces.empty() ? 0 : MAX_POINT_TABLE / static_cast<int>(c.surfaces.size());
    for (const auto& s : c.surfaces) {
        std::vector<int> n;
        int total = 1;
        const std::string sn = "surface " + std::to_string(e.surface_points.size() + 1);
        for (std::size_t k = 0; k < s.segments.size(); ++k) {
            float points = segment_length(s, k) / e.dx + 1.0f;
            if (!(points < MAX_SEGMENT_POINTS))
                throw Fatal("Data Error: segment " + std::to_string(k + 1) + " of " + sn +
                            " is far longer than the working section");
            n.push_back(static_cast<int>(points));
            total += n.back();
            if (total > most)
                throw Fatal("Data Error: " + sn + " would have more than " + std::to_string(most) +
                            " points at one base-cell width (" + fmt::free(e.dx) + " m) apart; the point tables hold " +
                            std::to_string(MAX_POINT_TABLE) +
                            " points in all, as many for every surface as for the largest");
        }
        e.segment_points.push_back(std::move(n));
        e.surface_points.push_back(total);
    }

    // FNUM: the flow starts with a quarter of MEMMOL spread over the area; in
    // axially symmetric flow a molecule stands for FNUM real ones at the
    // height of one base-cell row.
    e.FNUM = c.SND * e.area / (static_cast<float>(e.MEMMOL) / 4.0f);
    if (c.flow_type == 1) {
        e.RWREF = c.YMAX / static_cast<float>(e.NY);
        e.FNUM = e.FNUM * 5.0f * c.YMAX / static_cast<float>(e.NY);
    }

    // Time scales: the time to cross half the perimeter at the characteristic
    // speed, samples a cell crossing apart, steady flow after 25 outputs.
    e.c = e.M > 1.0f ? e.V : e.a;
    e.TIMREF = 0.5f * (xlen + ylen) / e.c;
    e.NSPOI = static_cast<int>(0.2f * e.TIMREF / (e.dx / e.c));
    if (e.NSPOI < 1) e.NSPOI = 1;
    e.steady_time = 5.0f * e.TIMREF;
    e.NOUTST = c.surfaces.empty() ? 1 : 25;
    return e;
}

void set_up_run(Run& r, const CaseDescription& c, const std::string& data_path) {
    Kit& kit = *r.kit;
    const SetupEstimates e = estimate_run(c, r.opt);
    r.prob.MEMMOL = e.MEMMOL;

    // The molecules that the allowance provides.
    const std::string t1 = "Maximum number of molecules is set to";
    kit.text(100, 300, t1);
    kit.text(100 + kit.text_width(t1) + 150, 300, fmt::integer(e.MEMMOL, 10));
    kit.end_line();
    kit.text(100, 600, "(Program can extend this number if memory is available.)");
    kit.end_line();

    // Grade of the allowance; the lowest grade stops the run.
    const ResourceGrade g = grade_resources(e.nsq);
    const std::string msg =
        "The number of simulated molecules in a square mean free path is " + fmt::general(e.nsq, 12, 6) + g.sentence;
    kit.message_box(g.title, msg, g.icon);
    if (g.stops) throw Fatal(msg);

    // Base grid.
    kit.text(100, 900, fmt::integer(e.NX, 8));
    kit.text(700, 900, fmt::integer(e.NY, 8));
    kit.text(1300, 900, "  divisions in the x, y directions");
    kit.end_line();

    // Gas model from the stagnation temperature and the atomic-oxygen option.
    const PresetChoice gas = choose_preset(e.T0, r.opt.PCTO);

    // Provisional steady-flow time.
    const std::string t2 = "Steady flow provisionally set to";
    const int w2 = kit.text_width(t2);
    kit.text(100, 1500, t2);
    kit.text(100 + w2 + 150, 1500, fmt::general(e.steady_time, 13, 6));
    kit.text(100 + w2 + 1500, 1500, "seconds");
    kit.end_line();
    kit.text(100, 1800, "(Program may reset this time)");
    kit.end_line();

    // The problem data file, one record per line.
    std::ostringstream f;
    auto num = [&](auto v) { f << fmt::free(v) << '\n'; };
    auto pair = [&](float x, float y) { f << fmt::free(x) << " , " << fmt::free(y) << '\n'; };
    num(c.flow_type);
    if (c.flow_type == 1) {
        num(1);
        num(e.RWREF);
    }
    num(c.XMIN);
    num(c.XMAX);
    num(c.YMIN);
    num(c.YMAX);
    num(e.NX);
    num(e.NY);
    num(static_cast<int>(c.surfaces.size()));
    for (std::size_t s = 0; s < c.surfaces.size(); ++s) {
        const CaseSurface& cs = c.surfaces[s];
        num(e.surface_points[s]);
        num(static_cast<int>(cs.segments.size()));
        for (std::size_t k = 0; k < cs.segments.size(); ++k) {
            const Segment& sg = cs.segments[k];
            num(sg.type);
            if (sg.type != 1) pair(sg.xc, sg.yc);
            if (k == 0) pair(sg.xs, sg.ys);
            pair(sg.xe, sg.ye);
            if (k + 1 < cs.segments.size()) num(e.segment_points[s][k]);
        }
        num(cs.temperature_code);
        num(0.0f);
        num(0.0f);
        num(e.depth);
        num(e.layers);
        num(r.opt.KHCELL);
    }
    num(c.IFDB);
    if (c.IFDB > 0) {
        num(c.YFDB);
        num(c.XFDB);
    }
    for (int k = 0; k < 4; ++k) num(c.sides[k]);
    num(c.SND);
    num(c.STMP);
    num(c.SVX);
    num(c.SVY);
    num(gas.code);
    num(e.FNUM);
    num(e.TIMREF);
    num(1);     // sampling for an eventual steady flow
    num(0.2f);  // output interval in reference times
    num(e.NSPOI);
    num(e.NOUTST);
    num(3);  // moves per mean collision time
    num(e.MEMMOL);
    write_file_atomically(data_path, f.str());

    kit.text(100, 2100, gas.message);
    kit.end_line();
}

}  // namespace vorta
