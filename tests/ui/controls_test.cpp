#include "ui/controls.hpp"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionButton>

#include "ui/ui_support.hpp"

using namespace vorta::ui;

namespace {

// A panel of every kind of control.
DialogTemplate sample_template() {
    return {900, "Sample", 120, 80,
            {
                {1, ControlKind::label, "Heading", 2, 2, 100, 9, BOLD},
                {10, ControlKind::radio, "First", 2, 12, 50, 9, GROUP_START},
                {11, ControlKind::radio, "Second", 2, 22, 50, 9},
                {12, ControlKind::radio, "", 2, 32, 10, 9, HIDDEN},
                {20, ControlKind::radio, "Linear", 60, 12, 40, 9, GROUP_START},
                {21, ControlKind::radio, "Log", 60, 22, 40, 9},
                {30, ControlKind::check, "Flow", 2, 42, 50, 9},
                {40, ControlKind::real, "1.0", 60, 42, 40, 11},
                {41, ControlKind::integer, "7", 60, 55, 40, 11},
                {42, ControlKind::spin, "1", 2, 55, 30, 11},
                {50, ControlKind::button, "OK", 40, 68, 40, 11, DEFAULT},
            }};
}

// Clicks a radio button or a check box on its indicator, as a user does.
void click_indicator(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Dialog units follow the window's font: 4 across a mean letter, 8 down a line.
    void dialog_units_match_the_layout() {
        const DialogUnits& d = dialog_units();
        QVERIFY(d.base_x >= 5 && d.base_x <= 6);
        QVERIFY(d.base_y >= 11 && d.base_y <= 13);
        DialogUnits fixed{6, 13};
        QCOMPARE(fixed.x(260), 390);
        QCOMPARE(fixed.y(99), 161);
    }

    // Every kind of control is read and set by its id; radio groups by the
    // position of the selected button.
    void controls_by_id() {
        QWidget parent;
        Panel p(&parent, sample_template());
        parent.resize(400, 300);
        parent.show();
        p.show_at(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        ControlSet& c = p.controls();
        QCOMPARE(p.id(), 900);
        QCOMPARE(c.get_radio(10), 0);
        c.set_radio(10, 3);  // the hidden neutral button
        QCOMPARE(c.get_radio(11), 3);
        click_indicator(c.button(11));
        QCOMPARE(c.get_radio(10), 2);
        QCOMPARE(c.get_radio(20), 0);  // its own group
        click_indicator(c.button(21));
        QCOMPARE(c.get_radio(20), 2);
        QCOMPARE(c.get_radio(10), 2);

        QVERIFY(!c.get_check(30));
        click_indicator(c.button(30));
        QVERIFY(c.get_check(30));

        QCOMPARE(c.get_real(40), 1.0);
        c.set_real(40, 0.000123456, 13, 4);
        QCOMPARE(c.get_text(40), std::string("0.1235E-03"));
        QVERIFY(std::abs(c.get_real(40) - 0.1235e-3) < 1e-12);
        auto* edit = qobject_cast<QLineEdit*>(c.widget(41));
        edit->clear();
        QTest::keyClicks(edit, "12x");
        QCOMPARE(c.get_integer(41), 12);  // the validator keeps out what is no digit
        edit->setText("");
        QVERIFY(!c.read_integer(41));

        // A spin takes any value typed; the program puts a wrong one right.
        auto* spin = qobject_cast<QSpinBox*>(c.widget(42));
        spin->selectAll();
        QTest::keyClicks(spin, "7");
        QCOMPARE(c.get_integer(42), 7);
        c.set_integer(42, 1);
        QCOMPARE(c.get_integer(42), 1);

        c.enable(40, false);
        QVERIFY(!c.enabled(40));
        QVERIFY(!c.widget(12)->isVisible());
        QCOMPARE(c.widget(10)->geometry().topLeft(),
                 QPoint(dialog_units().x(2), dialog_units().y(12)));
    }

    // A modal dialog ends with the id of the button that closed it.
    void modal_dialog_returns_the_button() {
        ModalDialog d(nullptr, sample_template());
        vorta::test::answer_next_modal([](QWidget* w) {
            auto* dlg = static_cast<ModalDialog*>(w);
            QTest::mouseClick(dlg->controls().button(50), Qt::LeftButton);
        });
        QCOMPARE(d.run_centred(), 50);
        QCOMPARE(d.windowTitle(), QString("Sample"));
    }
};

VORTA_UI_TEST_MAIN(ControlsTest)
#include "controls_test.moc"
