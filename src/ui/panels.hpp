// The run-time panels: their control tables for each screen preset, the ids by
// which the program reads their controls, and the set of panels that the
// layout routine loads and shows for a run.
#pragma once

#include <array>
#include <memory>

#include "core/run.hpp"
#include "ui/controls.hpp"
#include "ui/window.hpp"

namespace vorta::ui {

// ---- Control ids -----------------------------------------------------------

// Output files panel (117, 128).
inline constexpr int OUT_BUTTON = 1001;   // "Output #": writes the ticked files
inline constexpr int OUT_NEUTRAL = 1002;  // hidden neutral button of the same group
inline constexpr int OUT_NUMBER = 1003;   // NOUTF, shown only
inline constexpr int OUT_LOG = 1004, OUT_FLOW = 1005, OUT_SURFACE = 1006, OUT_SCREEN = 1007;
inline constexpr int OUT_BLACK = 1008, OUT_WHITE = 1009;
inline constexpr int OUT_TEC_DISABLED = 1010, OUT_TEC_ENABLED = 1011;
inline constexpr int OUT_VTK_DISABLED = 1012, OUT_VTK_ENABLED = 1013;  // the VTK switch of the large presets
inline constexpr int OUT_VTK = 1014;                                   // the VTK check box of the small preset

// Units panel (129).
inline constexpr int UNITS_SI = 1101, UNITS_US = 1102, UNITS_ND = 1103;

// Flow property panel (118, 124): property k of the group has the id FLOW_PROP + k.
inline constexpr int FLOW_PROP = 1200;
inline constexpr int FLOW_SPEC = 1220;          // species spin
inline constexpr int FLOW_LINEAR = 1221, FLOW_LOG = 1222;
inline constexpr int FLOW_CMAP = 1223;          // colour map spin
inline constexpr int FLOW_CLEAR = 1224, FLOW_CLEAR_NEUTRAL = 1225;

// Point properties (panels 125, 141, 142; modal dialogs 122, 139, 140): field
// k (1..12) has the id POINT_FIELD + k, its label POINT_LABEL + k.
inline constexpr int POINT_FIELD = 1300, POINT_LABEL = 1320;
inline constexpr int POINT_SPEC = 1340, POINT_SPEC_FIELD = 1341, POINT_RATIO = 1342;
inline constexpr int POINT_ABOVE = 1343, POINT_CLICK = 1344;
inline constexpr int POINT_EXIT = 1345;

// Surface property panel (119, 127): property button k (1..7, 7 "Sample Size") has the id SURF_PROP + k.
inline constexpr int SURF_SPIN = 1401, SURF_SPIN_LABEL = 1402;
inline constexpr int SURF_PROP = 1410;
inline constexpr int SURF_SPEC = 1420, SURF_LINEAR = 1421, SURF_LOG = 1422, SURF_NET = 1423, SURF_ALL = 1424;
inline constexpr int SURF_ADIABATIC = SURF_PROP + 5;  // "Adiabatic T."

// Force panels.
inline constexpr int FORCE_DRAG = 1501, FORCE_LIFT = 1502, FORCE_MOMENT = 1503, FORCE_REF = 1504;
inline constexpr int FORCE_SURF = 1505, FORCE_SURF_LABEL = 1506;
inline constexpr int FORCE_HALF = 1511;   // "Upper Half", "Lower Half", "Full Flow": 1511..1513
inline constexpr int FORCE_UNITS = 1521;  // "Metric SI", "US Eng.", "Dimensionless": 1521..1523

// Progressive log panel (120).
inline constexpr int LOG_TFLOW = 1601, LOG_NMOL = 1602, LOG_CMOVE = 1603, LOG_CCOLL = 1604, LOG_CREFL = 1605;
inline constexpr int LOG_REACT = 1606, LOG_TYPE_LABEL = 1607, LOG_RTYPE = 1608, LOG_REACT_LABEL = 1609;
inline constexpr int LOG_NSUBS = 1610, LOG_CENTER = 1611, LOG_WCSMFP = 1612, LOG_NSAMPL = 1613;
inline constexpr int LOG_TSMPI = 1614, LOG_NMSI = 1615, LOG_MESSAGE = 1616;

// Reference length or area dialogs (136, 138).
inline constexpr int REF_VALUE = 1701, REF_METRIC = 1702, REF_US = 1703, REF_OK = 1704;

// ---- Panel tables ----------------------------------------------------------

// Positions of the panels [window units].
struct PanelPlace {
    int X, Y;
};
PanelPlace output_panel_place(ScreenPreset p);
PanelPlace flow_panel_place(ScreenPreset p);
PanelPlace surface_panel_place(ScreenPreset p);
PanelPlace force_panel_place(ScreenPreset p);
inline constexpr PanelPlace UNITS_PANEL_PLACE{5715, 2310};
inline constexpr PanelPlace POINT_PANEL_PLACE{7000, 0};
inline constexpr PanelPlace LOG_PANEL_PLACE{0, 0};

// The kind of flow that selects the force panels.
enum class ForceKind {
    axially_symmetric,  // drag only, with the half selection
    symmetric_plane,    // y = YMIN an axis or a plane of symmetry: drag, half selection
    open_plane,         // y = YMIN a stream or vacuum boundary: drag, lift and moment
};
ForceKind force_kind(const Run& r);
// The three force panels (SI, US, non-dimensional) for the preset and the flow.
std::array<int, 3> force_panel_ids(ScreenPreset p, ForceKind k);
bool force_panel_has_half(int id);
bool force_panel_has_units(int id);

// The control table of run-time panel `id` (117 .. 161).
DialogTemplate panel_template(int id);
// The control table of the modal point-property dialog 122, 139 or 140.
DialogTemplate point_dialog_template(int id);
// The reference area (136) or length (138) dialog.
DialogTemplate reference_dialog_template(int id);

// ---- The panels of a run ---------------------------------------------------

// Every panel the layout routine loads for the run's preset and flow, each
// shown at its place once loaded.
class RunPanels {
public:
    RunPanels(MainWindow& w, const Run& r);

    ScreenPreset preset() const { return preset_; }
    Panel& output() { return *output_; }
    Panel* units() { return units_.get(); }               // large presets only
    Panel& flow() { return *flow_; }
    Panel* point(int idunits);                            // large presets only
    Panel* surface() { return surface_.get(); }           // only when there are surfaces
    Panel* force(int idunits);                            // only when there are surfaces
    Panel& log() { return *log_; }
    const std::array<int, 3>& force_ids() const { return force_ids_; }

    // Shows one panel at its place.
    void show(Panel& p, PanelPlace at);
    // Shows the force panel of the units, hiding the other two.
    void show_force(int idunits);
    // Shows the point panel of the units, hiding the other two.
    void show_point(int idunits);

private:
    MainWindow& window_;
    ScreenPreset preset_;
    std::unique_ptr<Panel> output_, units_, flow_, surface_, log_;
    std::array<std::unique_ptr<Panel>, 3> point_, force_;
    std::array<int, 3> force_ids_{};
};

}  // namespace vorta::ui
