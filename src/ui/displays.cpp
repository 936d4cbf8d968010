#include "ui/displays.hpp"

#include "ui/graphics.hpp"

namespace vorta::ui {

FlowView flow_display_window(const Run& r, int IHALF) {
    const Problem& p = r.prob;
    const float W = p.XMAX - p.XMIN, H = p.YMAX - p.YMIN;
    float mx = 0, my = 0;
    FlowView v;
    if (IHALF != 3) {
        if (1.3333334f * H < W) {
            mx = 0.05f * W;
            my = (W - 1.3333334f * H) / 2 + mx;
        } else {
            my = 0.05f * H;
            mx = (1.3333334f * H - W) / 2 + my;
        }
        v.YDLO = p.YMIN - my;
        v.YDHI = p.YMAX + my;
    } else {
        if (2.6666667f * p.YMAX < W) {
            mx = 0.05f * W;
            my = (W - 2.6666667f * p.YMAX) / 2 + mx;
        } else {
            my = 0.1f * p.YMAX;
            mx = (2.6666667f * p.YMAX - W) / 2 + my;
        }
        v.YDLO = -p.YMAX - my;
        v.YDHI = p.YMAX + my;
    }
    v.XDLO = p.XMIN - mx;
    v.XDHI = p.XMAX + mx;
    return v;
}

// The displays are drawn by their own module; until then their areas are
// cleared to the display background and the flow window is set, so that
// presses on the flow display find their points.
void draw_cell_structure(MainWindow& w, Run&) {
    Graphics g(w, FLOW_AREA);
    g.fill_area(COLOUR_DARK);
}

void draw_flow_display(DisplayContext& c) {
    c.view = flow_display_window(c.run, c.run.display.IHALF);
    c.view.IFDRAWN = 1;
    const int background = c.run.display.IBGND.value == 1 ? COLOUR_DARK : COLOUR_LIGHT;
    Graphics(c.window, FLOW_AREA).fill_area(background);
    Graphics(c.window, FLOW_SCALE_AREA).fill_area(background);
}

void draw_streamline(DisplayContext&, float, float) {}

void draw_surface_display(DisplayContext& c) {
    c.view.IFDRAWN = 0;
    Graphics(c.window, SURFACE_AREA).fill_area(c.run.display.IBGND.value == 1 ? COLOUR_DARK : COLOUR_LIGHT);
}

}  // namespace vorta::ui
