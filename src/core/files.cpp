#include "core/files.hpp"

#include <cstdio>
#include <fstream>

#include "core/errors.hpp"

namespace vorta {

void write_file_atomically(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw Fatal("Cannot create the file " + path);
        write(out);
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            throw Fatal("Cannot write the file " + path);
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw Fatal("Cannot replace the file " + path);
    }
}

void write_file_atomically(const std::string& path, const std::string& contents) {
    write_file_atomically(path, [&](std::ostream& out) { out << contents; });
}

}  // namespace vorta
