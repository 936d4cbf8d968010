// Number texts for the window, the summary and the plot files.
#pragma once

#include <string>

namespace vorta::fmt {

// General notation of width w with d significant digits: fixed notation with
// four trailing blanks when 0.1 <= |x| < 10^d, exponent notation otherwise;
// right-aligned, all '*' when it does not fit.
std::string general(double x, int w, int d);
// Fixed notation of width w with the given decimals (0: no decimals, no point).
std::string fixed(double x, int w, int decimals);
// Exponent notation of width w with the given decimals after the point (1.234E+05).
std::string exponent(double x, int w, int decimals);
// The same text written to out, which holds w >= 1 characters; returns the end
// of the field. No string is made: the plot files write a number of every
// cell at every output.
char* exponent_into(char* out, double x, int w, int decimals);
// An integer right-aligned in width w.
std::string integer(long long n, int w);
// Free format: the shortest text that reads back as the same float (or integer).
std::string free(float x);
std::string free(double x);
std::string free(int n);
std::string free(long long n);
// Four digits with leading zeros (1 -> "0001"), for numbered output files.
std::string four_digits(int n);

}  // namespace vorta::fmt
