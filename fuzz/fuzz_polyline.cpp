// Polyline files: read_polyline on any bytes, for one segment and for as many
// as the file has lines after its first, in metres and in feet, as the data
// input dialogs read a surface from a file. An accepted file gives the points
// asked for, each within the coordinate range and each different from the one
// before (a segment has some length), the same first points whatever the
// number asked for, and segments that join them in either order. A refused one
// is named with its file and a line the reader has reached.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/constants.hpp"
#include "fuzz/harness.hpp"
#include "problem/polyline.hpp"

namespace {

using namespace vorta;
using Points = std::vector<std::pair<float, float>>;

const char* const FILE_NAME = "POLY.DAT";

// What one reading gave: the points, or the line that the refusal names (0: none).
struct Reading {
    bool accepted = false;
    Points points;
    int line = 0;
    std::string message;
};

Reading read(int n, float metres_per_unit) {
    Reading g;
    try {
        g.points = read_polyline(FILE_NAME, n, metres_per_unit);
        g.accepted = true;
        return g;
    } catch (const Fatal& e) {
        g.message = e.what();
    }
    // "POLY.DAT, line K: ..." with K one of the lines of the n + 1 points.
    const std::string head = std::string(FILE_NAME) + ", line ";
    if (g.message.rfind(head, 0) != 0) fuzz::fault("a refusal that names no line of the file: " + g.message);
    std::size_t end = head.size();
    while (end < g.message.size() && end < head.size() + 9 && g.message[end] >= '0' && g.message[end] <= '9') ++end;
    if (end == head.size() || g.message.compare(end, 2, ": ") != 0)
        fuzz::fault("a refusal without its line number: " + g.message);
    g.line = std::stoi(g.message.substr(head.size(), end - head.size()));
    if (g.line < 1 || g.line > n + 1)
        fuzz::fault("a refusal of " + std::to_string(n + 1) + " points names line " + std::to_string(g.line) + ": " +
                    g.message);
    return g;
}

std::string point_text(const std::pair<float, float>& p) {
    return "(" + std::to_string(p.first) + " , " + std::to_string(p.second) + ")";
}

// The points of an accepted reading and the segments made of them.
void check_points(const Points& p, int n) {
    const std::string which = " of " + std::to_string(n + 1) + " points";
    if (static_cast<int>(p.size()) != n + 1)
        fuzz::fault("a reading" + which + " gave " + std::to_string(p.size()) + " points");
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto [x, y] = p[i];
        if (!(std::fabs(x) <= MAX_COORDINATE && std::fabs(y) <= MAX_COORDINATE))
            fuzz::fault("point " + std::to_string(i + 1) + which + " lies beyond the coordinate range: " +
                        point_text(p[i]));
        if (i > 0 && p[i] == p[i - 1])
            fuzz::fault("point " + std::to_string(i + 1) + which + " repeats the point before it, " +
                        point_text(p[i]) + ": a segment of no length");
    }
    for (bool reverse : {false, true}) {
        const CaseSurface s = polyline_surface(p, reverse);
        if (static_cast<int>(s.segments.size()) != n)
            fuzz::fault("the surface" + which + " has another number of segments");
        auto point = [&](std::size_t i) { return reverse ? p[p.size() - 1 - i] : p[i]; };
        if (std::pair{s.segments[0].xs, s.segments[0].ys} != point(0))
            fuzz::fault("the surface" + which + " does not start at its first point");
        for (std::size_t i = 0; i < s.segments.size(); ++i)
            if (s.segments[i].type != 1 || std::pair{s.segments[i].xe, s.segments[i].ye} != point(i + 1))
                fuzz::fault("segment " + std::to_string(i + 1) + " of the surface" + which +
                            " is no straight line to the next point");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_work_dir();
    fuzz::write_input(FILE_NAME, data, size);

    // One segment, and as many as the file has lines after its first.
    const long lines = std::count(data, data + size, std::uint8_t{'\n'}) + (size > 0 && data[size - 1] != '\n');
    const int all = static_cast<int>(std::max(1L, lines - 1));
    for (float unit : {1.0f, static_cast<float>(M_PER_FT)}) {
        const Reading one = read(1, unit), many = read(all, unit);
        if (one.accepted) check_points(one.points, 1);
        if (many.accepted) check_points(many.points, all);

        // The reader goes line by line: a longer polyline has the shorter one's points first.
        if (many.accepted && !one.accepted)
            fuzz::fault("the first 2 points are refused but " + std::to_string(all + 1) + " are taken: " + one.message);
        if (one.accepted && many.accepted && !std::equal(one.points.begin(), one.points.end(), many.points.begin()))
            fuzz::fault("the first 2 points differ with the number of points asked for");
        if (!one.accepted && many.line != one.line)
            fuzz::fault("the first 2 points are refused at line " + std::to_string(one.line) + ", " +
                        std::to_string(all + 1) + " at line " + std::to_string(many.line));
    }
    return 0;
}
