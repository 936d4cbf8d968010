#include "core/options.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/constants.hpp"
#include "core/files.hpp"

namespace vorta {

namespace {

// One value of a free-format list: the whole token must be the number (read
// in the C locale whatever the window toolkit set).
bool to_int(std::string_view t, int& v) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && res.ec == std::errc() && res.ptr == t.data() + t.size();
}

bool to_real(std::string t, float& v) {
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'E';  // double-precision exponent letter
    std::string_view u = t;
    if (!u.empty() && u[0] == '+') u.remove_prefix(1);
    auto res = std::from_chars(u.data(), u.data() + u.size(), v);
    return !u.empty() && res.ec == std::errc() && res.ptr == u.data() + u.size() && std::isfinite(v);
}

// A value of the file and the line it stands on.
struct Token {
    std::string text;
    int line = 0;
};

// Reads the five options into o; returns "" when they can be taken, else the reason why not.
std::string parse(std::istream& in, Options& o) {
    // Free format: values separated by blanks, commas or line ends; anything
    // after the fifth value is not read.
    std::vector<Token> tok;
    std::string line;
    for (int n = 1; tok.size() < 5 && std::getline(in, line); ++n) {
        for (char& c : line)
            if (c == ',' || c == '\t' || c == '\r') c = ' ';
        std::istringstream s(line);
        std::string t;
        while (tok.size() < 5 && s >> t) tok.push_back({t, n});
    }

    // Each value in its range, in the order of the file.
    const std::string expected[5] = {
        "the units, 1 (metric) or 2 (US engineering)", "the percentage of O2 (a number of at least 0)",
        "the percentage of N2 (a number of at least 0)", "the percentage of O (a number of at least 0)",
        "the divisor of the height of the surface cells (a whole number from 1 to " + std::to_string(MAX_KHCELL) +
            ")"};
    Options v;
    float* pct[3] = {&v.PCTO2, &v.PCTN2, &v.PCTO};
    for (std::size_t k = 0; k < 5; ++k) {
        if (k >= tok.size())
            return "The file ends after " + std::to_string(k) + " of its 5 values, where " + expected[k] +
                   " was expected.";
        const std::string& t = tok[k].text;
        bool ok = k == 0   ? to_int(t, v.IUNITS) && v.IUNITS >= 1 && v.IUNITS <= 2
                  : k == 4 ? to_int(t, v.KHCELL) && v.KHCELL >= 1 && v.KHCELL <= MAX_KHCELL
                           : to_real(t, *pct[k - 1]) && *pct[k - 1] >= 0.0f;
        if (!ok) return "Line " + std::to_string(tok[k].line) + ": expected " + expected[k] + ", found \"" + t + "\".";
    }

    // The air of the gas presets is made of the three.
    float sum = v.PCTO2 + v.PCTN2 + v.PCTO;
    if (!(std::fabs(sum - 100.0f) <= PERCENT_SUM_TOL)) {
        std::ostringstream s;
        s << "The percentages of O2, N2 and O add up to " << sum << ", not 100.";
        return s.str();
    }
    o = v;
    return "";
}

}  // namespace

bool read_options(Options& o, Kit& kit, const std::string& path) {
    // A file that exists but cannot be taken as it stands is replaced with a warning;
    // a missing one is made silently, as at the first run in a directory.
    std::string why;
    {
        errno = 0;
        std::ifstream in(path);
        if (in) {
            why = parse(in, o);
            if (why.empty()) return true;
        } else if (errno != ENOENT) {
            why = system_reason(errno) + ".";
        }
    }
    o = Options{};
    std::ostringstream line;
    line << ' ' << o.IUNITS << ' ' << o.PCTO2 << ' ' << o.PCTN2 << ' ' << o.PCTO << ' ' << o.KHCELL << '\n';
    write_file_atomically(path, line.str());
    if (!why.empty())
        kit.message_box("Options Warning", path + " could not be read: defaults written. " + why, ICON_WARNING);
    return false;
}

}  // namespace vorta
