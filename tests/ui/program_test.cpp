#include "ui/program.hpp"

#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/information.hpp"
#include "ui/run_options.hpp"
#include "ui/ui_support.hpp"

using namespace vorta::ui;

namespace {

// Answers the modal dialogs that open one after another: each answer selects
// a radio button (by the id of any button of its group and the position) and
// presses the button with id `button`. Records the captions it answered.
// A dialog that no answer is left for is rejected after a few seconds.
class DialogScript {
public:
    struct Answer {
        int group_id = 0, position = 0, button = 1;
    };
    explicit DialogScript(std::deque<Answer> answers) : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start(20);
        clock_.start();
    }
    std::vector<std::string> captions;

private:
    void step() {
        auto* d = dynamic_cast<ModalDialog*>(QApplication::activeModalWidget());
        // A dialog is marked once answered: the next one may live at the same address.
        if (!d || d->property("answered").toBool()) {
            if (clock_.elapsed() > 5000)
                if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget())) m->reject();
            return;
        }
        if (answers_.empty()) return;
        d->setProperty("answered", true);
        clock_.restart();
        const Answer a = answers_.front();
        answers_.pop_front();
        captions.push_back(d->windowTitle().toStdString());
        if (a.group_id) d->controls().set_radio(a.group_id, a.position);
        d->done(a.button);
    }
    std::deque<Answer> answers_;
    QTimer timer_;
    QElapsedTimer clock_;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void init() {
        // Every test in an empty working directory of its own.
        const std::string d = dir_.path().toStdString() + "/" + QTest::currentTestFunction();
        std::filesystem::create_directories(d);
        std::filesystem::current_path(d);
    }

    // The information pages any number of times, then a demonstration.
    void run_options_loop_through_the_information_pages() {
        QWidget parent;
        DialogScript script({
            {OPTIONS_CHOICE, INFORMATION, OPTIONS_OK},
            {INFO_CHOICE, 2, INFO_OK},
            {0, 0, INFO_OK},
            {OPTIONS_CHOICE, INFORMATION, OPTIONS_OK},
            {INFO_CHOICE, 4, INFO_OK},
            {0, 0, INFO_OK},
            {OPTIONS_CHOICE, INFORMATION, OPTIONS_OK},
            {INFO_CHOICE, 1, INFO_OK},
            {0, 0, INFO_OK},
            {OPTIONS_CHOICE, DEMONSTRATION, OPTIONS_OK},
        });
        QCOMPARE(ask_run_option(&parent), static_cast<int>(DEMONSTRATION));
        const std::vector<std::string> expected = {
            "Run Options", "Type of Information", "Frequently Asked Questions about the DSMC Method",
            "Run Options", "Type of Information", "Frequently Asked Questions about the VORTA Program",
            "Run Options", "Type of Information", "The DSMC Method", "Run Options"};
        QCOMPARE(script.captions, expected);
    }

    // The demonstration case is the position of its button.
    void demonstration_case_choice() {
        QWidget parent;
        DialogScript script({{DEMO_BUTTONS[0], 3, DEMO_OK}});
        QCOMPARE(ask_demonstration_case(&parent), 3);
    }

    // Without an options file the defaults are written; the run goes from a
    // demonstration to its restart files, and continues from them.
    void new_run_then_continued_run() {
        ProgramOptions o;
        o.choice = DEMONSTRATION;
        o.demo = 3;
        o.steps = 3;
        o.unattended = true;
        QCOMPARE(run_program(o), 0);
        QCOMPARE(QString::fromStdString(read_file("VORTA.CFG")).simplified(), QString("1 20 80 0 1"));
        for (const char* f : {"ZARND.DAT", "ZARND.TXT", "ZARNP.RES", "ZARNM.RES", "ZARNV.RES"})
            QVERIFY2(std::filesystem::exists(f), f);

        o.choice = CONTINUE_RUN;
        QCOMPARE(run_program(o), 0);
    }

    // An options file that cannot be read is replaced by the defaults; with
    // no restart files "continue" stops with the reason.
    void unreadable_options_and_nothing_to_continue() {
        std::ofstream("VORTA.CFG") << "1 20.0\n";
        ProgramOptions o;
        o.choice = CONTINUE_RUN;
        o.unattended = true;
        QCOMPARE(run_program(o), 1);
        QCOMPARE(QString::fromStdString(read_file("VORTA.CFG")).simplified(), QString("1 20 80 0 1"));
    }

    // Without a display the program says why.
    void missing_display_is_named() {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("WAYLAND_DISPLAY");
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        const std::string none = missing_display();
        qputenv("DISPLAY", ":7731");
        const std::string silent = missing_display();
        qputenv("QT_QPA_PLATFORM", platform);
        if (!display.isEmpty()) qputenv("DISPLAY", display);
        QCOMPARE(QString::fromStdString(none), QString("no display (DISPLAY is not set)"));
        QCOMPARE(QString::fromStdString(silent), QString("no display (the X display :7731 does not answer)"));
    }
};

VORTA_UI_TEST_MAIN(ProgramTest)
#include "program_test.moc"
