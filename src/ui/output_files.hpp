// The output files that the user asks for on the output files panel: bitmaps
// of the flow display, the surface display and the whole window, and the text
// log of the computation, each numbered with the output number NOUTF.
#pragma once

#include <string>

#include "core/run.hpp"
#include "ui/window.hpp"

namespace vorta::ui {

// The area of the flow display with its colour scale, and of the surface display, saved as bitmaps.
inline constexpr AreaFractions FLOW_BITMAP_AREA{0.5, 1.0, 0.002, 0.596};
inline constexpr AreaFractions SURFACE_BITMAP_AREA{0.0, 0.5, 0.002, 0.598};

// The files ticked on the panel.
struct OutputRequest {
    bool flow = false, surface = false, log = false, screen = false;
};

// The name of an output file: prefix, four-digit number, extension ("WF", 12, ".BMP" -> "WF0012.BMP").
std::string output_name(const char* prefix, int n, const char* extension);
// The flow log appended to the text log, one record a line.
std::string flow_log(const Run& r);

// Saves the pixels of area `a` of the window as a bitmap file `name`, written atomically.
void save_area_bitmap(const MainWindow& w, const AreaFractions& a, const std::string& name);
// Writes the text log `name`: a copy of VORTA.DAT (when there is one) followed by the flow log.
void write_log_file(const Run& r, const std::string& name);
// Writes the requested files with the number NOUTF in the order flow, surface,
// log, screen (the screen only on the large presets), then advances NOUTF.
// Returns the reason why a file could not be written (empty when all were): a
// full disc loses that file, not the run.
std::string write_output_files(const MainWindow& w, Run& r, const OutputRequest& q);

}  // namespace vorta::ui
