#include "core/kit.hpp"

#include <signal.h>

#include <csignal>
#include <iostream>

#include "core/errors.hpp"
#include "core/run.hpp"

namespace vorta {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;  // SIGINT has arrived
extern "C" void on_interrupt(int) { g_interrupted = 1; }

}  // namespace

void poll_close(Run& r) {
    if (r.kit->close_requested()) throw Closed();
}

void ConsoleKit::catch_interrupt() {
    struct sigaction old {};
    if (sigaction(SIGINT, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    // Reads and writes go on after the handler; the next SIGINT takes the default action.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
}

bool ConsoleKit::close_requested() { return g_interrupted != 0; }

void ConsoleKit::text(int, int, std::string_view s) {
    if (!line_.empty()) line_ += ' ';
    line_ += s;
}

void ConsoleKit::end_line() {
    std::cout << line_ << '\n';
    std::cout.flush();
    line_.clear();
    message_.clear();
}

void ConsoleKit::message_box(std::string_view title, std::string_view text, int) {
    std::cerr << title << ": " << text << '\n';
}

// The message line is a panel line that the time loop rewrites every step and
// clears at every sample: the console prints a message once, until another
// message or another text line has been printed; a cleared line says nothing.
void ConsoleKit::log_message(std::string_view s) {
    if (s.find_first_not_of(' ') == std::string_view::npos || s == message_) return;
    message_ = s;
    std::cout << s << '\n';
}

void RecordingKit::text(int x, int y, std::string_view s) {
    calls.push_back({"text", x, y, 0, "", std::string(s)});
}
void RecordingKit::clear_window() { calls.push_back({"clear", 0, 0, 0, "", ""}); }
void RecordingKit::message_box(std::string_view title, std::string_view text, int icon) {
    calls.push_back({"box", 0, 0, icon, std::string(title), std::string(text)});
}
void RecordingKit::log_message(std::string_view s) { calls.push_back({"log", 0, 0, 0, "", std::string(s)}); }
bool RecordingKit::close_requested() { return close_after_polls >= 0 && polls++ >= close_after_polls; }
void RecordingKit::cells_built() { calls.push_back({"cells", 0, 0, 0, "", ""}); }
void RecordingKit::output_done() { calls.push_back({"output", 0, 0, 0, "", ""}); }

std::string RecordingKit::line_at(int y) const {
    std::string out;
    for (const auto& c : calls)
        if (c.kind == "text" && c.y == y) {
            if (!out.empty()) out += ' ';
            out += c.text;
        }
    return out;
}

bool RecordingKit::has_text(std::string_view s) const {
    for (const auto& c : calls)
        if (c.kind == "text" && c.text.find(s) != std::string::npos) return true;
    return false;
}

const RecordingKit::Call* RecordingKit::last_box() const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->kind == "box") return &*it;
    return nullptr;
}

}  // namespace vorta
