#include "ui/live_panels.hpp"

#include "ui/ui_support.hpp"

using namespace vorta;
using namespace vorta::ui;

namespace {

// A plane flow along x past one surface whose sample has given it the x
// momentum of 2 N s per metre of width per second of sample, and a moment.
Run sampled_plane_flow() {
    Run r;
    r.prob.NSURF = 1;
    r.prob.IAXI = 0;
    r.prob.FNUM = 1.0f;
    r.prob.SVX = 500.0f;
    r.stream.SSPEED = 500.0f;
    r.stream.SDENS = 1.0e-4f;
    r.clock.TSMPI = 1.0f;
    r.clock.TFLOW = 2.0f;
    r.sums.SFORCE.resize(3, 1);
    r.sums.SFORCE(FORCE_X, 1) = 2.0;
    r.sums.SFORCE(MOMENT, 1) = 0.5;
    r.display.REFLEN = 0.1f;
    return r;
}

// Equal to the single precision of the stream values.
bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::abs(b); }

}  // namespace

class LivePanelsTest : public QObject {
    Q_OBJECT
private slots:
    // The full view of a symmetric plane flow shows the drag of both halves in
    // SI and US units; the coefficients stay those of the half flow.
    void full_view_doubles_the_drag_but_not_the_coefficient() {
        Run r = sampled_plane_flow();
        const double q = 0.5 * 1.0e-4 * 500.0 * 500.0 * 0.1;
        for (int half : {1, 3}) {
            r.display.IHALF = half;
            const double both = half == 3 ? 2.0 : 1.0;
            QCOMPARE(force_values(r, 1).drag, 2.0 * both);
            QVERIFY(near(force_values(r, 2).drag, 2.0 * both * 0.224809 * 0.3048));
            QVERIFY(near(force_values(r, 3).drag, 2.0 / q));
            QVERIFY(near(force_values(r, 3).moment, 0.5 / (0.1 * q)));
        }
        // No coefficients without a reference length, no forces before any sample time.
        r.display.REFLEN = -1.0f;
        QVERIFY(!force_values(r, 3).valid);
        r.clock.TFLOW = r.clock.TSMPI;
        QVERIFY(!force_values(r, 1).valid);
    }

    // The point fields in the three unit systems, from one cell's results.
    void point_fields_in_each_unit_system() {
        Run r;
        r.prob.XMIN = 0, r.prob.XMAX = 2, r.prob.YMIN = 0, r.prob.YMAX = 1;
        r.prob.SND = 1e20f, r.prob.STMP = 300;
        r.stream.SSPEED = 400, r.stream.SPRES = 0.4f, r.stream.SDENS = 5e-6f;
        r.gas.NSPEC = 1;
        r.results.VAR.resize(Range{0, 19}, Range{1, 1});
        r.results.VAR(V_U, 1) = 100, r.results.VAR(V_P, 1) = 0.8f, r.results.VAR(V_ND, 1) = 2e20f;
        r.results.VAR(V_TTR, 1) = 600, r.results.VAR(V_SPEED, 1) = 200, r.results.VAR(V_ANGLE + 1, 1) = 79;
        const PointValues si = point_values(r, 1, 1.0f, 0.5f, 1);
        QCOMPARE(si.field[2], 100.0);
        QCOMPARE(si.species, 79.0);
        const PointValues us = point_values(r, 1, 1.0f, 0.5f, 2);
        QCOMPARE(us.field[0], 3.28084);
        QVERIFY(std::abs(us.field[8] - (600 * 1.8 - 459.4)) < 1e-9);
        const PointValues nd = point_values(r, 1, 1.0f, 0.5f, 3);
        QCOMPARE(nd.field[0], 0.5);
        QCOMPARE(nd.field[2], 0.5);
        QVERIFY(std::abs(nd.field[5] - 2.0) < 1e-6);
        QVERIFY(std::abs(nd.field[6] - 2.0) < 1e-6);
        QCOMPARE(nd.field[8], 2.0);
    }
};

VORTA_UI_TEST_MAIN(LivePanelsTest)
#include "live_panels_test.moc"
