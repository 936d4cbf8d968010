// The kit of the windowed program: the solver's texts, message boxes and
// event poll on the Qt main window.
#pragma once

#include <QRgb>
#include <chrono>
#include <string>
#include <string_view>

#include "core/kit.hpp"
#include "ui/window.hpp"

namespace vorta::ui {

// What the run-time window does with the events of a time step; installed once
// the panels are laid out. Until then the poll only watches for a close request.
class StepEvents {
public:
    virtual ~StepEvents() = default;
    // A mouse press or an exposure taken from the queue.
    virtual void handle(const WindowEvent& e) = 0;
    // Compares every panel control with its remembered value and acts on changes.
    virtual void poll_panels() = 0;
    // The flow time has advanced: refresh the progressive log and the forces.
    virtual void step_started() = 0;
    // The message line of the progressive log.
    virtual void log_message(std::string_view s) = 0;
    // An output step is done: redraw the displays.
    virtual void output_done() = 0;
};

class QtKit : public Kit {
public:
    explicit QtKit(MainWindow& w) : window_(w) {}

    MainWindow& window() { return window_; }
    // The run whose cell structure the window shows when the cells are built.
    void attach(Run& r) { run_ = &r; }
    // From now on the poll hands presses and exposures to `e` and runs its
    // panel poll; a message line written before goes to it at once.
    void set_step_events(StepEvents* e);
    // Unattended (scripts, screenshots): message boxes are written to standard
    // error as "TITLE: TEXT" instead of waiting for a click.
    void set_unattended(bool on) { unattended_ = on; }

    // Kit
    void text(int x, int y, std::string_view s) override;
    int text_width(std::string_view s) const override;
    void clear_window() override;
    void message_box(std::string_view title, std::string_view text, int icon) override;
    void log_message(std::string_view s) override;
    bool close_requested() override;
    void step_started() override;
    void cells_built() override;
    void output_done() override;

    // Text colours (the 16 text colours) of the texts that follow.
    void set_text_colours(int foreground, int background);
    // Clears a rectangle of the window [window units] to the text background.
    void clear_rect(int X0, int Y0, int X1, int Y1);

    // The longest time between two passes over the window's events since the
    // last reset [seconds], and the number of passes.
    double longest_poll_gap() const { return longest_gap_; }
    long long polls() const { return polls_; }
    void reset_poll_gap();

private:
    MainWindow& window_;
    Run* run_ = nullptr;
    StepEvents* events_ = nullptr;
    bool unattended_ = false;
    QRgb foreground_ = text_colour(TEXT_BLACK), background_ = text_colour(TEXT_WHITE);
    std::string message_;  // the log's message line until the panels exist
    std::chrono::steady_clock::time_point last_poll_{};
    double longest_gap_ = 0;
    long long polls_ = 0;
};

// Message box icon of a kit icon code: 1 critical, 3 warning, 4 information.
int message_box_icon(int icon);

}  // namespace vorta::ui
