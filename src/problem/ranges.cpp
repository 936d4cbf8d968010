/*
 * Rejects input values outside fixed limits, or limits passed in, by throwing through the reader,
 * whose message carries the path and the number of the line read last. A check therefore has to
 * run before the next record is read. The checks keep no state, and conditions written as !(...)
 * also reject a NaN, for which every ordered comparison is false.
 */
#include "problem/ranges.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "core/format.hpp"

namespace vorta {

void check_coordinate(const RecordReader& in, const std::string& name, float v) {
    in.within(name, v, -MAX_COORDINATE, MAX_COORDINATE, " m");
}

void check_section_side(const RecordReader& in, char axis, float lo, float hi) {
    const std::string upper = axis == 'x' ? "XMAX" : "YMAX", lower = axis == 'x' ? "XMIN" : "YMIN";
    // Tested first, so that swapped limits are not reported as a negative length below.
    if (!(hi > lo)) in.fail(upper + " must be larger than " + lower);
    if (!(hi - lo >= MIN_SECTION_SIDE))
        in.fail("the working section must be at least " + fmt::free(MIN_SECTION_SIDE) + " m long in " + axis +
                ", found " + fmt::free(hi - lo) + " m");
}

// Sides of 2 m and 8 m give max(0.25, 4) = 4 in either order.
float section_elongation(float xlen, float ylen) { return std::max(xlen / ylen, ylen / xlen); }

void check_section_elongation(const RecordReader& in, float xlen, float ylen) {
    if (!(section_elongation(xlen, ylen) <= MAX_SECTION_ELONGATION))
        in.fail("the working section, " + fmt::free(xlen) + " m by " + fmt::free(ylen) + " m, is more than " +
                fmt::free(MAX_SECTION_ELONGATION) +
                " times as long one way as the other: the set-up's base cells would not fit in memory");
}

void check_temperature_code(const RecordReader& in, const std::string& surface, float code) {
    in.within("the temperature code of " + surface, code, -MAX_TEMPERATURE, MAX_TEMPERATURE);
    // Zero and negative codes choose a reflection and end here; a positive code must also reach
    // the lowest temperature.
    if (code > 0.0f)
        in.within("the wall temperature of " + surface, code, MIN_TEMPERATURE, MAX_TEMPERATURE,
                  " K (codes from -1.5 to 0 give specular reflection)");
}

void check_arc_ends(const RecordReader& in, int s, int k, float xs, float ys, float xe, float ye, float xc, float yc) {
    const float R = std::sqrt((xs - xc) * (xs - xc) + (ys - yc) * (ys - yc));
    // Radii of 2 m at the start and 2.02 m at the end give 1.01. A start on the centre makes R
    // zero and the ratio infinite or NaN, which the test below refuses.
    const float ratio = std::sqrt((xe - xc) * (xe - xc) + (ye - yc) * (ye - yc)) / R;
    if (!(ratio >= 1.0f - ARC_RADIUS_TOL && ratio <= 1.0f + ARC_RADIUS_TOL))
        in.fail("Line " + std::to_string(s) + " arc segment " + std::to_string(k) +
                " ends are not on circle centered at " + fmt::free(xc) + " " + fmt::free(yc));
}

void check_disturbance_boundary(const RecordReader& in, const char* name, float v, float lo, float hi) {
    // The first letter of the name only selects the wording; the caller must pass the matching lo
    // and hi.
    in.within(name, v, lo, hi, std::string(" m (") + (name[0] == 'Y' ? "YMIN and YMAX" : "XMIN and XMAX") + ")");
}

void check_number_density(const RecordReader& in, float n) {
    if (!(n > 0.0f)) in.fail("the stream number density must be positive");
    in.within("the stream number density", n, MIN_NUMBER_DENSITY, MAX_NUMBER_DENSITY, " per m3");
}

void check_stream_temperature(const RecordReader& in, float T) {
    if (!(T > 0.0f)) in.fail("the stream temperature must be positive");
    in.within("the stream temperature", T, MIN_TEMPERATURE, MAX_TEMPERATURE, " K");
}

void check_speed(const RecordReader& in, const std::string& name, float v) {
    in.within(name, v, -MAX_SPEED, MAX_SPEED, " m/s");
}

}  // namespace vorta
