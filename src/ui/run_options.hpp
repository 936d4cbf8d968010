// The run options offered at start-up, with the way through the information
// pages, and the choice of a demonstration case.
#pragma once

#include <QWidget>

#include "ui/controls.hpp"

namespace vorta::ui {

// The run options, in the order of the dialog.
enum RunChoice : int { CONTINUE_RUN = 1, DEMONSTRATION = 2, DATA_INPUT = 3, INFORMATION = 4 };

inline constexpr int OPTIONS_OK = 1;
inline constexpr int OPTIONS_CHOICE = 1020;  // "Continue the Current Run" .. "About Program and Method"
inline constexpr int DEMO_OK = 1;
// The buttons of the demonstration cases 1 .. 5 in dialog 164.
inline constexpr int DEMO_BUTTONS[5] = {1005, 1006, 1023, 1069, 1090};

DialogTemplate run_options_template();
DialogTemplate demonstration_template();

// Shows the run options until the choice is to continue, to run a
// demonstration or to enter data; "About Program and Method" leads through
// "Type of Information" to a page and back, any number of times. Closing the
// dialog counts as no choice (0): the program ends.
int ask_run_option(QWidget* parent);
// The demonstration case 1 .. 5 chosen in dialog 164 (0 when it is closed).
int ask_demonstration_case(QWidget* parent);

}  // namespace vorta::ui
