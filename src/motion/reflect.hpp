// Interaction of molecules with surface elements.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Reflects molecule N (already at the hit point) from element s, with the surface sums.
void reflect_plane(Run& r, int N, int s);
// The same in axially symmetric flow, at the 3-D hit point (x, y, z), radius rh, weight W.
void reflect_axi(Run& r, int N, int s, float x, float y, float z, float rh, float W);

}  // namespace vorta
