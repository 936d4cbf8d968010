// Exceptions that end a run.
#pragma once

#include <new>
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

// Runs an allocation; a failed request stops the run with the program's
// message for it ("PROGRAM COULD NOT ALLOCATE ...").
template <class F>
void allocate_or_stop(const char* text, F&& f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        throw Fatal(text);
    }
}

}  // namespace vorta
