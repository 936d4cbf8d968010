/*
 * Turns one row of the sampled results into a coloured picture of the flow, with its colour scale
 * and streamlines. draw_flow_display runs the chain: the row gives the range of values, the range
 * gives the scale steps, both give any bands for the palette, and the same range then colours the
 * cells that the raster looks up point by point. That order matters because later stages read what
 * earlier ones left in the view's FlowDisplayState. draw_streamline adds one line over the
 * finished picture, while draw_cell_structure builds its own picture from a local state.
 */
#include "ui/flow_display.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "core/format.hpp"
#include "core/numerics.hpp"
#include "grid/find_cell.hpp"
#include "ui/graphics.hpp"
#include "ui/panels.hpp"

namespace vorta::ui {

namespace {

// The fraction is dropped, so 12.75 gives 12. Keeping the result within 1..254 leaves 0 free for
// points outside the flow and 255 for cells with nothing to show.
int clamp_colour(double c) { return std::clamp(static_cast<int>(c), 1, 254); }

// For collision time and mean free path the collision time alone decides, whatever the number of
// samples. Of the other rows, those before V_ND count in every cell and the rest only where the
// sample is adequate.
bool counts_for_range(const Run& r, int row, int N) {
    const auto& VAR = r.results.VAR;
    if (row == V_MCT || row == V_MFP) return VAR(V_MCT, N) < NO_COLLISIONS_SHOWN;
    return row < V_ND || adequate_sample(VAR(V_SAMPLES, N), r.clock.NSAMPL);
}

// The first multiple k >= 0 of `step` that can lie beyond `from`: a walk from 0 marks nothing before it, so
// starting there gives the same marks in far fewer steps.
long long first_step(double from, double step) { return std::max(0LL, static_cast<long long>(std::floor(from / step))); }

QString qs(const char* s) { return QString::fromLatin1(s); }

}  // namespace

int flow_row(int IFPROP, int IFSPEC, int previous) {
    static constexpr int ROWS[19] = {0,     0,     V_MCT, V_SPEED, V_U, V_V, V_ANGLE, V_TTR, V_TRT, V_TVB,
                                     V_TOV, V_ND,  V_D,   V_P,     V_MA, V_MC, V_MFP, V_SOF, V_ANGLE};
    // Species k is stored k rows after V_ANGLE, so this case is settled before the table is read
    // and the table's last entry is never used.
    if (IFPROP == 18) return V_ANGLE + IFSPEC;
    // The bounds test also protects the table index. A choice outside 2..17 keeps the row already
    // on show, while 13, for example, selects V_P.
    if (IFPROP < 2 || IFPROP > 17) return previous;
    return ROWS[IFPROP];
}

const char* flow_title(int row) {
    switch (row) {
    case V_MCT: return "Mean Collision Time";
    case V_SPEED: return "Flow Speed";
    case V_U: return "Velocity in x dirn.";
    case V_V: return "Velocity in y dirn.";
    case V_ANGLE: return "Flow Angle";
    case V_TTR: return "Translational Temp.";
    case V_TRT: return "Rotational Temp.";
    case V_TVB: return "Vibrational Temp.";
    case V_TOV: return "Temperature";
    case V_ND: return "Number Density";
    case V_D: return "Density";
    case V_P: return "Scalar Pressure nkT";
    case V_MA: return "Mach Number";
    case V_MC: return "Molecules per Cell";
    case V_MFP: return "Mean Free Path";
    case V_SOF: return "Mean Coll. Sep. / m.f.p.";
    // Rows beyond V_ANGLE are the species rows laid out by flow_row. Any other unlisted row gets
    // an empty title, not a null pointer.
    default: return row > V_ANGLE ? species_title(row - V_ANGLE) : "";
    }
}

const char* species_title(int k) {
    static constexpr const char* T[6] = {"", "Percent of Oxygen", "Percent of Nitrogen", "Percent of Atomic Oxygen",
                                         "Percent of Atomic Nitrogen", "Percent of Nitric Oxide"};
    return k >= 1 && k <= 5 ? T[k] : "Percent of Species";
}

// Rows without a conversion come back unchanged. In the non-dimensional units this includes
// collision time and mean free path, which is why unit_text still gives them seconds and metres.
// The range and the cell colours both go through this function, so they must be asked for the same
// units.
float flow_display_value(const Run& r, int row, float v, int IDUNITS) {
    const bool speed = row == V_U || row == V_V || row == V_SPEED;
    const bool temperature = row >= V_TTR && row <= V_TOV;
    if (IDUNITS == 2) {
        if (speed || row == V_MFP) return static_cast<float>(v * FT_PER_M);
        if (row == V_ND) return static_cast<float>(v * M3_PER_FT3);
        if (row == V_D) return static_cast<float>(v * LBM_FT3_PER_KG_M3);
        if (row == V_P) return static_cast<float>(v * PSF_PER_PA);
        if (temperature) return 1.8f * v - 459.4f;
    } else if (IDUNITS == 3) {
        if (speed) return v / r.stream.SSPEED;
        if (row == V_ND) return v / r.prob.SND;
        if (row == V_D) return v / r.stream.SDENS;
        if (row == V_P) return v / r.stream.SPRES;
        if (temperature) return v / r.prob.STMP;
    }
    return v;
}

// Either limit is enough. With NSAMPL at 10 the first needs 21 samples, since 20.9 is cut to 20
// and fails; a cell past POINT_SAMPLE_MIN passes however many samplings were made.
bool adequate_sample(float samples, int NSAMPL) {
    const int s = static_cast<int>(samples);
    return s > 2 * NSAMPL || s > POINT_SAMPLE_MIN;
}

// Brings the range to a mantissa m between 1 and 10 with range = m·10^e, then picks the steps from
// m. A range of 0.035 becomes 3.5 with e = -2, so L = 0.5 and T = 0.1: labels lie 0.005 apart and
// ticks 0.001 apart.
ScaleSteps scale_steps(double range) {
    ScaleSteps st;
    double m = range;
    // The test for a positive range is needed because multiplying zero or a negative number by 10
    // would never reach 1. Such ranges skip both loops and take the smallest steps with e = 0.
    if (range > 0 && range < 1) {
        while (m < 1) m *= 10, --st.e;
    } else if (range > 10) {
        while (m > 10) m *= 0.1, ++st.e;
    }
    if (m < 1.79) st.L = 0.2, st.T = 0.05;
    else if (m < 2.39) st.L = 0.4, st.T = 0.1;
    else if (m < 4.49) st.L = 0.5, st.T = 0.1;
    else if (m < 5.99) st.L = 1.0, st.T = 0.2;
    else st.L = 2.0, st.T = 0.5;
    return st;
}

FlowRange flow_range(const Run& r, int row, int IDUNITS, int IFSCALE) {
    const auto& VAR = r.results.VAR;
    const float WCSMFP = r.clock.WCSMFP;
    // The linear range over the cells that count; the separation ratio is capped at the worst one reported.
    FlowRange fr;
    // If no cell counts, these values remain and the range comes out as -2e6. band_colours then
    // finds no levels, and cell_colours avoids the division by testing for a positive range.
    fr.min = 1e6f, fr.max = -1e6f;
    for (int N = 1; N <= r.grid.NCELL; ++N) {
        if (!counts_for_range(r, row, N)) continue;
        float v = VAR(row, N);
        // The cap applies to the range only. A cell above it is not capped in cell_colours, where
        // the clamp gives it the top colour, 254.
        if (row == V_SOF && v > WCSMFP) v = WCSMFP;
        v = flow_display_value(r, row, v, IDUNITS);
        fr.min = std::min(fr.min, v), fr.max = std::max(fr.max, v);
    }
    // The logarithmic range, refused for values that reach 1e-6.
    if (IFSCALE == 2) {
        // The linear pass has to come first: its minimum shows whether the logarithm can be taken
        // in all the cells that count.
        if (fr.min > LOG_SCALE_MIN) {
            fr.log = true;
            // The limits start afresh because the second pass collects logarithms, which must not
            // mix with linear values. Values from 1 to 1000 give limits of 0 and 3.
            fr.min = 1e6f, fr.max = -1e6f;
            for (int N = 1; N <= r.grid.NCELL; ++N) {
                if (!counts_for_range(r, row, N)) continue;
                float v = VAR(row, N);
                if (row == V_SOF && v > WCSMFP) v = WCSMFP;
                const float w = std::log10(flow_display_value(r, row, v, IDUNITS));
                fr.min = std::min(fr.min, w), fr.max = std::max(fr.max, w);
            }
        } else {
            // The linear limits are left in place, so the result can be drawn as it is once the
            // caller has put the scale choice back to linear.
            fr.log_refused = true;
        }
    }
    fr.range = fr.max - fr.min;
    return fr;
}

int flow_scale_labels(const FlowRange& fr, const ScaleSteps& s, std::array<ScaleLabel, SCALE_LABEL_LIMIT>& labels) {
    int n = 0;
    // Written as a negation so that a range that is not a number is turned away too.
    if (!(fr.range > SCALE_RANGE_MIN)) return 0;
    walk_scale(fr.min, fr.max, s.L * std::pow(10.0, s.e), [&](double t, long long k) {
        // This leaves only the callback. The walk goes on, but further labels are dropped instead
        // of running past the array.
        if (n == SCALE_LABEL_LIMIT) return;
        const double f = (t - fr.min) / fr.range;
        // The position is in window units, with 170 taken off to start the text left of its tick.
        // On a scale from 0 to 0.035, the label k = 3 stands for 0.015: f is 0.4286, X is 7178 -
        // 170 = 7008, and the number shown is 1.5.
        labels[static_cast<std::size_t>(n++)] = {static_cast<int>(4500 * f + 5250) - 170, static_cast<double>(k) * s.L};
    });
    return n;
}

bool store_streamline_start(Display& d, float x, float y) {
    if (d.NSTRM >= STREAMLINE_LIMIT) return false;
    // The count goes up before the point is stored because the list is numbered from 1. A full
    // list returns earlier and stays unchanged.
    ++d.NSTRM;
    d.XSTRM(d.NSTRM) = x, d.YSTRM(d.NSTRM) = y;
    return true;
}

// Levels lie at the tick positions and are turned into colour numbers with the formula of
// cell_colours, so bands and cells line up. For a range from 0 to 10 the step is 0.5, and the
// first level, 0.5, gets colour 12.
int band_colours(const FlowRange& fr, const ScaleSteps& s, std::array<int, BAND_LIMIT>& bands) {
    const double step = s.T * std::pow(10.0, s.e);
    int n = 0;
    auto record = [&](double t) {
        if (n < BAND_LIMIT) bands[static_cast<std::size_t>(n++)] = clamp_colour(255.0 * (t - fr.min) / fr.range);
    };
    if (fr.max > 0)
        for (long long k = first_step(fr.min, step); k * step < fr.max && n < BAND_LIMIT; ++k)
            if (k * step > fr.min) record(k * step);
    if (fr.min < 0)
        for (long long k = first_step(-fr.max, step); -k * step > fr.min && n < BAND_LIMIT; ++k) {
            const double t = -k * step;
            // When the range spans zero, the upward loop has already recorded the level at zero.
            // The small negative limit stops it from being recorded again here.
            if (t < fr.max && (fr.max < 0 || t < -1e-4 * fr.range)) record(t);
        }
    return n;
}

void set_flow_palette(Palette& p, int ICMAP, const std::array<int, BAND_LIMIT>& bands, int nbands) {
    if (ICMAP == 1) {
        p.set_ramp();
    } else if (ICMAP == 2) {
        // Each band level starts a band of its own ramp colour, held up to the next level.
        const int used = std::min(nbands, BANDS_USED);
        // Colours below the lowest level keep this blue. With levels at 12 and 25, entries 1 to 11
        // hold it and entries 12 to 24 hold the ramp colour of 12. Levels after the first
        // BANDS_USED found start no band.
        QRgb held = qRgb(1, 1, 255);
        p.set_entry(0, 0, 0, 0);
        p.set_entry(255, 255, 255, 255);
        for (int i = 1; i <= 254; ++i) {
            if (std::find(bands.begin(), bands.begin() + used, i) != bands.begin() + used) held = Palette::ramp(i);
            p.set_entry(i, qRed(held), qGreen(held), qBlue(held));
        }
    }
}

void cell_colours(const Run& r, int row, int IDUNITS, const FlowRange& fr, std::vector<int>& CCOL) {
    const auto& VAR = r.results.VAR;
    CCOL.resize(static_cast<std::size_t>(r.grid.NCELL));
    for (int N = 1; N <= r.grid.NCELL; ++N) {
        int c = 255;
        if (row < V_ND || adequate_sample(VAR(V_SAMPLES, N), r.clock.NSAMPL)) {
            if ((row == V_MCT || row == V_MFP) && VAR(V_MCT, N) >= NO_COLLISIONS_SHOWN) {
                c = 255;
            } else {
                const float v = flow_display_value(r, row, VAR(row, N), IDUNITS);
                // A value of zero or less has no logarithm and takes the lower end of the scale.
                const float w = fr.log ? (v > 0 ? std::log10(v) : fr.min) : v;
                // The largest value works out at 255, which the clamp lowers to 254 so that it is
                // not taken for a cell without a sample. A range of zero or less would spoil the
                // division, so all shown cells then get colour 1.
                c = fr.range > 0 ? clamp_colour(255.0f * (w - fr.min) / fr.range) : 1;
            }
        }
        CCOL[static_cast<std::size_t>(N - 1)] = c;
    }
}

// CCOL must come from cell_colours for the same grid, as it is read at N - 1 without a bounds
// test. The image must be RASTER_SIZE square with one byte per pixel.
void fill_raster(const Run& r, int IHALF, const std::vector<int>& CCOL, QImage& image) {
    const Problem& p = r.prob;
    const float W = p.XMAX - p.XMIN;
    const float H = p.YMAX - p.YMIN;
    // Scan line j (from the bottom of the section) goes to image row RASTER_SIZE - j, or to row j - 1 when
    // the lower half shows the section mirrored within the same frame.
    // The full flow looks up |y| from the scan line's distance from the middle, the same for both halves.
    for (int j = 1; j <= RASTER_SIZE; ++j) {
        const float yl = IHALF == 3 ? p.YMAX * static_cast<float>(std::abs(2 * j - RASTER_SIZE - 1)) / RASTER_SIZE
                                    : p.YMIN + (j - 0.5f) * H / RASTER_SIZE;
        uchar* line = image.scanLine(IHALF == 2 ? j - 1 : RASTER_SIZE - j);
        for (int i = 1; i <= RASTER_SIZE; ++i) {
            const float x = p.XMIN + (i - 0.5f) * W / RASTER_SIZE;
            const int g = find_cell(r, x, yl);
            // A geometric cell without a flow cell (negligible area) is shown as outside the flow.
            const int N = g >= 1 ? r.grid.ICELL(2, g) : 0;
            line[i - 1] = static_cast<uchar>(N >= 1 ? CCOL[static_cast<std::size_t>(N - 1)] : 0);
        }
    }
}

void trace_streamline(const Run& r, float x0, float y0, Streamline& s) {
    const auto& VAR = r.results.VAR;
    const Problem& p = r.prob;
    const int NSAMPL = r.clock.NSAMPL;
    // Clearing both counts first means that a start point without a usable cell leaves an empty
    // line, which draw_streamline_path skips.
    s.nd = s.nu = 0;
    // The start cell must hold an adequate sample.
    const int g0 = find_cell(r, x0, y0);
    const int N0 = g0 >= 1 ? r.grid.ICELL(2, g0) : 0;
    if (N0 < 1 || !adequate_sample(VAR(V_SAMPLES, N0), NSAMPL)) return;
    const float us = VAR(V_U, N0), vs = VAR(V_V, N0);
    // The larger velocity component sets the axis along which progress is measured later. If both
    // are zero, neither sign test holds and the earlier direction stays.
    if (std::fabs(us) < std::fabs(vs)) {
        if (vs > 0) s.direction = 3;
        if (vs < 0) s.direction = 4;
    } else {
        if (us > 0) s.direction = 1;
        if (us < 0) s.direction = 2;
    }
    const float DXB = r.geom.DXB, DYB = r.geom.DYB;
    bool ended = false;  // the streamline ends: no further pass
    // One pass downstream (sense +1) and one upstream (sense -1), each of at most STREAMLINE_STEPS steps of
    // two half passes: the velocity of the second half is the mean of those at both ends of the first.
    for (const float sense : {1.0f, -1.0f}) {
        auto& px = sense > 0 ? s.xd : s.xu;
        auto& py = sense > 0 ? s.yd : s.yu;
        int& n = sense > 0 ? s.nd : s.nu;
        // A line that ended in a thinly sampled cell downstream gets no upstream pass, and nu
        // stays 0. Leaving the section or losing progress stops only the current pass.
        if (ended) break;
        float Px = x0, Py = y0, ua = us, va = vs;
        px[0] = Px, py[0] = Py, n = 1;
        for (int step = 1; step <= STREAMLINE_STEPS; ++step) {
            // The end velocity starts equal to the velocity at the current point, so the first
            // half pass uses that velocity alone.
            float ub = ua, vb = va, x1 = Px, y1 = Py;
            bool stop = false;
            for (int pass = 0; pass < 2; ++pass) {
                const float um = 0.5f * (ua + ub), vm = 0.5f * (va + vb);
                if (std::fabs(um) > std::fabs(vm)) {
                    // The point moves one DXB along the larger component and in proportion along
                    // the other. With um = 300, vm = 100 and DXB = 0.01, it moves 0.01 in x and
                    // 0.0033 in y.
                    x1 = Px + sense * DXB * (um > 0 ? 1.0f : -1.0f);
                    y1 = Py + sense * vm * DXB / std::fabs(um);
                } else if (std::fabs(vm) > std::fabs(um)) {
                    y1 = Py + sense * DYB * (vm > 0 ? 1.0f : -1.0f);
                    x1 = Px + sense * um * DYB / std::fabs(vm);
                } else {
                    // Components of equal size, including two zeros, give no leading axis, so the
                    // pass stops here without dividing.
                    stop = true;
                }
                if (x1 < p.XMIN || x1 > p.XMAX || y1 < p.YMIN || y1 > p.YMAX) {
                    // Since stop is not cleared within a step, the second half pass cannot move
                    // the point after the first has failed.
                    stop = true;
                    continue;
                }
                const int g = find_cell(r, x1, y1);
                const int N = g >= 2 ? r.grid.ICELL(2, g) : 0;
                if (N < 1) {
                    stop = true;
                    continue;
                }
                // A cell of thin sample, or one of thin sample where the flow nearly rests, ends the line.
                const float smp = VAR(V_SAMPLES, N);
                const bool thin = static_cast<int>(smp) <= 2 * NSAMPL;
                if ((thin && static_cast<int>(smp) <= POINT_SAMPLE_MIN) || (thin && VAR(V_MA, N) <= STREAMLINE_MACH_MIN)) {
                    ended = stop = true;
                }
                ub = VAR(V_U, N), vb = VAR(V_V, N);
                // The line must keep moving away from its start in the direction of the start velocity.
                const float ax = sense * (x1 - x0), ay = sense * (y1 - y0);
                // Distances are multiplied by sense so that one test serves both passes. For
                // direction 1, a point 0.01 upstream has x1 - x0 = -0.01 and ax = 0.01, which
                // counts as progress. A line that curls back level with its start therefore ends.
                const bool progress = s.direction == 1 ? ax > 0 : s.direction == 2 ? ax < 0 : s.direction == 3 ? ay > 0 : ay < 0;
                if (progress && !stop) Px = x1, Py = y1;
                else stop = true;
            }
            ua = ub, va = vb;
            // Leaving before the point is stored drops a step that was only half completed. A full
            // pass stores the start and STREAMLINE_STEPS points, which exactly fills the arrays.
            if (stop) break;
            px[static_cast<std::size_t>(n)] = Px, py[static_cast<std::size_t>(n)] = Py, ++n;
        }
    }
}

// Copies of a view share one state through the pointer. The reference stays good only while some
// view still holds that state.
FlowDisplayState& flow_state(FlowView& v) {
    if (!v.state) v.state = std::make_shared<FlowDisplayState>();
    return *v.state;
}

// ---- Drawing ------------------------------------------------------------------

namespace {

// The unit text of row `row` in the units IDUNITS and its x position [window units].
struct UnitText {
    const char* text = nullptr;
    int x = 8000;
};
// Non-dimensional texts are longer and start further left, with a shorter wording for the smaller
// presets. Rows without a unit return a null text, which draw_scale tests before drawing.
UnitText unit_text(int row, int IDUNITS, bool large) {
    const bool nd = IDUNITS == 3;
    const int xnd = large ? 7100 : 7500;
    auto pick = [&](const char* si, const char* us, const char* ndl, const char* nds) -> UnitText {
        if (nd) return {large ? ndl : nds, xnd};
        return {IDUNITS == 2 ? us : si, 8000};
    };
    switch (row) {
    case V_ND: return pick("/ cu m", "/ cu ft", "/ Stream Number Density", "/ Str Num Dens");
    case V_D: return pick("kg / cu m", "lbm / cu ft", "/ Stream Density", "/ Str Density");
    case V_U: case V_SPEED: return pick("m/s", "ft/s", "/ Stream Speed", "/ Str Speed");
    case V_V: return pick("m/s", "ft/s", "/ Stream Speed", "/ Stream Speed");
    case V_P: return pick("Pa", "lbf / sq ft", "/ Stream Pressure", "/ Str Pressure");
    case V_TTR: case V_TRT: case V_TVB: case V_TOV: return pick("K", "F", "/ Stream Temperature", "/ Str Temp");
    case V_MCT: return {"sec", nd ? xnd + 500 : 8000};
    case V_MFP: return {IDUNITS == 2 ? "ft" : "m", nd ? xnd + 1000 : 8000};
    case V_ANGLE: return {"degrees", nd ? xnd + 500 : 8000};
    default: return {};
    }
}

// Reads the range and steps from the state and the colours from the window's palette, so all three
// must be up to date before the call.
void draw_scale(MainWindow& w, const Run& r, FlowDisplayState& st) {
    const Display& d = r.display;
    const bool dark = d.IBGND.value == 1;
    const bool large = large_preset(w.screen_preset());
    const QRgb fg = text_colour(dark ? TEXT_WHITE : TEXT_BLACK), bg = text_colour(dark ? TEXT_BLACK : TEXT_WHITE);
    const FlowRange& fr = st.range;
    const bool marked = fr.range > SCALE_RANGE_MIN;
    // The strip with its colour bar; the base line and the ticks unless the map is banded.
    w.fill_units_rect(5001, 9000, 9999, 9999, qRgb(255, 255, 255));
    {
        // The bar covers 0 to 1 with a margin of one twentieth of the area's width at each side.
        // Ticks use these coordinates but labels use the window units of flow_scale_labels, so a
        // change to one needs the matching change to the other.
        Graphics g(w, FLOW_SCALE_AREA, -0.055555, 1.055555, 0.0, 0.1);
        g.fill_area(dark ? COLOUR_DARK : COLOUR_LIGHT);
        for (int i = 1; i <= 254; ++i) {
            g.colour_rgb(w.palette_table().entry(i));
            g.fill_rect((i - 1) / 254.0, 0.065, i / 254.0, 0.1);
        }
        if (marked && d.ICMAP.value != 2) {
            g.colour(dark ? COLOUR_LIGHT : COLOUR_DARK);
            g.line(0, 0.065, 1, 0.065);
            const double tick = st.steps.T * std::pow(10.0, st.steps.e);
            walk_scale(fr.min, fr.max, tick, [&](double t, long long) {
                const double f = (t - fr.min) / fr.range;
                g.line(f, 0.065, f, 0.0725);
            });
            const double label = st.steps.L * std::pow(10.0, st.steps.e);
            walk_scale(fr.min, fr.max, label, [&](double t, long long) {
                const double f = (t - fr.min) / fr.range;
                g.line(f, 0.065, f, 0.08);
            });
        }
    }
    // Title, units, exponent and labels.
    w.draw_text(fr.log ? 5800 : 5500, 9900, qs(flow_title(st.row)), fg, bg);
    if (fr.log) w.draw_text(5200, 9900, qs("Log10"), fg, bg);
    // A range too small to mark still gets its bar and title, but no unit, exponent or numbers.
    if (!marked) return;
    const UnitText u = unit_text(st.row, d.IDUNITS, large);
    if (u.text) w.draw_text(u.x, 9900, qs(u.text), fg, bg);
    if (st.steps.e != 0) {
        w.draw_text(large ? 8700 : 9000, 9900, qs("x10"), fg, bg);
        // The exponent shown is the power of ten by which the values were multiplied to give the
        // labels. With e = -2, a value of 0.015 is labelled 1.5 and the exponent reads 2.
        w.draw_text(large ? 9000 : 9300, 9830, QString::fromStdString(fmt::integer(-st.steps.e, 3)), fg, bg);
    }
    std::array<ScaleLabel, SCALE_LABEL_LIMIT> labels;
    const int n = flow_scale_labels(fr, st.steps, labels);
    for (int k = 0; k < n; ++k) {
        const ScaleLabel& l = labels[static_cast<std::size_t>(k)];
        w.draw_text(l.X, 9600, QString::fromStdString(fmt::fixed(l.number, 5, 1)), fg, bg);
    }
}

// Uses the window edges stored in the view, so the flow display must have been drawn for the
// current half. If the upstream pass is empty, its polyline only moves the pen.
void draw_streamline_path(DisplayContext& c, const Streamline& s) {
    const Run& r = c.run;
    if (s.nd == 0) return;
    const bool lower = r.display.IHALF == 2;
    const float YMAX = r.prob.YMAX;
    Graphics g(c.window, FLOW_AREA, c.view.XDLO, c.view.XDHI, c.view.YDLO, c.view.YDHI);
    g.colour(COLOUR_LIGHT);
    auto polyline = [&](const auto& xs, const auto& ys, int n) {
        g.move_to(xs[0], lower ? YMAX - ys[0] : ys[0]);
        for (int i = 1; i < n; ++i) g.draw_to(xs[static_cast<std::size_t>(i)],
                                              lower ? YMAX - ys[static_cast<std::size_t>(i)] : ys[static_cast<std::size_t>(i)]);
    };
    polyline(s.xd, s.yd, s.nd);
    polyline(s.xu, s.yu, s.nu);
}

}  // namespace

void draw_flow_display(DisplayContext& c) {
    Run& r = c.run;
    Display& d = r.display;
    FlowDisplayState& st = flow_state(c.view);
    c.view.IFDRAWN = 1;
    // The property and the range of its values; a refused logarithmic scale goes back to linear on the panel.
    st.row = flow_row(d.IFPROP.value, d.IFSPEC.value, st.row);
    st.range = flow_range(r, st.row, d.IDUNITS, d.IFSCALE.value);
    if (st.range.log_refused) {
        // The range already holds linear values after a refusal, so it is not worked out again.
        // Setting both members keeps them equal, as poll_output_panel does with IBGND to show that
        // no change is waiting.
        d.IFSCALE.value = d.IFSCALE.previous = 1;
        if (c.panels) c.panels->flow().controls().set_radio(FLOW_LINEAR, 1);
    }
    st.steps = scale_steps(st.range.range);
    st.nbands = d.ICMAP.value == 2 ? band_colours(st.range, st.steps, st.bands) : 0;
    set_flow_palette(c.window.palette_table(), d.ICMAP.value, st.bands, st.nbands);
    draw_scale(c.window, r, st);
    // The display window of the half shown, the cell colours and the raster over the working section.
    const FlowView v = flow_display_window(r, d.IHALF);
    // Only the edges are copied. Assigning the whole view would clear IFDRAWN and release the
    // state that st refers to.
    c.view.XDLO = v.XDLO, c.view.XDHI = v.XDHI, c.view.YDLO = v.YDLO, c.view.YDHI = v.YDHI;
    cell_colours(r, st.row, d.IDUNITS, st.range, st.CCOL);
    fill_raster(r, d.IHALF, st.CCOL, st.image);
    const auto& entries = c.window.palette_table().entries();
    // The image keeps its own colour table, so the palette is copied at each drawing; otherwise a
    // new colour map would show on the scale but not in the flow.
    for (int i = 0; i < 256; ++i) st.image.setColor(i, entries[static_cast<std::size_t>(i)]);
    {
        Graphics g(c.window, FLOW_AREA, v.XDLO, v.XDHI, v.YDLO, v.YDHI);
        g.fill_area(COLOUR_AREA);
        g.fill_area(d.IBGND.value == 1 ? COLOUR_DARK : COLOUR_LIGHT);
        const Problem& p = r.prob;
        g.image(st.image, p.XMIN, d.IHALF == 3 ? -p.YMAX : p.YMIN, p.XMAX, p.YMAX);
    }
    // The stored streamlines.
    for (int k = 1; k <= d.NSTRM; ++k) {
        // Only start points are stored, so each line is traced anew through the latest velocities.
        // The one line buffer is reused, and its direction code carries over to the next line.
        trace_streamline(r, d.XSTRM(k), d.YSTRM(k), st.line);
        draw_streamline_path(c, st.line);
    }
}

void draw_streamline(DisplayContext& c, float x, float y) {
    // The line needs the flow picture beneath it and its window edges, so the picture is drawn
    // again if another display came last. The start point is not stored here.
    if (c.view.IFDRAWN == 0) draw_flow_display(c);
    FlowDisplayState& st = flow_state(c.view);
    trace_streamline(c.run, x, y, st.line);
    draw_streamline_path(c, st.line);
}

void draw_cell_structure(MainWindow& w, Run& r) {
    // Each geometric cell in a colour of its own, drawn over the upper-half display window.
    FlowView v = flow_display_window(r, 1);
    FlowDisplayState st;
    st.CCOL.resize(static_cast<std::size_t>(std::max(r.grid.NGCELL, 1)));
    // With random numbers from 0 up to but not including 1, the colours run from 16 to 205, clear
    // of the 0 that marks points outside the cells. Neighbouring cells can still receive the same
    // colour.
    for (int g = 1; g <= r.grid.NGCELL; ++g) st.CCOL[static_cast<std::size_t>(g - 1)] = static_cast<int>(16 + 190 * random(r));
    const Problem& p = r.prob;
    const float W = p.XMAX - p.XMIN, H = p.YMAX - p.YMIN;
    for (int j = 1; j <= RASTER_SIZE; ++j) {
        uchar* line = st.image.scanLine(RASTER_SIZE - j);
        const float y = p.YMIN + (j - 0.5f) * H / RASTER_SIZE;
        for (int i = 1; i <= RASTER_SIZE; ++i) {
            const int g = find_cell(r, p.XMIN + (i - 0.5f) * W / RASTER_SIZE, y);
            line[i - 1] = static_cast<uchar>(g >= 1 ? st.CCOL[static_cast<std::size_t>(g - 1)] : 0);
        }
    }
    // Outside the cells the display's dark background.
    Palette pal;
    // Entry 0 is set to black here, whatever the palette holds, so that points in no cell match
    // the background.
    for (int i = 0; i < 256; ++i) st.image.setColor(i, i == 0 ? qRgb(0, 0, 0) : pal.entry(i));
    {
        Graphics g(w, FLOW_AREA, v.XDLO, v.XDHI, v.YDLO, v.YDHI);
        g.fill_area(COLOUR_DARK);
        g.image(st.image, p.XMIN, p.YMIN, p.XMAX, p.YMAX);
    }
    w.draw_text(6800, 9300, qs("      Cell Structure                                          ."),
                text_colour(TEXT_BLACK), text_colour(TEXT_WHITE));
}

}  // namespace vorta::ui
