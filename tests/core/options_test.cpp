#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/options.hpp"
#include "support/fixtures.hpp"

using vorta::Options;
using vorta::read_options;
namespace test = vorta::test;

namespace {

// The five values of a written options line.
Options parse_line(const std::string& text) {
    std::istringstream s(text);
    Options o;
    s >> o.IUNITS >> o.PCTO2 >> o.PCTN2 >> o.PCTO >> o.KHCELL;
    EXPECT_TRUE(s) << text;
    return o;
}

void expect_defaults(const Options& o) {
    EXPECT_EQ(o.IUNITS, 1);
    EXPECT_EQ(o.PCTO2, 20.0f);
    EXPECT_EQ(o.PCTN2, 80.0f);
    EXPECT_EQ(o.PCTO, 0.0f);
    EXPECT_EQ(o.KHCELL, 1);
}

}  // namespace

TEST(OptionsFile, UnreadableFilesGiveDefaultsWrittenBackAsOneLine) {
    struct Case { const char* name; const char* contents; };  // contents null: no file
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"four values", "2 21.0 79.0 0.0\n"},
        {"garbage", "units metric\n"},
        {"real where an integer belongs", "1 20.0 80.0 0.0 2.5\n"},
        {"real units", "2.0 20.0 80.0 0.0 1\n"},
        {"trailing letters", "1 20.0 80.0 0.0 2x\n"},
        {"unknown units", "3 20.0 80.0 0.0 1\n"},
        {"divisor zero", "1 20.0 80.0 0.0 0\n"},
        {"negative percentage", "1 -20.0 80.0 0.0 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.contents) test::write_text("VORTA.CFG", c.contents);
        Options o;
        o.IUNITS = 2;
        o.KHCELL = 7;
        EXPECT_FALSE(read_options(o));
        expect_defaults(o);
        std::string text = test::read_text("VORTA.CFG");
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
        expect_defaults(parse_line(text));
        // The rewritten file now reads as it stands.
        Options again;
        EXPECT_TRUE(read_options(again));
        expect_defaults(again);
    }
}

TEST(OptionsFile, ValidFilesAreReadAndLeftAlone) {
    struct Case { const char* contents; Options want; };
    const Case cases[] = {
        {"2 21.0 78.0 1.0 3\n", {2, 21.0f, 78.0f, 1.0f, 3}},
        {"  1, 20.5, 79.5, 0.0001, 2\n", {1, 20.5f, 79.5f, 0.0001f, 2}},  // commas
        {"1\n25.\n75.0E0\n0.0D0\n+4\n", {1, 25.0f, 75.0f, 0.0f, 4}},      // one value a line
        {"2 2.1e1 7.8e1 0 1 extra words\n", {2, 21.0f, 78.0f, 0.0f, 1}},  // rest not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        test::TempDir dir;
        test::write_text("VORTA.CFG", c.contents);
        Options o;
        EXPECT_TRUE(read_options(o));
        EXPECT_EQ(o.IUNITS, c.want.IUNITS);
        EXPECT_EQ(o.PCTO2, c.want.PCTO2);
        EXPECT_EQ(o.PCTN2, c.want.PCTN2);
        EXPECT_EQ(o.PCTO, c.want.PCTO);
        EXPECT_EQ(o.KHCELL, c.want.KHCELL);
        EXPECT_EQ(test::read_text("VORTA.CFG"), c.contents);
    }
}
