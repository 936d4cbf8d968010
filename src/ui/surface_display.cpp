/*
 * Plots the sampled values of one surface against the distance along it, with scales, titles and
 * units. surface_rows picks the rows of VARS to plot, surface_values makes a converted copy of the
 * surface, and plotted_length measures the distance axis on that copy; the drawing routine calls
 * them in this order. The sampled results are only read, but the display choices in Run can
 * change, as a logarithmic scale that the values do not allow is set back to linear. Marks are
 * placed in a frame of 0 to 100 and texts in window units, so the two mappings have to agree.
 */
#include "ui/surface_display.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "core/format.hpp"
#include "ui/flow_display.hpp"
#include "ui/graphics.hpp"
#include "ui/panels.hpp"

namespace vorta::ui {

namespace {

QString qs(const char* s) { return QString::fromLatin1(s); }


}  // namespace

// The first entry is the row whose presence decides whether anything is plotted. Only the heat
// flux with IHCOMP 2 fills all three, in the order net, incident, reflected, which the colour
// tables of the drawing routine rely on. Species rows follow VS_TS directly, so species 2 is row
// VS_TS + 2.
std::array<int, 3> surface_rows(int ISPROP, int ISSPEC, int IHCOMP) {
    switch (ISPROP) {
    case 1: return {VS_NF, -1, -1};
    case 2: return {VS_PR, -1, -1};
    case 3: return {VS_SSP, -1, -1};
    case 4: return IHCOMP == 2 ? std::array<int, 3>{VS_ET, VS_EI, VS_ER} : std::array<int, 3>{VS_ET, -1, -1};
    case 5: return {VS_TS, -1, -1};
    case 6: return {VS_TS + ISSPEC, -1, -1};
    case 12: return {VS_HITS, -1, -1};
    default: return {-1, -1, -1};
    }
}

void surface_values(const Run& r, int s, int IDUNITS, SurfaceValues& out) {
    const auto& VARS = r.results.VARS;
    const int N = r.geom.ISSEL(ELEMENTS, s);
    out.points = N, out.rows = r.gas.NSPEC + VS_TS + 1;
    // At least one column is allocated, so the array is not empty even when the surface has no
    // elements.
    out.v.assign(static_cast<std::size_t>(out.rows * std::max(N, 1)), 0.0f);
    // A surface of one element is taken twice as long as its mid-point distance.
    const float dN = N >= 1 ? VARS(VS_S, s, N) : 0.0f;
    // Distances are those of element mid-points, so the surface ends half a spacing beyond the
    // last one. With the last two at 0.25 and 0.35 the length is 1.5 * 0.35 - 0.5 * 0.25 = 0.4. A
    // single element at 0.05 takes -0.05 as its predecessor and gives 0.1.
    const float dP = N >= 2 ? VARS(VS_S, s, N - 1) : -dN;
    // The factor 0.999 makes the non-dimensional plotted length come out near 1.001. The distance
    // marks stop strictly before that length, so the mark at 1.0 is still drawn.
    const float Ls = 0.999f * (1.5f * dN - 0.5f * dP);
    const float SND = r.prob.SND, SDENS = r.stream.SDENS, SSPEED = r.stream.SSPEED, SPRES = r.stream.SPRES;
    const float q = 0.5f * SDENS * SSPEED * SSPEED;
    for (int j = 1; j <= N; ++j)
        for (int row = 0; row < out.rows; ++row) {
            // Rows without a branch below, such as the hit count and the species rows above VS_TS,
            // are copied unconverted in every unit system. The tests from VS_EI to VS_ET need the
            // heat flux rows to stay contiguous.
            float v = VARS(row, s, j);
            if (IDUNITS == 2) {
                if (row == VS_S) v = static_cast<float>(v * FT_PER_M);
                else if (row == VS_NF) v = static_cast<float>(v * M2_PER_FT2);
                else if (row == VS_PR || row == VS_SSP) v = static_cast<float>(v * PSF_PER_PA);
                else if (row >= VS_EI && row <= VS_ET) v = static_cast<float>(v * BTU_FT2S_PER_W_M2);
                else if (row == VS_TS) v = 1.8f * v - 459.4f;
            } else if (IDUNITS == 3) {
                // Pressure is taken relative to the stream and divided by the dynamic pressure: 60
                // with SPRES 10 and q 100 becomes 0.5. Shear stress is divided by q alone, and
                // heat flux by q times the stream speed.
                if (row == VS_S) v = v / Ls;
                else if (row == VS_NF) v = v / (SND * SSPEED);
                else if (row == VS_PR) v = (v - SPRES) / q;
                else if (row == VS_SSP) v = v / q;
                else if (row >= VS_EI && row <= VS_ET) v = v / (q * SSPEED);
                else if (row == VS_TS) v = v / r.prob.STMP;
            }
            out.at(row, j) = v;
        }
}

// Uses the same extrapolation as surface_values, but on converted distances, so the result is in
// the units of the axis. Zero means that there are no elements, and callers test for it before
// dividing.
float plotted_length(const SurfaceValues& sv) {
    const int N = sv.points;
    if (N < 1) return 0;
    const float dN = sv.at(VS_S, N);
    const float dP = N >= 2 ? sv.at(VS_S, N - 1) : -dN;
    return 1.5f * dN - 0.5f * dP;
}

void draw_surface_display(DisplayContext& c) {
    MainWindow& w = c.window;
    Run& r = c.run;
    Display& d = r.display;
    c.view.IFDRAWN = 0;
    const bool dark = d.IBGND.value == 1;
    const bool large = large_preset(w.screen_preset());
    const QRgb fg = text_colour(dark ? TEXT_WHITE : TEXT_BLACK), bg = text_colour(dark ? TEXT_BLACK : TEXT_WHITE);
    // The upper bound is kept at 1 or more because std::clamp needs ordered bounds, which NSURF 0
    // would break.
    const int s = std::clamp(d.ISSURF.value, 1, std::max(r.prob.NSURF, 1));
    const std::array<int, 3> rows = surface_rows(d.ISPROP.value, d.ISSPEC.value, d.IHCOMP.value);
    // The converted copy of the surface, and the points with enough hits.
    SurfaceValues sv;
    surface_values(r, s, d.IDUNITS, sv);
    const float Lp = plotted_length(sv);
    // Reads the hit count from the unconverted results. The same test guards both the search for
    // the range and the drawing, so a point that is left out cannot stretch the scale.
    auto counts = [&](int j) { return static_cast<int>(r.results.VARS(VS_HITS, s, j)) > SURFACE_SAMPLE_MIN; };
    // The range of the values shown, widened by 2 % each way; a logarithmic scale needs values above 1e-6.
    float mn = 1e6f, mx = -1e6f;
    for (int row : rows)
        if (row >= 0)
            for (int j = 1; j <= sv.points; ++j)
                if (counts(j)) mn = std::min(mn, sv.at(row, j)), mx = std::max(mx, sv.at(row, j));
    bool log = false;
    if (d.ISSCALE.value == 2) {
        // One counted value at or below the limit is enough to refuse the logarithmic scale. The
        // choice and its previous value are then both set to linear, and the radio button follows
        // if the panel exists, so that screen and state agree.
        if (mn > LOG_SCALE_MIN) {
            log = true;
            mn = std::log10(mn), mx = std::log10(mx);
        } else {
            d.ISSCALE.value = d.ISSCALE.previous = 1;
            if (c.panels && c.panels->surface()) c.panels->surface()->controls().set_radio(SURF_LINEAR, 1);
        }
    }
    float range = mx - mn;
    // Both ends move by 2 % of the old range before the range itself grows, so it remains mx - mn.
    // Values from 10 to 20 give 9.8 to 20.2 and a range of 10.4.
    mn -= 0.02f * range, mx += 0.02f * range, range *= 1.04f;
    // Without any counted point mn stays above mx and the range is negative, so only the frame and
    // the titles are drawn.
    const bool marked = range > SCALE_RANGE_MIN;
    const int line_colour = dark ? COLOUR_LIGHT : COLOUR_DARK;
    // A step is its mantissa times ten to the power e, with T for the short marks and L for the
    // long, labelled ones. The mantissa is kept apart because the labels print multiples of L and
    // leave the power to a note.
    const ScaleSteps vs = scale_steps(range), ds = scale_steps(Lp);
    const double vstep_t = vs.T * std::pow(10.0, vs.e), vstep_l = vs.L * std::pow(10.0, vs.e);
    const double dstep_t = ds.T * std::pow(10.0, ds.e), dstep_l = ds.L * std::pow(10.0, ds.e);
    // Background, frame, points and the axis marks.
    {
        // The limits leave a margin around the 0 to 100 frame for the labels. The block ends the
        // life of g before draw_text opens its own painter on the window.
        Graphics g(w, SURFACE_AREA, -10, 102, -14, 108);
        g.fill_area(dark ? COLOUR_DARK : COLOUR_LIGHT);
        g.colour(line_colour);
        g.hollow_rect(0, 0, 100, 100);
        if (marked && Lp > 0) {
            // The three heat flux series take the colours of their title words: net, incident, reflected.
            static constexpr int DARK_COLOURS[3] = {63, 31, 95}, LIGHT_COLOURS[3] = {159, 31, 95};
            const bool components = rows[1] >= 0;
            // These indexes must match those of the title words drawn further down, since the
            // words serve as the key to the series.
            const int title_colours[3] = {dark ? 10 : 13, 9, 11};
            for (int k = 0; k < 3; ++k) {
                if (rows[static_cast<std::size_t>(k)] < 0) continue;
                if (components) g.colour_rgb(text_colour(title_colours[k]));
                else g.colour(dark ? DARK_COLOURS[k] : LIGHT_COLOURS[k]);
                for (int j = 1; j <= sv.points; ++j) {
                    if (!counts(j)) continue;
                    const float v = sv.at(rows[static_cast<std::size_t>(k)], j);
                    // mn and mx are already logarithms here, so the value has to be converted as
                    // well. It is positive, as the range search found every counted value above
                    // the limit.
                    const float y = log ? std::log10(v) : v;
                    g.marker(14, 100.0 * sv.at(VS_S, j) / Lp, 100.0 * (y - mn) / range, 0.25);
                }
            }
            g.colour(line_colour);
            walk_scale(mn, mx, vstep_t, [&](double t, long long) {
                const double Y = 100.0 * (t - mn) / range;
                g.line(0, Y, 1, Y), g.line(100, Y, 99, Y);
            });
            walk_scale(mn, mx, vstep_l, [&](double t, long long) {
                const double Y = 100.0 * (t - mn) / range;
                g.line(0, Y, 2, Y), g.line(100, Y, 98, Y);
            });
            for (long long k = 0; k * dstep_t < Lp; ++k) {
                const double X = 100.0 * k * dstep_t / Lp;
                g.line(X, 0, X, 1), g.line(X, 100, X, 99);
            }
            for (long long k = 0; k * dstep_l < Lp; ++k) {
                const double X = 100.0 * k * dstep_l / Lp;
                g.line(X, 0, X, 2), g.line(X, 100, X, 98);
            }
        }
    }
    // Titles. On the large presets the title line sits lower, below the output
    // files panel, whose row of the VTK switch reaches down to the line's old place.
    const int ty = large ? 4350 : 4270;
    w.draw_text(1000, 9900, qs("Distance along Surface"), fg, bg);
    // A logarithmic scale moves the title right to make room for the word Log10, drawn at 100.
    const int x0 = log ? 800 : 100;
    switch (d.ISPROP.value) {
    case 1: w.draw_text(x0, ty, qs("Number Flux"), fg, bg); break;
    case 2: w.draw_text(x0, ty, qs("Pressure"), fg, bg); break;
    case 3: w.draw_text(x0, ty, qs("Shear Stress"), fg, bg); break;
    case 4:
        if (d.IHCOMP.value == 2) {
            int X = x0;
            // draw_text returns the width it used in window units, so each word starts where the
            // one before it ended.
            X += w.draw_text(X, ty, qs("Incident "), text_colour(9), bg);
            X += w.draw_text(X, ty, qs("Reflected "), text_colour(11), bg);
            X += w.draw_text(X, ty, qs("Net "), text_colour(dark ? 10 : 13), bg);
            w.draw_text(X, ty, qs("Heat Flux"), fg, bg);
        } else {
            w.draw_text(x0, ty, qs("Net Heat Flux"), fg, bg);
        }
        break;
    case 5: w.draw_text(x0, ty, qs("Surface Temperature"), fg, bg); break;
    case 6: w.draw_text(x0, ty, qs(species_title(d.ISSPEC.value)), fg, bg); break;
    case 12: w.draw_text(x0, ty, qs("Sample Size"), fg, bg); break;
    default: break;
    }
    if (!marked) return;
    // Units, scale notes and labels.
    if (d.IDUNITS == 3) w.draw_text(large ? 2650 : 3050, 9900, qs("/  Surface Length"), fg, bg);
    else w.draw_text(large ? 3000 : 3100, 9900, qs(d.IDUNITS == 2 ? "ft" : "m"), fg, bg);
    const int xu = large ? 2600 : 2800;
    const int p = d.ISPROP.value;
    if (d.IDUNITS != 3 && p >= 1 && p <= 5) {
        static constexpr const char* SI[6] = {"", "/ sq m", "N / sq m", "N / sq m", "W / sq m", "K"};
        static constexpr const char* US[6] = {"", "/ sq ft", "lbf / sq ft", "lbf / sq ft", "Btu / sq ft.sec", "F"};
        w.draw_text(xu, ty, qs(d.IDUNITS == 2 ? US[p] : SI[p]), fg, bg);
    } else if (d.IDUNITS == 3 && rows[0] < 10 && p < 10) {
        w.draw_text(p == 4 ? (large ? 2500 : 2850) : (large ? 2000 : 2375), ty, qs("Coefficient"), fg, bg);
    }
    if (log) w.draw_text(100, ty, qs("Log10"), fg, bg);
    // The note gives the factor already applied to the labels, hence the minus sign: with L 2 and
    // e 3 the value 4000 is labelled 4.0 beside an exponent of -3.
    if (vs.e != 0) {
        w.draw_text(large ? 3700 : 4100, ty + 30, qs("x10"), fg, bg);
        w.draw_text(large ? 4000 : 4400, ty - 40, QString::fromStdString(fmt::integer(-vs.e, 3)), fg, bg);
    }
    walk_scale(mn, mx, vstep_l, [&](double t, long long k) {
        const double Y = 100.0 * (t - mn) / range;
        // Window units grow downwards, so Y 0 lands at 9400 and Y 100 at 4482. The slope has to
        // follow the limits given to Graphics, or the labels drift from their marks.
        w.draw_text(30, static_cast<int>(9400 - 49.18 * Y), QString::fromStdString(fmt::fixed(k * vs.L, 5, 1)), fg, bg);
    });
    if (ds.e != 0) {
        static constexpr const char* FACTOR[7] = {"x1000", "x100", "x10", "", "x0.1", "x0.01", "x0.001"};
        if (ds.e >= -3 && ds.e <= 3) {
            // Index ds.e + 3 covers exponents -3 to 3: a step of 0.2 has e -1, is labelled 2.0 and
            // gets x10.
            w.draw_text(3900, 9900, qs(FACTOR[ds.e + 3]), fg, bg);
        } else {
            w.draw_text(3900, 9900, qs("x10"), fg, bg);
            w.draw_text(4200, 9830, QString::fromStdString(fmt::integer(-ds.e, 3)), fg, bg);
        }
    }
    if (Lp > 0)
        for (long long k = 0; k * dstep_l < Lp; ++k) {
            const double X = 100.0 * k * dstep_l / Lp;
            w.draw_text(static_cast<int>(44.643 * X + 280), 9600, QString::fromStdString(fmt::fixed(k * ds.L, 5, 1)), fg, bg);
        }
}

}  // namespace vorta::ui
