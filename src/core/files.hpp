// Writing run files safely, and the system's reason when a file operation fails.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace vorta {

// Writes `path` through a temporary file renamed over it, so that a crash
// never leaves a half-written file. Throws Fatal naming the file and the
// system's reason ("No space left on device") when it cannot be written; the
// old file, if any, is then left as it was.
void write_file_atomically(const std::string& path, const std::string& contents);
void write_file_atomically(const std::string& path, const std::function<void(std::ostream&)>& write);

// The path of file `name` in directory `dir` (the working directory when empty).
inline std::string in_directory(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

// The system's text for the error number err of a failed file operation, e.g.
// "No space left on device"; "unknown reason" when err is 0.
std::string system_reason(int err);

}  // namespace vorta
