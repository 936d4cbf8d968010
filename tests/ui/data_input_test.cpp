// The data input dialogs driven as a user would: fields filled, buttons
// clicked. A case entered in the window must be the case of the equivalent case
// file, in metric and in US units; a modified demonstration case changes only
// what was changed; bad entries are told and asked again.
#include "ui/data_input.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <filesystem>
#include <map>

#include "core/errors.hpp"
#include "problem/polyline.hpp"
#include "ui/kit_qt.hpp"
#include "ui/ui_support.hpp"

using namespace vorta;
using namespace vorta::ui;

namespace {

// The kit of the tests: message boxes are kept instead of shown.
struct TestKit : QtKit {
    using QtKit::QtKit;
    std::vector<std::string> boxes;
    void message_box(std::string_view title, std::string_view text, int) override {
        boxes.push_back(std::string(title) + ": " + std::string(text));
    }
};

using Action = std::function<void(QWidget*)>;

// Answers the dialogs by their captions: the next action queued for a caption,
// or "OK" with the values shown. A dialog still open after the time limit is
// closed, so that a broken sequence ends instead of hanging.
class User {
public:
    std::map<std::string, std::deque<Action>> script;
    std::vector<std::string> seen;  // captions in the order the dialogs came

    explicit User(int limit_ms = 30000) {
        if (std::getenv("VORTA_SCREENSHOT_DIR")) limit_ms *= 10;  // each picture takes a second
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this, limit_ms] { tick(limit_ms); });
        timer_.start(10);
    }
    void then(const std::string& caption, Action a) { script[caption].push_back(std::move(a)); }

private:
    // The same dialog this many times in a row: the sequence is broken.
    static constexpr std::ptrdiff_t REPEATS_BROKEN = 20;

    // A modal dialog is answered each time it is shown (closing it hides it);
    // the stream dialog each time its "OK" is not selected.
    void tick(int limit_ms) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && t->windowTitle() == "Stream Properties") w = t;
        if (!w || !w->isVisible()) return;
        auto* d = dynamic_cast<ModalDialog*>(w);
        if (d && d->controls().has(STREAM_OK) && d->controls().get_radio(STREAM_OK) == 1) return;
        const bool looping = seen.size() > REPEATS_BROKEN &&
                             std::all_of(seen.end() - REPEATS_BROKEN, seen.end(),
                                         [&](const std::string& c) { return c == w->windowTitle().toStdString(); });
        if (clock_.elapsed() > limit_ms || looping) {
            if (auto* q = qobject_cast<QDialog*>(w)) q->reject();
            w->hide();
            return;
        }
        const std::string caption = w->windowTitle().toStdString();
        seen.push_back(caption);
        if (d) picture(w, caption);
        auto& q = script[caption];
        if (q.empty()) {
            accept(w);
        } else {
            Action a = std::move(q.front());
            q.pop_front();
            a(w);
        }
    }

    // Under scripts/screenshots-data-input: the dialog as it is answered, and the screen behind it.
    static void picture(QWidget* w, const std::string& caption) {
        static const char* dir = std::getenv("VORTA_SCREENSHOT_DIR");
        static int n = 0;
        if (!dir) return;
        QApplication::processEvents();
        QString name = QString::fromStdString(caption).replace(' ', '_');
        const QString stem = QString("%1/%2_%3").arg(dir).arg(++n, 3, 10, QChar('0')).arg(name);
        w->grab().save(stem + ".png");
        const std::string screen = "import -window root " + (stem + "_screen.png").toStdString();
        if (std::system(screen.c_str()) != 0) std::fprintf(stderr, "could not take %s\n", screen.c_str());
    }

public:
    static void accept(QWidget* w) {
        if (auto* d = dynamic_cast<ModalDialog*>(w)) {
            if (d->controls().has(STREAM_OK)) {
                d->controls().button(STREAM_OK)->setChecked(true);
            } else {
                d->controls().button(DATA_OK)->click();
            }
        } else if (auto* f = qobject_cast<QDialog*>(w)) {
            f->reject();
        }
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
};

// An action: fields set, radio buttons selected, then "OK".
Action fill(std::vector<std::pair<int, std::string>> fields, std::vector<int> radios = {}) {
    return [fields, radios](QWidget* w) {
        auto* d = dynamic_cast<ModalDialog*>(w);
        QVERIFY(d);
        for (const auto& [id, text] : fields) {
            if (auto* e = qobject_cast<QLineEdit*>(d->controls().widget(id)))
                e->setText(QString::fromStdString(text));
            else
                d->controls().set_integer(id, std::stoi(text));
        }
        for (int id : radios) d->controls().button(id)->setChecked(true);
        User::accept(w);
    };
}
Action choose(int id) { return fill({}, {id}); }
// The file dialog: the file chosen.
Action pick_file(const std::string& path) {
    return [path](QWidget* w) {
        auto* f = qobject_cast<QFileDialog*>(w);
        QVERIFY(f);
        // The path typed into the name field, as a user would: choosing it in
        // the list would depend on the directory listing, filled in the background.
        auto* name = f->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setText(QString::fromStdString(path));
        static_cast<QDialog*>(f)->accept();
    };
}

