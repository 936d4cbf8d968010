// Surface geometry: grid constants, elements, vertex groups, entry elements.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Builds the surface geometry from the problem data; stops with the
// "Geometry Error in Data" box when a surface is neither open nor closed.
void set_surfaces(Run& r);
// Signed angle from normal (a1, b1) to normal (a2, b2), in (-pi, pi].
float corner_angle(float a1, float b1, float a2, float b2);

struct Point2 {
    float x = 0, y = 0;
};
// End of a ray of length D from corner P whose direction v has v.u1 = c1 and v.u2 = c2.
Point2 ray_end(Point2 E, Point2 S, Point2 P, float D, float c1, float c2);

}  // namespace vorta
