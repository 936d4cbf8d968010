// The flowfield and surface displays: where they draw, the flow display's
// window in flow coordinates, and the drawing operations the run-time window
// calls. The drawings fill the named areas of the main window (FLOW_AREA,
// FLOW_SCALE_AREA, SURFACE_AREA).
#pragma once

#include <memory>
#include <utility>

#include "core/run.hpp"
#include "ui/window.hpp"

namespace vorta::ui {

class RunPanels;
struct FlowDisplayState;

// The flow display's window: the flow coordinates of the display area's edges,
// which also turn a mouse press into a point of the flow.
struct FlowView {
    float XDLO = 0, XDHI = 1, YDLO = 0, YDHI = 1;
    int IFDRAWN = 0;  // 1 once the flow display was drawn last (the history and surface displays set 0)
    std::shared_ptr<FlowDisplayState> state;  // raster, cell colours and scale kept between drawings
};

// Everything a display reads and may change while it draws.
struct DisplayContext {
    MainWindow& window;
    Run& run;
    FlowView& view;
    RunPanels* panels = nullptr;  // the run-time panels (none before the layout)
};

// The display window of the working section for the half shown (IHALF 1 or 2:
// the working section with a margin, 4:3; 3: the full flow mirrored about y = 0).
FlowView flow_display_window(const Run& r, int IHALF);

// The margins in x and y [m] that fit a working section W wide and H high into
// the 4:3 flow display area, with 5 % of its longer side to spare.
std::pair<float, float> section_margins(float W, float H);

// The cell structure, once the grid is built.
void draw_cell_structure(MainWindow& w, Run& r);
// The flow display with its colour scale and the stored streamlines.
void draw_flow_display(DisplayContext& c);
// The streamline through (x, y) [m], over the flow display.
void draw_streamline(DisplayContext& c, float x, float y);
// The distribution of the surface property along the chosen surface.
void draw_surface_display(DisplayContext& c);
// The displays after an output, on an exposure or a change of units or
// background: the surface distribution (when there are surfaces), then the
// flow display with its streamlines.
void redraw_displays(DisplayContext& c);
// The output files panel: writes the ticked files when "Output" is selected,
// takes the plot-file switch and the background (redrawing on a change).
void poll_output_panel(DisplayContext& c);

}  // namespace vorta::ui
