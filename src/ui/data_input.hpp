// The data input dialogs: a wind-tunnel case defined in the window, from new
// data or by modifying a demonstration case, with a summary of the entries and
// a drawing of the working section and surfaces in the right half of the
// window while the dialogs run.
#pragma once

#include <string>

#include "core/run.hpp"
#include "problem/setup.hpp"
#include "ui/controls.hpp"

namespace vorta::ui {

class QtKit;

// ---- Control ids -----------------------------------------------------------

inline constexpr int DATA_OK = 1;  // the "OK" button of every modal data dialog
inline constexpr int DATA_NEW = 2001, DATA_MODIFY = 2002;          // 102
inline constexpr int DEMO_CHOICE = 2011;                           // 164: case k is DEMO_CHOICE + k - 1
inline constexpr int MEMORY_MB = 2021;                             // 101
inline constexpr int FLOW_PLANE = 2031, FLOW_AXIAL = 2032;         // 103
inline constexpr int SYM_NONE = 2041, SYM_ABOUT_AXIS = 2042;       // 104
inline constexpr int WS_XMIN = 2051, WS_XMAX = 2052, WS_YMIN = 2053, WS_YMAX = 2054;  // 105, 106, 148, 149
inline constexpr int NSURF_SPIN = 2061;                            // 107
inline constexpr int SURF_TITLE = 2071, NSEG_SPIN = 2072, SEG_TYPED = 2073, SEG_POLYLINE = 2074;  // 108
inline constexpr int POINT_TITLE = 2081, POINT_X = 2082, POINT_Y = 2083;  // 109, 111 and their US forms
inline constexpr int SEG_TITLE = 2091, SEG_LINE = 2092, SEG_CLOCKWISE = 2093, SEG_ANTICLOCKWISE = 2094;  // 110
inline constexpr int ARC_TITLE = 2111, ARC_SENSE = 2112, ARC_START = 2113;  // 112, 143
inline constexpr int ARC_X = 2114, ARC_Y = 2115, ARC_XC = 2116, ARC_YC = 2117;
inline constexpr int ORDER_RETAIN = 2121, ORDER_REVERSE = 2122;    // 163
inline constexpr int WALL_TITLE = 2131, WALL_SET_T = 2132, WALL_T = 2133, WALL_ADIABATIC = 2134,
                     WALL_SPECULAR = 2135;                         // 113, 150
inline constexpr int STREAM_N = 2141, STREAM_T = 2142, STREAM_U = 2143, STREAM_V = 2144;  // 114, 146
inline constexpr int STREAM_MFP = 2145, STREAM_MACH = 2146, STREAM_RE = 2147;
inline constexpr int STREAM_OK = 2148, STREAM_WAIT = 2149;
inline constexpr int DONE_PROCEED = 2151, DONE_REVIEW = 2152;      // 115

// The control table of data dialog `id` (101 .. 115, 143 .. 150, 163, 164).
DialogTemplate data_dialog_template(int id);

// ---- Stream estimates ------------------------------------------------------

// The figures the stream dialog shows for air of the options' composition.
struct StreamEstimates {
    double mean_free_path = 1e20;  // [m]
    double mach = 0;
    double reynolds = 0;           // per metre
};
StreamEstimates stream_estimates(const Options& opt, double n, double T, double u, double v);

// ---- The sequence ----------------------------------------------------------

// Runs the data input dialogs until the user proceeds with the flow
// initialisation, and leaves the case in `c` (metric units); the case is also
// saved as the case file SAVED_CASE_FILE. False, with `c` untouched, when the
// user closes a dialog or the window before the data set is complete.
inline constexpr const char* SAVED_CASE_FILE = "VOCASE.DAT";
bool enter_case_data(QtKit& kit, const Options& opt, CaseDescription& c);

}  // namespace vorta::ui
