// The record reader's number tokens and quoted texts: a number beyond its type
// is out of range rather than no number, and a quoted text is short and shows
// every byte that is not printable as \xNN.
#include "problem/text_records.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace vorta;

TEST(NumberTokens, IntegersAndRealsInRangeOutOfRangeOrNoNumber) {
    // A token in real form counts as an integer only to report its size: "1e10" is beyond an int
    // and so out of range, while "1e3", which would fit, is no integer at all.
    struct Case {
        const char* token;
        // A real is held to the range of a float, not a double, so "1e308" is out of range; so is
        // "1e-50", too small for a float to tell from zero.
        Parsed as_integer, as_real;
    } cases[] = {
        {"42", Parsed::number, Parsed::number},
        {"+7", Parsed::number, Parsed::number},
        {"2147483647", Parsed::number, Parsed::number},
        {"2147483648", Parsed::out_of_range, Parsed::number},
        {"-10000000000", Parsed::out_of_range, Parsed::number},
        {"1e10", Parsed::out_of_range, Parsed::number},
        {"-2.5D9", Parsed::out_of_range, Parsed::number},
        {"1e400", Parsed::out_of_range, Parsed::out_of_range},
        {"1e308", Parsed::out_of_range, Parsed::out_of_range},
        {"1e-50", Parsed::not_a_number, Parsed::out_of_range},
        {"1e-400", Parsed::not_a_number, Parsed::out_of_range},
        {"20.5", Parsed::not_a_number, Parsed::number},
        {"1e3", Parsed::not_a_number, Parsed::number},
        {"3.0D-5", Parsed::not_a_number, Parsed::number},
        {".5", Parsed::not_a_number, Parsed::number},
        {"E5", Parsed::not_a_number, Parsed::not_a_number},
        {"inf", Parsed::not_a_number, Parsed::not_a_number},
        {"nan", Parsed::not_a_number, Parsed::not_a_number},
        {"12abc", Parsed::not_a_number, Parsed::not_a_number},
        {"", Parsed::not_a_number, Parsed::not_a_number},
    };
    // Only the outcome is compared here; the values stored in i and x are checked after the loop.
    for (const auto& k : cases) {
        int i = 0;
        float x = 0;
        EXPECT_EQ(parse_integer(k.token, i), k.as_integer) << "integer \"" << k.token << "\"";
        EXPECT_EQ(parse_real(k.token, x), k.as_real) << "real \"" << k.token << "\"";
    }
    int i = 0;
    float x = 0;
    ASSERT_EQ(parse_integer("-2147483648", i), Parsed::number);
    // Written as a difference because 2147483648, without its sign, is too large for an int
    // literal.
    EXPECT_EQ(i, -2147483647 - 1);
    ASSERT_EQ(parse_real("3.0D-5", x), Parsed::number);
    EXPECT_FLOAT_EQ(x, 3.0e-5f);
}

// The limit of 40 counts characters as shown, not bytes: a zero byte takes four, so 10 of 100
// appear, against 40 of 100 x's. The quotes and the dots come on top. The input with a leading
// zero byte is built with an explicit length, since a plain C string would end there.
TEST(QuotedText, ShortAndEveryUnprintableByteEscaped) {
    std::string ten_zero_bytes;  // 40 characters shown, then the text is cut
    for (int k = 0; k < 10; ++k) ten_zero_bytes += "\\x00";
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"warm", "\"warm\""},
        {std::string("\x00\x01", 2) + "ab\x7f\xff", "\"\\x00\\x01ab\\x7f\\xff\""},
        {"tab\there", "\"tab\\x09here\""},
        {std::string(100, 'x'), "\"" + std::string(40, 'x') + "...\""},
        {std::string(100, '\0'), "\"" + ten_zero_bytes + "...\""},
    };
    for (const auto& k : cases) EXPECT_EQ(quoted_text(k.text), k.shown);
}
