#include "ui/run_window.hpp"

#include <QApplication>
#include <QSpinBox>

#include "core/constants.hpp"
#include "core/format.hpp"
#include "run/continue_run.hpp"
#include "ui/flow_display.hpp"
#include "ui/live_panels.hpp"

namespace vorta::ui {

namespace {

// The flow display fills window units x 5000..10000 and y 4000..9000.
constexpr int FLOW_LEFT = 5000, FLOW_BOTTOM = 9000, FLOW_SPAN = 5000;

constexpr const char* REACTION_EQUATIONS[23] = {
    " is O2+N->2O+N",   " is O2+NO->2O+NO",  " is O2+N2->2O+N2",   " is 2O2->2O+O2",   " is O2+O->3O",
    " is N2+O->2N+O",   " is N2+O2->2N+O2",  " is N2+NO->2N+NO",   " is 2N2->2N+N2",   " is N2+N->3N",
    " is NO+N2->N+O+N2", " is NO+O2->N+O+O2", " is 2NO->N+O+NO",    " is NO+O->N+2O",   " is NO+N->2N+O",
    " is NO+O->O2+N",   " is N2+O->NO+N",    " is O2+N->NO+O",     " is NO+N->N2+O",   " is O+O+M1->O2+M1",
    " is N+N+M2->N2+M2", " is 3N->N2+N",      " is N+O+M3->NO+M3",
};

// Position of surface property code `code` in the panel's radio group, and back:
// buttons 1..6 are codes 1..6, the seventh ("Sample Size") is code 12.
constexpr int SAMPLE_SIZE_CODE = 12;
int surface_code(int position) { return position == 7 ? SAMPLE_SIZE_CODE : position; }
int surface_position(int code) { return code == SAMPLE_SIZE_CODE ? 7 : code; }

}  // namespace

const char* reaction_equation(int k) { return k >= 1 && k <= 23 ? REACTION_EQUATIONS[k - 1] : ""; }

FlowPoint flow_point_of_press(const Run& r, const FlowView& v, int X, int Y) {
    FlowPoint p;
    p.x = v.XDLO + (v.XDHI - v.XDLO) * static_cast<float>(X - FLOW_LEFT) / FLOW_SPAN;
    p.y = v.YDLO + (v.YDHI - v.YDLO) * static_cast<float>(FLOW_BOTTOM - Y) / FLOW_SPAN;
    p.yp = p.y;
    const int half = r.display.IHALF;
    if (half == 3 && p.y < 0) {
        p.code = 3;
        p.yp = -p.y;
    } else if (half == 2) {
        p.code = 2;
        p.yp = r.prob.YMAX - p.y;
    }
    const Problem& q = r.prob;
    p.inside = q.XMIN <= p.x && p.x <= q.XMAX && q.YMIN <= p.yp && p.yp <= q.YMAX;
    return p;
}

RunWindow::RunWindow(QtKit& kit, Run& r) : kit_(kit), run_(r) {}

RunWindow::~RunWindow() { kit_.set_step_events(nullptr); }

// ---- Layout -----------------------------------------------------------------------

void RunWindow::layout() {
    MainWindow& w = kit_.window();
    Run& r = run_;
    Display& d = r.display;
    panels_ = std::make_unique<RunPanels>(w, r);
    RunPanels& p = *panels_;
    const ScreenPreset preset = p.preset();
    const bool large = large_preset(preset);

    // New runs without a sample yet start from the default display settings.
    if (r.clock.NSAMPL == 0) reset_display_settings(d, true);

    // Output files: the number of the next set, black background, nothing
    // selected, the VTK switch as the run has it.
    {
        ControlSet& c = p.output().controls();
        c.set_integer(OUT_NUMBER, d.NOUTF);
        c.set_radio(OUT_BLACK, 1);
        c.set_radio(OUT_BUTTON, 2);
        if (large) {
            c.set_radio(OUT_TEC_DISABLED, 1);
            c.set_radio(OUT_VTK_DISABLED, d.IVTK == 2 ? 2 : 1);
        } else {
            c.set_check(OUT_VTK, d.IVTK == 2);
        }
        c.set_check(large ? OUT_SCREEN : OUT_FLOW, true);
        p.show(p.output(), output_panel_place(preset));
        // Small screens have no switch: the plot files are always written.
        d.ITECP = large ? 1 : 2;
    }
    if (Panel* u = p.units()) {
        u->controls().set_radio(UNITS_SI, d.IDUNITS);
        p.show(*u, UNITS_PANEL_PLACE);
    }

    // Flow property: linear pressure, the hidden neighbour of "Clear Streamlines".
    {
        ControlSet& c = p.flow().controls();
        c.set_radio(FLOW_LINEAR, d.IFSCALE.value);
        c.set_radio(FLOW_PROP + 1, d.IFPROP.value);
        c.set_radio(FLOW_CLEAR, 2);
        c.set_integer(FLOW_SPEC, d.IFSPEC.value);
        c.set_integer(FLOW_CMAP, d.ICMAP.value);
        if (r.gas.MAXVIB < 1) c.enable(FLOW_PROP + 9, false);
        d.STRMCLEAR = 2;
        p.show(p.flow(), flow_panel_place(preset));
    }

    // Point properties (large screens): the panel of the units, picked by a click.
    if (large) {
        d.IPSPEC = PanelChoice(1);
        for (int u = 1; u <= 3; ++u) {
            ControlSet& c = p.point(u)->controls();
            c.set_radio(POINT_ABOVE, 2);
            c.set_integer(POINT_SPEC, 1);
            if (r.gas.MAXVIB < 1) {
                c.enable(POINT_FIELD + 11, false);
                c.enable(POINT_LABEL + 11, false);
            }
        }
        p.show_point(d.IDUNITS);
    }

    // Surface property and forces, when there are surfaces.
    if (r.prob.NSURF > 0) {
        ControlSet& c = p.surface()->controls();
        const bool one = r.prob.NSURF < 2;
        c.enable(SURF_SPIN, !one);
        c.enable(SURF_SPIN_LABEL, !one);
        c.set_radio(SURF_PROP + 1, surface_position(d.ISPROP.value));
        c.set_radio(SURF_LINEAR, d.ISSCALE.value);
        c.set_radio(SURF_NET, d.IHCOMP.value);
        c.set_integer(SURF_SPIN, d.ISSURF.value);
        c.set_integer(SURF_SPEC, d.ISSPEC.value);
        p.show(*p.surface(), surface_panel_place(preset));
        for (int u = 1; u <= 3; ++u) {
            ControlSet& f = p.force(u)->controls();
            if (f.has(FORCE_HALF)) f.set_radio(FORCE_HALF, d.IHALF);
            if (f.has(FORCE_UNITS)) f.set_radio(FORCE_UNITS, d.IDUNITS);
            f.set_integer(FORCE_SURF, d.IFSURF.value);
            f.enable(FORCE_SURF, !one);
            f.enable(FORCE_SURF_LABEL, !one);
        }
        p.show_force(d.IDUNITS);
    }

    // The progressive log; its reaction fields only for a reacting gas.
    {
        ControlSet& c = p.log().controls();
        const bool reacting = r.gas.NREAC > 0;
        for (int id : {LOG_REACT, LOG_RTYPE, LOG_TYPE_LABEL, LOG_REACT_LABEL}) c.enable(id, reacting);
        c.set_integer(LOG_RTYPE, d.IRTYPE.value);
        refresh_log_panel(p.log(), r);
        p.show(p.log(), LOG_PANEL_PLACE);
    }
    view_ = flow_display_window(r, d.IHALF);
    kit_.set_step_events(this);
}

// ---- Redraws -----------------------------------------------------------------------

void RunWindow::redraw_flow() {
    DisplayContext c = context();
    draw_flow_display(c);
}

void RunWindow::redraw_surface() {
    if (run_.prob.NSURF < 1) return;
    DisplayContext c = context();
    draw_surface_display(c);
}

void RunWindow::redraw_all() {
    if (run_.prob.NSURF > 0) {
        refresh_force_panel(*panels_, kit_.window(), run_);
        redraw_surface();
    }
    draw_history(kit_.window(), run_, view_);
    redraw_flow();
}

void RunWindow::draw_continued() {
    draw_history(kit_.window(), run_, view_);
    redraw_surface();
    redraw_flow();
}

// ---- Events ------------------------------------------------------------------------

void RunWindow::handle(const WindowEvent& e) {
    if (e.kind == WindowEvent::expose) {
        redraw_all();
        return;
    }
    Run& r = run_;
    const FlowPoint p = flow_point_of_press(r, view_, e.x, e.y);
    if (!p.inside) return;
    Display& d = r.display;
    if (e.button == 3) {
        // A streamline start point; drawn at once where the display shows the point itself.
        if (!store_streamline_start(d, p.x, p.yp)) return;
        if (p.y > 0 || r.prob.IBS[3] == 3) {
            DisplayContext c = context();
            draw_streamline(c, p.x, p.yp);
        }
        return;
    }
    DisplayContext c = context();
    show_point_properties(c, p.x, p.yp, p.code);
}

std::optional<int> RunWindow::read_spin(ControlSet& c, int id, PanelChoice& choice, int n) {
    const std::optional<int> v = c.read_integer(id);
    if (!v) {
        // A spin being typed into may be empty for a moment: it is put right once the typing ends.
        const QWidget* w = c.widget(id);
        if (!(w && w->hasFocus())) c.set_integer(id, choice.value);
        return std::nullopt;
    }
    if (*v < 1 || *v > n) {
        c.set_integer(id, choice.value);
        return std::nullopt;
    }
    if (*v == choice.value) return std::nullopt;
    choice.previous = choice.value;
    choice.value = *v;
    return v;
}

void RunWindow::poll_panels() {
    if (!panels_) return;
    poll_half();
    poll_units();
    if (run_.clock.NOUT > 0) {
        poll_flow_panel();
        poll_surface_panel();
        poll_point_panel();
    }
    poll_log_panel();
    poll_output_panel();
}

// The half shown, on the force panels of a flow symmetric about its lower side.
void RunWindow::poll_half() {
    Run& r = run_;
    Display& d = r.display;
    if (!(r.prob.IBS[3] == 1 || r.prob.IBS[3] == 2)) return;
    Panel* f = panels_->force(d.IDUNITS);
    if (!f || !f->controls().has(FORCE_HALF)) return;
    const int k = f->controls().get_radio(FORCE_HALF);
    if (k < 1 || k > 3 || k == d.IHALF) return;
    d.IHALF = k;
    view_ = flow_display_window(r, d.IHALF);
    redraw_flow();
    for (int u = 1; u <= 3; ++u)
        if (Panel* o = panels_->force(u); o && o->controls().has(FORCE_HALF)) o->controls().set_radio(FORCE_HALF, k);
}

// The output units: on panel 129 (large screens) or on the force panel (small screens).
void RunWindow::poll_units() {
    Run& r = run_;
    Display& d = r.display;
    const int old = d.IDUNITS;
    int k = 0;
    if (Panel* u = panels_->units()) {
        k = u->controls().get_radio(UNITS_SI);
    } else if (Panel* f = panels_->force(old); f && f->controls().has(FORCE_UNITS)) {
        k = f->controls().get_radio(FORCE_UNITS);
    }
    if (k < 1 || k > 3 || k == old) return;
    auto select = [&](int units) {
        if (Panel* u = panels_->units()) u->controls().set_radio(UNITS_SI, units);
        for (int s = 1; s <= 3; ++s)
            if (Panel* f = panels_->force(s); f && f->controls().has(FORCE_UNITS))
                f->controls().set_radio(FORCE_UNITS, units);
    };
    if (k == 3 && r.stream.SSPEED < NONDIMENSIONAL_SPEED_MIN) {
        kit_.message_box("Option not available", "Cannot choose \"Non-dimensional\" for zero stream speed",
                         ICON_WARNING);
        select(old);
        return;
    }
    d.IDUNITS = k;
    select(k);
    if (r.prob.NSURF > 0) panels_->show_force(k);
    if (panels_->point(k)) panels_->show_point(k);
    redraw_surface();
    redraw_flow();
}

void RunWindow::poll_flow_panel() {
    Run& r = run_;
    Display& d = r.display;
    ControlSet& c = panels_->flow().controls();

    // Scale and property.
    const int scale = c.get_radio(FLOW_LINEAR), prop = c.get_radio(FLOW_PROP + 1);
    bool redraw = false;
    if (scale >= 1 && scale != d.IFSCALE.value) {
        d.IFSCALE.previous = d.IFSCALE.value;
        d.IFSCALE.value = scale;
        redraw = true;
    }
    if (prop >= 1 && prop != d.IFPROP.value) {
        d.IFPROP.previous = d.IFPROP.value;
        d.IFPROP.value = prop;
        redraw = true;
    }
    if (redraw) redraw_flow();

    // Species of "% Species" and the colour map.
    if (read_spin(c, FLOW_SPEC, d.IFSPEC, r.gas.NSPEC) && d.IFPROP.value == 18) redraw_flow();
    if (read_spin(c, FLOW_CMAP, d.ICMAP, 3)) redraw_flow();

    // "Clear Streamlines" acts once and falls back to its hidden neighbour.
    if (c.get_radio(FLOW_CLEAR) == 1) {
        c.set_radio(FLOW_CLEAR, 2);
        if (d.NSTRM > 0) {
            d.NSTRM = 0;
            redraw_flow();
        }
    }
}

void RunWindow::poll_surface_panel() {
    Run& r = run_;
    Display& d = r.display;
    if (r.prob.NSURF < 1 || !panels_->surface()) return;
    ControlSet& c = panels_->surface()->controls();
    bool redraw = false;

    // The surface shown; "Adiabatic T." only for a surface without heat transfer.
    if (read_spin(c, SURF_SPIN, d.ISSURF, r.prob.NSURF)) redraw = true;
    c.enable(SURF_ADIABATIC, !(r.prob.TSURF(d.ISSURF.value) > -1.99f));

    // Property, scale and species.
    const int position = c.get_radio(SURF_PROP + 1);
    if (position >= 1 && surface_code(position) != d.ISPROP.value) {
        d.ISPROP.previous = d.ISPROP.value;
        d.ISPROP.value = surface_code(position);
        redraw = true;
    }
    const int scale = c.get_radio(SURF_LINEAR);
    if (scale >= 1 && scale != d.ISSCALE.value) {
        d.ISSCALE.previous = d.ISSCALE.value;
        d.ISSCALE.value = scale;
        redraw = true;
    }
    if (read_spin(c, SURF_SPEC, d.ISSPEC, r.gas.NSPEC)) redraw = true;

    // Heat transfer components count only for the heat transfer.
    const int comps = c.get_radio(SURF_NET);
    if (d.ISPROP.value == 4 && comps >= 1 && comps != d.IHCOMP.value) {
        d.IHCOMP.previous = d.IHCOMP.value;
        d.IHCOMP.value = comps;
        redraw = true;
    }
    if (redraw) redraw_surface();

    // The surface of the force panel, kept the same on the three panels of the set.
    if (Panel* f = panels_->force(d.IDUNITS)) {
        if (read_spin(f->controls(), FORCE_SURF, d.IFSURF, r.prob.NSURF)) {
            for (int u = 1; u <= 3; ++u) panels_->force(u)->controls().set_integer(FORCE_SURF, d.IFSURF.value);
            refresh_force_panel(*panels_, kit_.window(), r);
        }
    }
}

std::optional<std::pair<float, float>> RunWindow::point_panel_position(ControlSet& c) const {
    const std::optional<double> x = c.read_real(POINT_FIELD + 1), y = c.read_real(POINT_FIELD + 2);
    if (!x || !y) return std::nullopt;
    const Problem& p = run_.prob;
    switch (run_.display.IDUNITS) {
    case 2: return std::pair{static_cast<float>(*x * M_PER_FT), static_cast<float>(*y * M_PER_FT)};
    case 3: return std::pair{static_cast<float>(*x * (p.XMAX - p.XMIN)), static_cast<float>(*y * (p.YMAX - p.YMIN))};
    default: return std::pair{static_cast<float>(*x), static_cast<float>(*y)};
    }
}

void RunWindow::poll_point_panel() {
    Run& r = run_;
    Display& d = r.display;
    Panel* p = panels_->point(d.IDUNITS);
    if (!p) return;
    ControlSet& c = p->controls();
    const bool species = read_spin(c, POINT_SPEC, d.IPSPEC, r.gas.NSPEC).has_value();
    const bool typed = c.get_radio(POINT_ABOVE) == 1;
    if (typed) c.set_radio(POINT_ABOVE, 2);
    if (species || typed) {
        if (const auto xy = point_panel_position(c)) {
            DisplayContext ctx = context();
            show_point_properties(ctx, xy->first, xy->second, 1);
        }
    }
}

void RunWindow::poll_log_panel() {
    Run& r = run_;
    if (r.gas.NREAC < 1) return;
    if (const auto k = read_spin(panels_->log().controls(), LOG_RTYPE, r.display.IRTYPE, r.gas.NREAC))
        log_message("Reaction type " + fmt::integer(*k, 4) + reaction_equation(*k));
}

// The output files panel: the files written on "Output", the plot-file and
// VTK switches and the background, as the displays define them.
void RunWindow::poll_output_panel() {
    DisplayContext c = context();
    vorta::ui::poll_output_panel(c);
}

// ---- Per step ----------------------------------------------------------------------

void RunWindow::step_started() {
    refresh_log_panel(panels_->log(), run_);
    if (run_.prob.NSURF > 0) refresh_force_panel(*panels_, kit_.window(), run_);
}

void RunWindow::log_message(std::string_view s) {
    if (s == message_) return;
    message_.assign(s);
    panels_->log().controls().set_text(LOG_MESSAGE, message_);
}

void RunWindow::output_done() { redraw_all(); }

}  // namespace vorta::ui
