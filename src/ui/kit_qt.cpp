#include "ui/kit_qt.hpp"

#include <QCoreApplication>
#include <QMessageBox>
#include <iostream>

#include "core/run.hpp"
#include "ui/displays.hpp"

namespace vorta::ui {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

int message_box_icon(int icon) {
    switch (icon) {
    case ICON_ERROR: return QMessageBox::Critical;
    case ICON_WARNING: return QMessageBox::Warning;
    case ICON_INFO: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

void QtKit::text(int x, int y, std::string_view s) { window_.draw_text(x, y, qs(s), foreground_, background_); }

int QtKit::text_width(std::string_view s) const { return window_.text_width_units(qs(s)); }

void QtKit::clear_window() { window_.clear(); }

void QtKit::message_box(std::string_view title, std::string_view text, int icon) {
    if (unattended_) {
        std::cerr << title << ": " << text << std::endl;
        return;
    }
    QMessageBox box(static_cast<QMessageBox::Icon>(message_box_icon(icon)), qs(title), qs(text), QMessageBox::Ok,
                    &window_);
    box.exec();
}

void QtKit::log_message(std::string_view s) {
    if (events_)
        events_->log_message(s);
    else
        message_.assign(s);
}

// One pass over the window's events, then at most one queued press or exposure
// for the run-time window and its panel poll. A close request goes before any
// queued event: the run ends at once.
bool QtKit::close_requested() {
    const auto now = std::chrono::steady_clock::now();
    if (polls_ > 0) longest_gap_ = std::max(longest_gap_, std::chrono::duration<double>(now - last_poll_).count());
    ++polls_;
    QCoreApplication::processEvents();
    last_poll_ = std::chrono::steady_clock::now();
    if (window_.close_requested()) return true;
    if (!events_) {
        // During the set-up the backing image holds everything drawn: presses
        // and exposures ask for nothing.
        window_.take_event();
        return false;
    }
    if (auto e = window_.take_event()) events_->handle(*e);
    events_->poll_panels();
    return false;
}

void QtKit::set_step_events(StepEvents* e) {
    events_ = e;
    if (events_ && !message_.empty()) events_->log_message(message_);
}

void QtKit::reset_poll_gap() {
    longest_gap_ = 0;
    polls_ = 0;
}

void QtKit::step_started() {
    if (events_) events_->step_started();
}

void QtKit::cells_built() {
    if (run_) draw_cell_structure(window_, *run_);
}

void QtKit::output_done() {
    if (events_) events_->output_done();
}

void QtKit::set_text_colours(int foreground, int background) {
    foreground_ = text_colour(foreground);
    background_ = text_colour(background);
}

void QtKit::clear_rect(int X0, int Y0, int X1, int Y1) { window_.fill_units_rect(X0, Y0, X1, Y1, background_); }

}  // namespace vorta::ui
