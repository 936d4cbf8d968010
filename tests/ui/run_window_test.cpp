#include "ui/run_window.hpp"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <filesystem>

#include "core/errors.hpp"
#include "problem/setup.hpp"
#include "run/new_run.hpp"
#include "run/time_step.hpp"
#include "ui/live_panels.hpp"
#include "ui/ui_support.hpp"

using namespace vorta;
using namespace vorta::ui;

namespace {

// Clicks a radio button or a check box on its indicator, as a user does.
void click_indicator(QAbstractButton* b) {
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Types a value into a spin as a user does: all of it selected, then the digits.
void type_into(QWidget* w, const QString& text) {
    auto* s = qobject_cast<QSpinBox*>(w);
    QVERIFY(s);
    s->selectAll();
    QTest::keyClicks(s, text);
    s->clearFocus();
}

// A run of demonstration case k set up in the working directory, with the
// window of a screen preset around it.
struct Fixture {
    MainWindow window;
    QtKit kit;
    Run run;
    std::unique_ptr<RunWindow> rw;
    Fixture(int preset, int demo) : window(window_preset(preset)), kit(window) {
        kit.set_unattended(true);
        window.open();
        run.kit = &kit;
        kit.attach(run);
        prepare_problem(run, read_case(demo_case_path(demo)));
        build_and_initialise(run);
        rw = std::make_unique<RunWindow>(kit, run);
        rw->layout();
    }
    // One step's pass over the window: events, then every panel control.
    void poll() { QVERIFY(!kit.close_requested()); }
};

}  // namespace

class RunWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        std::filesystem::current_path(dir_.path().toStdString());
    }

    // A press on the flow display is a point of the flow for each half shown:
    // the lower-half view mirrors about the top of the working section, the
    // full view about the axis below it.
    void press_to_flow_point_data() {
        QTest::addColumn<int>("half");
        QTest::addColumn<int>("Y");
        QTest::addColumn<float>("yp");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("inside");
        // Window: x -1..1, y -1..1 over window units 5000..10000, 9000..4000.
        QTest::newRow("upper") << 1 << 6500 << 0.0f << 1 << true;
        QTest::newRow("upper, below the section") << 1 << 8000 << -0.6f << 1 << false;
        QTest::newRow("lower") << 2 << 5500 << 0.6f << 2 << true;
        QTest::newRow("full, above the axis") << 3 << 5500 << 0.4f << 1 << true;
        QTest::newRow("full, below the axis") << 3 << 8000 << 0.6f << 3 << true;
    }
    void press_to_flow_point() {
        QFETCH(int, half);
        QFETCH(int, Y);
        QFETCH(float, yp);
        QFETCH(int, code);
        QFETCH(bool, inside);
        Run r;
        r.prob.XMIN = -0.5f, r.prob.XMAX = 0.5f, r.prob.YMIN = 0.0f, r.prob.YMAX = 1.0f;
        r.display.IHALF = half;
        const FlowView v{-1, 1, -1, 1, 1, nullptr};
        const FlowPoint p = flow_point_of_press(r, v, 7500, Y);
        QCOMPARE(p.x, 0.0f);
        QVERIFY(std::abs(p.yp - yp) < 1e-5f);
        QCOMPARE(p.code, code);
        QCOMPARE(p.inside, inside);
    }

    // Every kind of panel control reaches the run's settings at the next step:
    // radio groups, spins (an out-of-range value is put back), the output
    // button, on the large presets.
    void panel_controls_change_the_run() {
        Fixture f(1280, 1);
        RunPanels& p = f.rw->panels();
        vorta::Display& d = f.run.display;
        f.run.clock.NOUT = 1;  // the property panels are read once there are results

        // Units on panel 129: the force panel of the units is shown.
        click_indicator(p.units()->controls().button(UNITS_US));
        f.poll();
        QCOMPARE(d.IDUNITS, 2);
        QVERIFY(p.force(2)->isVisible() && !p.force(1)->isVisible());

        // Flow property and scale.
        click_indicator(p.flow().controls().button(FLOW_PROP + 11));
        click_indicator(p.flow().controls().button(FLOW_LOG));
        f.poll();
        QCOMPARE(d.IFPROP.value, 11);
        QCOMPARE(d.IFSCALE.value, 2);

        // The colour map spin: 3 is taken, 7 is put back to 3.
        type_into(p.flow().controls().widget(FLOW_CMAP), "3");
        f.poll();
        QCOMPARE(d.ICMAP.value, 3);
        type_into(p.flow().controls().widget(FLOW_CMAP), "7");
        f.poll();
        QCOMPARE(d.ICMAP.value, 3);
        QCOMPARE(p.flow().controls().get_integer(FLOW_CMAP), 3);

        // The one surface: its spin is disabled, and 2 typed into it is undone.
        QVERIFY(!p.surface()->controls().enabled(ui::SURF_SPIN));
        p.surface()->controls().set_integer(ui::SURF_SPIN, 2);
        f.poll();
        QCOMPARE(d.ISSURF.value, 1);
        QCOMPARE(p.surface()->controls().get_integer(ui::SURF_SPIN), 1);

        // Half shown on the force panel of the units, copied to the others.
        click_indicator(p.force(2)->controls().button(FORCE_HALF + 2));
        f.poll();
        QCOMPARE(d.IHALF, 3);
        QCOMPARE(p.force(1)->controls().get_radio(FORCE_HALF), 3);

        // Background, plot files and one set of output files.
        click_indicator(p.output().controls().button(OUT_WHITE));
        click_indicator(p.output().controls().button(OUT_TEC_ENABLED));
        click_indicator(p.output().controls().button(OUT_BUTTON));
        f.poll();
        QCOMPARE(d.IBGND.value, 2);
        QCOMPARE(d.ITECP, 2);
        QCOMPARE(d.NOUTF, 2);
        QCOMPARE(p.output().controls().get_radio(OUT_BUTTON), 2);
        QCOMPARE(p.output().controls().get_integer(OUT_NUMBER), 2);
    }

    // The VTK switch (a radio pair on the large presets, a check box on the
    // small one) sets IVTK, so that the next output writes ZARNFF.vtu or not,
    // and shows the run's setting when the panels are built.
    void vtk_switch_on_the_output_panel_data() {
        QTest::addColumn<int>("preset");
        QTest::newRow("1280") << 1280;
        QTest::newRow("800") << 800;
    }
    void vtk_switch_on_the_output_panel() {
        QFETCH(int, preset);
        Fixture f(preset, 1);
        const bool large = preset != 800;
        auto output_panel = [&]() -> ControlSet& { return f.rw->panels().output().controls(); };
        auto shown_on = [&] {
            return large ? output_panel().get_radio(OUT_VTK_DISABLED) == 2 : output_panel().get_check(OUT_VTK);
        };
        QVERIFY(!shown_on());
        for (bool on : {true, false}) {
            std::filesystem::remove("ZARNFF.vtu");
            click_indicator(output_panel().button(large ? (on ? OUT_VTK_ENABLED : OUT_VTK_DISABLED) : OUT_VTK));
            f.poll();
            QCOMPARE(f.run.display.IVTK, on ? 2 : 1);
            QCOMPARE(shown_on(), on);
            bool output = false;
            for (int k = 0; k < 10000 && !output; ++k) output = time_step(f.run).output;
            QVERIFY(output);
            QCOMPARE(std::filesystem::exists("ZARNFF.vtu"), on);
        }
        // A run with samples keeps its setting when the panels are built again.
        f.run.display.IVTK = 2;
        f.run.clock.NSAMPL = 1;
        f.rw->layout();
        QVERIFY(shown_on());
        f.poll();
        QCOMPARE(f.run.display.IVTK, 2);
    }

    // Small screens: units on the force panel; non-dimensional units need a
    // stream, and with none the choice is refused and the old one selected again.
    void small_screen_units_on_the_force_panel() {
        Fixture f(800, 1);
        RunPanels& p = f.rw->panels();
        QVERIFY(!p.units() && !p.point(1));
        QCOMPARE(p.force_ids(), (std::array<int, 3>{157, 158, 156}));
        click_indicator(p.force(1)->controls().button(FORCE_UNITS + 1));
        f.poll();
        QCOMPARE(f.run.display.IDUNITS, 2);
        QCOMPARE(p.force(2)->controls().get_radio(FORCE_UNITS), 2);

        f.run.stream.SSPEED = 0;
        click_indicator(p.force(2)->controls().button(FORCE_UNITS + 2));
        f.poll();
        QCOMPARE(f.run.display.IDUNITS, 2);
        QCOMPARE(p.force(2)->controls().get_radio(FORCE_UNITS), 2);
    }

    // The steps of a run refresh the log; a close request ends the run at the
    // next step with the restart files of the set-up left in place.
    void steps_refresh_the_log_and_a_close_ends_the_run() {
        Fixture f(1280, 1);
        for (int k = 0; k < 3; ++k) time_step(f.run);
        const QString shown = qobject_cast<QLineEdit*>(f.rw->panels().log().controls().widget(LOG_TFLOW))->text();
        // Seven significant digits of the flow time.
        const double t = f.run.clock.TFLOW;
        QVERIFY(t > 0 && std::abs(shown.toDouble() - t) <= 1e-6 * t);
        QVERIFY(f.rw->panels().log().controls().get_text(LOG_MESSAGE).find("will commence at time") !=
                std::string::npos);
        const auto restart_time = std::filesystem::last_write_time("ZARNV.RES");
        f.window.close();
        QVERIFY_THROWS_EXCEPTION(Closed, time_step(f.run));
        QVERIFY(std::filesystem::last_write_time("ZARNV.RES") == restart_time);
    }
};

VORTA_UI_TEST_MAIN(RunWindowTest)
#include "run_window_test.moc"
