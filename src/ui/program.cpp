#include "ui/program.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/options.hpp"
#include "core/run.hpp"
#include "problem/setup.hpp"
#include "run/continue_run.hpp"
#include "run/new_run.hpp"
#include "run/time_step.hpp"
#include "ui/data_input.hpp"
#include "ui/kit_qt.hpp"
#include "ui/run_options.hpp"
#include "ui/run_window.hpp"

namespace vorta::ui {

namespace {

// How long the held window sleeps between two passes over its events [ms].
constexpr int HOLD_PAUSE_MS = 20;

// A new run state that keeps the options and talks to the window.
void fresh_run(Run& r, QtKit& kit) {
    const Options opt = r.opt;
    r = Run();
    r.opt = opt;
    r.kit = &kit;
    kit.attach(r);
}

// The set-up chain of a case: the problem data file and its summary, the
// grid, the molecules at zero time and the first restart files.
void set_up_case(Run& r, QtKit& kit, const CaseDescription& c) {
    prepare_problem(r, c);
    poll_close(r);
    build_and_initialise(r);
    kit.clear_window();
}

// The run options until a run is ready: true with a run set up or restored,
// false when the user closed the run options.
bool choose_and_prepare(Run& r, QtKit& kit, const ProgramOptions& o, bool& continued) {
    MainWindow& w = kit.window();
    for (bool first = true;; first = false) {
        const int choice = first && o.choice ? o.choice : ask_run_option(&w);
        switch (choice) {
        case CONTINUE_RUN:
            try {
                continue_run(r, std::cin, std::cout);
                r.kit = &kit;
                kit.attach(r);
                continued = true;
                return true;
            } catch (const Fatal& e) {
                // Nothing to continue from: say why and offer the run options again.
                fresh_run(r, kit);
                kit.message_box("Continue the Current Run",
                                std::string("The run cannot be continued: ") + e.what(), ICON_WARNING);
                if (o.choice) throw;
            }
            break;
        case DEMONSTRATION: {
            const int k = first && o.demo ? o.demo : ask_demonstration_case(&w);
            if (k < 1) break;
            set_up_case(r, kit, read_case(demo_case_path(k)));
            continued = false;
            return true;
        }
        case DATA_INPUT: {
            // A case of the user's own, or a demonstration case modified.
            CaseDescription c;
            if (!enter_case_data(kit, r.opt, c)) break;
            set_up_case(r, kit, c);
            continued = false;
            return true;
        }
        default:
            return false;
        }
    }
}

}  // namespace

std::string missing_display() {
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    if (!env("QT_QPA_PLATFORM").empty() || !env("WAYLAND_DISPLAY").empty()) return "";
    const std::string display = env("DISPLAY");
    if (display.empty()) return "no display (DISPLAY is not set)";

    // A local X display ":N" or ":N.S" answers on its socket.
    if (display[0] != ':' && display.rfind("unix:", 0) != 0) return "";
    const std::size_t colon = display.find(':');
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return "";
    const std::string path = "/tmp/.X11-unix/X" + number;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return "";
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok ? "" : "no display (the X display " + display + " does not answer)";
}

int run_program(const ProgramOptions& o) {
    // The main window of the screen preset, titled, at its place.
    const WindowPreset preset = window_preset(o.preset ? o.preset : screen_size().width());
    MainWindow window(preset);
    window.open();
    QtKit kit(window);
    kit.set_unattended(o.unattended);
    QCoreApplication::processEvents();

    Run run;
    run.kit = &kit;
    kit.attach(run);
    try {
        run.clock.IWMODE = 1;
        read_options(run.opt, kit);
        bool continued = false;
        if (!choose_and_prepare(run, kit, o, continued)) return 0;

        // The panels, and for a continued run its displays at once.
        RunWindow rw(kit, run);
        rw.layout();
        if (continued) rw.draw_continued();

        // The time loop owns the program: one pass over the window's events per step.
        kit.reset_poll_gap();
        long long steps = 0;
        for (;;) {
            if (o.steps >= 0 && steps >= o.steps) break;
            if (time_step(run).finished) break;
            ++steps;
        }
        if (o.report_poll_gap)
            std::cout << "largest gap between two event polls: " << fmt::fixed(kit.longest_poll_gap() * 1000, 0, 1)
                      << " ms over " << kit.polls() << " polls" << std::endl;
        if (o.hold) {
            std::cout << PROGRAM_NAME << ": " << steps << " time steps done; the window stays open until it is closed"
                      << std::endl;
            while (!window.close_requested()) {
                QCoreApplication::processEvents();
                if (auto e = window.take_event()) rw.handle(*e);
                std::this_thread::sleep_for(std::chrono::milliseconds(HOLD_PAUSE_MS));
            }
        }
    } catch (const Closed&) {
        // The window was closed: the run ends at once, the last restart files stay as they are.
        return 0;
    } catch (const Fatal& e) {
        std::cerr << e.what() << '\n';
        if (!o.unattended) QMessageBox::critical(&window, QStringLiteral("VORTA"), QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

}  // namespace vorta::ui
