/*
 * Turns a text file of points into surface geometry in two separate steps. Points are read, scaled
 * and checked one record at a time, so an error carries the line it came from. They are then
 * chained into straight segments, where, as segment_length expects, only the first carries its own
 * start.
 */
#include "problem/polyline.hpp"

#include <tuple>

#include "core/errors.hpp"
#include "core/format.hpp"
#include "problem/ranges.hpp"
#include "problem/text_records.hpp"

namespace vorta {

std::vector<std::pair<float, float>> read_polyline(const std::string& path, int n, float metres_per_unit) {
    if (n < 1) throw Fatal("A polyline needs at least one segment, found " + std::to_string(n));
    RecordReader in(path, "polyline file");
    std::vector<std::pair<float, float>> points;
    allocate_or_stop("PROGRAM COULD NOT ALLOCATE POLYLINE POINTS",
                     [&] { points.reserve(static_cast<std::size_t>(n) + 1); });
    for (int k = 1; k <= n + 1; ++k) {
        const std::string what = "point " + std::to_string(k) + " of " + std::to_string(n + 1);
        const auto [xf, yf] = in.pair(what);
        const float x = xf * metres_per_unit, y = yf * metres_per_unit;
        // The limit is in metres, so the check has to follow the scaling.
        check_coordinate(in, "x of " + what, x);
        check_coordinate(in, "y of " + what, y);
        // A point equal to the one before makes a segment of no length, which has no direction.
        if (!points.empty() && points.back() == std::pair{x, y})
            in.fail(what + " repeats point " + std::to_string(k - 1) + " (" + fmt::free(xf) + " , " + fmt::free(yf) +
                    "); consecutive points must differ");
        points.emplace_back(x, y);
    }
    return points;
}

CaseSurface polyline_surface(const std::vector<std::pair<float, float>>& points, bool reverse) {
    CaseSurface s;
    // Fewer than two points give no segments, and the test keeps the unsigned size() - 1 from
    // wrapping on an empty list.
    const std::size_t n = points.size() < 2 ? 0 : points.size() - 1;
    // With 4 points n is 3, so in reverse index 0 reads points[3] and index 3 reads points[0].
    auto point = [&](std::size_t i) { return reverse ? points[n - i] : points[i]; };
    for (std::size_t i = 0; i < n; ++i) {
        Segment g;
        g.type = 1;
        // A segment after the first starts where the previous one ended.
        if (i == 0) std::tie(g.xs, g.ys) = point(i);
        std::tie(g.xe, g.ye) = point(i + 1);
        s.segments.push_back(g);
    }
    return s;
}

}  // namespace vorta