std::string demo(int k) { return std::string(VORTA_SOURCE_DIR) + "/data/VODEMO" + std::to_string(k) + ".DAT"; }
std::string feet(double metres) {
    std::ostringstream o;
    o << std::setprecision(9) << metres / 0.3048;
    return o.str();
}

// New data for demonstration case 1 (the half cylinder) typed in metres.
void type_half_cylinder(User& u) {
    u.then("Create or Modify Data", choose(DATA_NEW));
    u.then("SET THE COMPUTER MEMORY", fill({{MEMORY_MB, "9.0"}}));
    u.then("Flow Symmetry", choose(SYM_ABOUT_AXIS));
    u.then("Working Section Size", fill({{WS_XMIN, "-0.045"}, {WS_XMAX, "0.075"}, {WS_YMAX, "0.06"}}));
    u.then("Set Initial Point", fill({{POINT_X, "0.015"}, {POINT_Y, "0"}}));
    u.then("Segment Type", choose(SEG_ANTICLOCKWISE));
    u.then("Arc Data", fill({{ARC_X, "-0.015"}, {ARC_Y, "0.0"}, {ARC_XC, "0"}, {ARC_YC, "0"}}));
    u.then("Surface Properties", fill({{WALL_T, "300.0"}}, {WALL_SET_T}));
    u.then("Stream Properties", fill({{STREAM_N, "1.4067E21"}, {STREAM_T, "200.0"}, {STREAM_U, "793.7"}}));
}

struct Session {
    MainWindow window{window_preset(1280)};
    TestKit kit{window};
    Options opt;
    CaseDescription c;
    bool entered = false;
    Session() {
        if (std::getenv("VORTA_SCREENSHOT_DIR")) window.open();
    }
    void run() { entered = enter_case_data(kit, opt, c); }
};

bool near(float a, float b) { return std::fabs(a - b) <= 2e-6f * std::max(std::fabs(a), std::fabs(b)) + 1e-12f; }

}  // namespace

class DataInputTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        std::filesystem::current_path(dir_->path().toStdString());
    }

    // The case typed in metres is demonstration case 1, and is saved as a case file that reads back the same.
    void new_case_equals_its_case_file() {
        Session s;
        User u;
        type_half_cylinder(u);
        s.run();
        QVERIFY(s.entered);
        QVERIFY(s.kit.boxes.empty());
        QVERIFY(s.c == read_case(demo(1)));
        QVERIFY(read_case(SAVED_CASE_FILE) == s.c);
        const std::vector<std::string> order = {
            "Create or Modify Data", "SET THE COMPUTER MEMORY", "Two-Dimensional or Axi-Symmetric", "Flow Symmetry",
            "Working Section Size", "Number of Surfaces", "Surface Definition", "Set Initial Point", "Segment Type",
            "Arc Data", "Surface Properties", "Stream Properties", "The Data Set is Complete"};
        QVERIFY(u.seen == order);
    }

    // "Review and/or Correct the Data" starts the dialogs again from the data just
    // entered (not from a demonstration case); only what is changed then changes.
    void review_starts_from_what_was_entered() {
        Session s;
        User u;
        u.then("The Data Set is Complete", choose(DONE_REVIEW));
        type_half_cylinder(u);
        u.then("SET THE COMPUTER MEMORY", fill({{MEMORY_MB, "7.5"}}));
        s.run();
        QVERIFY(s.entered);
        QVERIFY(s.kit.boxes.empty());
        CaseDescription d = read_case(demo(1));
        d.memory_mb = 7.5f;
        QVERIFY(s.c == d);
        QCOMPARE(std::count(u.seen.begin(), u.seen.end(), "Create or Modify Data"), std::ptrdiff_t(1));
        QCOMPARE(std::count(u.seen.begin(), u.seen.end(), "The Data Set is Complete"), std::ptrdiff_t(2));
    }

    // The same case typed in feet, degrees F, per cubic foot and ft/s.
    void us_units_are_stored_in_metric() {
        Session s;
        s.opt.IUNITS = 2;
        User u;
        u.then("Create or Modify Data", choose(DATA_NEW));
        u.then("SET THE COMPUTER MEMORY", fill({{MEMORY_MB, "9.0"}}));
        u.then("Flow Symmetry", choose(SYM_ABOUT_AXIS));
        u.then("Working Section Size", fill({{WS_XMIN, feet(-0.045)}, {WS_XMAX, feet(0.075)}, {WS_YMAX, feet(0.06)}}));
        u.then("Set Initial Point", fill({{POINT_X, feet(0.015)}, {POINT_Y, "0"}}));
        u.then("Segment Type", choose(SEG_ANTICLOCKWISE));
        u.then("Arc Data", fill({{ARC_X, feet(-0.015)}, {ARC_Y, "0"}, {ARC_XC, "0"}, {ARC_YC, "0"}}));
        u.then("Surface Properties", fill({{WALL_T, "80.6"}}, {WALL_SET_T}));  // 300 K
        u.then("Stream Properties", fill({{STREAM_N, std::to_string(1.4067e21 * 0.02831685)},
                                          {STREAM_T, "-99.4"},  // 200 K
                                          {STREAM_U, feet(793.7)}}));
        s.run();
        QVERIFY(s.entered);
        const CaseDescription d = read_case(demo(1));
        QVERIFY(near(s.c.XMIN, d.XMIN) && near(s.c.XMAX, d.XMAX) && s.c.YMIN == 0.0f && near(s.c.YMAX, d.YMAX));
        QCOMPARE(s.c.surfaces.size(), std::size_t(1));
        const Segment &g = s.c.surfaces[0].segments.at(0), &h = d.surfaces[0].segments[0];
        QVERIFY2(g.type == -2 && near(g.xs, h.xs) && near(g.xe, h.xe) && g.ys == 0.0f && g.ye == 0.0f,
                 (std::to_string(g.xs) + " " + std::to_string(g.xe) + " " + std::to_string(g.ys)).c_str());
        QVERIFY(near(s.c.surfaces[0].temperature_code, 300.0f));
        QVERIFY(near(s.c.SND, d.SND) && near(s.c.STMP, d.STMP) && near(s.c.SVX, d.SVX) && s.c.SVY == 0.0f);
        QVERIFY(std::equal(s.c.sides, s.c.sides + 4, d.sides));
    }

    // Modifying demonstration case 3: only the memory and the stream temperature change.
    void modifying_a_demonstration_changes_only_what_was_changed() {
        Session s;
        User u;
        u.then("Choose the Demonstration Case", choose(DEMO_CHOICE + 2));
        u.then("SET THE COMPUTER MEMORY", fill({{MEMORY_MB, "4.5"}}));
        u.then("Stream Properties", fill({{STREAM_T, "250"}}));
        s.run();
        QVERIFY(s.entered);
        QVERIFY(s.kit.boxes.empty());
        CaseDescription d = read_case(demo(3));
        d.memory_mb = 4.5f;
        d.STMP = 250.0f;
        QVERIFY(s.c == d);
    }

    // A changed surface count turns the data into new data, with its message.
    void a_changed_surface_count_turns_to_new() {
        Session s;
        User u;
        u.then("Number of Surfaces", fill({{NSURF_SPIN, "0"}}));
        s.run();
        QVERIFY(s.entered);
        QCOMPARE(s.kit.boxes.size(), std::size_t(1));
        QCOMPARE(s.kit.boxes[0],
                 std::string("Data Status must Change: from Modify to New due to the Altered Number of Surfaces"));
        QVERIFY(s.c.surfaces.empty());
        QCOMPARE(s.c.STMP, 300.0f);  // the template's stream, no longer the demonstration's
    }

    // A surface read from a polyline file, in either order of its points.
    void polyline_in_both_orders() {
        const std::string file = std::string(VORTA_FIXTURES) + "/polyline_diamond.dat";
        for (bool reverse : {false, true}) {
            Session s;
            User u;
            u.then("Create or Modify Data", choose(DATA_NEW));
            u.then("Surface Definition", fill({{NSEG_SPIN, "4"}}, {SEG_POLYLINE}));
            u.then("Load Data File", pick_file(file));
            u.then("Forward or Reverse Order of Points", choose(reverse ? ORDER_REVERSE : ORDER_RETAIN));
            s.run();
            QVERIFY(s.entered);
            QCOMPARE(s.c.surfaces.size(), std::size_t(1));
            CaseSurface want = polyline_surface(read_polyline(file, 4), reverse);
            want.temperature_code = 300.0f;
            QVERIFY(s.c.surfaces[0] == want);
        }
    }

    // Each bad entry is told and asked again; the case that results is the good one.
    void bad_entries_are_told_and_asked_again() {
        std::filesystem::path here = std::filesystem::current_path();
        auto write = [&](const char* name, const char* text) {
            std::ofstream(here / name) << text;
            return (here / name).string();
        };
        const std::string short_file = write("SHORT.DAT", "0.015 0\n0 0.015\n");
        const std::string bad_file = write("BAD.DAT", "0.015 0\n0 zero\n-0.015 0\n");
        struct Row {
            const char* name;
            std::function<void(User&)> bad;  // queued before the good entries
            std::string message;
        };
        const Row rows[] = {
            {"word in a number field", [](User& u) { u.then("SET THE COMPUTER MEMORY", fill({{MEMORY_MB, "lots"}})); },
             "Data Error: The number of megabytes must be a number, found \"lots\"."},
            {"maximum below minimum",
             [](User& u) { u.then("Working Section Size", fill({{WS_XMIN, "0.1"}, {WS_XMAX, "-0.1"}})); },
             "Data Error: The maximum x coordinate must exceed the minimum x coordinate."},
            {"point outside the section",
             [](User& u) { u.then("Set Initial Point", fill({{POINT_X, "0.5"}, {POINT_Y, "0"}})); },
             "Data Error: The point (0.5, 0) metres lies outside the working section."},
            {"arc ends on two circles",
             [](User& u) { u.then("Arc Data", fill({{ARC_X, "-0.02"}, {ARC_Y, "0"}, {ARC_XC, "0"}, {ARC_YC, "0"}})); },
             "Data Error: Invalid arc data. Try again."},
            {"surface that does not close",
             [](User& u) {
                 u.then("Set Initial Point", fill({{POINT_X, "0.01"}, {POINT_Y, "0.01"}}));
                 u.then("Segment Type", choose(SEG_LINE));
                 u.then("Final Point", fill({{POINT_X, "0.02"}, {POINT_Y, "0.02"}}));
             },
             "Data Error: Surface 1 is neither closed nor open with both ends on the boundary of the working "
             "section: it starts at (0.01, 0.01) metres and ends at (0.02, 0.02) metres. Enter the surface again."},
            {"short polyline file",
             [&](User& u) {
                 u.then("Surface Definition", fill({{NSEG_SPIN, "2"}}, {SEG_POLYLINE}));
                 u.then("Load Data File", pick_file(short_file));
             },
             "Data Error: " + short_file + ", line 3: the polyline file ends where point 3 of 3 was expected"},
            {"bad polyline line",
             [&](User& u) {
                 u.then("Surface Definition", fill({{NSEG_SPIN, "2"}}, {SEG_POLYLINE}));
                 u.then("Load Data File", pick_file(bad_file));
             },
             "Data Error: " + bad_file + ", line 2: expected point 2 of 3 (two numbers x , y), found \"0 zero\""},
            {"stream temperature below zero",
             [](User& u) { u.then("Stream Properties", fill({{STREAM_T, "-5"}})); },
             "Data Error: The temperature must lie between 0.01 and 1e+05 K, found -5 K."},
        };
        for (const Row& r : rows) {
            Session s;
            User u;
            r.bad(u);
            type_half_cylinder(u);
            // The surface asked again is a new surface of one arc.
            u.then("Surface Definition", fill({{NSEG_SPIN, "1"}}, {SEG_TYPED}));
            s.run();
            QVERIFY2(s.entered, r.name);
            const std::string got = r.name + std::string(": ") + (s.kit.boxes.empty() ? "" : s.kit.boxes[0]);
            QVERIFY2(s.kit.boxes.size() == 1, got.c_str());
            QVERIFY2(s.kit.boxes[0] == r.message, got.c_str());
            QVERIFY2(s.c == read_case(demo(1)), r.name);
        }
    }

    // Closing a dialog ends the data input without a case and without a file.
    void closing_a_dialog_gives_no_case() {
        Session s;
        User u;
        u.then("Working Section Size", [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        s.run();
        QVERIFY(!s.entered);
        QVERIFY(!std::filesystem::exists(SAVED_CASE_FILE));
    }

    // The estimates for the stream of demonstration case 1 against kinetic theory: the
    // mean free path of variable hard spheres, 1/(sqrt(2) pi d^2 n) with d = 4.17E-10 m
    // at 273 K and omega = 0.74 (nitrogen), 0.854 mm; the speed of sound of a
    // diatomic gas of 28.8 amu, 284.3 m/s.
    void stream_estimates_of_the_half_cylinder() {
        const StreamEstimates e = stream_estimates(Options(), 1.4067e21, 200.0, 793.7, 0.0);
        QVERIFY2(std::fabs(e.mean_free_path / 0.854e-3 - 1) < 0.03, std::to_string(e.mean_free_path).c_str());
        QVERIFY(std::fabs(e.mach - 793.7 / 284.3) < 0.005);
        QVERIFY(e.reynolds > 0);
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

VORTA_UI_TEST_MAIN(DataInputTest)
#include "data_input_test.moc"
