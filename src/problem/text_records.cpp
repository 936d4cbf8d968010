#include "problem/text_records.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"

namespace vorta {

namespace {

// Characters of a quoted text in a message before it is cut short.
constexpr std::size_t QUOTE_CHARS = 40;

// The items of a free-format record: separated by blanks, tabs or commas.
std::vector<std::string> items(const std::string& s, std::size_t want) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size() && out.size() < want) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
        if (i >= s.size()) break;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != ',') ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// A token without its leading plus sign and with the double-precision exponent
// letter D read as E.
std::string number_text(const std::string& token) {
    std::string t = token;
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    return t;
}

// What the range of a type is, for the out-of-range messages.
std::string range_of_integers() {
    return " (an integer lies between " + std::to_string(std::numeric_limits<int>::min()) + " and " +
           std::to_string(std::numeric_limits<int>::max()) + ")";
}
std::string range_of_reals() {
    return " (a real number is 0 or of a size between " + fmt::free(std::numeric_limits<float>::min()) + " and " +
           fmt::free(std::numeric_limits<float>::max()) + ")";
}

// Whether a number text that a double cannot hold is too large for it (rather
// than too close to 0): a positive exponent, or a non-zero digit before the point.
bool beyond_double(const std::string& t) {
    const std::size_t e = t.find_first_of("Ee");
    if (e != std::string::npos) return e + 1 < t.size() && t[e + 1] != '-';
    return t.find_first_of("123456789") < t.find('.');
}

}  // namespace

Parsed parse_integer(const std::string& token, int& v) {
    std::string t = token;
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return Parsed::not_a_number;
    const char* end = t.data() + t.size();
    auto r = std::from_chars(t.data(), end, v);
    if (r.ptr == end && r.ec == std::errc()) return Parsed::number;
    if (r.ptr == end && r.ec == std::errc::result_out_of_range) return Parsed::out_of_range;

    // A number written as a real (1e10) is out of range when its size is beyond
    // every integer, not a number of this kind otherwise (2.5, 1e-400).
    double x = 0;
    t = number_text(token);
    if (t.empty() || t[0] == 'E' || t[0] == 'e') return Parsed::not_a_number;
    end = t.data() + t.size();
    r = std::from_chars(t.data(), end, x);
    if (r.ptr != end) return Parsed::not_a_number;
    if (r.ec == std::errc::result_out_of_range) return beyond_double(t) ? Parsed::out_of_range : Parsed::not_a_number;
    const bool too_large = std::isfinite(x) && std::fabs(x) > static_cast<double>(std::numeric_limits<int>::max());
    return too_large ? Parsed::out_of_range : Parsed::not_a_number;
}

Parsed parse_real(const std::string& token, float& v) {
    const std::string t = number_text(token);
    if (t.empty() || t[0] == 'E' || t[0] == 'e') return Parsed::not_a_number;
    // Leading-point forms (".5", "-.5") are read by from_chars as they stand.
    const char* end = t.data() + t.size();
    auto r = std::from_chars(t.data(), end, v);
    if (r.ptr != end) return Parsed::not_a_number;
    if (r.ec == std::errc::result_out_of_range) return Parsed::out_of_range;
    return r.ec == std::errc() && std::isfinite(v) ? Parsed::number : Parsed::not_a_number;
}

std::string quoted_text(const std::string& s) {
    std::string t;
    for (unsigned char c : s) {
        if (t.size() >= QUOTE_CHARS) {
            t += "...";
            break;
        }
        if (c >= 0x20 && c < 0x7f) {
            t += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            t += code;
        }
    }
    return "\"" + t + "\"";
}

RecordReader::RecordReader(std::string path, std::string kind)
    : in_(path, std::ios::binary), path_(std::move(path)), kind_(std::move(kind)) {
    std::error_code ec;
    if (std::filesystem::is_directory(path_, ec))
        throw Fatal("Cannot open the " + kind_ + " " + path_ + ": it is a directory");
    if (!in_) throw Fatal("Cannot open the " + kind_ + " " + path_);
}

void RecordReader::fail(const std::string& text) const {
    throw Fatal(path_ + ", line " + std::to_string(line_no_) + ": " + text);
}

const std::string& RecordReader::line(const std::string& expected) {
    // Read at most MAX_LINE_CHARS + 1 characters, so that a binary file without
    // line ends is refused at its first line rather than read whole.
    ++line_no_;
    cur_.resize(MAX_LINE_CHARS + 2);
    in_.getline(cur_.data(), static_cast<std::streamsize>(cur_.size()));
    const std::streamsize got = in_.gcount();
    if (in_.fail() && got == 0) {
        cur_.clear();
        fail("the " + kind_ + " ends where " + expected + " was expected");
    }
    if (in_.fail())
        fail("the line is longer than " + std::to_string(MAX_LINE_CHARS) + " characters where " + expected +
             " was expected; a " + kind_ + " is a text file of short lines");
    cur_.resize(static_cast<std::size_t>(got) - (in_.eof() ? 0 : 1));  // without the line end
    if (!cur_.empty() && cur_.back() == '\r') cur_.pop_back();
    return cur_;
}

void RecordReader::skip(int n, const std::string& expected) {
    for (int k = 0; k < n; ++k) line(expected);
}

int RecordReader::integer(const std::string& expected) {
    auto it = items(line(expected), 1);
    int v = 0;
    const Parsed p = it.empty() ? Parsed::not_a_number : parse_integer(it[0], v);
    if (p == Parsed::out_of_range)
        fail(expected + " is out of range, found " + quoted_text(it[0]) + range_of_integers());
    if (p != Parsed::number)
        fail("expected " + expected + " (an integer), found " + quoted_text(it.empty() ? cur_ : it[0]));
    return v;
}

float RecordReader::real(const std::string& expected) {
    auto it = items(line(expected), 1);
    float v = 0;
    const Parsed p = it.empty() ? Parsed::not_a_number : parse_real(it[0], v);
    if (p == Parsed::out_of_range) fail(expected + " is out of range, found " + quoted_text(it[0]) + range_of_reals());
    if (p != Parsed::number)
        fail("expected " + expected + " (a number), found " + quoted_text(it.empty() ? cur_ : it[0]));
    return v;
}

std::pair<float, float> RecordReader::pair(const std::string& expected) {
    auto it = items(line(expected), 2);
    float x = 0, y = 0;
    const Parsed px = it.size() < 2 ? Parsed::not_a_number : parse_real(it[0], x);
    const Parsed py = it.size() < 2 ? Parsed::not_a_number : parse_real(it[1], y);
    if (px == Parsed::out_of_range || py == Parsed::out_of_range)
        fail(expected + " is out of range, found " + quoted_text(cur_) + range_of_reals());
    if (px != Parsed::number || py != Parsed::number)
        fail("expected " + expected + " (two numbers x , y), found " + quoted_text(cur_));
    return {x, y};
}

void RecordReader::within(const std::string& name, int v, int lo, int hi, const std::string& after) const {
    if (v < lo || v > hi)
        fail(name + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi) + after + ", found " +
             std::to_string(v));
}

void RecordReader::within(const std::string& name, float v, float lo, float hi, const std::string& after) const {
    if (!(v >= lo && v <= hi))
        fail(name + " must lie between " + fmt::free(lo) + " and " + fmt::free(hi) + after + ", found " + fmt::free(v));
}

}  // namespace vorta
