// The windowed program from start-up to the end of the run: the main window of
// the screen preset, the options file, the run options with the information
// pages, the set-up of a new run or the restored run, the panels and the time
// loop that owns the program.
#pragma once

#include <string>

namespace vorta::ui {

// What the command line preselects (scripts, screenshots and benchmarks).
struct ProgramOptions {
    int choice = 0;             // run option taken without asking (0: ask; 1 continue, 2 demonstration)
    int demo = 0;               // demonstration case 1..5 taken without asking (0: ask)
    int preset = 0;             // screen preset 800, 1024 or 1280 (0: from the screen width)
    long long steps = -1;       // time steps to run (< 0: until the time limit or the window is closed)
    bool hold = false;          // after the steps keep the window open until it is closed
    bool unattended = false;    // message boxes go to standard error and wait for nobody
    bool report_poll_gap = false;  // at the end, print the longest time between two event polls
};

// The program name that opens its own lines on the standard output.
inline constexpr const char* PROGRAM_NAME = "vorta";

// Runs the program in the working directory; a QApplication must exist.
// Returns the exit status: 0 after a normal end or a closed window, 1 after a
// fatal error (its text on standard error and in a message box).
int run_program(const ProgramOptions& o);

// Why no window can be opened here ("" when a display is available): no
// DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, or an X display whose local
// socket does not answer.
std::string missing_display();

}  // namespace vorta::ui
