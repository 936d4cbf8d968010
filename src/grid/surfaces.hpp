// Surface geometry: grid constants, elements, vertex groups, entry elements.
#pragma once

#include <string>

#include "core/run.hpp"

namespace vorta {

// Builds the surface geometry from the problem data; stops with the
// "Geometry Error in Data" box when the surfaces cannot be gridded: a surface
// neither open nor closed, points outside the working section, an open surface
// touching a side between its ends or a closed one touching a side, surfaces
// that cross or touch themselves or each other, a surface given twice.
void set_surfaces(Run& r);
// Shows a message box for geometry the user can correct, then stops the run.
[[noreturn]] void geometry_error(Run& r, const std::string& text);
// A point as "(x, y)" in the shortest form that reads back as the same floats.
std::string point_text(float x, float y);
// Whether (x, y) lies on a side of the working section (within GTOL).
bool on_boundary(const Run& r, float x, float y);
// Stops the set-up when a surface crosses, touches or runs along itself or
// another surface other than where one element ends and the next begins, where
// the faces of a plate of no thickness lie back to back, or where the ends of
// open surfaces meet on a side; or when a surface repeats an earlier one.
void check_surface_crossings(Run& r);
// Stops the set-up when the region of a surface group reaches across a surface
// element, so that points behind that element would count as flow. Needs the
// elements crossing each base cell, as set_levels traces them.
void check_region_clearance(Run& r);
// Signed angle from normal (a1, b1) to normal (a2, b2), in (-pi, pi].
float corner_angle(float a1, float b1, float a2, float b2);

struct Point2 {
    float x = 0, y = 0;
};
// End of a ray of length D from corner P whose direction v has v.u1 = c1 and v.u2 = c2.
Point2 ray_end(Point2 E, Point2 S, Point2 P, float D, float c1, float c2);

}  // namespace vorta
