// The platform layer as the solver sees it: texts in the main window, message
// boxes, one event poll, and notices of finished phases. The solver never
// includes a user-interface header; it talks to the window only through Kit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorta {

struct Run;

// Message box icon codes of the toolkit.
enum BoxIcon : int { ICON_ERROR = 1, ICON_WARNING = 3, ICON_INFO = 4 };

class Kit {
public:
    virtual ~Kit() = default;
    // A text at window position (x, y) in window units (0..10000, y from the top).
    virtual void text(int x, int y, std::string_view s) = 0;
    // Ends the line of texts that were drawn at one y position.
    virtual void end_line() {}
    // Width of a text in window units.
    virtual int text_width(std::string_view s) const { return 60 * static_cast<int>(s.size()); }
    // Clears the main window's graphics area.
    virtual void clear_window() {}
    // A modal message box with one OK button; returns when it is dismissed.
    virtual void message_box(std::string_view title, std::string_view text, int icon) = 0;
    // The message line of the progressive log panel.
    virtual void log_message(std::string_view s) = 0;
    // Takes at most one pending window event; true when it was a close request.
    virtual bool close_requested() { return false; }
    // A time step has begun: the flow time has advanced and the window has been
    // polled (the window refreshes its progressive log and forces).
    virtual void step_started() {}
    // The cell structure is built (the window shows it).
    virtual void cells_built() {}
    // An output step is done (the window redraws its displays).
    virtual void output_done() {}
};

// vorta-batch: each text line to standard output, message boxes to standard
// error; Ctrl-C (SIGINT) stands for closing the window.
class ConsoleKit : public Kit {
public:
    void text(int x, int y, std::string_view s) override;
    void end_line() override;
    void message_box(std::string_view title, std::string_view text, int icon) override;
    void log_message(std::string_view s) override;
    // True once SIGINT has arrived after catch_interrupt.
    bool close_requested() override;
    // From now on SIGINT is a close request, taken at the next poll; a second
    // SIGINT ends the program at once. A SIGINT that the caller ignores (as a
    // shell does for a job it starts in the background) stays ignored.
    static void catch_interrupt();

private:
    std::string line_;
    std::string message_;  // the log message printed last, if nothing was printed since
};

// Tests: keeps every call.
class RecordingKit : public Kit {
public:
    struct Call {
        std::string kind;   // "text", "box", "log", "clear", "cells", "output"
        int x = 0, y = 0, icon = 0;
        std::string title, text;
    };
    void text(int x, int y, std::string_view s) override;
    void clear_window() override;
    void message_box(std::string_view title, std::string_view text, int icon) override;
    void log_message(std::string_view s) override;
    bool close_requested() override;
    void cells_built() override;
    void output_done() override;

    // Texts drawn at row y joined by single blanks, in drawing order.
    std::string line_at(int y) const;
    // True when some text call contains s.
    bool has_text(std::string_view s) const;
    const Call* last_box() const;

    std::vector<Call> calls;
    int close_after_polls = -1;  // >= 0: report a close request at that poll
    int polls = 0;
};

// A kit that draws nothing: the default of a run that has no window.
class NullKit : public Kit {
public:
    static NullKit& instance() {
        static NullKit k;
        return k;
    }
    void text(int, int, std::string_view) override {}
    void message_box(std::string_view, std::string_view, int) override {}
    void log_message(std::string_view) override {}
};

// Takes one pending window event; throws Closed when it was a close request.
// Long phases of the set-up call it between their parts.
void poll_close(Run& r);

}  // namespace vorta
