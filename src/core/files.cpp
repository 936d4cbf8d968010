#include "core/files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/errors.hpp"

namespace vorta {

std::string system_reason(int err) { return err != 0 ? std::strerror(err) : "unknown reason"; }

void write_file_atomically(const std::string& path, const std::function<void(std::ostream&)>& write) {
    // The new contents go to a temporary file beside the old one. The error
    // number is taken as soon as the stream reports the failure, before the
    // clean-up can change it.
    const std::string tmp = path + ".tmp";
    errno = 0;
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
        int err = errno;
        throw Fatal("Cannot create the file " + tmp + " (the new " + path + "): " + system_reason(err));
    }
    write(out);
    out.flush();
    if (out) out.close();
    if (!out) {
        int err = errno;
        out.close();
        std::remove(tmp.c_str());
        throw Fatal("Cannot write the file " + path + ": " + system_reason(err));
    }

    // The complete file takes the place of the old one.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        std::remove(tmp.c_str());
        throw Fatal("Cannot replace the file " + path + ": " + system_reason(err));
    }
}

void write_file_atomically(const std::string& path, const std::string& contents) {
    write_file_atomically(path, [&](std::ostream& out) { out << contents; });
}

}  // namespace vorta
