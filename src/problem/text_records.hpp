// Reading a text file record by record, as the case files and the problem data
// file are read: one value (or one pair) from the front of each line, the rest
// of the line ignored, and a clear error naming the file, the line and what
// was expected when a line is missing, does not hold a number or holds one
// outside the range the program accepts.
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

    // The next line; throws Fatal at the end of the file or when the line is
    // longer than any line of a text data file.
    const std::string& line(const std::string& expected);
    // Skips n label lines (they must exist).
    void skip(int n, const std::string& expected);
    // The first item of the next line as an integer or a real; a number too
    // large for its type is reported as out of range.
    int integer(const std::string& expected);
    float real(const std::string& expected);
    // The first two items of the next line ("x , y" or "x y").
    std::pair<float, float> pair(const std::string& expected);

    // Throws "<file>, line <n>: <name> must lie between <lo> and <hi><after>, found <v>"
    // unless lo <= v <= hi; `after` gives the unit or where the limits come from.
    void within(const std::string& name, int v, int lo, int hi, const std::string& after = "") const;
    void within(const std::string& name, float v, float lo, float hi, const std::string& after = "") const;

    int line_number() const { return line_no_; }
    const std::string& path() const { return path_; }
    // Throws Fatal with "<file>, line <n>: <text>".
    [[noreturn]] void fail(const std::string& text) const;

private:
    std::ifstream in_;
    std::string path_, kind_, cur_;
    int line_no_ = 0;
};

// How a token reads as a number.
enum class Parsed { number, not_a_number, out_of_range };
// Parses a whole token as a number in free format (1, -2.5, 1.E10, 3.0D-5). A
// number beyond the type (1e10 for an integer, 1e308 for a real) is out of range.
Parsed parse_integer(const std::string& token, int& v);
Parsed parse_real(const std::string& token, float& v);

// A text quoted for a message: short, with bytes that are not printable shown
// as \xNN, so that a binary file echoes nothing raw to the terminal.
std::string quoted_text(const std::string& s);

}  // namespace vorta
