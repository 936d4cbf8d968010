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
    bool operator==(const Segment&) const = default;
};

struct CaseSurface {
    std::vector<Segment> segments;
    float temperature_code = 0;  // > 0 diffuse at T [K]; -1.5 < code <= 0 specular; <= -1.5 diffuse adiabatic
    bool operator==(const CaseSurface&) const = default;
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
    bool operator==(const CaseDescription&) const = default;
};

// The figures the run set-up derives from a case (all reals single precision,
// integer conversions truncating).
struct SetupEstimates {
    float area = 0;            // flow area [m2] (less the corner cut off by a disturbance boundary)
    int MEMMOL = 0;            // molecules that the memory allowance provides
    float lambda = 0;          // stream mean free path for a 4.0E-10 m molecule [m]
    float nsq = 0;             // simulated molecules per square mean free path at MEMMOL
    int NX = 0, NY = 0;        // base grid divisions
    float dx = 0;              // base cell width [m]
    float a = 0;               // speed of sound [m/s]
    float V = 0;               // stream speed [m/s]
    float M = 0;               // Mach number
    float T0 = 0;              // stagnation temperature [K]
    float c = 0;               // characteristic speed: a when subsonic, V when supersonic [m/s]
    float TIMREF = 0;          // reference time [s]
    float FNUM = 0;            // real molecules per simulated molecule
    float RWREF = 0;           // reference radius of the radial weighting (axially symmetric flow) [m]
    int NSPOI = 1;             // samples per output interval
    int NOUTST = 25;           // output intervals before the flow is taken as steady
    float steady_time = 0;     // provisional steady-flow time 5 TIMREF [s]
    float depth = 0;           // depth of every surface region [m]
    int layers = 0;            // cell layers of every surface region
    std::vector<std::vector<int>> segment_points;  // per surface, per segment: points n_k
    std::vector<int> surface_points;               // per surface: 1 + sum of n_k
};
SetupEstimates estimate_run(const CaseDescription& c, const Options& opt);

// Length of segment k of a surface as the set-up counts it [m]: straight
// lines by their length, arcs by radius times the angle they turn through
// (a full circle when the end equals the start).
float segment_length(const CaseSurface& s, std::size_t k);

// The grade of the memory allowance from the molecules per square mean free path.
struct ResourceGrade {
    const char* sentence;  // appended to the message
    const char* title;     // title of the message box
    int icon;              // ICON_ERROR, ICON_WARNING or ICON_INFO
    bool stops;            // the allowance is too small to go on
};
ResourceGrade grade_resources(float nsq);

// Sets up the run for case `c`: texts in the window, the graded message box
// (throws Fatal after the stopping grade), and the problem data file.
void set_up_run(Run& r, const CaseDescription& c, const std::string& data_path = "ZARND.DAT");

// Reads a case file; throws Fatal naming the file and line on bad data.
CaseDescription read_case(const std::string& path);
// Demonstration cases 1 .. DEMO_CASES come with the program.
inline constexpr int DEMO_CASES = 5;
// The file of demonstration case k ("VODEMOk.DAT"): the working directory
// first, then the installed data directory.
std::string demo_case_path(int k);

}  // namespace vorta
