// Polyline files: a surface given as a list of points, one point per line
// (x then y, separated by blanks or commas), joined by straight segments.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "problem/setup.hpp"

namespace vorta {

// Reads the first n + 1 points of polyline file `path` (later lines are
// ignored), each coordinate multiplied by `metres_per_unit`. Throws Fatal
// naming the file, the line and what was expected when the file is missing,
// ends early, holds a line that is not a point, or a point equal to the one
// before it (a segment of no length).
std::vector<std::pair<float, float>> read_polyline(const std::string& path, int n, float metres_per_unit = 1.0f);

// The straight segments that join the points in their order, or in the
// reverse order (which puts the flow on the other side).
CaseSurface polyline_surface(const std::vector<std::pair<float, float>>& points, bool reverse);

}  // namespace vorta
