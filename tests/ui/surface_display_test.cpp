// The surface display: the rows plotted for each property, the converted copy
// of a surface's results in each unit system, and a logarithmic scale refused
// for negative shear stress.
#include "ui/surface_display.hpp"

#include "ui/ui_support.hpp"

using namespace vorta;
using namespace vorta::ui;

namespace {

// One surface of four elements 0.01 m long: distances 0.005 .. 0.035 m, pressure 10, 20, 30, 40 Pa, shear
// stress from -1 Pa, heat fluxes, adiabatic temperature 300 K and enough hits on all but the last element.
Run surface_run() {
    Run r;
    r.prob.NSURF = 1;
    r.gas.NSPEC = 1;
    r.geom.ISSEL.resize(2, 1);
    r.geom.ISSEL(ELEMENTS, 1) = 4;
    r.results.VARS.resize(Range(0, VS_TS + 1), 1, 4);
    for (int j = 1; j <= 4; ++j) {
        r.results.VARS(VS_HITS, 1, j) = j < 4 ? 100.0f : 5.0f;
        r.results.VARS(VS_S, 1, j) = 0.01f * j - 0.005f;
        r.results.VARS(VS_NF, 1, j) = 1e22f;
        r.results.VARS(VS_PR, 1, j) = 10.0f * j;
        r.results.VARS(VS_SSP, 1, j) = j - 2.0f;
        r.results.VARS(VS_EI, 1, j) = 1000.0f, r.results.VARS(VS_ER, 1, j) = 400.0f, r.results.VARS(VS_ET, 1, j) = 600.0f;
        r.results.VARS(VS_TS, 1, j) = 300.0f;
        r.results.VARS(VS_TS + 1, 1, j) = 100.0f;
    }
    r.prob.SND = 1e21f, r.prob.STMP = 200.0f;
    r.stream.SDENS = 5e-5f, r.stream.SSPEED = 800.0f, r.stream.SPRES = 4.0f;
    return r;
}

}  // namespace

class SurfaceDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void rows() {
        QCOMPARE(surface_rows(2, 1, 2), (std::array<int, 3>{VS_PR, -1, -1}));
        QCOMPARE(surface_rows(4, 1, 1), (std::array<int, 3>{VS_ET, -1, -1}));
        QCOMPARE(surface_rows(4, 1, 2), (std::array<int, 3>{VS_ET, VS_EI, VS_ER}));
        QCOMPARE(surface_rows(6, 3, 2), (std::array<int, 3>{VS_TS + 3, -1, -1}));
        QCOMPARE(surface_rows(12, 1, 2), (std::array<int, 3>{VS_HITS, -1, -1}));
    }

    // Element 2 (0.015 m, 20 Pa, shear 0, net heat 600 W/m2, 300 K) in each unit system; the surface is
    // 0.04 m long (0.999 of it for the non-dimensional distance).
    void conversions_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("value");
        const double q = 0.5 * 5e-5 * 800.0 * 800.0;
        QTest::newRow("SI pressure") << 1 << VS_PR << 20.0;
        QTest::newRow("US distance") << 2 << VS_S << 0.015 * 3.28084;
        QTest::newRow("US pressure") << 2 << VS_PR << 20.0 * 0.0208854;
        QTest::newRow("US heat") << 2 << VS_ET << 600.0 * 8.8114e-5;
        QTest::newRow("US temperature") << 2 << VS_TS << 1.8 * 300 - 459.4;
        QTest::newRow("pressure coefficient") << 3 << VS_PR << (20.0 - 4.0) / q;
        QTest::newRow("heat coefficient") << 3 << VS_ET << 600.0 / (q * 800.0);
        QTest::newRow("fraction of the length") << 3 << VS_S << 0.015 / (0.999 * 0.04);
        QTest::newRow("number flux ratio") << 3 << VS_NF << 1e22 / (1e21 * 800.0);
        QTest::newRow("species kept") << 3 << VS_TS + 1 << 100.0;
    }
    void conversions() {
        QFETCH(int, units);
        QFETCH(int, row);
        QFETCH(double, value);
        const Run r = surface_run();
        SurfaceValues sv;
        surface_values(r, 1, units, sv);
        QVERIFY(std::fabs(sv.at(row, 2) - value) <= 1e-5 * std::fabs(value));
    }

    void plotted_length_of_the_surface() {
        const Run r = surface_run();
        SurfaceValues sv;
        surface_values(r, 1, 1, sv);
        QVERIFY(std::fabs(plotted_length(sv) - 0.04f) < 1e-6f);
    }

    // Negative shear stress refuses the logarithmic scale: the display goes back to linear.
    void log_scale_refused_for_negative_values() {
        Run r = surface_run();
        MainWindow w(window_preset(1280));
        FlowView view;
        view.IFDRAWN = 1;
        DisplayContext c{w, r, view};
        r.display.ISPROP.value = 3;
        r.display.ISSCALE.value = r.display.ISSCALE.previous = 2;
        draw_surface_display(c);
        QCOMPARE(r.display.ISSCALE.value, 1);
        QCOMPARE(r.display.ISSCALE.previous, 1);
        QCOMPARE(view.IFDRAWN, 0);
        r.display.ISPROP.value = 2;
        r.display.ISSCALE.value = 2;
        draw_surface_display(c);
        QCOMPARE(r.display.ISSCALE.value, 2);
    }
};

VORTA_UI_TEST_MAIN(SurfaceDisplayTest)
#include "surface_display_test.moc"
