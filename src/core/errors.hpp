// Exceptions that end a run.
#pragma once

#include <stdexcept>
#include <string>

namespace vorta {

// A fatal error: the text is exactly what the user sees on the error output.
// Only the mains catch it; they print it and exit with status 1.
class Fatal : public std::runtime_error {
public:
    explicit Fatal(const std::string& text) : std::runtime_error(text) {}
};

// The user closed the window: the program stops at once, without a message.
class Closed : public std::exception {
public:
    const char* what() const noexcept override { return "window closed"; }
};

}  // namespace vorta
