#include "problem/text_records.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/errors.hpp"

namespace vorta {

namespace {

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

std::string quoted(const std::string& s) {
    std::string t = s.size() > 40 ? s.substr(0, 40) + "..." : s;
    return "\"" + t + "\"";
}

}  // namespace

bool parse_integer(const std::string& token, int& v) {
    std::string t = token;
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool parse_real(const std::string& token, float& v) {
    std::string t = token;
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';  // double-precision exponent letter
    if (t.empty() || t[0] == 'E' || t[0] == 'e') return false;
    // Leading-point forms (".5", "-.5") are read by from_chars as they stand.
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}

RecordReader::RecordReader(std::string path, std::string kind)
    : in_(path), path_(std::move(path)), kind_(std::move(kind)) {
    if (!in_) throw Fatal("Cannot open the " + kind_ + " " + path_);
}

void RecordReader::fail(const std::string& text) const {
    throw Fatal(path_ + ", line " + std::to_string(line_no_) + ": " + text);
}

const std::string& RecordReader::line(const std::string& expected) {
    if (!std::getline(in_, cur_)) {
        ++line_no_;
        fail("the " + kind_ + " ends where " + expected + " was expected");
    }
    ++line_no_;
    if (!cur_.empty() && cur_.back() == '\r') cur_.pop_back();
    return cur_;
}

void RecordReader::skip(int n, const std::string& expected) {
    for (int k = 0; k < n; ++k) line(expected);
}

int RecordReader::integer(const std::string& expected) {
    auto it = items(line(expected), 1);
    int v = 0;
    if (it.empty() || !parse_integer(it[0], v))
        fail("expected " + expected + " (an integer), found " + quoted(it.empty() ? cur_ : it[0]));
    return v;
}

float RecordReader::real(const std::string& expected) {
    auto it = items(line(expected), 1);
    float v = 0;
    if (it.empty() || !parse_real(it[0], v))
        fail("expected " + expected + " (a number), found " + quoted(it.empty() ? cur_ : it[0]));
    return v;
}

std::pair<float, float> RecordReader::pair(const std::string& expected) {
    auto it = items(line(expected), 2);
    float x = 0, y = 0;
    if (it.size() < 2 || !parse_real(it[0], x) || !parse_real(it[1], y))
        fail("expected " + expected + " (two numbers x , y), found " + quoted(cur_));
    return {x, y};
}

}  // namespace vorta
