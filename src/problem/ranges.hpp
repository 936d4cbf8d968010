// The ranges of the values that the case files and the problem data file share:
// the working section, surface points and arcs, temperature codes, the
// flow-disturbance boundary and the stream. Each check fails the reader at the
// line just read, naming the value, its range and what was found.
#pragma once

#include <string>

#include "problem/text_records.hpp"

namespace vorta {

// A coordinate [m] of the working section, a surface point, an arc centre or a boundary.
void check_coordinate(const RecordReader& in, const std::string& name, float v);
// The upper limit `hi` of the working section in `axis` ('x' or 'y') after its
// lower limit `lo`: larger, by at least MIN_SECTION_SIDE.
void check_section_side(const RecordReader& in, char axis, float lo, float hi);
// How many times the working section is as long one way as the other; a case
// file's section may be at most MAX_SECTION_ELONGATION times.
float section_elongation(float xlen, float ylen);
void check_section_elongation(const RecordReader& in, float xlen, float ylen);
// The temperature code of a surface: above 0 a wall temperature [K], else the kind of reflection.
void check_temperature_code(const RecordReader& in, const std::string& surface, float code);
// The ends (xs, ys) and (xe, ye) of arc segment k of surface s lie on one circle about (xc, yc).
void check_arc_ends(const RecordReader& in, int s, int k, float xs, float ys, float xe, float ye, float xc, float yc);
// YFDB lies on the side at minimum x, XFDB on the side at maximum y.
void check_disturbance_boundary(const RecordReader& in, const char* name, float v, float lo, float hi);
// The stream: number density [1/m3], temperature [K], a velocity component [m/s].
void check_number_density(const RecordReader& in, float n);
void check_stream_temperature(const RecordReader& in, float T);
void check_speed(const RecordReader& in, const std::string& name, float v);

}  // namespace vorta
