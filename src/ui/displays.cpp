/*
 * Works out margins around the working section and adds them outside its limits, giving the flow
 * coordinates at the edges of the display area. The drawn flag and state of the returned view keep
 * their defaults.
 */
#include "ui/displays.hpp"

#include <tuple>

#include "ui/graphics.hpp"

namespace vorta::ui {

std::pair<float, float> section_margins(float W, float H) {
    if (1.3333334f * H < W) {
        const float mx = 0.05f * W;
        return {mx, (W - 1.3333334f * H) / 2 + mx};
    }
    const float my = 0.05f * H;
    return {(1.3333334f * H - W) / 2 + my, my};
}

FlowView flow_display_window(const Run& r, int IHALF) {
    const Problem& p = r.prob;
    const float W = p.XMAX - p.XMIN, H = p.YMAX - p.YMIN;
    float mx = 0, my = 0;
    FlowView v;
    if (IHALF != 3) {
        std::tie(mx, my) = section_margins(W, H);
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
        // The mirrored view runs from -YMAX to YMAX, so YMIN plays no part here.
        v.YDLO = -p.YMAX - my;
        v.YDHI = p.YMAX + my;
    }
    v.XDLO = p.XMIN - mx;
    v.XDHI = p.XMAX + mx;
    return v;
}

}  // namespace vorta::ui
