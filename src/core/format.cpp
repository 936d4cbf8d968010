#include "core/format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// The exact powers of ten in a double.
constexpr int EXACT_POWERS = 22;
constexpr auto exact_powers() {
    std::array<double, EXACT_POWERS + 1> p{};
    p[0] = 1.0;
    for (int n = 1; n <= EXACT_POWERS; ++n) p[n] = 10.0 * p[n - 1];
    return p;
}
constexpr auto POW10 = exact_powers();

// Exponent notation with at most this many decimals takes the short way.
constexpr int SHORT_EXPONENT_DECIMALS = 8;

// x in printf's exponent notation with prec decimals and the given exponent
// letter, written into buf, which holds 32 characters, the short way: |x| scaled into
// [10^prec, 10^(prec+1)) by an exact power of ten is the true scaled value to
// within one rounding (a relative 2^-53), so that unless its fraction lies
// within twice that of a half, rounding it to the nearest integer gives the
// digits of the exact decimal expansion as printf rounds it. Null, leaving the
// text to the exact conversion, for zero, infinities and NaNs, a scale beyond
// the exact powers, more decimals than SHORT_EXPONENT_DECIMALS, and such a
// near half.
char* short_exponent(char* buf, int prec, double x, char letter) {
    if (prec < 0 || prec > SHORT_EXPONENT_DECIMALS || !std::isfinite(x) || x == 0.0) return nullptr;
    const double a = std::fabs(x), lo = POW10[static_cast<std::size_t>(prec)], hi = 10.0 * lo;
    int k = static_cast<int>(std::floor(std::log10(a)));  // the decimal exponent, perhaps one off
    double scaled = 0.0;
    auto scale = [&] {
        const int n = prec - k;
        if (n > EXACT_POWERS || n < -EXACT_POWERS) return false;
        scaled = n >= 0 ? a * POW10[static_cast<std::size_t>(n)] : a / POW10[static_cast<std::size_t>(-n)];
        return true;
    };
    if (!scale()) return nullptr;
    if (scaled < lo || scaled >= hi) {
        k += scaled < lo ? -1 : 1;
        if (!scale() || scaled < lo || scaled >= hi) return nullptr;
    }
    const double whole = std::floor(scaled), fraction = scaled - whole;  // both exact
    if (std::fabs(fraction - 0.5) <= hi * 0x1p-52) return nullptr;
    auto digits = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (static_cast<double>(digits) == hi) {  // rounded up to the next power: 9.9999996 -> 1.000000E+01
        digits /= 10;
        ++k;
    }
    char d[SHORT_EXPONENT_DECIMALS + 1];
    for (int i = prec; i >= 0; --i, digits /= 10) d[i] = static_cast<char>('0' + digits % 10);
    char* p = buf;
    if (x < 0.0) *p++ = '-';
    *p++ = d[0];
    if (prec > 0) {
        *p++ = '.';
        p = std::copy(d + 1, d + 1 + prec, p);
    }
    *p++ = letter;
    *p++ = k < 0 ? '-' : '+';
    const auto e = static_cast<unsigned>(k < 0 ? -k : k);
    if (e >= 100) *p++ = static_cast<char>('0' + e / 100);
    *p++ = static_cast<char>('0' + e / 10 % 10);
    *p++ = static_cast<char>('0' + e % 10);
    return p;
}

// x with `prec` decimals in notation n, as printf writes it in the C locale,
// into buf[0, size): the end of the text, or null when it does not fit.
// to_chars with a precision gives that same text, several times faster than
// the C library's printf, whose exact conversion works through multiple
// precision arithmetic: the results and plot files write every cell's numbers
// at every output. Exponent notation with few decimals mostly goes the short
// way, several times faster again.
char* decimal_chars(char* buf, std::size_t size, Notation n, int prec, double x) {
    if (n != Notation::fixed && size >= 32)
        if (char* end = short_exponent(buf, prec, x, n == Notation::exponent ? 'e' : 'E')) return end;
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
