// The control tables of the data input dialogs, in dialog units.
#include "ui/data_input.hpp"

namespace vorta::ui {

namespace {

using K = ControlKind;

// Carries id 0, so the program cannot change it later; texts that are filled in at run time are
// written out as controls with their own id.
Control label(const std::string& s, int x, int y, int w, int h = 9, unsigned f = 0) {
    return {0, K::label, s, x, y, w, h, f};
}
// Answers with DATA_OK and is the default button, so Enter accepts the entries. It is 50 units
// wide, which the callers count on when they centre it.
Control ok(int x, int y) { return {DATA_OK, K::button, "OK", x, y, 50, 14, DEFAULT}; }
// A number field with its label in front and its unit behind.
void number(std::vector<Control>& v, int id, const std::string& name, const std::string& value,
            const std::string& unit, int y, int lw = 100) {
    // The label sits one unit lower than the field to line up with the text inside the field's
    // border. With the default label width of 100 the label spans 8 to 108, the field 110 to 180
    // and the unit starts at 184.
    v.push_back(label(name, 8, y + 1, lw));
    v.push_back({id, K::real, value, 10 + lw, y, 70, 12});
    if (!unit.empty()) v.push_back(label(unit, 84 + lw, y + 1, 40));
}
// A radio group of the given texts, one under the other.
void radios(std::vector<Control>& v, int first_id, const std::vector<std::string>& texts, int x, int y, int w) {
    // The ids run on from first_id in the order of the texts, so the enumeration that names them
    // must be consecutive. The rows are 13 units apart, and the first button opens a new group so
    // that it does not join an earlier one.
    for (std::size_t k = 0; k < texts.size(); ++k)
        v.push_back({first_id + static_cast<int>(k), K::radio, texts[k], x, y + 13 * static_cast<int>(k), w, 10,
                     k == 0 ? unsigned(GROUP_START) : 0u});
}
DialogTemplate choice(int id, const std::string& caption, int first_id, const std::vector<std::string>& texts,
                      int w = 200) {
    std::vector<Control> v;
    radios(v, first_id, texts, 12, 8, w - 24);
    // The button row lies below the last choice: two texts give 8 + 26 + 6 = 40 and a dialog 60
    // units high, five give 79 and 99.
    const int h = 8 + 13 * static_cast<int>(texts.size()) + 6;
    // Half the button's width of 50 is taken off the middle, so in a dialog 200 wide it spans 75
    // to 125.
    v.push_back(ok(w / 2 - 25, h));
    return {id, caption, w, h + 20, v};
}

}  // namespace

// Builds the table afresh at each call, with default entries that the input sequence overwrites
// when it has a case to start from. Several ids share a layout and differ in units or in one
// field; the control ids are the same in each variant, so the reading code need not tell them
// apart.
DialogTemplate data_dialog_template(int id) {
    // The dialogs in feet and Fahrenheit. Each is the twin of a metric one: 143 of 112, 144 of
    // 111, 145 of 109, 146 of 114, 148 of 106, 149 of 105 and 150 of 113. A new twin must be added
    // here as well as to its case label.
    const bool us = id == 143 || id == 144 || id == 145 || id == 146 || id == 148 || id == 149 || id == 150;
    const std::string len = us ? "feet" : "metres";
    std::vector<Control> v;
    switch (id) {
    case 102:
        // The position of the answer matters to the caller: 1 is new data, 2 is modification.
        return choice(102, "Create or Modify Data", DATA_NEW,
                      {"Generate Completely New Data", "Modify the Existing Data Set"});
    case 164:
        // The order of these texts is part of the program: the 1-based position of the choice is
        // handed to demo_case_path to find the case file.
        return choice(164, "Choose the Demonstration Case", DEMO_CHOICE,
                      {"30 mean free path diameter cylinder at M=2.8", "120 mean free path diameter cylinder at M=2.8",
                       "Axi-symmetric Flow Past an Annulus at M=5", "60 mean free path vertical flat plate at M=0.4",
                       "Flow in 200 mfp high channel with M=3 at entry."},
                      230);
    case 101:
        v.push_back(label("The magnitude of the computing task depends on the freestream properties, the shape of the "
                          "body, and the size of the working section.  Whether or not a good calculation can be made "
                          "for a particular problem depends on the number of simulated molecules.",
                          8, 6, 234, 36, WRAP));
        v.push_back(label("One million simulated molecules requires about 100 megabytres of memory.  It is "
                          "inadvisable to select less than 10 to 20 megabytes.",
                          8, 46, 234, 20, WRAP));
        // The long name needs a label 150 wide, which moves the field to 160. The empty unit adds
        // no label behind it.
        number(v, MEMORY_MB, "Initial Number of Megabytes for Molecules", "20.0", "", 72, 150);
        v.push_back(ok(100, 92));
        return {101, "SET THE COMPUTER MEMORY", 250, 112, v};
    case 103:
        return choice(103, "Two-Dimensional or Axi-Symmetric", FLOW_PLANE,
                      {"Two-Dimensional Plane Flow", "Axially Symmetric Flow"});
    case 104:
        return choice(104, "Flow Symmetry", SYM_NONE, {"Symmetry is Not Assumed", "Flow is Symmetric About y=0."});
    case 105:
    case 149:
    case 106:
    case 148: {
        // The other two ids are for flow with an axis or symmetry plane at y = 0, where the
        // minimum y is not asked for.
        const bool full = id == 105 || id == 149;
        int y = 8;
        number(v, WS_XMIN, "Minimum x coordinate", "-0.5", len, y), y += 16;
        number(v, WS_XMAX, "Maximum x coordinate", "0.5", len, y), y += 16;
        // The comma keeps the step of y under the same condition, so leaving the field out also
        // closes its gap. With it the dialog is 96 units high, without it 80.
        if (full) number(v, WS_YMIN, "Minimum y coordinate", "-0.5", len, y), y += 16;
        number(v, WS_YMAX, "Maximum y coordinate", "0.5", len, y), y += 16;
        v.push_back(ok(100, y + 4));
        return {id, "Working Section Size", 250, y + 24, v};
    }
    case 107:
        v.push_back(label("Input the Number of Unconnected Surfaces", 8, 9, 150));
        v.push_back({NSURF_SPIN, K::spin, "1", 160, 7, 40, 12});
        v.push_back(label("Each surface must be either \"closed\" with coincident initial and final points, or "
                          "\"open\" with the initial and final points on the boundary of the working section.",
                          8, 26, 204, 28, WRAP));
        v.push_back(ok(85, 58));
        return {107, "Number of Surfaces", 220, 78, v};
    case 108:
        // Empty here; the input sequence writes the surface number into it before the dialog is
        // shown.
        v.push_back({SURF_TITLE, K::label, "", 8, 5, 204, 9, BOLD});
        v.push_back(label("Number of Segments", 8, 21, 100));
        v.push_back({NSEG_SPIN, K::spin, "1", 110, 19, 40, 12});
        // Position 1 means typed segments and position 2 a polyline file.
        radios(v, SEG_TYPED, {"Input Individual Segments", "Read from Polyline File"}, 12, 37, 190);
        v.push_back(label("The number of lines in a Polyline File is the number of segments +1.   Each line must "
                          "contain the separated x and y coordinates of a point on the line.",
                          8, 66, 204, 28, WRAP));
        v.push_back(ok(85, 98));
        return {108, "Surface Definition", 220, 118, v};
    case 109:
    case 145:
        v.push_back({POINT_TITLE, K::label, "", 8, 5, 234, 9, BOLD});
        // The side of travel decides which side of the surface is gas, and the preview's arrows
        // point to that side so that the user can check the order of the points.
        v.push_back(label("The initial point must be chosen such that the flow is to the right of the succesive "
                          "straight line and arc segments. Both sides of a thin surface must be entered.",
                          8, 18, 234, 28, WRAP));
        number(v, POINT_X, "x coordinate", "0.0", len, 50, 60);
        number(v, POINT_Y, "y coordinate", "0.0", len, 66, 60);
        v.push_back(ok(100, 86));
        return {id, "Set Initial Point", 250, 106, v};
    case 110:
        v.push_back({SEG_TITLE, K::label, "", 8, 5, 204, 9, BOLD});
        // The positions 1, 2 and 3 are translated by the input sequence into the segment types 1,
        // 2 and -2, so this order must match that translation.
        radios(v, SEG_LINE,
               {"Straight Line", "Arc Clockwise from Initial Point", "Arc Anti-clockwise from Initial Point"}, 12, 20,
               196);
        v.push_back(ok(85, 64));
        return {110, "Segment Type", 220, 84, v};
    case 111:
    case 144:
        v.push_back({POINT_TITLE, K::label, "", 8, 5, 204, 9, BOLD});
        number(v, POINT_X, "x coordinate", "0.0", len, 20, 60);
        number(v, POINT_Y, "y coordinate", "0.0", len, 36, 60);
        v.push_back(ok(85, 56));
        return {id, "Final Point", 220, 76, v};
    case 112:
    case 143:
        v.push_back({ARC_TITLE, K::label, "", 8, 5, 234, 9, BOLD});
        v.push_back({ARC_SENSE, K::label, "", 8, 15, 234, 9, BOLD});
        v.push_back(label("from Initial Point at", 8, 29, 80));
        // A label and not a field: the start of an arc is the end of the previous segment, or the
        // surface's initial point, and cannot be altered here.
        v.push_back({ARC_START, K::label, "", 90, 29, 170, 9});
        v.push_back(label("to Final Point at", 8, 45, 80));
        v.push_back({ARC_X, K::real, "0.0", 90, 43, 70, 12});
        v.push_back({ARC_Y, K::real, "0.0", 166, 43, 70, 12});
        v.push_back(label("with Center at", 8, 61, 80));
        v.push_back({ARC_XC, K::real, "0.0", 90, 59, 70, 12});
        v.push_back({ARC_YC, K::real, "0.0", 166, 59, 70, 12});
        // The units stand once under each column, since the two columns hold the x and y of both
        // points.
        v.push_back(label("x  (" + len + ")", 90, 74, 70));
        v.push_back(label("y  (" + len + ")", 166, 74, 70));
        v.push_back(ok(110, 88));
        return {id, "Arc Data", 270, 108, v};
    case 163:
        v.push_back(label("The flow must be to the right of the polyline as succesive points are stored.  If this "
                          "polyline does not have the flow on the right, the point order may be reversed after it "
                          "has been read.",
                          8, 6, 214, 36, WRAP));
        // Position 2 asks for the reversed order.
        radios(v, ORDER_RETAIN, {"Retain Point Order", "Reverse Point Order"}, 12, 46, 190);
        v.push_back(ok(90, 76));
        return {163, "Forward or Reverse Order of Points", 230, 96, v};
    case 113:
    case 150:
        v.push_back({WALL_TITLE, K::label, "", 8, 5, 224, 9, BOLD});
        // This button opens the group, and the two further down join it although a frame and a
        // number field lie between them. The answers are therefore 1 for a set temperature, 2 for
        // zero heat transfer and 3 for specular reflection.
        v.push_back({WALL_SET_T, K::radio, "Diffuse Reflection at a Set Temperature", 12, 20, 200, 10, GROUP_START});
        v.push_back({0, K::frame, "Required Only for Set Temperature Option", 24, 33, 196, 28});
        v.push_back(label("Surface Temperature", 32, 45, 80));
        v.push_back({WALL_T, K::real, us ? "20.0" : "300.0", 116, 43, 70, 12});
        v.push_back(label(us ? "F" : "K", 190, 45, 20));
        v.push_back({WALL_ADIABATIC, K::radio, "Diffuse with Zero Heat Transfer", 12, 66, 200, 10});
        v.push_back({WALL_SPECULAR, K::radio, "Specular Reflection", 12, 79, 200, 10});
        v.push_back(ok(90, 96));
        return {id, "Surface Properties", 240, 116, v};
    case 114:
    case 146: {
        number(v, STREAM_N, "Number Density", us ? "1.E19" : "1.E20", us ? "/cu ft" : "/cu m", 8, 90);
        number(v, STREAM_T, "Temperature", us ? "20." : "300.", us ? "F" : "K", 24, 90);
        number(v, STREAM_U, "Velocity in x direction", us ? "1000.0" : "300.0", us ? "ft/s" : "m/s", 40, 90);
        number(v, STREAM_V, "Velocity in y direction", "0.0", us ? "ft/s" : "m/s", 56, 90);
        v.push_back({0, K::frame, "Mean Free Path for these Conditions", 6, 74, 238, 40});
        // The three results are text fields without a validator, because they are also blanked
        // while an entry is not a number.
        v.push_back({STREAM_MFP, K::text, "", 12, 86, 80, 11, READ_ONLY | ALIGN_RIGHT});
        v.push_back(label(len, 96, 87, 40));
        v.push_back(label("The number of simulated molecules in a square mean free path should be at least five or "
                          "ten.",
                          12, 99, 228, 14, WRAP));
        v.push_back(label("Mach Number for these Conditions", 8, 121, 140));
        v.push_back({STREAM_MACH, K::text, "", 150, 119, 80, 11, READ_ONLY | ALIGN_RIGHT});
        v.push_back(label(us ? "Reynolds Number per Foot" : "Reynolds Number per Metre", 8, 137, 140));
        v.push_back({STREAM_RE, K::text, "", 150, 135, 80, 11, READ_ONLY | ALIGN_RIGHT});
        // The answer is given by a radio button, not a push button, since this dialog is polled
        // while it stays open and must not close itself.
        v.push_back({STREAM_OK, K::radio, "OK", 110, 156, 40, 12, GROUP_START});
        // The hidden partner in the same group. While it is selected the visible button shows as
        // unselected, which means that no answer has been given yet.
        v.push_back({STREAM_WAIT, K::radio, "", 0, 0, 1, 1, HIDDEN});
        return {id, "Stream Properties", 250, 176, v};
    }
    case 115:
        // Position 2 sends the user through the dialogs again.
        return choice(115, "The Data Set is Complete", DONE_PROCEED,
                      {"Proceed with Flow Initialisation", "Review and/or Correct the Data"});
    default:
        // An id without a table gives an empty dialog with no button, which can then be left only
        // by closing it.
        return {id, "", 100, 40, {}};
    }
}

}  // namespace vorta::ui
