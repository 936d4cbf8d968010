/*
 * Compares the text of the number formatters with literal strings, blanks included, since the
 * fixed-width forms must fill their field exactly. A number too wide for its field becomes a row
 * of asterisks, never a longer text. The free form has no width and is checked by reading it back.
 */
#include <gtest/gtest.h>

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
