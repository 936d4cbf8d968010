#include "ui/kit_qt.hpp"

#include <QMessageBox>

#include "core/errors.hpp"
#include "core/run.hpp"
#include "ui/ui_support.hpp"

using namespace vorta::ui;

namespace {

// Counts what the poll hands on.
struct CountingEvents : StepEvents {
    int presses = 0, exposures = 0, polls = 0, steps = 0, outputs = 0;
    std::string message;
    void handle(const WindowEvent& e) override { (e.kind == WindowEvent::press ? presses : exposures)++; }
    void poll_panels() override { ++polls; }
    void step_started() override { ++steps; }
    void log_message(std::string_view s) override { message = s; }
    void output_done() override { ++outputs; }
};

}  // namespace

class KitQtTest : public QObject {
    Q_OBJECT
private slots:
    // The kit's icon codes are the critical, warning and information boxes.
    void message_boxes_carry_their_icon() {
        MainWindow w(window_preset(1280));
        QtKit kit(w);
        const int codes[3] = {vorta::ICON_ERROR, vorta::ICON_WARNING, vorta::ICON_INFO};
        const QMessageBox::Icon icons[3] = {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information};
        for (int i = 0; i < 3; ++i) {
            QMessageBox::Icon seen = QMessageBox::NoIcon;
            QString title, text;
            vorta::test::answer_next_modal([&](QWidget* m) {
                auto* box = qobject_cast<QMessageBox*>(m);
                QVERIFY(box);
                seen = box->icon();
                title = box->windowTitle();
                text = box->text();
                box->accept();
            });
            kit.message_box("Data Error", "Invalid arc data. Try again.", codes[i]);
            QCOMPARE(seen, icons[i]);
            QCOMPARE(title, QString("Data Error"));
            QCOMPARE(text, QString("Invalid arc data. Try again."));
        }
    }

    // Texts land in the backing image at their window position, widths in window units.
    void texts_in_window_units() {
        MainWindow w(window_preset(1280));
        QtKit kit(w);
        const int width = kit.text_width("Please wait.........");
        QVERIFY(width > 500 && width < 2500);
        kit.set_text_colours(TEXT_WHITE, TEXT_BLACK);
        kit.text(100, 2700, "Please wait.........");
        // The cell's bottom is at y 2700 (193 pixels); left at x 100 (10 pixels).
        QCOMPARE(QColor(w.backing().pixel(11, 191)), QColor(Qt::black));
        QCOMPARE(QColor(w.backing().pixel(11, 200)), QColor(Qt::white));
        kit.clear_rect(0, 0, 10000, 10000);
        QCOMPARE(QColor(w.backing().pixel(11, 191)), QColor(Qt::black));
    }

    // Before the panels exist the poll only watches for the close request;
    // afterwards it hands on one event per poll and runs the panel poll.
    // A close request goes before queued events and ends the run.
    void poll_takes_one_event() {
        MainWindow w(window_preset(1280));
        QtKit kit(w);
        vorta::Run r;
        r.kit = &kit;
        w.queue_event({WindowEvent::press, 1, 6000, 5000});
        QVERIFY(!kit.close_requested());
        kit.log_message("Flowfield and surface displays will commence at time");
        CountingEvents ev;
        kit.set_step_events(&ev);
        QCOMPARE(ev.message, std::string("Flowfield and surface displays will commence at time"));
        w.queue_event({WindowEvent::press, 1, 6000, 5000});
        w.queue_event({WindowEvent::expose, 0, 0, 0});
        QVERIFY(!kit.close_requested());
        QCOMPARE(ev.presses, 1);
        QCOMPARE(ev.exposures, 0);
        QCOMPARE(ev.polls, 1);
        w.queue_event({WindowEvent::press, 3, 6000, 5000});
        w.request_close();
        QVERIFY_THROWS_EXCEPTION(vorta::Closed, vorta::poll_close(r));
        QCOMPARE(ev.exposures, 0);
        QVERIFY(kit.polls() == 3);
        QVERIFY(kit.longest_poll_gap() >= 0);
    }
};

VORTA_UI_TEST_MAIN(KitQtTest)
#include "kit_qt_test.moc"
