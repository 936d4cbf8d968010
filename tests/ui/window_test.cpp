#include "ui/window.hpp"

#include <QMouseEvent>

#include "ui/ui_support.hpp"

using namespace vorta::ui;

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    // The preset changes at exactly 1000 and 1100 pixels.
    void presets_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("centred");
        QTest::newRow("640") << 640 << 800 << 792 << 570 << 50 << false;
        QTest::newRow("999") << 999 << 800 << 792 << 570 << 50 << false;
        QTest::newRow("1000") << 1000 << 1024 << 1020 << 718 << 150 << false;
        QTest::newRow("1099") << 1099 << 1024 << 1020 << 718 << 150 << false;
        QTest::newRow("1100") << 1100 << 1280 << 1020 << 715 << 100 << true;
        QTest::newRow("2560") << 2560 << 1280 << 1020 << 715 << 100 << true;
    }
    void presets() {
        QFETCH(int, screen);
        QFETCH(int, preset);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, offset);
        QFETCH(bool, centred);
        const WindowPreset p = window_preset(screen);
        QCOMPARE(static_cast<int>(p.preset), preset);
        QCOMPARE(p.width, width);
        QCOMPARE(p.height, height);
        QCOMPARE(p.dialog_offset, offset);
        QCOMPARE(p.centred, centred);
    }

    // Window units, areas and the backing image of the client area.
    void units_and_areas() {
        MainWindow w(window_preset(1280));
        QCOMPARE(w.size(), QSize(1020, 715));
        QCOMPARE(w.backing().size(), QSize(1020, 715));
        QCOMPARE(w.backing().format(), QImage::Format_RGB32);
        QCOMPARE(w.to_pixels(5000, 10000), QPoint(510, 715));
        QCOMPARE(w.units_x(510), 5000);
        // The flow display is window units x 5000..10000, y 4000..9000.
        QCOMPARE(w.area_rect(FLOW_AREA), QRect(QPoint(510, 286), QPoint(1019, 643)));
        QCOMPARE(w.area_rect(SURFACE_AREA), QRect(QPoint(0, 286), QPoint(509, 714)));
        QCOMPARE(w.area_rect(history_area(PRESET_1280)).top(), 0);
        MainWindow small(window_preset(800));
        QCOMPARE(small.area_rect(history_area(PRESET_800)), QRect(QPoint(396, 0), QPoint(605, 113)));
    }

    // Presses (double clicks too) are queued in window units; a close request
    // is remembered and the window stays open.
    void events_are_queued() {
        MainWindow w(window_preset(1280));
        w.open();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        while (w.take_event()) {
        }
        QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(510, 358));
        QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(102, 72));
        auto e = w.take_event();
        QVERIFY(e && e->kind == WindowEvent::press);
        QCOMPARE(e->button, 3);
        QCOMPARE(e->x, 5000);
        QCOMPARE(e->y, 5007);
        // The double click reaches the window as a double-click event: a press all the same.
        int presses = 0;
        while (auto f = w.take_event()) presses += f->kind == WindowEvent::press && f->button == 1 && f->x == 1000;
        QVERIFY(presses >= 1);
        QVERIFY(!w.close_requested());
        w.close();
        QVERIFY(w.close_requested());
        QVERIFY(w.isVisible());
    }
};

VORTA_UI_TEST_MAIN(WindowTest)
#include "window_test.moc"
