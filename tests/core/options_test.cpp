/*
 * Checks both outcomes of read_options on VORTA.CFG: a file that is accepted gives true, its own
 * values and no message box, and otherwise the result is false and the defaults are used and
 * written to the file. Each test runs a table of cases, with a new TempDir, Options and
 * RecordingKit for each row. The rejected cases go round twice: the file written by the first read
 * is parsed here and then given to read_options again, which must accept it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/kit.hpp"
#include "core/options.hpp"
#include "support/fixtures.hpp"

using vorta::Options;
using vorta::read_options;
using vorta::RecordingKit;
namespace test = vorta::test;

namespace {

// The five values of a written options line.
Options parse_line(const std::string& text) {
    // Plain stream extraction, independent of read_options, so the written line is checked by a
    // second reader. Fewer than five readable values fail the check below; text after the fifth
    // goes unnoticed.
    std::istringstream s(text);
    Options o;
    s >> o.IUNITS >> o.PCTO2 >> o.PCTN2 >> o.PCTO >> o.KHCELL;
    EXPECT_TRUE(s) << text;
    return o;
}

// These percentages add up to 20 + 80 + 0 = 100, so the defaults pass the sum check when the
// rewritten file is read back.
void expect_defaults(const Options& o) {
    EXPECT_EQ(o.IUNITS, 1);
    EXPECT_EQ(o.PCTO2, 20.0f);
    EXPECT_EQ(o.PCTN2, 80.0f);
    EXPECT_EQ(o.PCTO, 0.0f);
    EXPECT_EQ(o.KHCELL, 1);
}

}  // namespace

// A file that cannot be taken as it stands is replaced by the defaults, and a
// warning box says so, with the line and what was expected; a missing file is
// made without a word.
TEST(OptionsFile, UnreadableFilesGiveDefaultsWrittenBackAsOneLine) {
    struct Case {
        const char* name;
        const char* contents;  // null: no file
        const char* reason;    // the end of the warning; null: no warning
        // The fixture row has null contents and still gets a file. The null default lets the other
        // rows stop after three values.
        const char* fixture = nullptr;  // the file is this one of tests/fixtures instead
    };
    // Two of the negative rows add up to 100 (-20 + 120 + 0 and 20 + 81 - 1), so only the sign can
    // reject them. In the third, 20 - 80 + 0 = -60 is wrong as well, and the sign is what must be
    // reported.
    const Case cases[] = {
        {"missing", nullptr, nullptr},
        {"empty", "",
         "The file ends after 0 of its 5 values, where the units, 1 (metric) or 2 (US engineering) was expected."},
        {"four values", "2 21.0 79.0 0.0\n",
         "The file ends after 4 of its 5 values, where the divisor of the height of the surface cells"},
        {"garbage", "units metric\n",
         "Line 1: expected the units, 1 (metric) or 2 (US engineering), found \"units\"."},
        {"real where an integer belongs", "1 20.0 80.0 0.0 2.5\n",
         "Line 1: expected the divisor of the height of the surface cells (a whole number from 1 to 1000), "
         "found \"2.5\"."},
        {"real units", "2.0 20.0 80.0 0.0 1\n", "found \"2.0\"."},
        {"trailing letters", "1 20.0 80.0 0.0 2x\n", "found \"2x\"."},
        {"unknown units", "3 20.0 80.0 0.0 1\n", "found \"3\"."},
        {"divisor zero", "1 20.0 80.0 0.0 0\n", "found \"0\"."},
        {"negative O2", "1 -20.0 120.0 0.0 1\n",
         "Line 1: expected the percentage of O2 (a number of at least 0), found \"-20.0\"."},
        {"negative N2 on its own line", "1 20.0\n-80.0 0.0 1\n",
         "Line 2: expected the percentage of N2 (a number of at least 0), found \"-80.0\"."},
        {"negative O", "1\n20\n81\n-1\n1\n",
         "Line 4: expected the percentage of O (a number of at least 0), found \"-1\"."},
        {"a word for O", "1 20.0 80.0 none 1\n",
         "Line 1: expected the percentage of O (a number of at least 0), found \"none\"."},
        {"percentages short of 100", "1 20.0 75.0 0.0 1\n",
         "The percentages of O2, N2 and O add up to 95, not 100."},
        {"percentages over 100", "1 21.0 79.0 0.5 1\n",
         "The percentages of O2, N2 and O add up to 100.5, not 100."},
        // The set-up writes the divisor as every surface's outermost layer factor.
        {"divisor beyond the layer factors", nullptr, "found \"9020\".", "options_divisor_9020.CFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.contents) test::write_text("VORTA.CFG", c.contents);
        if (c.fixture) test::write_text("VORTA.CFG", test::read_text(test::fixture(c.fixture)));
        Options o;
        // Neither 2 nor 7 is a default, so the check after the read fails if the caller's values
        // are left in place.
        o.IUNITS = 2;
        o.KHCELL = 7;
        RecordingKit kit;
        // A missing file also returns false, although it raises no warning.
        EXPECT_FALSE(read_options(o, kit));
        expect_defaults(o);
        if (c.reason) {
            ASSERT_NE(kit.last_box(), nullptr);
            EXPECT_EQ(kit.last_box()->icon, vorta::ICON_WARNING);
            const std::string& text = kit.last_box()->text;
            // A search backwards from position 0 can match only at the start, so 0 means that the
            // text begins with this sentence.
            EXPECT_EQ(text.rfind("VORTA.CFG could not be read: defaults written. ", 0), 0u) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        } else {
            EXPECT_EQ(kit.last_box(), nullptr);
        }
        std::string text = test::read_text("VORTA.CFG");
        // Must come before the next check: for an empty text, size() - 1 wraps round to npos,
        // which is also what find returns, and the two would compare equal.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
        expect_defaults(parse_line(text));
        // The rewritten file now reads as it stands.
        Options again;
        // A second kit, because the first may still hold the warning of the first read.
        RecordingKit quiet;
        EXPECT_TRUE(read_options(again, quiet));
        expect_defaults(again);
        EXPECT_EQ(quiet.last_box(), nullptr);
    }
}

TEST(OptionsFile, ValidFilesAreReadAndLeftAlone) {
    struct Case { const char* contents; Options want; };
    // The sum is not compared exactly: 20.5 + 79.5 + 0.0001 = 100.0001 is accepted, while 100.5 is
    // refused in the test above.
    const Case cases[] = {
        {"2 21.0 78.0 1.0 3\n", {2, 21.0f, 78.0f, 1.0f, 3}},
        {"  1, 20.5, 79.5, 0.0001, 2\n", {1, 20.5f, 79.5f, 0.0001f, 2}},  // commas
        {"1\n25.\n75.0E0\n0.0D0\n+4\n", {1, 25.0f, 75.0f, 0.0f, 4}},      // one value a line
        {"2 2.1e1 7.9e1 0 1 extra words\n", {2, 21.0f, 79.0f, 0.0f, 1}},  // rest not read
        {"1 20.9 78.1 0.9 1\n", {1, 20.9f, 78.1f, 0.9f, 1}},               // 99.9: rounded to one decimal
        {"1 20 80 0 1000\n", {1, 20.0f, 80.0f, 0.0f, 1000}},               // the largest divisor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        test::TempDir dir;
        test::write_text("VORTA.CFG", c.contents);
        Options o;
        RecordingKit kit;
        EXPECT_TRUE(read_options(o, kit));
        EXPECT_EQ(kit.last_box(), nullptr);
        EXPECT_EQ(o.IUNITS, c.want.IUNITS);
        EXPECT_EQ(o.PCTO2, c.want.PCTO2);
        EXPECT_EQ(o.PCTN2, c.want.PCTN2);
        EXPECT_EQ(o.PCTO, c.want.PCTO);
        EXPECT_EQ(o.KHCELL, c.want.KHCELL);
        // An accepted file keeps its commas, line breaks, exponents and trailing words; nothing is
        // rewritten in the one-line form.
        EXPECT_EQ(test::read_text("VORTA.CFG"), c.contents);
    }
}
