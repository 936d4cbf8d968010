// Reading a text file record by record, as the case files and the problem data
// file are read: one value (or one pair) from the front of each line, the rest
// of the line ignored, and a clear error naming the file, the line and what
// was expected when a line is missing or does not hold a number.
#pragma once

#include <fstream>
#include <string>
#include <utility>

namespace vorta {

class RecordReader {
public:
    // Opens `path`; throws Fatal when it cannot be opened. `kind` names the
    // file in messages ("case file", "problem data file").
    RecordReader(std::string path, std::string kind);

    // The next line; throws Fatal at the end of the file.
    const std::string& line(const std::string& expected);
    // Skips n label lines (they must exist).
    void skip(int n, const std::string& expected);
    // The first item of the next line as an integer or a real.
    int integer(const std::string& expected);
    float real(const std::string& expected);
    // The first two items of the next line ("x , y" or "x y").
    std::pair<float, float> pair(const std::string& expected);

    int line_number() const { return line_no_; }
    const std::string& path() const { return path_; }
    // Throws Fatal with "<file>, line <n>: <text>".
    [[noreturn]] void fail(const std::string& text) const;

private:
    std::ifstream in_;
    std::string path_, kind_, cur_;
    int line_no_ = 0;
};

// Parses a whole token as a number in free format (1, -2.5, 1.E10, 3.0D-5);
// false when it is not one.
bool parse_integer(const std::string& token, int& v);
bool parse_real(const std::string& token, float& v);

}  // namespace vorta
