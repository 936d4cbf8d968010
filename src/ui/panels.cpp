/*
 * Describes the panels and dialogs of a run as tables of controls and manages the set of panels
 * that one run uses. panel_template turns a panel number into a DialogTemplate by calling the
 * builder for it; the force panels share one builder steered by a table of kinds, units and sizes.
 * RunPanels picks the numbers from the screen preset and the kind of flow, builds the panels once
 * in its constructor, and afterwards shows or hides them. Panels that a run does not need stay
 * null, so the accessors can return null and the show methods skip such entries.
 */
#include "ui/panels.hpp"

#include <string>

namespace vorta::ui {

namespace {

using K = ControlKind;

// A label, a shown-only number field and a spin, as the tables below use them.
Control label(const std::string& s, int x, int y, int w, int h = 9, unsigned f = 0) {
    // Id 0 stands for a control without an id of its own. A label that needs one, such as
    // LOG_MESSAGE, is written out in full instead.
    return {0, K::label, s, x, y, w, h, f};
}
Control field(int id, int x, int y, int w, int h = 10) { return {id, K::text, "", x, y, w, h, READ_ONLY | ALIGN_RIGHT}; }

// ---- Output files ------------------------------------------------------------

// The last row of both sizes is the switch of the VTK files: a check box on the
// narrow panel, a radio pair like the plot-file switch on the wide one.
DialogTemplate output_small() {
    // The hidden OUT_NEUTRAL belongs to the radio group that OUT_BUTTON starts. It gives the group
    // a second member, so the visible button can be off while the group still has a selection.
    return {117, "", 76, 77,
            {
                label("Generate Output Files", 1, 0, 74, 9, ALIGN_CENTRE),
                {OUT_BUTTON, K::radio, "Output #", 2, 10, 48, 10, GROUP_START},
                {OUT_NEUTRAL, K::radio, "", 0, 0, 4, 4, HIDDEN},
                {OUT_NUMBER, K::integer, "1", 51, 10, 23, 10, READ_ONLY | ALIGN_RIGHT},
                {OUT_LOG, K::check, "Log+Data WL#.TXT", 0, 21, 76, 9},
                {OUT_FLOW, K::check, "Flow       WF#.BMP", 2, 30, 73, 9},
                {OUT_SURFACE, K::check, "Surface  WS#.BMP", 2, 39, 73, 9},
                label("B'ground", 2, 49, 72, 8, ALIGN_CENTRE),
                {OUT_BLACK, K::radio, "Black", 4, 57, 34, 9, GROUP_START},
                {OUT_WHITE, K::radio, "White", 40, 57, 34, 9},
                {OUT_VTK, K::check, "VTK Output", 2, 67, 73, 9},
            }};
}

// Each radio pair opens with GROUP_START; without it the pairs would join into one group, and
// choosing a background would clear the choice for the plot files. The VTK switch has two ids here
// in place of the single OUT_VTK of the narrow panel. The screen bitmap is offered on this size
// alone, which matches the preset test in write_output_files.
DialogTemplate output_large() {
    return {128, "", 140, 81,
            {
                label("Generate Selected Output Files", 2, 1, 136, 9, BOLD | ALIGN_CENTRE),
                {OUT_BUTTON, K::radio, "Output  Selected Files #", 3, 12, 98, 10, GROUP_START},
                {OUT_NEUTRAL, K::radio, "", 0, 0, 4, 4, HIDDEN},
                {OUT_NUMBER, K::integer, "1", 104, 12, 32, 10, READ_ONLY | ALIGN_RIGHT},
                {OUT_LOG, K::check, "Log  WL#.TXT", 3, 24, 66, 9},
                {OUT_SCREEN, K::check, "Screen  W#.BMP", 70, 24, 69, 9},
                {OUT_FLOW, K::check, "Flow  WF#.BMP", 3, 34, 66, 9},
                {OUT_SURFACE, K::check, "Surface WS#.BMP", 70, 34, 69, 9},
                {OUT_BLACK, K::radio, "Black", 3, 47, 32, 9, GROUP_START},
                label("Background Color", 36, 47, 64, 9, ALIGN_CENTRE),
                {OUT_WHITE, K::radio, "White", 102, 47, 36, 9},
                {OUT_TEC_DISABLED, K::radio, "Disabled", 3, 59, 40, 9, GROUP_START},
                label("TECPLOT Output", 43, 59, 58, 9, ALIGN_CENTRE),
                {OUT_TEC_ENABLED, K::radio, "Enabled", 102, 59, 36, 9},
                {OUT_VTK_DISABLED, K::radio, "Disabled", 3, 70, 40, 9, GROUP_START},
                label("VTK Output", 43, 70, 58, 9, ALIGN_CENTRE),
                {OUT_VTK_ENABLED, K::radio, "Enabled", 102, 70, 36, 9},
            }};
}

// ---- Units -------------------------------------------------------------------

DialogTemplate units_panel() {
    // The buttons stand in the order of the unit numbers, 1 SI, 2 US, 3 non-dimensional. This
    // panel is loaded for the large presets; on small screens the force panels carry a units group
    // instead.
    return {129, "", 84, 72,
            {
                label("Select Output Units", 2, 1, 80, 9, BOLD | ALIGN_CENTRE),
                {UNITS_SI, K::radio, "Metric  (SI)", 6, 10, 76, 9, GROUP_START},
                {UNITS_US, K::radio, "Engineering (US)", 6, 19, 76, 9},
                {UNITS_ND, K::radio, "Non-dimensional", 6, 28, 76, 9},
                label("Streamlines:-", 3, 39, 78, 8, BOLD),
                label("Position cursor and click the right mouse button.", 3, 47, 79, 24, WRAP),
            }};
}

// ---- Flow property -------------------------------------------------------------

// The property buttons in their group order (IFPROP 1..18) with their column
// and row on the panel; 1 "x Coord." is hidden and never selectable.
struct PropertyButton {
    const char* text;
    // Both count from 0. A negative column marks a button that is created hidden.
    int column, row;
};
// The place in this table fixes the property number, while column and row only place the button.
// "Mach Number" is the 14th entry, so its id is FLOW_PROP + 14 although it stands in the third row
// of the middle column. Reordering the entries for looks would change what the buttons select.
constexpr PropertyButton FLOW_BUTTONS[18] = {
    {"x Coord.", -1, 0},        {"m.c.time", 2, 0},       {"Speed", 2, 1},           {"x Comp.", 2, 2},
    {"y Comp.", 2, 3},          {"Angle", 2, 4},          {"Translational Tmp", 0, 0}, {"Rot. T.", 0, 1},
    {"Vib. T.", 0, 2},          {"Temperature", 0, 3},    {"N Dens", 1, 0},          {"Density", 1, 1},
    {"Pressure nkT", 0, 4},     {"Mach Number", 1, 2},    {"Molecules/Cell", 1, 3},  {"m.f.path", 1, 4},
    {"Coll. Sep. / m.f.p.", 0, 5}, {"% Species", 1, 5},
};

// Both sizes come from the same button table and differ in their measures. Property 14 (column 1,
// row 2) lands at x = 74, y = 9 + 9·2 = 27 on the large panel and at x = 71, y = 9 + 8·2 = 25 on
// the small one.
DialogTemplate flow_panel(bool large) {
    const int id = large ? 124 : 118, W = large ? 200 : 180, H = large ? 72 : 67;
    const int top = 9, pitch = large ? 9 : 8, h = large ? 9 : 8;
    const int col_x[3] = {2, large ? 74 : 71, large ? 142 : 136};
    const int col_w[3] = {large ? 72 : 68, large ? 66 : 64, large ? 56 : 42};
    DialogTemplate t{id, "", W, H, {label("Select the Property for the Flow Display", 2, 0, W - 4, 9, BOLD | ALIGN_CENTRE)}};
    for (int k = 1; k <= 18; ++k) {
        const PropertyButton& b = FLOW_BUTTONS[k - 1];
        if (b.column < 0) {
            // The hidden button is still created because it carries the GROUP_START of the
            // property buttons, and because the ids have to run on from FLOW_PROP + 1 without a
            // gap.
            t.controls.push_back({FLOW_PROP + k, K::radio, b.text, 0, 0, 4, 4, GROUP_START | HIDDEN});
            continue;
        }
        // "% Species" gives up 21 units at its right end to the species spin. On the large panel
        // it is 66 - 21 = 45 wide and ends at 74 + 45 = 119, where FLOW_SPEC begins.
        const int w = k == 18 ? col_w[1] - 21 : col_w[b.column];
        t.controls.push_back({FLOW_PROP + k, K::radio, b.text, col_x[b.column], top + pitch * b.row, w, h});
    }
    // Row 6 lies below the rows of the button table. Row 5 is free in the third column alone,
    // which is why "Linear" can stand there with "Log" beneath it.
    const int row6 = top + pitch * 6, row5 = top + pitch * 5;
    t.controls.push_back({FLOW_SPEC, K::spin, "1", col_x[1] + col_w[1] - 21, row5, 21, h});
    t.controls.push_back({FLOW_CLEAR, K::radio, "Clear Streamlines", col_x[0], row6, col_w[0], h, GROUP_START});
    // A hidden partner, as on the output panel: the group can rest on it while "Clear Streamlines"
    // shows as not chosen.
    t.controls.push_back({FLOW_CLEAR_NEUTRAL, K::radio, "", 0, 0, 4, 4, HIDDEN});
    t.controls.push_back(label("Color Map", col_x[1], row6, col_w[1] - 22, h));
    t.controls.push_back({FLOW_CMAP, K::spin, "1", col_x[1] + col_w[1] - 21, row6, 21, h});
    t.controls.push_back({FLOW_LINEAR, K::radio, "Linear", col_x[2], row5, col_w[2], h, GROUP_START});
    t.controls.push_back({FLOW_LOG, K::radio, "Log", col_x[2], row6, col_w[2], h});
    return t;
}

// ---- Point properties ----------------------------------------------------------

// Field labels of the point properties: SI, US, non-dimensional (large preset).
const char* point_label(int units, int field, bool panel) {
    // The tables are indexed by field - 1, so the order here is the order of the field ids
    // POINT_FIELD + 1 to POINT_FIELD + 12 in all three unit sets.
    static const char* const SI[12] = {"x coordinate (m)", "y coordinate (m)", "x vel comp (m/s)", "y vel comp (m/s)",
                                       "Mach number", "Press nkT (Pa)", "N Dens (/cu m)", "Dens. (kg/cu m)",
                                       "Trans Temp (K)", "Rotl Temp (K)", "Vib. Temp (K)", "Temperature (K)"};
    static const char* const US[12] = {"x coordinate (ft)", "y coordinate (ft)", "x vel comp (ft/s)",
                                       "y vel comp (ft/s)", "Mach number", "p nkT (lb/sq ft)", "N Dens (/cu ft)",
                                       "Dens. (lbm/cu ft)", "Trans Temp (F)", "Rotl Temp (F)", "Vib. Temp (F)",
                                       "Temperature (F)"};
    // Fields 3 and 4 change their meaning here: a speed ratio and a flow angle take the place of
    // the two velocity components. Whatever fills the fields has to switch with the units too.
    static const char* const ND[12] = {"x Position Ratio", "y Position Ratio", "Speed / Str Sp", "Flow Angle (deg)",
                                       "Mach Number", "p nkT Ratio", "Num Dens Ratio", "Density Ratio",
                                       "Trans Tmp Ratio", "Rotl Temp Ratio", "Vib. Temp Ratio", "Temperat. Ratio"};
    // Three labels read differently on the panel than in the dialog. They are caught before the
    // table lookup, so the dialog keeps the table texts.
    if (panel && units == 2 && field == 6) return "p= nkT (lbf/sq ft)";
    if (panel && units == 3 && field == 3) return "Speed / Str. Sp.";
    if (panel && units == 3 && field == 5) return "Mach number";
    const char* const* t = units == 1 ? SI : units == 2 ? US : ND;
    return t[field - 1];
}

// The twelve fields in two columns of six, from row y0 with the given pitch.
void point_fields(DialogTemplate& t, int units, bool panel, int y0, int pitch) {
    for (int k = 1; k <= 12; ++k) {
        // Fields 1..6 fill the left column and 7..12 the right. Field 8 gives col = 1 and row = 1,
        // so with y0 = 1 and a pitch of 10 it stands at x = 101, y = 11.
        const int col = (k - 1) / 6, row = (k - 1) % 6;
        const int x = col == 0 ? 2 : 101, y = y0 + pitch * row;
        t.controls.push_back({POINT_LABEL + k, K::label, point_label(units, k, panel), x, y, 56, 10});
        // On the panel the two coordinate fields accept typing, which the choice "Above x,y after
        // on-screen edit" depends on. In the dialog the twelve fields are all read-only.
        const unsigned flags = k <= 2 && panel ? ALIGN_RIGHT : READ_ONLY | ALIGN_RIGHT;
        t.controls.push_back({POINT_FIELD + k, K::real, "", x + 56, y, 41, 10, flags});
    }
}

DialogTemplate point_panel(int id) {
    // Any number other than 125 and 141 gets the non-dimensional labels; panel_template passes 142
    // for them.
    const int units = id == 125 ? 1 : id == 141 ? 2 : 3;
    DialogTemplate t{id, "", 200, 99, {}};
    point_fields(t, units, true, 1, 10);
    // The six rows of fields end at 1 + 6·10 = 61, so this row starts at 62. A change of the pitch
    // above has to move this row, the frame and its buttons as well.
    t.controls.push_back(label("% Species", 2, 62, 34, 10));
    t.controls.push_back({POINT_SPEC, K::spin, "1", 36, 62, 20, 10});
    t.controls.push_back({POINT_SPEC_FIELD, K::real, "", 58, 62, 41, 10, READ_ONLY | ALIGN_RIGHT});
    t.controls.push_back(label("m.c.s./m.f.p.", 101, 62, 56, 10));
    t.controls.push_back({POINT_RATIO, K::real, "", 157, 62, 41, 10, READ_ONLY | ALIGN_RIGHT});
    t.controls.push_back({0, K::frame, "Flow Properties at the Above Location Selected by", 2, 72, 196, 26});
    t.controls.push_back({POINT_ABOVE, K::radio, "Above x,y after on-screen edit", 8, 80, 186, 8, GROUP_START});
    t.controls.push_back({POINT_CLICK, K::radio, "Click L.B. on flow display", 8, 89, 186, 8});
    return t;
}

// ---- Surface property ------------------------------------------------------------

// The surface property buttons in group order; the seventh is "Sample Size" (code 12).
void surface_buttons(DialogTemplate& t, const char* adiabatic, const int (&xy)[7][3], int h) {
    // Each row of `xy` holds x, y and width, in the order of the texts. The array reference fixes
    // the length at seven, so a table with a row more or less does not compile. The ids run
    // without a gap, so "Sample Size" has the id SURF_PROP + 7, not + 12.
    const char* const text[7] = {"Number Flux", "Pressure", "Shear Stress", "Heat Transfer", adiabatic, "% Species",
                                 "Sample Size"};
    for (int k = 1; k <= 7; ++k)
        t.controls.push_back({SURF_PROP + k, K::radio, text[k - 1], xy[k - 1][0], xy[k - 1][1], xy[k - 1][2], h,
                              k == 1 ? GROUP_START : 0u});
}

DialogTemplate surface_small() {
    DialogTemplate t{119, "", 260, 34,
                     {label("Select the Property for the Surface Distribution", 2, 0, 166, 10),
                      {SURF_SPIN_LABEL, K::label, "Surface", 170, 0, 28, 10, ALIGN_RIGHT},
                      {SURF_SPIN, K::spin, "1", 200, 0, 22, 10}}};
    // The sixth entry, "% Species", ends at 2 + 44 = 46, just left of its spin at 47. The two have
    // to be moved together.
    static constexpr int XY[7][3] = {{2, 11, 52}, {55, 11, 38}, {94, 11, 52}, {147, 11, 55},
                                     {203, 11, 56}, {2, 22, 44}, {69, 22, 50}};
    surface_buttons(t, "Adiabatic T.", XY, 10);
    t.controls.push_back({SURF_SPEC, K::spin, "1", 47, 22, 20, 10});
    // GROUP_START ends the group of the property buttons here. Linear/Log and Net/All Comps are
    // two further groups, so a choice in one leaves the others alone.
    t.controls.push_back({SURF_LINEAR, K::radio, "Linear", 121, 22, 32, 10, GROUP_START});
    t.controls.push_back({SURF_LOG, K::radio, "Log", 154, 22, 24, 10});
    t.controls.push_back({SURF_NET, K::radio, "Net", 180, 22, 24, 10, GROUP_START});
    t.controls.push_back({SURF_ALL, K::radio, "All Comps", 205, 22, 53, 10});
    return t;
}

DialogTemplate surface_large() {
    DialogTemplate t{127, "", 116, 72,
                     {label("Select Surface Distribution Property", 2, 0, 112, 16, BOLD | ALIGN_CENTRE | WRAP),
                      {SURF_SPIN_LABEL, K::label, "Surface #", 2, 17, 34, 9},
                      {SURF_SPIN, K::spin, "1", 36, 17, 16, 9}}};
    // The rows follow the ids, not the eye: the sixth, "% Species", stands in the top row beside
    // the surface number. It ends at 53 + 44 = 97, where its spin begins, and the spin's 19 units
    // reach the panel edge at 116.
    static constexpr int XY[7][3] = {{2, 26, 54}, {2, 35, 54}, {58, 35, 56}, {2, 44, 56},
                                     {58, 26, 56}, {53, 17, 44}, {58, 44, 56}};
    surface_buttons(t, "Adiabatic T.", XY, 9);
    t.controls.push_back({SURF_SPEC, K::spin, "1", 97, 17, 19, 9});
    t.controls.push_back({SURF_NET, K::radio, "Net", 2, 53, 26, 9, GROUP_START});
    t.controls.push_back({SURF_ALL, K::radio, "All Comps.", 30, 53, 50, 9});
    t.controls.push_back({SURF_LINEAR, K::radio, "Linear", 2, 62, 34, 9, GROUP_START});
    t.controls.push_back({SURF_LOG, K::radio, "Log", 38, 62, 26, 9});
    return t;
}

// ---- Force panels ------------------------------------------------------------------

struct ForcePanelKind {
    int id;
    ForceKind kind;
    int units;   // 1 SI, 2 US, 3 non-dimensional
    bool large;
};
// There is no small panel for axially symmetric flow; force_panel_ids gives such a run the
// symmetric-plane panels on the 800 preset. The numbers must agree with those in force_panel_ids:
// one that is absent here would fall through panel_template to the empty default panel.
constexpr ForcePanelKind FORCE_PANELS[] = {
    {121, ForceKind::open_plane, 1, false},        {135, ForceKind::open_plane, 2, false},
    {134, ForceKind::open_plane, 3, false},        {157, ForceKind::symmetric_plane, 1, false},
    {158, ForceKind::symmetric_plane, 2, false},   {156, ForceKind::symmetric_plane, 3, false},
    {123, ForceKind::open_plane, 1, true},         {133, ForceKind::open_plane, 2, true},
    {132, ForceKind::open_plane, 3, true},         {159, ForceKind::symmetric_plane, 1, true},
    {160, ForceKind::symmetric_plane, 2, true},    {161, ForceKind::symmetric_plane, 3, true},
    {126, ForceKind::axially_symmetric, 1, true},  {131, ForceKind::axially_symmetric, 2, true},
    {130, ForceKind::axially_symmetric, 3, true},
};

// A null result means that the number is not a force panel. panel_template and the two
// force_panel_has_ queries use it as that test.
const ForcePanelKind* force_panel_kind(int id) {
    for (const ForcePanelKind& f : FORCE_PANELS)
        if (f.id == id) return &f;
    return nullptr;
}

// A value row: its text, the field and the unit text.
// A value row across the panel's 124 units: its text, the field (room for the
// eleven characters of a signed number in general notation) and the unit text.
void value_row(DialogTemplate& t, const std::string& text, int id, const char* unit, int y, int label_w) {
    // `unit` may be empty but not null. With a label of 62 the field starts at 63 and is 45 wide,
    // leaving 124 - 108 = 16 for the unit text. With a label of 81 and no unit the field starts at
    // 82 and takes 123 - 82 = 41, up to the right margin.
    const bool has_unit = unit[0] != '\0';
    const int field_x = 1 + label_w, field_w = has_unit ? 45 : 123 - field_x, unit_x = field_x + field_w;
    t.controls.push_back(label(text, 1, y, label_w, 10));
    t.controls.push_back(field(id, field_x, y, field_w));
    if (has_unit) t.controls.push_back(label(unit, unit_x, y, 124 - unit_x, 10, ALIGN_CENTRE));
}

// A framed radio group of two rows: two buttons, then the third.
void two_row_group(DialogTemplate& t, const char* title, int id, const char* const (&texts)[3], int y) {
    // The buttons take the ids id, id + 1 and id + 2, so two numbers after the base id must be
    // kept free for them. The frame is 25 units high, which the callers allow for when they place
    // what follows.
    t.controls.push_back({0, K::frame, title, 2, y, 120, 25});
    t.controls.push_back({id, K::radio, texts[0], 6, y + 8, 46, 8, GROUP_START});
    t.controls.push_back({id + 1, K::radio, texts[1], 56, y + 8, 46, 8});
    t.controls.push_back({id + 2, K::radio, texts[2], 6, y + 16, 60, 8});
}

void half_group(DialogTemplate& t, const char* title, int y) {
    // The order fixes the ids: FORCE_HALF is the upper half, + 1 the lower half and + 2 the full
    // flow.
    static const char* const texts[3] = {"Upper Half", "Lower Half", "Full Flow"};
    two_row_group(t, title, FORCE_HALF, texts, y);
}

void units_group(DialogTemplate& t, int y) {
    // The offset from FORCE_UNITS is the unit number less one: + 0 SI, + 1 US, + 2
    // non-dimensional.
    static const char* const texts[3] = {"Metric SI", "US Eng.", "Dimensionless"};
    two_row_group(t, "Select Output Units", FORCE_UNITS, texts, y);
}

// Every force panel holds exactly one of these, with the same ids whatever its kind or size, so
// the spin is found in the same way in all of them.
void surface_spin(DialogTemplate& t, int y) {
    t.controls.push_back({FORCE_SURF_LABEL, K::label, "Surface Number", 2, y, 58, 10});
    t.controls.push_back({FORCE_SURF, K::spin, "1", 60, y, 24, 10});
}

// The reference length or area of the coefficients, shown only.
void reference_row(DialogTemplate& t, const char* text, int y) {
    // The large non-dimensional panels have this row; the small ones show the coefficients without
    // it.
    t.controls.push_back(label(text, 2, y, 62, 10));
    t.controls.push_back({FORCE_REF, K::real, "", 64, y, 58, 10, READ_ONLY | ALIGN_RIGHT});
}

// Drag, lift and moment (or their coefficients) from row y on, 10 units apart.
void force_rows(DialogTemplate& t, const ForcePanelKind& f, bool lift_and_moment, int y) {
    // For units 3 these texts come out as the US ones but are not used, because the coefficient
    // rows pass no unit.
    const char* const force_unit = f.units == 1 ? "N" : "lbf";
    const char* const moment_unit = f.units == 1 ? "N.m" : "ft.lbf";
    if (f.units == 3) {
        value_row(t, "Drag Coefficient", FORCE_DRAG, "", y, 81);
        // A panel without lift and moment gets the drag row alone, and the FORCE_LIFT and
        // FORCE_MOMENT fields do not exist on it. The callers count on one row of 10 units then,
        // and on three otherwise.
        if (!lift_and_moment) return;
        value_row(t, "Lift Coefficient", FORCE_LIFT, "", y + 10, 81);
        value_row(t, "Moment Coeff (c/w @ O)", FORCE_MOMENT, "", y + 20, 81);
    } else {
        value_row(t, "Drag force", FORCE_DRAG, force_unit, y, 62);
        if (!lift_and_moment) return;
        value_row(t, "Lift force", FORCE_LIFT, force_unit, y + 10, 62);
        value_row(t, "Moment (c/w @ O)", FORCE_MOMENT, moment_unit, y + 20, 62);
    }
}

DialogTemplate force_panel(const ForcePanelKind& f) {
    DialogTemplate t{f.id, "", 124, f.large ? 72 : 70, {}};
    const bool open = f.kind == ForceKind::open_plane;
    if (!f.large) {
        // Small screens: the values, the surface spin, the half shown and the units.
        force_rows(t, f, open, 0);
        // Three value rows fill 0 to 30 and the spin follows at 31. With the drag alone the spin
        // moves up to 10, which makes room for the half selection: it covers 19 to 44 and the
        // units group starts right at 44.
        if (open) {
            surface_spin(t, 31);
        } else {
            surface_spin(t, 10);
            // The title tells the user how far the choice reaches: with coefficients it concerns
            // the display, in SI and US units the force as well.
            half_group(t, f.units == 3 ? "The Flow Display is Based on" : "Force and Display are Based on", 19);
        }
        units_group(t, 44);
        return t;
    }
    // Large screens: a heading, the values, the half selection where it applies, the surface spin.
    const char* const width_text = f.units == 1 ? "per meter width" : "per foot width";
    // None of the large layouts has a units group, since the separate units panel is loaded on
    // those presets. Each case sets its own rows, so a new row has to be fitted against the spin
    // at the foot of the 72-unit panel.
    switch (f.kind) {
    case ForceKind::open_plane:
        if (f.units == 3) {
            force_rows(t, f, true, 1);
            reference_row(t, "Reference length", 33);
        } else {
            t.controls.push_back(label("Forces and Moments on Surface(s)", 2, 0, 120, 9, ALIGN_CENTRE));
            t.controls.push_back(label(width_text, 2, 9, 120, 9, ALIGN_CENTRE));
            // The two heading lines end at 18 and the three rows cover 20 to 50, which leaves the
            // space above the spin at 59 free.
            force_rows(t, f, true, 20);
        }
        surface_spin(t, 59);
        break;
    case ForceKind::symmetric_plane:
        if (f.units == 3) {
            force_rows(t, f, false, 1);
            reference_row(t, "Reference length", 12);
            half_group(t, "The Flow Display is Based on", 25);
        } else {
            t.controls.push_back(label("Force on Surface(s)", 2, 0, 120, 9, BOLD | ALIGN_CENTRE));
            t.controls.push_back(label(width_text, 2, 9, 120, 9, ALIGN_CENTRE));
            force_rows(t, f, false, 19);
            // The 25 units of this group end at 56, above the spin at 59. In the non-dimensional
            // case the group sits higher, at 25, because no heading stands above the values.
            half_group(t, "Force and Display are Based on", 31);
        }
        surface_spin(t, 59);
        break;
    case ForceKind::axially_symmetric:
        if (f.units == 3) {
            force_rows(t, f, false, 0);
            reference_row(t, "Reference Area", 10);
            t.controls.push_back(label("360 degree azimuth around the axis.", 2, 20, 120, 16, ALIGN_CENTRE | WRAP));
        } else {
            t.controls.push_back(label("Overall Force on Surface(s)", 2, 0, 120, 9, BOLD | ALIGN_CENTRE));
            force_rows(t, f, false, 9);
            t.controls.push_back(
                label("This is for a 360 degree azimuth around the axis.", 2, 20, 120, 16, ALIGN_CENTRE | WRAP));
        }
        // The half selection names the display alone in all units, because the force is for the
        // full azimuth. It covers 36 to 61, and the spin from 62 to 72 fills the panel to its last
        // unit.
        half_group(t, "Flow Property Display Shows", 36);
        surface_spin(t, 62);
        break;
    }
    return t;
}

// ---- Progressive log -------------------------------------------------------------

DialogTemplate log_panel() {
    // The panel reads as running text with read-only fields set into the gaps, so the x and width
    // of each piece depend on its neighbours: the flow time starts at 43, where its label ends (3
    // + 40). The two labels around the reaction type spin have ids, unlike the plain words, so
    // they can be addressed one by one. LOG_MESSAGE starts out blank in a row of its own at the
    // foot.
    return {120, "", 260, 99,
            {
                label("Progressive Log of the Current DSMC Computation", 2, 1, 256, 10, BOLD | ALIGN_CENTRE),
                label("Flow time is", 3, 13, 40, 10),
                field(LOG_TFLOW, 43, 13, 54),
                label(" seconds with", 98, 13, 45, 10),
                field(LOG_NMOL, 143, 13, 40),
                label(" simulated molecules,", 184, 13, 74, 10),
                field(LOG_CMOVE, 3, 25, 53),
                label(" molecular moves,", 57, 25, 63, 10),
                field(LOG_CCOLL, 121, 25, 51),
                label(" binary collisions, and", 173, 25, 85, 10),
                field(LOG_CREFL, 3, 37, 46),
                label(" surface reflections.", 50, 37, 72, 10),
                field(LOG_REACT, 122, 37, 32),
                {LOG_TYPE_LABEL, K::label, "type", 156, 37, 15, 10},
                {LOG_RTYPE, K::spin, "1", 171, 37, 22, 10},
                {LOG_REACT_LABEL, K::label, "chemical reactions", 194, 37, 64, 10},
                field(LOG_NSUBS, 3, 49, 30),
                label(" molecule round-off substitutions from", 34, 49, 128, 10),
                field(LOG_CENTER, 162, 49, 46),
                label("entering mols.", 210, 49, 48, 10),
                label("Worst (mean coll sep)/(m.f.p) is", 3, 61, 104, 10),
                field(LOG_WCSMFP, 108, 61, 34),
                field(LOG_NSAMPL, 144, 61, 28),
                label(" flowfield samples since", 174, 61, 84, 10),
                label("initialization at time", 3, 73, 72, 10),
                field(LOG_TSMPI, 76, 73, 46),
                label(" when there were", 123, 73, 59, 10),
                field(LOG_NMSI, 183, 73, 36),
                label(" molecules.", 220, 73, 38, 10),
                {LOG_MESSAGE, K::label, "", 3, 86, 254, 11},
            }};
}

}  // namespace

// ---- Places and sets ---------------------------------------------------------------

PanelPlace output_panel_place(ScreenPreset p) { return p == PRESET_800 ? PanelPlace{5001, 2001} : PanelPlace{1770, 2310}; }
// Places are in the units of the window, which RunPanels::show turns into pixels. Outside the 800
// preset the surface, output, force and flow panels stand in one row at Y = 2310, at X = 0, 1770,
// 3875 and 7000.
PanelPlace flow_panel_place(ScreenPreset p) { return p == PRESET_800 ? PanelPlace{6525, 2001} : PanelPlace{7000, 2310}; }
PanelPlace surface_panel_place(ScreenPreset p) { return p == PRESET_800 ? PanelPlace{0, 2930} : PanelPlace{0, 2310}; }
PanelPlace force_panel_place(ScreenPreset p) { return p == PRESET_800 ? PanelPlace{7650, 0} : PanelPlace{3875, 2310}; }

ForceKind force_kind(const Run& r) {
    // Axial symmetry is tested first and settles the kind, so the side code below matters for the
    // other flows alone.
    if (r.prob.IAXI == 1) return ForceKind::axially_symmetric;
    const int side = r.prob.IBS[3];
    // The codes 1 and 2 on this side make the flow symmetric; any other code leaves it open and
    // brings the lift and moment rows with it.
    return side == 1 || side == 2 ? ForceKind::symmetric_plane : ForceKind::open_plane;
}

// The order is SI, US, non-dimensional, so element i belongs to unit number i + 1. The constructor
// and RunPanels::force rely on this.
std::array<int, 3> force_panel_ids(ScreenPreset p, ForceKind k) {
    // On this preset the axially symmetric flow shares the symmetric-plane panels, which also show
    // the drag alone and have the half selection.
    if (p == PRESET_800) return k == ForceKind::open_plane ? std::array{121, 135, 134} : std::array{157, 158, 156};
    switch (k) {
    case ForceKind::axially_symmetric: return {126, 131, 130};
    case ForceKind::symmetric_plane: return {159, 160, 161};
    case ForceKind::open_plane: break;
    }
    // Reached for the open plane flow, whose case leaves the switch by break.
    return {123, 133, 132};
}

// Must agree with force_panel, which adds the half group to every layout except the open-plane
// ones. A number that is not a force panel gives false.
bool force_panel_has_half(int id) {
    const ForcePanelKind* f = force_panel_kind(id);
    return f && f->kind != ForceKind::open_plane;
}

// True for the small force panels, the ones to which force_panel adds the units group.
bool force_panel_has_units(int id) {
    const ForcePanelKind* f = force_panel_kind(id);
    return f && !f->large;
}

DialogTemplate panel_template(int id) {
    // Force panels are looked up first; their numbers do not occur among the cases below.
    if (const ForcePanelKind* f = force_panel_kind(id)) return force_panel(*f);
    switch (id) {
    case 117: return output_small();
    case 128: return output_large();
    case 129: return units_panel();
    case 118: return flow_panel(false);
    case 124: return flow_panel(true);
    case 125:
    case 141:
    case 142: return point_panel(id);
    case 119: return surface_small();
    case 127: return surface_large();
    case 120: return log_panel();
    // An unknown number gives a small panel without controls instead of an error.
    default: return {id, "", 10, 10, {}};
    }
}

DialogTemplate point_dialog_template(int id) {
    // 122 is SI and 139 US; any other number gets the non-dimensional labels.
    const int units = id == 122 ? 1 : id == 139 ? 2 : 3;
    DialogTemplate t{id, "Flow Properties", 200, 82, {}};
    // Passing false for `panel` makes the coordinates read-only too and keeps the table texts. The
    // rows end at 3 + 6·10 = 63, just above the exit button at 66.
    point_fields(t, units, false, 3, 10);
    t.controls.push_back({POINT_EXIT, K::button, "Calculation is Paused until this Exit Button is Pressed", 10, 66,
                          180, 13, DEFAULT});
    return t;
}

DialogTemplate reference_dialog_template(int id) {
    // 136 asks for an area, any other number for a length. The length text needs 34 units of
    // height instead of 20, so everything below it and the dialog itself shift by the same 14: the
    // value from 28 to 42, the button from 57 to 71, the height from 76 to 90.
    const bool area = id == 136;
    return {id, area ? "Characteristic Area" : "Characteristic Length", 200, area ? 76 : 90,
            {
                label(area ? "Input the area that is to be used in the calculation of the drag coefficient."
                           : "Input the length that is to be used in the calculation of the force coefficients."
                             "            (The flowfield has unit width and the same length is used to normalize "
                             "the moment arm.)",
                      6, 4, 188, area ? 20 : 34, WRAP),
                {REF_VALUE, K::real, "1.0", 6, area ? 28 : 42, 60, 11},
                {REF_METRIC, K::radio, area ? "Square metres" : "Metres", 80, area ? 28 : 42, 70, 10, GROUP_START},
                {REF_US, K::radio, area ? "Square feet" : "Feet", 80, area ? 40 : 54, 70, 10},
                {REF_OK, K::button, "OK", 73, area ? 57 : 71, 54, 14, DEFAULT},
            }};
}

// ---- RunPanels -----------------------------------------------------------------------

RunPanels::RunPanels(MainWindow& w, const Run& r) : window_(w), preset_(w.screen_preset()) {
    // The preset is read once, in the initialiser list. The choice of panels here and their places
    // later both use that stored value, so they agree.
    const bool large = large_preset(preset_);
    auto load = [&](int id) { return std::make_unique<Panel>(&w, panel_template(id)); };
    output_ = load(large ? 128 : 117);
    // On small screens the units panel and the three point panels are not built. point() then
    // returns null and show_point has nothing to do.
    if (large) {
        units_ = load(129);
        point_[0] = load(125);
        point_[1] = load(141);
        point_[2] = load(142);
    }
    flow_ = load(large ? 124 : 118);
    // A run without surfaces gets neither the surface panel nor force panels, so force() returns
    // null for it whatever the units.
    if (r.prob.NSURF > 0) {
        surface_ = load(large ? 127 : 119);
        force_ids_ = force_panel_ids(preset_, force_kind(r));
        // The panels of all three units are built at once, so a change of units is a matter of
        // hiding one and showing another.
        for (int i = 0; i < 3; ++i) force_[static_cast<std::size_t>(i)] = load(force_ids_[static_cast<std::size_t>(i)]);
    }
    log_ = load(120);
}

Panel* RunPanels::point(int idunits) {
    // Null comes back both for a number outside 1..3 and for a panel that was not built, so the
    // result has to be tested before use.
    if (idunits < 1 || idunits > 3) return nullptr;
    return point_[static_cast<std::size_t>(idunits - 1)].get();
}

// The number is checked before it becomes an index, since idunits - 1 would wrap to a huge value
// for 0 once cast to an unsigned type.
Panel* RunPanels::force(int idunits) {
    if (idunits < 1 || idunits > 3) return nullptr;
    return force_[static_cast<std::size_t>(idunits - 1)].get();
}

void RunPanels::show(Panel& p, PanelPlace at) { p.show_at(window_.to_pixels(at.X, at.Y)); }

void RunPanels::show_force(int idunits) {
    // The loop visits the three panels, so at most the wanted one remains on show. A number
    // outside 1..3, such as 0, hides them all.
    for (int u = 1; u <= 3; ++u)
        if (Panel* p = force(u)) {
            if (u == idunits)
                show(*p, force_panel_place(preset_));
            else
                p->hide();
        }
}

void RunPanels::show_point(int idunits) {
    // Works like show_force, but with one place for every preset, because the point panels are
    // built for the large ones alone.
    for (int u = 1; u <= 3; ++u)
        if (Panel* p = point(u)) {
            if (u == idunits)
                show(*p, POINT_PANEL_PLACE);
            else
                p->hide();
        }
}

}  // namespace vorta::ui
