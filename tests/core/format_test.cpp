#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/format.hpp"

namespace fmt = vorta::fmt;

TEST(Format, GeneralNotation) {
    // Reference texts of the classic G edit descriptor.
    struct Case { double x; int w, d; const char* text; };
    // Here w is the field width and d the number of significant digits. Values from 0.1 up to
    // 10^d, after rounding, are written without exponent and end in four blanks where it would
    // stand: 123.456 with d = 6 has three digits before the point, so three decimals follow. A
    // three-digit exponent drops the letter E to keep its width.
    const Case cases[] = {
        {123.456, 12, 6, " 123.456    "},
        {-123.456, 12, 6, "-123.456    "},
        {1.0e-5, 12, 6, "0.100000E-04"},
        {-1.0e-5, 12, 6, "-.100000E-04"},  // the optional zero gives way
        {0.0, 13, 6, "  0.00000    "},
        {0.0, 10, 3, "  0.00    "},
        {123456.7, 12, 6, " 123457.    "},  // no decimals left: the point stays
        {999999.6, 12, 6, "0.100000E+07"},  // rounds up out of the fixed range
        {1.0e6, 12, 6, "0.100000E+07"},
        {0.1, 12, 6, "0.100000    "},
        {0.5, 12, 6, "0.500000    "},
        {0.099999, 12, 6, "0.999990E-01"},
        {-0.5, 10, 3, "-0.500    "},
        {1.5e-3, 13, 7, "0.1500000E-02"},
        {12.5, 13, 7, " 12.50000    "},
        {2.0, 11, 5, " 2.0000    "},
        {1234.0, 10, 3, " 0.123E+04"},
        {0.1234567, 11, 5, "0.12346    "},
        {2.5e20, 12, 6, "0.250000E+21"},
        {1.0e100, 12, 6, "0.100000+101"},
        {1.0e-100, 12, 6, "0.100000E-99"},
        {-1.0e-5, 8, 6, "********"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt::general(c.x, c.w, c.d), c.text) << c.x << " in G" << c.w << "." << c.d;
}

TEST(Format, FixedIntegerAndFileNumbers) {
    EXPECT_EQ(fmt::fixed(12345.0, 13, 0), "       12345.");
    EXPECT_EQ(fmt::fixed(-3.14159, 10, 2), "     -3.14");
    EXPECT_EQ(fmt::fixed(0.5, 4, 2), "0.50");
    // The zero before the point is dropped only when the field is one character short.
    EXPECT_EQ(fmt::fixed(0.5, 3, 2), ".50");
    EXPECT_EQ(fmt::fixed(12345.0, 5, 1), "*****");
    EXPECT_EQ(fmt::integer(42, 6), "    42");
    EXPECT_EQ(fmt::integer(-7, 3), " -7");
    EXPECT_EQ(fmt::integer(123456, 4), "****");
    EXPECT_EQ(fmt::four_digits(1), "0001");
    EXPECT_EQ(fmt::four_digits(42), "0042");
    EXPECT_EQ(fmt::four_digits(9999), "9999");
}

TEST(Format, FreeFormatReadsBackExactly) {
    // Exact equality is meant: one digit too few would read back as a neighbouring float.
    for (float x : {20.0f, 0.1f, 1.0e-5f, 5.312e-26f, -273.15f}) EXPECT_EQ(std::stof(fmt::free(x)), x);
    EXPECT_EQ(fmt::free(20.0f), "20");
    EXPECT_EQ(fmt::free(-3), "-3");
}

// The fixed and exponent texts are those of the C library's printf (%.*f,
// %.*E), character for character: for doubles of every bit pattern (subnormal,
// infinite and not-a-number ones among them), numbers of the sizes a flow
// has, exact halves at the last decimal, and from 0 to 17 decimals.
TEST(Format, FixedAndExponentTextsAreThoseOfPrintf) {
    auto c_text = [](const char* f, int prec, double x) {
        std::string s(static_cast<std::size_t>(std::snprintf(nullptr, 0, f, prec, x)), ' ');
        std::snprintf(s.data(), s.size() + 1, f, prec, x);
        return s;
    };
    std::mt19937_64 gen(20270104);
    std::vector<double> xs = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1e300, -1e-300, 5e-324,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 3000; ++i) xs.push_back(std::bit_cast<double>(gen()));
    std::uniform_real_distribution<double> decade(-30.0, 30.0);
    for (int i = 0; i < 3000; ++i) xs.push_back((i % 2 ? -1.0 : 1.0) * std::pow(10.0, decade(gen)));
    for (int i = 0; i < 300; ++i) xs.push_back(static_cast<double>(static_cast<float>(std::pow(10.0, decade(gen)))));
    // Halves at the seventh significant digit, exact (1234567.5) and scaled by
    // powers of ten (near a half, on either side), and their neighbours.
    std::uniform_int_distribution<int> seven(1000000, 9999999), power(-12, 12);
    for (int i = 0; i < 300; ++i) {
        const double half = seven(gen) + 0.5, x = half * std::pow(10.0, power(gen));
        for (double y : {half, x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) xs.push_back(y);
    }
    for (double x : xs)
        for (int prec = 0; prec <= 17; ++prec) {
            ASSERT_EQ(fmt::exponent(x, 0, prec), c_text("%.*E", prec, x)) << x << " with " << prec << " decimals";
            ASSERT_EQ(fmt::fixed(x, 0, prec), c_text("%.*f", prec, x) + (prec == 0 ? "." : ""))
                << x << " with " << prec << " decimals";
        }
    // The text written into a field is the same, in every width, through the
    // zero before the point dropped to fit (-0.000000E+00 in 12) and the stars
    // of a number too wide.
    char field[64];
    for (double x : xs)
        for (int w : {1, 11, 12, 13, 14, 20})
            for (int prec : {3, 6}) {
                const std::string text(field, fmt::exponent_into(field, x, w, prec));
                ASSERT_EQ(text, fmt::exponent(x, w, prec)) << x << " in " << w << " with " << prec << " decimals";
            }
    EXPECT_EQ(std::string(field, fmt::exponent_into(field, -0.0, 12, 6)), "-.000000E+00");
    EXPECT_EQ(std::string(field, fmt::exponent_into(field, -1.0e-300, 13, 6)), "*************");

    // Exact halves at the last decimal round as printf rounds them.
    for (int k = 0; k < 64; ++k) {
        const double x = (2 * k + 1) / 8.0;
        for (int prec = 0; prec <= 3; ++prec)
            ASSERT_EQ(fmt::fixed(x, 0, prec), c_text("%.*f", prec, x) + (prec == 0 ? "." : ""));
    }
}
