// Forces on a surface as the force panel shows them.
#pragma once

#include "core/run.hpp"

namespace vorta {

struct SurfaceForces {
    double drag = 0;    // along the stream [N] (per metre of width in plane flow; full 360 degrees axially symmetric)
    double lift = 0;    // normal to the stream, anticlockwise [N]
    double moment = 0;  // clockwise about the origin [N m]
    bool valid = false; // false while the stream is at rest or no sample time has passed
};

// Forces on surface s averaged over the current sample.
SurfaceForces surface_forces(const Run& r, int s);

}  // namespace vorta
