#include "core/options.hpp"

#include <fstream>
#include <sstream>

#include "core/files.hpp"

namespace vorta {

namespace {

bool parse(std::istream& in, Options& o) {
    // Free format: values separated by blanks, commas or line ends.
    std::string all, line;
    while (std::getline(in, line)) all += line + ' ';
    for (char& c : all)
        if (c == ',') c = ' ';
    std::istringstream s(all);
    Options v;
    if (!(s >> v.IUNITS >> v.PCTO2 >> v.PCTN2 >> v.PCTO >> v.KHCELL)) return false;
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
