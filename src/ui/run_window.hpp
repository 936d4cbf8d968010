// The run-time window: the panels laid out for the screen preset, the event
// routine that the time loop calls once per step (one window event, then a
// pass over every panel control), and the redraws that the panels trigger.
#pragma once

#include <string>
#include <string_view>

#include "core/run.hpp"
#include "ui/displays.hpp"
#include "ui/kit_qt.hpp"
#include "ui/panels.hpp"

namespace vorta::ui {

// A press on the flow display as a point of the physical flow: the displayed
// point (x, y), the physical point (x, yp) and the location code (1 where it
// is shown, 2 picked in the lower-half view, 3 below the axis of the full view).
struct FlowPoint {
    float x = 0, y = 0, yp = 0;
    int code = 1;
    bool inside = false;  // the physical point lies in the working section
};
// The point of a press at (X, Y) [window units] on the flow display window `v`
// for the half IHALF shown.
FlowPoint flow_point_of_press(const Run& r, const FlowView& v, int X, int Y);

// The reaction equation text of reaction type k (1..23) for the log's text line.
const char* reaction_equation(int k);

class RunWindow : public StepEvents {
public:
    RunWindow(QtKit& kit, Run& r);
    ~RunWindow() override;

    // Loads and shows the panels and takes over the window's events from the kit.
    void layout();
    // The force panel and surface display (when there are surfaces), then the
    // history and the flow display.
    void redraw_all();
    // The first drawing of a continued run: history, surface and flow displays.
    void draw_continued();

    RunPanels& panels() { return *panels_; }
    FlowView& view() { return view_; }
    DisplayContext context() { return {kit_.window(), run_, view_, panels_.get()}; }

    // StepEvents
    void handle(const WindowEvent& e) override;
    void poll_panels() override;
    void step_started() override;
    void log_message(std::string_view s) override;
    void output_done() override;

private:
    void poll_half();
    void poll_units();
    void poll_flow_panel();
    void poll_surface_panel();
    void poll_point_panel();
    void poll_log_panel();
    void poll_output_panel();
    // A spin's value when it lies in 1..n; otherwise the previous value is
    // written back into it and nothing is returned.
    std::optional<int> read_spin(ControlSet& c, int id, PanelChoice& choice, int n);
    // The x, y fields of the point panel as a point of the flow [m].
    std::optional<std::pair<float, float>> point_panel_position(ControlSet& c) const;
    void redraw_flow();
    void redraw_surface();

    QtKit& kit_;
    Run& run_;
    std::unique_ptr<RunPanels> panels_;
    FlowView view_;
    std::string message_;  // the log's text line
};

}  // namespace vorta::ui
