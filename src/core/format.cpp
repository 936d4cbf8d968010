#include "core/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorta::fmt {

namespace {

// The text s[0, n) right-aligned in w >= 1 characters at out, as fit writes
// it; returns the end of the field. The text may lose its leading zero.
char* fit_into(char* out, char* s, std::size_t n, int w) {
    const auto width = static_cast<std::size_t>(w);
    // The zero before the point of a number below 1 is optional: drop it when
    // that makes the number fit (-0.100000E-04 -> -.100000E-04).
    if (n > width) {
        const std::size_t z = s[0] == '-' ? 1 : 0;
        if (n > z + 1 && s[z] == '0' && s[z + 1] == '.') {
            std::memmove(s + z, s + z + 1, n - z - 1);
            --n;
        }
    }
    if (n > width) return std::fill_n(out, width, '*');
    return std::copy(s, s + n, std::fill_n(out, width - n, ' '));
}

std::string fit(std::string s, int w) {
    if (w <= 0) return s;
    std::string field(static_cast<std::size_t>(w), ' ');
    fit_into(field.data(), s.data(), s.size(), w);
    return field;
}

// The notations of printf's %.*f, %.*e and %.*E.
enum class Notation { fixed, exponent, exponent_upper };

// The letters of an exponent text in capitals: e, and those of inf and nan.
void capitals(char* b, char* e) {
    for (; b != e; ++b)
        if (*b >= 'a' && *b <= 'z') *b = static_cast<char>(*b - 'a' + 'A');
}

// x with `prec` decimals in notation n, as printf writes it in the C locale,
// into buf[0, size): the end of the text, or null when it does not fit.
// to_chars with a precision gives that same text, several times faster than
// the C library's printf, whose exact conversion works through multiple
// precision arithmetic: the results and plot files write every cell's numbers
// at every output.
char* decimal_chars(char* buf, std::size_t size, Notation n, int prec, double x) {
    const auto r = std::to_chars(buf, buf + size, x,
                                 n == Notation::fixed ? std::chars_format::fixed : std::chars_format::scientific, prec);
    if (r.ec != std::errc{}) return nullptr;
    if (n == Notation::exponent_upper) capitals(buf, r.ptr);
    return r.ptr;
}

// The longest fixed text of a double, with decimals to spare.
constexpr std::size_t DECIMAL_TEXT = 512;

std::string decimal_text(Notation n, int prec, double x) {
    char buf[DECIMAL_TEXT];
    if (char* end = decimal_chars(buf, sizeof buf, n, prec, x)) return std::string(buf, end);
    // More decimals than the buffer holds.
    const char* f = n == Notation::fixed ? "%.*f" : "%.*e";
    std::string s(static_cast<std::size_t>(std::snprintf(nullptr, 0, f, prec, x)), ' ');
    std::snprintf(s.data(), s.size() + 1, f, prec, x);
    if (n == Notation::exponent_upper) capitals(s.data(), s.data() + s.size());
    return s;
}

}  // namespace

std::string fixed(double x, int w, int decimals) {
    std::string s = decimal_text(Notation::fixed, decimals, x);
    if (decimals == 0) s += '.';  // a fixed field always shows its point
    return fit(s, w);
}

std::string exponent(double x, int w, int decimals) {
    std::string s = decimal_text(Notation::exponent_upper, decimals, x);
    return fit(s, w);
}

char* exponent_into(char* out, double x, int w, int decimals) {
    char buf[DECIMAL_TEXT];
    char* end = decimal_chars(buf, sizeof buf, Notation::exponent_upper, decimals, x);
    if (end == nullptr) {
        const std::string s = exponent(x, w, decimals);
        return std::copy(s.begin(), s.end(), out);
    }
    return fit_into(out, buf, static_cast<std::size_t>(end - buf), w);
}

std::string general(double x, int w, int d) {
    if (!std::isfinite(x)) return fit(std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity"), w);
    double a = std::fabs(x);
    if (a == 0.0) return fit(decimal_text(Notation::fixed, d - 1, 0.0) + "    ", w);
    // Decimal exponent after rounding to d significant digits.
    std::string e = decimal_text(Notation::exponent, d - 1, a);
    int k = std::atoi(e.c_str() + e.find('e') + 1) + 1;  // 10^(k-1) <= |x| < 10^k
    if (k >= 0 && k <= d) {
        // Fixed form; with no decimals left the point still shows (123457.).
        std::string f = decimal_text(Notation::fixed, d - k, x);
        if (d == k) f += '.';
        return fit(f + "    ", w);
    }
    // Exponent form with the mantissa in [0.1, 1), as the classic G edit descriptor.
    double m = a / std::pow(10.0, k);
    std::string ms = decimal_text(Notation::fixed, d, m);
    if (ms[0] == '1') {  // rounding carried to 1.000: renormalise
        m /= 10.0;
        ++k;
        ms = decimal_text(Notation::fixed, d, m);
    }
    // A three-digit exponent takes the place of the letter (0.100000+101).
    char ex[16];
    std::snprintf(ex, sizeof ex, k > 99 || k < -99 ? "%+04d" : "E%+03d", k);
    std::string s = (x < 0 ? "-" : "") + ms + ex;
    return fit(s, w);
}

std::string integer(long long n, int w) { return fit(std::to_string(n), w); }

std::string free(float x) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

std::string free(double x) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

std::string free(int n) { return std::to_string(n); }
std::string free(long long n) { return std::to_string(n); }

std::string four_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

}  // namespace vorta::fmt
