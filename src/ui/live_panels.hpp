// The live views of a run beside the displays: the molecule-number history,
// the progressive log, the force panel with its reference length or area, and
// the flow properties at a point.
#pragma once

#include <array>

#include "core/run.hpp"
#include "ui/displays.hpp"
#include "ui/panels.hpp"

namespace vorta::ui {

// The molecule-number history of the last 200 samples, with its time span, the
// range of the molecule number and a marker one standard deviation long.
void draw_history(MainWindow& w, const Run& r, FlowView& view);

// The counters of the computation into the progressive log panel.
void refresh_log_panel(Panel& log, const Run& r);

// Drag (lift and moment for a plane flow with an open lower side) on surface
// IFSURF in the panel of the units IDUNITS; asks for the reference length or
// area first when the coefficients need it.
void refresh_force_panel(RunPanels& panels, MainWindow& w, Run& r);
// The values the force panel shows: drag, lift and moment in the units
// `idunits` (2·drag in SI and US units for the full view of a symmetric plane
// flow). `valid` is false while the stream is at rest or no sample time has
// passed, and in non-dimensional units while no reference length is known.
struct ForceValues {
    double drag = 0, lift = 0, moment = 0;
    bool valid = false;
};
ForceValues force_values(const Run& r, int idunits);

// Asks for the reference length (plane flow) or area (axially symmetric flow)
// of the coefficients; sets REFIN and REFLEN [m or m2].
void ask_reference_length(MainWindow& w, Run& r);

// The twelve values of the point-property fields for flow cell C at the
// physical point (x, y) [m] in the units `idunits`, and the % species of IPSPEC
// and the separation ratio.
struct PointValues {
    std::array<double, 12> field{};
    double species = 0, ratio = 0;
};
PointValues point_values(const Run& r, int C, float x, float y, int idunits);

// The flow properties at the physical point (x, y) [m] picked with location
// code `code` (1 where it is, 2 in the lower-half view, 3 below the axis of the
// full view): a marker on the flow display and the values in the point panel
// (large presets) or a modal dialog (small screens). Nothing happens in a
// cell whose sample is too small. Returns true when the values were shown.
bool show_point_properties(DisplayContext& c, float x, float y, int code);

}  // namespace vorta::ui
