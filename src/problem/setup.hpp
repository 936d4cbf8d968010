// The run set-up: sizes a case from the memory allowance, grades it, and writes
// the problem data file.
#pragma once

#include <string>
#include <vector>

#include "core/run.hpp"

namespace vorta {

struct Segment {
    int type = 1;              // 1 straight line, 2 clockwise arc, -2 anticlockwise arc
    float xc = 0, yc = 0;      // arc centre [m]
    float xs = 0, ys = 0;      // start point [m] (first segment only; later ones start at the previous end)
    float xe = 0, ye = 0;      // end point [m]
};

struct CaseSurface {
    std::vector<Segment> segments;
    float temperature_code = 0;  // > 0 diffuse at T [K]; -1.5 < code <= 0 specular; <= -1.5 diffuse adiabatic
};

// A case described by physical data only.
struct CaseDescription {
    float memory_mb = 0;       // memory allowance for molecules [MB]
    int flow_type = 0;         // 0 plane, 1 axially symmetric
    float XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;
    int sides[4] = {3, 3, 3, 3};  // side codes at min x, max x, min y, max y
    std::vector<CaseSurface> surfaces;
    int IFDB = 0;              // flow-disturbance boundary flag
    float YFDB = 0, XFDB = 0;
    float SND = 0, STMP = 0, SVX = 0, SVY = 0;  // stream
};

// Sets up the run for case `c`: texts in the window, the graded message box
// (throws Fatal after the stopping grade), and the problem data file.
void set_up_run(Run& r, const CaseDescription& c, const std::string& data_path = "ZARND.DAT");

// Reads a case file; throws Fatal naming the file and line on bad data.
CaseDescription read_case(const std::string& path);
// The file of demonstration case k ("VODEMOk.DAT"): the working directory
// first, then the installed data directory.
std::string demo_case_path(int k);

}  // namespace vorta
