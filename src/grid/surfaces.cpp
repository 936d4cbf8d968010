#include "grid/surfaces.hpp"

#include "core/errors.hpp"

namespace vorta {

void set_surfaces(Run&) { throw Fatal("set_surfaces: not yet built"); }
float corner_angle(float, float, float, float) { return 0; }
Point2 ray_end(Point2, Point2, Point2, float, float, float) { return {}; }

}  // namespace vorta
