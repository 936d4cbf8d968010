// Writing run files safely.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace vorta {

// Writes `path` through a temporary file renamed over it, so that a crash
// never leaves a half-written file. Throws Fatal when the file cannot be written.
void write_file_atomically(const std::string& path, const std::string& contents);
void write_file_atomically(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace vorta
