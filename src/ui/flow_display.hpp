// The flowfield display: the property shown and its units, the colour scale,
// the colour of every cell, the 480 x 480 raster of the working section, the
// streamlines through the sampled velocity field and the cell structure.
#pragma once

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/run.hpp"
#include "ui/displays.hpp"

namespace vorta::ui {

// Sample points of the raster along each side of the working section.
inline constexpr int RASTER_SIZE = 480;
// Band levels that the banded colour map keeps, and how many it uses.
inline constexpr int BAND_LIMIT = 60;
inline constexpr int BANDS_USED = 40;
// Steps of a streamline in each direction from its start point.
inline constexpr int STREAMLINE_STEPS = 1000;

// The row of VAR shown for the property IFPROP (species IFSPEC); `previous` for
// the hidden first choice, which shows nothing new.
int flow_row(int IFPROP, int IFSPEC, int previous);
// The title written under the colour scale for a row of VAR.
const char* flow_title(int row);
// The title of the percentage of species k (both displays).
const char* species_title(int k);
// A value of row `row` of VAR in the display units IDUNITS (1 SI, 2 US, 3 non-dimensional).
float flow_display_value(const Run& r, int row, float v, int IDUNITS);
// True when a cell with `samples` molecule samples has a sample fit to show.
bool adequate_sample(float samples, int NSAMPL);

// Label and tick steps of a scale of the given range: labels L·10^e and ticks
// T·10^e apart; the labels show the values times 10^-e.
struct ScaleSteps {
    int e = 0;
    double L = 0.2, T = 0.05;
};
ScaleSteps scale_steps(double range);

// Calls mark(t, k) at the positions t = k·step (k from 0 upward, then from -1
// downward) that lie strictly inside (min, max), as a scale draws its ticks
// and labels; the walks start at the first step that can lie inside.
template <class F>
void walk_scale(double min, double max, double step, F mark) {
    if (max > 0)
        for (long long k = std::max(0LL, static_cast<long long>(std::floor(min / step))); k * step < max; ++k)
            if (k * step > min) mark(k * step, k);
    if (min < 0)
        for (long long k = std::max(1LL, static_cast<long long>(std::floor(-max / step))); -k * step > min; ++k)
            if (-k * step < max) mark(-k * step, -k);
}

// The range of the shown values over the cells that count, on the scale chosen.
struct FlowRange {
    float min = 0, max = 0, range = 0;
    bool log = false;           // logarithmic scale: min and max are of log10 v
    bool log_refused = false;   // the logarithmic scale was asked for but the values reach 1e-6 or below
};
FlowRange flow_range(const Run& r, int row, int IDUNITS, int IFSCALE);

// A label of the colour scale: its x position [window units] and the number it shows.
struct ScaleLabel {
    int X = 0;
    double number = 0;
};
// Labels of a scale never exceed 10 / 0.2 + 1 on either side of zero.
inline constexpr int SCALE_LABEL_LIMIT = 64;
// The labels of the colour scale, upward from zero then downward; returns how many.
int flow_scale_labels(const FlowRange& fr, const ScaleSteps& s, std::array<ScaleLabel, SCALE_LABEL_LIMIT>& labels);

// The colour numbers of the band levels of the banded colour map (at most
// BAND_LIMIT, in the order the levels are found); returns how many.
int band_colours(const FlowRange& fr, const ScaleSteps& s, std::array<int, BAND_LIMIT>& bands);
// The palette of colour map ICMAP: 1 the ramp, 2 bands of the ramp between the
// band levels, 3 left as it is.
void set_flow_palette(Palette& p, int ICMAP, const std::array<int, BAND_LIMIT>& bands, int nbands);

// The colour number of every flow cell (1..254 on the scale, 255 for a cell
// without an adequate sample); CCOL holds NCELL entries from index 0.
void cell_colours(const Run& r, int row, int IDUNITS, const FlowRange& fr, std::vector<int>& CCOL);
// The raster of the half IHALF: one colour number per sample point, filled by
// scan line from the top; 0 where the point lies in no flow cell.
void fill_raster(const Run& r, int IHALF, const std::vector<int>& CCOL, QImage& image);

// A streamline traced from a start point, as the points of its downstream and
// its upstream pass (the start point first in each). No pass has points when the
// start cell has no adequate sample.
struct Streamline {
    std::array<float, STREAMLINE_STEPS + 1> xd{}, yd{}, xu{}, yu{};
    int nd = 0, nu = 0;
    int direction = 1;  // 1 +x, 2 -x, 3 +y, 4 -y: the direction of the start velocity
};
// Traces the streamline through (x0, y0); `direction` is the code kept from the
// last streamline, used when the deciding velocity component is zero.
void trace_streamline(const Run& r, float x0, float y0, Streamline& s);

// Stores a streamline start point unless STREAMLINE_LIMIT points are stored; true when stored.
bool store_streamline_start(Display& d, float x, float y);

// The state of the flow display kept between drawings: the raster, the cell
// colours and the scale.
struct FlowDisplayState {
    FlowDisplayState() { image.setColorCount(256); }
    QImage image{RASTER_SIZE, RASTER_SIZE, QImage::Format_Indexed8};  // colour table: the palette
    std::vector<int> CCOL;
    FlowRange range;
    ScaleSteps steps;
    std::array<int, BAND_LIMIT> bands{};
    int nbands = 0;
    int row = V_P;
    Streamline line;
};
// The state of the view `v`, made at its first drawing.
FlowDisplayState& flow_state(FlowView& v);

}  // namespace vorta::ui
