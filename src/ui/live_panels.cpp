/*
 * Carries results of the run to the screen: the molecule-number history is drawn as a curve, while
 * log, forces and point properties are formatted into the fields of panels. Values are read from
 * the Run and converted to the chosen system of units, where 1 is metric, 2 is US and the
 * remaining case is dimensionless. The force and point functions first compute a plain set of
 * values and then fill the controls. State is written back in two places: the reference size,
 * asked for when a coefficient first needs it, and the view's IFDRAWN mark.
 */
#include "ui/live_panels.hpp"

#include <QMessageBox>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/constants.hpp"
#include "core/format.hpp"
#include "grid/find_cell.hpp"
#include "run/forces.hpp"
#include "ui/graphics.hpp"

namespace vorta::ui {

namespace {

// A formatted number into a field, without the leading blanks of its width.
void put(ControlSet& c, int id, const std::string& s) {
    // A string of blanks alone gives npos, which min reduces to the size, so substr returns an
    // empty string instead of throwing.
    c.set_text(id, s.substr(std::min(s.find_first_not_of(' '), s.size())));
}

// Text colours of the history's labels.
constexpr int TEXT_LIGHT_GREEN = 10;
constexpr int TEXT_LIGHT_RED = 12;
// Colour numbers of the history curve and its standard deviation marker.
constexpr int COLOUR_HISTORY = 127;
constexpr int COLOUR_DEVIATION = 63;

}  // namespace

// ---- Molecule-number history ---------------------------------------------------

void draw_history(MainWindow& w, const Run& r, FlowView& view) {
    const bool small = w.screen_preset() == PRESET_800;
    const Results& res = r.results;
    // The flow display no longer counts as drawn, so show_point_properties draws it again before
    // it places a marker.
    view.IFDRAWN = 0;

    // The ranges of time over all entries and of the molecule number over those recorded.
    double tmin = 1e20, tmax = -1e-20, nmin = 1e20, nmax = -1e20;
    // The table may not have its full length yet. Every access to HIST below depends on this test.
    const bool recorded = res.HIST.extent(1) >= HIST_LENGTH;
    for (int n = 1; recorded && n <= HIST_LENGTH; ++n) {
        const double t = res.HIST(HIST_TIME, n), N = res.HIST(HIST_NMOL, n);
        tmin = std::min(tmin, t);
        tmax = std::max(tmax, t);
        // Entries without a count are unused; they would pull the lower limit to zero and flatten
        // the curve.
        if (N > 0.5) {
            nmin = std::min(nmin, N);
            nmax = std::max(nmax, N);
        }
    }
    const double dt = tmax - tmin, dn = nmax - nmin;
    {
        // The user units leave a margin around the curve's 0 to 100. The block ends the Graphics
        // object, so its painter is closed before the labels are written, and the background fill
        // cannot cover them.
        Graphics g(w, history_area(w.screen_preset()), -1, 101, small ? -20 : -50, 120);
        g.fill_area(COLOUR_DARK);
        // Both ranges are divisors in X and Y. With a constant molecule number only the background
        // is painted, and the labels still follow.
        if (recorded && dt > 1e-20 && dn > 1e-6) {
            // The curve from the newest entry back through the other 199.
            g.colour(COLOUR_HISTORY);
            // HIST is a ring: the newest entry lies just before NHIST, and for NHIST = 1 that is
            // the last slot.
            int k = res.NHIST - 1 < 1 ? HIST_LENGTH : res.NHIST - 1;
            auto X = [&](int n) { return 100.0 * (res.HIST(HIST_TIME, n) - tmin) / dt; };
            // With limits of 1000 and 3000, a count of 1500 lies at 100 * 500 / 2000 = 25.
            auto Y = [&](int n) { return 100.0 * (res.HIST(HIST_NMOL, n) - nmin) / dn; };
            g.move_to(X(k), Y(k));
            for (int step = 1; step < HIST_LENGTH; ++step) {
                k = k == 1 ? HIST_LENGTH : k - 1;
                // An unused entry is passed over without moving the pen, so the next used one is
                // joined straight to the last point drawn.
                if (res.HIST(HIST_NMOL, k) > 0.5) g.draw_to(X(k), Y(k));
            }
            // One standard deviation of a molecule number of the mean size, as two arrows from the middle.
            const double sigma = std::sqrt((nmax + nmin) / 2);
            g.colour(COLOUR_DEVIATION);
            // The two arrows together span one deviation on the curve's scale. For limits of 9900
            // and 10100, sigma is 100 and dn is 200, so the tips lie at 75 and 25: 50 units, or
            // 100 molecules.
            g.arrow(50, 50, 50, 50 * (1 + sigma / dn));
            g.arrow(50, 50, 50, 50 * (1 - sigma / dn));
        }
    }

    // The labels, white on black; the lowest molecule number at the bottom, the highest at the top.
    const QRgb white = text_colour(TEXT_WHITE), black = text_colour(TEXT_BLACK);
    const QRgb red = text_colour(TEXT_LIGHT_RED), green = text_colour(TEXT_LIGHT_GREEN);
    const QString past = QStringLiteral("Past");
    const QString span = QString::fromStdString(fmt::exponent(dt, 11, 3));
    // Without a used entry the limits still hold their start values of 1e20 in size, which do not
    // fit a long long, so 0 is printed instead. Otherwise adding 0.5 rounds to the nearest whole
    // number.
    const bool counted = nmax > 0;
    const QString lo = QString::fromStdString(fmt::integer(counted ? static_cast<long long>(nmin + 0.5) : 0, 10));
    const QString hi = QString::fromStdString(fmt::integer(counted ? static_cast<long long>(nmax + 0.5) : 0, 10));
    if (small) {
        w.draw_text(5950, 1960, past, white, black);
        w.draw_text(5950 + w.text_width_units(past), 1960, span, white, black);
        w.draw_text(7270, 1960, QStringLiteral("sec."), white, black);
        w.draw_text(5020, 1960, lo, red, black);
        w.draw_text(5020, 230, hi, red, black);
        w.draw_text(5900, 230, QStringLiteral("1 standard deviation"), green, black);
    } else {
        w.draw_text(5000, 1960, past, white, black);
        w.draw_text(5030 + w.text_width_units(past), 1960, span, white, black);
        w.draw_text(6200, 1960, QStringLiteral("seconds"), white, black);
        w.draw_text(4550, 2220, QStringLiteral("Molecule Number History"), white, black);
        w.draw_text(4000, 1960, lo, red, black);
        w.draw_text(4000, 230, hi, red, black);
        w.draw_text(5400, 230, QStringLiteral("1 standard deviation"), green, black);
    }
}

// ---- Progressive log -------------------------------------------------------------

void refresh_log_panel(Panel& log, const Run& r) {
    ControlSet& c = log.controls();
    const Clock& k = r.clock;
    put(c, LOG_TFLOW, fmt::general(k.TFLOW, 13, 7));
    put(c, LOG_TSMPI, fmt::general(k.TSMPI, 11, 5));
    put(c, LOG_NMOL, fmt::integer(r.store.NMOL, 10));
    put(c, LOG_NMSI, fmt::integer(k.NMSI, 10));
    put(c, LOG_CMOVE, fmt::fixed(k.CMOVE, 13, 0));
    put(c, LOG_CCOLL, fmt::fixed(k.CCOLL, 11, 0));
    put(c, LOG_CREFL, fmt::fixed(k.CREFL, 10, 0));
    put(c, LOG_CENTER, fmt::fixed(k.CENTER, 10, 0));
    const int type = r.display.IRTYPE.value;
    // The chosen reaction must exist and its counters must be allocated before RCOUNT is read.
    // Otherwise the field keeps the text it had.
    if (r.gas.NREAC > 0 && type >= 1 && type <= r.gas.NREAC && !r.sums.RCOUNT.empty())
        put(c, LOG_REACT, fmt::fixed(r.sums.RCOUNT(type), 7, 0));
    put(c, LOG_NSUBS, fmt::integer(k.NSUBS, 8));
    put(c, LOG_WCSMFP, fmt::general(k.WCSMFP, 10, 3));
    put(c, LOG_NSAMPL, fmt::integer(k.NSAMPL, 8));
}

// ---- Forces ----------------------------------------------------------------------

ForceValues force_values(const Run& r, int idunits) {
    ForceValues v;
    const SurfaceForces f = surface_forces(r, r.display.IFSURF.value);
    // The values returned here are not marked valid, and refresh_force_panel then leaves the old
    // numbers standing.
    if (!f.valid) return v;
    const bool plane = r.prob.IAXI == 0;
    // The full view of a symmetric plane flow shows the force on both halves.
    const double both = plane && r.display.IHALF == 3 ? 2.0 : 1.0;
    switch (idunits) {
    case 1:
        v = {f.drag * both, f.lift, f.moment, true};
        break;
    case 2: {
        // Per foot of width in plane flow.
        const double width = plane ? FT_PER_M_INV : 1.0;
        v = {f.drag * both * LBF_PER_N * width, f.lift * LBF_PER_N * width, f.moment * FTLBF_PER_NM * width, true};
        break;
    }
    default: {
        const float L = r.display.REFLEN;
        // Written as a negation so that a NaN is refused as well as zero and the negative value
        // that means not yet asked.
        if (!(L > 0)) return v;
        // A reference force: dynamic pressure times reference size. For density 1.2, speed 10 and
        // L = 2 it is 0.5 * 1.2 * 100 * 2 = 120, so a drag of 60 gives 0.5. The moment is divided
        // by L once more.
        const double q = 0.5 * r.stream.SDENS * static_cast<double>(r.stream.SSPEED) * r.stream.SSPEED * L;
        v = {f.drag / q, f.lift / q, f.moment / (L * q), true};
        break;
    }
    }
    return v;
}

void refresh_force_panel(RunPanels& panels, MainWindow& w, Run& r) {
    Display& d = r.display;
    // Nothing is shown for a stream practically at rest or before the flow time has moved past
    // TSMPI.
    if (r.stream.SSPEED < 1e-5f || !(static_cast<double>(r.clock.TFLOW) - r.clock.TSMPI > 1e-10)) return;
    // Must come before force_values, which gives no coefficients without a positive size. The
    // dialog leaves REFLEN no longer negative, so later refreshes do not ask again.
    if (d.IDUNITS == 3 && d.REFLEN < 0) ask_reference_length(w, r);
    Panel* p = panels.force(d.IDUNITS);
    if (!p) return;
    const ForceValues v = force_values(r, d.IDUNITS);
    if (!p->isVisible()) panels.show_force(d.IDUNITS);
    ControlSet& c = p->controls();
    const bool coefficients = d.IDUNITS == 3;
    const int digits = coefficients ? 3 : 4;
    if (v.valid) {
        put(c, FORCE_DRAG, fmt::general(v.drag, 11, digits));
        // Lift and moment are written for an open plane flow alone; the other kinds get just the
        // drag.
        if (force_kind(r) == ForceKind::open_plane) {
            put(c, FORCE_LIFT, fmt::general(v.lift, 11, digits));
            put(c, FORCE_MOMENT, fmt::general(v.moment, 11, digits));
        }
    }
    // REFIN is the number as entered, in the user's own unit, while the calculation uses the
    // converted REFLEN.
    if (coefficients && c.has(FORCE_REF)) put(c, FORCE_REF, fmt::general(d.REFIN, 13, 5));
    if (force_panel_has_units(p->id())) c.set_radio(FORCE_UNITS, d.IDUNITS);
}

void ask_reference_length(MainWindow& w, Run& r) {
    const bool area = r.prob.IAXI == 1;
    const int P = w.preset().dialog_offset;
    // Repeats until there is a usable value or the dialog is closed. Each round builds a new
    // dialog, so a refused entry is not kept.
    for (;;) {
        ModalDialog dlg(&w, reference_dialog_template(area ? 136 : 138));
        dlg.controls().set_radio(REF_METRIC, 1);
        const bool ok = dlg.run_at(QPoint(P + 35, P + 210)) == REF_OK;
        const std::optional<double> v = dlg.controls().read_real(REF_VALUE);
        const bool us = dlg.controls().get_radio(REF_METRIC) == 2;
        // Tested before the way the dialog ended, so a usable number is accepted even when the
        // dialog was closed without OK. Entering 3 feet stores 3 in REFIN and about 0.914 in
        // REFLEN.
        if (v && *v > 0 && std::isfinite(*v)) {
            r.display.REFIN = static_cast<float>(*v);
            r.display.REFLEN = static_cast<float>(us ? *v * (area ? M2_PER_FT2 : M_PER_FT) : *v);
            return;
        }
        if (!ok) {
            // Closed without a usable value: the dialog's own start value.
            r.display.REFIN = 1.0f;
            r.display.REFLEN = 1.0f;
            return;
        }
        QMessageBox::warning(&w, QStringLiteral("Data Error"),
                             area ? QStringLiteral("The reference area must be a number above zero.")
                                  : QStringLiteral("The reference length must be a number above zero."));
    }
}

// ---- Properties at a point -------------------------------------------------------

PointValues point_values(const Run& r, int C, float x, float y, int idunits) {
    const Table<float, 2>& V = r.results.VAR;
    const Problem& p = r.prob;
    const Stream& s = r.stream;
    PointValues v;
    // The column C must be a valid flow cell; show_point_properties checks this before it calls.
    auto row = [&](int k) { return static_cast<double>(V(k, C)); };
    auto& f = v.field;
    switch (idunits) {
    case 1:
        f = {x, y, row(V_U), row(V_V), row(V_MA), row(V_P), row(V_ND), row(V_D),
             row(V_TTR), row(V_TRT), row(V_TVB), row(V_TOV)};
        break;
    case 2: {
        auto F = [](double T) { return T * 1.8 - 459.4; };
        f = {x * FT_PER_M, y * FT_PER_M, row(V_U) * FT_PER_M, row(V_V) * FT_PER_M, row(V_MA),
             row(V_P) * PSF_PER_PA, row(V_ND) * M3_PER_FT3, row(V_D) * LBM_FT3_PER_KG_M3,
             F(row(V_TTR)), F(row(V_TRT)), F(row(V_TVB)), F(row(V_TOV))};
        break;
    }
    default:
        // The order of the twelve values is that of the panel fields. In this system the third and
        // fourth hold speed ratio and flow angle instead of the two velocity components.
        f = {x / (p.XMAX - p.XMIN), y / (p.YMAX - p.YMIN), row(V_SPEED) / s.SSPEED, row(V_ANGLE), row(V_MA),
             row(V_P) / s.SPRES, row(V_ND) / p.SND, row(V_D) / s.SDENS, row(V_TTR) / p.STMP,
             row(V_TRT) / p.STMP, row(V_TVB) / p.STMP, row(V_TOV) / p.STMP};
        break;
    }
    const int L = r.display.IPSPEC.value;
    // The species rows follow directly after V_ANGLE, so species 1 is in row V_ANGLE + 1.
    if (L >= 1 && L <= r.gas.NSPEC) v.species = row(V_ANGLE + L);
    v.ratio = row(V_SOF);
    return v;
}

bool show_point_properties(DisplayContext& c, float x, float y, int code) {
    Run& r = c.run;
    if (c.view.IFDRAWN == 0) draw_flow_display(c);

    // The sample of the flow cell at the point.
    const int g = find_cell(r, x, y);
    // ICELL leads from the element found to its flow cell. A point outside the grid gives 0, which
    // counts as having no results.
    const int C = g >= 1 ? r.grid.ICELL(2, g) : 0;
    const Table<float, 2>& V = r.results.VAR;
    const bool results = C >= 1 && !V.empty() && C <= V.upper(1);
    const double s = results ? std::trunc(V(V_SAMPLES, C)) : 0.0;
    // The cell needs more than two molecules per sample on average, or a total above the fixed
    // minimum. With 10 samples, 21 is enough by the first test and 20 is not.
    if (!(s > 2.0 * r.clock.NSAMPL || s > POINT_SAMPLE_MIN)) return false;

    // The marker where the point is shown.
    {
        // Only the marker is mirrored; the properties belong to the original y. Code 2 reflects
        // about the middle of the section: with limits 0 and 1, y = 0.2 is marked at 0.8. Code 3
        // reflects about y = 0.
        const float ym = code == 2 ? r.prob.YMAX + r.prob.YMIN - y : code == 3 ? -y : y;
        Graphics gr(c.window, FLOW_AREA, c.view.XDLO, c.view.XDHI, c.view.YDLO, c.view.YDHI);
        gr.colour(COLOUR_LIGHT);
        gr.marker(2, x, ym);
    }

    const int units = r.display.IDUNITS;
    const PointValues v = point_values(r, C, x, y, units);
    // Shared by the panel and the modal dialog, so both show the same fields.
    auto fill = [&](ControlSet& cs) {
        for (int k = 1; k <= 12; ++k) {
            // Field 11 is the vibrational temperature, which has no meaning for a gas without
            // vibration, so it is emptied and disabled with its label.
            if (k == 11 && r.gas.MAXVIB < 1) {
                cs.enable(POINT_FIELD + k, false);
                cs.enable(POINT_LABEL + k, false);
                cs.set_text(POINT_FIELD + k, "");
                continue;
            }
            cs.set_real(POINT_FIELD + k, v.field[static_cast<std::size_t>(k - 1)], 13, 4);
        }
        if (cs.has(POINT_SPEC_FIELD)) cs.set_real(POINT_SPEC_FIELD, v.species, 13, 4);
        if (cs.has(POINT_RATIO)) cs.set_real(POINT_RATIO, v.ratio, 13, 4);
    };
    if (c.panels && c.panels->point(units)) {
        fill(c.panels->point(units)->controls());
        c.panels->show_point(units);
        return true;
    }
    // Small screens: a modal dialog that holds the run until it is closed.
    ModalDialog dlg(&c.window, point_dialog_template(units == 1 ? 122 : units == 2 ? 139 : 140));
    // The fields must be filled before run_at, which does not return until the dialog is closed.
    fill(dlg.controls());
    const int P = c.window.preset().dialog_offset;
    dlg.run_at(QPoint(P + 35, P + 210));
    return true;
}

}  // namespace vorta::ui
