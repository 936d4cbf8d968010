// What the window's time loop calls to keep the displays and the output files
// up to date.
#include "ui/displays.hpp"
#include "ui/output_files.hpp"
#include "ui/panels.hpp"

namespace vorta::ui {

void redraw_displays(DisplayContext& c) {
    if (c.run.prob.NSURF > 0) draw_surface_display(c);
    draw_flow_display(c);
}

void poll_output_panel(DisplayContext& c) {
    if (!c.panels) return;
    ControlSet& p = c.panels->output().controls();
    Display& d = c.run.display;
    // The files ticked, written when "Output" is selected; the field shows the number of the next set.
    if (p.get_radio(OUT_BUTTON) == 1) {
        OutputRequest q;
        q.flow = p.get_check(OUT_FLOW);
        q.surface = p.get_check(OUT_SURFACE);
        q.log = p.get_check(OUT_LOG);
        q.screen = p.has(OUT_SCREEN) && p.get_check(OUT_SCREEN);
        const std::string problem = write_output_files(c.window, c.run, q);
        p.set_radio(OUT_BUTTON, 2);
        p.set_integer(OUT_NUMBER, d.NOUTF);
        if (!problem.empty()) c.run.kit->message_box("Output Files", problem, 3);
    }
    // The plot-file switch of the large presets: 1 disabled, 2 enabled.
    if (p.has(OUT_TEC_DISABLED) && p.get_radio(OUT_TEC_DISABLED) > 0) d.ITECP = p.get_radio(OUT_TEC_DISABLED);
    // The VTK files beside the plot files, written from the next output on: 1 not, 2 written.
    if (p.has(OUT_VTK_DISABLED) && p.get_radio(OUT_VTK_DISABLED) > 0) d.IVTK = p.get_radio(OUT_VTK_DISABLED);
    if (p.has(OUT_VTK)) d.IVTK = p.get_check(OUT_VTK) ? 2 : 1;
    // The background of both displays.
    if (p.get_radio(OUT_BLACK) > 0) d.IBGND.value = p.get_radio(OUT_BLACK);
    if (d.IBGND.value != d.IBGND.previous) {
        d.IBGND.previous = d.IBGND.value;
        redraw_displays(c);
    }
}

}  // namespace vorta::ui
