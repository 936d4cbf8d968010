#include "core/options.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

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

bool parse(std::istream& in, Options& o) {
    // Free format: values separated by blanks, commas or line ends; anything
    // after the fifth value is not read.
    std::vector<std::string> tok;
    std::string line;
    while (tok.size() < 5 && std::getline(in, line)) {
        for (char& c : line)
            if (c == ',' || c == '\t' || c == '\r') c = ' ';
        std::istringstream s(line);
        std::string t;
        while (tok.size() < 5 && s >> t) tok.push_back(t);
    }
    if (tok.size() < 5) return false;
    Options v;
    if (!to_int(tok[0], v.IUNITS) || !to_real(tok[1], v.PCTO2) || !to_real(tok[2], v.PCTN2) ||
        !to_real(tok[3], v.PCTO) || !to_int(tok[4], v.KHCELL))
        return false;
    if (v.IUNITS < 1 || v.IUNITS > 2 || v.KHCELL < 1) return false;
    if (v.PCTO2 < 0 || v.PCTN2 < 0 || v.PCTO < 0) return false;
    o = v;
    return true;
}

}  // namespace

bool read_options(Options& o, const std::string& path) {
    {
        std::ifstream in(path);
        if (in && parse(in, o)) return true;
    }
    o = Options{};
    std::ostringstream line;
    line << ' ' << o.IUNITS << ' ' << o.PCTO2 << ' ' << o.PCTN2 << ' ' << o.PCTO << ' ' << o.KHCELL << '\n';
    write_file_atomically(path, line.str());
    return false;
}

}  // namespace vorta
