// The flowfield display on the grid of the cylinder case with hand-filled
// results: colour numbers of the raster on each scale and colour map, the
// halves, the scale's labels and exponent, and streamlines through a known
// velocity field.
#include "ui/flow_display.hpp"

#include <QDir>
#include <QTemporaryDir>

#include "core/constants.hpp"
#include "core/options.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "run/new_run.hpp"
#include "support/alloc_guard.hpp"
#include "ui/ui_support.hpp"

using namespace vorta;
using namespace vorta::ui;

namespace {

// The cylinder of radius 0.06 m at the origin, in the upper half -0.15..0.09 x 0..0.135 m.
constexpr float CYLINDER_RADIUS = 0.06f;

// Every cell with an ample sample, pressure 1, 10 or 100 Pa in the upstream, middle and downstream thirds of
// the section, and a uniform stream of 500 m/s along x at Mach 2.
void fill_results(Run& r) {
    auto& VAR = r.results.VAR;
    r.clock.NSAMPL = 10;
    r.clock.WCSMFP = 1.0f;
    for (int N = 1; N <= r.grid.NCELL; ++N) {
        for (int row = VAR.lower(0); row <= VAR.lower(0) + VAR.extent(0) - 1; ++row) VAR(row, N) = 1.0f;
        const float x = r.grid.RCELL(CENTROID_X, N);
        VAR(V_SAMPLES, N) = 100.0f;
        VAR(V_P, N) = x < -0.07f ? 1.0f : x < 0.01f ? 10.0f : 100.0f;
        VAR(V_U, N) = 500.0f, VAR(V_V, N) = 0.0f, VAR(V_MA, N) = 2.0f;
    }
}

// The pixel of the raster (image column, row) that samples the point (x, y) of the upper half.
QPoint pixel_of(const Run& r, float x, float y) {
    const Problem& p = r.prob;
    const int i = static_cast<int>((x - p.XMIN) / (p.XMAX - p.XMIN) * RASTER_SIZE);
    const int j = static_cast<int>((y - p.YMIN) / (p.YMAX - p.YMIN) * RASTER_SIZE);
    return {i, RASTER_SIZE - 1 - j};
}

}  // namespace

class FlowDisplayTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    Run r_;

private slots:
    void initTestCase() {
        QVERIFY(QDir::setCurrent(dir_.path()));
        read_options(r_.opt, *r_.kit);
        prepare_problem(r_, read_case(demo_case_path(2)));
        build_grid(r_);
        r_.results.VAR.resize(Range(0, r_.gas.NSPEC + 18), r_.grid.NCELL);
        fill_results(r_);
        r_.stream.SSPEED = 793.7f;  // the stream quantities that the initialisation sets
    }

    // Colour numbers of chosen pixels: upstream, middle and downstream thirds on both scales (1 and 100 Pa
    // are the ends of the scale; 10 Pa is a tenth of the way on the linear scale, half on the logarithmic
    // one); inside the cylinder the background.
    void raster_colours_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<int>("colour");
        QTest::newRow("linear upstream") << 1 << -0.14f << 0.1f << 1;
        QTest::newRow("linear middle") << 1 << -0.03f << 0.12f << 23;
        QTest::newRow("linear downstream") << 1 << 0.08f << 0.1f << 254;
        QTest::newRow("linear in the body") << 1 << 0.0f << 0.03f << 0;
        QTest::newRow("log upstream") << 2 << -0.14f << 0.1f << 1;
        QTest::newRow("log middle") << 2 << -0.03f << 0.12f << 127;
        QTest::newRow("log downstream") << 2 << 0.08f << 0.1f << 254;
        QTest::newRow("log in the body") << 2 << 0.0f << 0.03f << 0;
    }
    void raster_colours() {
        QFETCH(int, scale);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(int, colour);
        FlowDisplayState st;
        const FlowRange fr = flow_range(r_, V_P, 1, scale);
        QCOMPARE(fr.log, scale == 2);
        cell_colours(r_, V_P, 1, fr, st.CCOL);
        fill_raster(r_, 1, st.CCOL, st.image);
        const QPoint p = pixel_of(r_, x, y);
        QCOMPARE(st.image.pixelIndex(p), colour);
    }

    // A cell without an adequate sample shows white (255); one of thin sample with more than two molecules
    // per sample still counts.
    void thin_sample_shows_white() {
        Run& r = r_;
        const int g = find_cell(r, -0.14f, 0.1f), N = r.grid.ICELL(2, g);
        const float kept = r.results.VAR(V_SAMPLES, N);
        FlowDisplayState st;
        r.results.VAR(V_SAMPLES, N) = 20.0f;  // <= 2 NSAMPL and <= 40
        cell_colours(r, V_P, 1, flow_range(r, V_P, 1, 1), st.CCOL);
        QCOMPARE(st.CCOL[static_cast<std::size_t>(N - 1)], 255);
        r.results.VAR(V_SAMPLES, N) = 21.0f;  // > 2 NSAMPL
        cell_colours(r, V_P, 1, flow_range(r, V_P, 1, 1), st.CCOL);
        QCOMPARE(st.CCOL[static_cast<std::size_t>(N - 1)], 1);
        r.results.VAR(V_SAMPLES, N) = kept;
    }

    // The lower half is the upper half mirrored in the same frame; the full flow is symmetric about y = 0.
    void halves_mirror() {
        FlowDisplayState upper, lower, full;
        const FlowRange fr = flow_range(r_, V_P, 1, 1);
        cell_colours(r_, V_P, 1, fr, upper.CCOL);
        fill_raster(r_, 1, upper.CCOL, upper.image);
        fill_raster(r_, 2, upper.CCOL, lower.image);
        fill_raster(r_, 3, upper.CCOL, full.image);
        QCOMPARE(lower.image, upper.image.mirrored(false, true));
        QCOMPARE(full.image, full.image.mirrored(false, true));
        QCOMPARE(full.image.pixelIndex(RASTER_SIZE / 2, RASTER_SIZE / 2), 0);  // the cylinder's centre
    }

    // Colour map 1 is the ramp, 2 holds each band level's colour up to the next level, 3 keeps the palette.
    void colour_map_modes() {
        const FlowRange fr = flow_range(r_, V_P, 1, 2);  // log10 p over 0..2: bands every 0.1
        const ScaleSteps st = vorta::ui::scale_steps(fr.range);
        std::array<int, BAND_LIMIT> bands{};
        const int n = band_colours(fr, st, bands);
        QCOMPARE(n, 19);
        QCOMPARE(bands[9], 127);  // log10 p = 1
        Palette p;
        set_flow_palette(p, 1, bands, n);
        QCOMPARE(p.entry(128), Palette::ramp(128));
        set_flow_palette(p, 2, bands, n);
        QCOMPARE(p.entry(127), Palette::ramp(127));
        QCOMPARE(p.entry(128), Palette::ramp(127));
        QCOMPARE(p.entry(5), qRgb(1, 1, 255));  // below the first level
        p.set_entry(128, 7, 8, 9);
        set_flow_palette(p, 3, bands, n);
        QCOMPARE(p.entry(128), qRgb(7, 8, 9));
    }

    // Label and tick steps and the exponent over several decades.
    void scale_steps_data() {
        QTest::addColumn<double>("range");
        QTest::addColumn<int>("e");
        QTest::addColumn<double>("L");
        QTest::addColumn<double>("T");
        QTest::newRow("3.5e-3") << 3.5e-3 << -3 << 0.5 << 0.1;
        QTest::newRow("0.15") << 0.15 << -1 << 0.2 << 0.05;
        QTest::newRow("2") << 2.0 << 0 << 0.4 << 0.1;
        QTest::newRow("5") << 5.0 << 0 << 1.0 << 0.2;
        QTest::newRow("7") << 7.0 << 0 << 2.0 << 0.5;
        QTest::newRow("1500") << 1500.0 << 3 << 0.2 << 0.05;
        QTest::newRow("2.5e21") << 2.5e21 << 21 << 0.5 << 0.1;
    }
    void scale_steps() {
        QFETCH(double, range);
        QFETCH(int, e);
        QFETCH(double, L);
        QFETCH(double, T);
        const ScaleSteps s = vorta::ui::scale_steps(range);
        QCOMPARE(s.e, e);
        QCOMPARE(s.L, L);
        QCOMPARE(s.T, T);
    }

    // Labels: numbers of the scaled values and their positions along the strip, on both sides of zero.
    void scale_labels() {
        std::array<ScaleLabel, SCALE_LABEL_LIMIT> l;
        FlowRange small{0.0f, 3.4e-3f, 3.4e-3f};
        QCOMPARE(flow_scale_labels(small, vorta::ui::scale_steps(small.range), l), 6);
        QCOMPARE(l[0].number, 0.5);
        QCOMPARE(l[0].X, 5741);  // 5 / 34 of the way along
        QCOMPARE(l[5].number, 3.0);
        FlowRange velocity{-200.0f, 600.0f, 800.0f};  // e = 2: labels every 200 m/s
        const int n = flow_scale_labels(velocity, vorta::ui::scale_steps(velocity.range), l);
        QCOMPARE(n, 3);
        QCOMPARE(l[0].number, 0.0);
        QCOMPARE(l[0].X, 6205);  // a quarter of the way: 4500 / 4 + 5250 - 170
        QCOMPARE(l[2].number, 4.0);
        FlowRange below{-900.0f, -100.0f, 800.0f};
        QCOMPARE(flow_scale_labels(below, vorta::ui::scale_steps(below.range), l), 4);
        QCOMPARE(l[0].number, -2.0);
        FlowRange constant{5.0f, 5.0f, 0.0f};
        QCOMPARE(flow_scale_labels(constant, vorta::ui::scale_steps(0.0), l), 0);
    }

    // A constant field gives every cell the first colour; negative velocities refuse the logarithmic scale,
    // and the display goes back to linear.
    void constant_field_and_refused_log() {
        FlowDisplayState st;
        const FlowRange c = flow_range(r_, V_MA, 1, 1);
        QCOMPARE(c.range, 0.0f);
        cell_colours(r_, V_MA, 1, c, st.CCOL);
        QVERIFY(std::all_of(st.CCOL.begin(), st.CCOL.end(), [](int k) { return k == 1; }));
        const int N = r_.grid.ICELL(2, find_cell(r_, -0.14f, 0.1f));
        r_.results.VAR(V_U, N) = -50.0f;
        const FlowRange u = flow_range(r_, V_U, 1, 2);
        QVERIFY(u.log_refused);
        QVERIFY(!u.log);
        QCOMPARE(u.min, -50.0f);
        MainWindow w(window_preset(1280));
        FlowView view;
        DisplayContext ctx{w, r_, view};
        r_.display.IFPROP.value = 4;
        r_.display.IFSCALE.value = 2;
        draw_flow_display(ctx);
        QCOMPARE(r_.display.IFSCALE.value, 1);
        QCOMPARE(r_.display.IFSCALE.previous, 1);
        QCOMPARE(view.IFDRAWN, 1);
        r_.results.VAR(V_U, N) = 500.0f;
    }

    // Units: US engineering and non-dimensional conversions of the shown rows.
    void display_units() {
        QVERIFY(std::fabs(flow_display_value(r_, V_TTR, 300.0f, 2) - 80.6f) < 1e-3f);
        QCOMPARE(flow_display_value(r_, V_U, r_.stream.SSPEED, 3), 1.0f);
        QCOMPARE(flow_display_value(r_, V_MFP, 1.0f, 3), 1.0f);  // the mean free path keeps its metres
        QCOMPARE(flow_row(18, 2, V_P), V_ANGLE + 2);
        QCOMPARE(flow_row(1, 2, V_D), V_D);
    }

    // In a uniform stream a streamline is straight and horizontal and runs to the section's edges; one that
    // meets the cylinder stops in front of it; one started in a thin sample is not drawn.
    void streamlines() {
        Streamline s;
        const Problem& p = r_.prob;
        trace_streamline(r_, -0.1f, 0.12f, s);
        QVERIFY(s.nd > 10);
        QVERIFY(s.nu > 1);
        for (int k = 0; k < s.nd; ++k) QCOMPARE(s.yd[static_cast<std::size_t>(k)], 0.12f);
        for (int k = 0; k < s.nu; ++k) QCOMPARE(s.yu[static_cast<std::size_t>(k)], 0.12f);
        for (int k = 1; k < s.nd; ++k) QVERIFY(s.xd[static_cast<std::size_t>(k)] > s.xd[static_cast<std::size_t>(k - 1)]);
        QVERIFY(s.xd[static_cast<std::size_t>(s.nd - 1)] > p.XMAX - 3 * r_.geom.DXB);
        QVERIFY(s.xd[static_cast<std::size_t>(s.nd - 1)] <= p.XMAX);
        QVERIFY(s.xu[static_cast<std::size_t>(s.nu - 1)] < p.XMIN + 3 * r_.geom.DXB);
        trace_streamline(r_, -0.14f, 0.02f, s);
        const float front = -std::sqrt(CYLINDER_RADIUS * CYLINDER_RADIUS - 0.02f * 0.02f);
        QVERIFY(s.nd > 1);
        QVERIFY(s.xd[static_cast<std::size_t>(s.nd - 1)] < front);
        QVERIFY(s.xd[static_cast<std::size_t>(s.nd - 1)] > front - 4 * r_.geom.DXB);
        const int N = r_.grid.ICELL(2, find_cell(r_, -0.1f, 0.12f));
        r_.results.VAR(V_SAMPLES, N) = 20.0f;
        trace_streamline(r_, -0.1f, 0.12f, s);
        QCOMPARE(s.nd, 0);
        r_.results.VAR(V_SAMPLES, N) = 100.0f;
    }

    // Once its tables exist, recomputing the colours, the raster, the bands and a streamline allocates nothing.
    void redraw_tables_allocate_nothing() {
        FlowDisplayState st;
        cell_colours(r_, V_P, 1, flow_range(r_, V_P, 1, 1), st.CCOL);
        Palette p;
        vorta::test::AllocationCount count;
        const FlowRange fr = flow_range(r_, V_P, 1, 2);
        cell_colours(r_, V_P, 1, fr, st.CCOL);
        fill_raster(r_, 3, st.CCOL, st.image);
        st.nbands = band_colours(fr, vorta::ui::scale_steps(fr.range), st.bands);
        set_flow_palette(p, 2, st.bands, st.nbands);
        for (int i = 0; i < 256; ++i) st.image.setColor(i, p.entry(i));
        trace_streamline(r_, -0.1f, 0.12f, st.line);
        QCOMPARE(count.count(), 0L);
    }

    // At most 50 start points are kept.
    void streamline_limit() {
        vorta::Display d;
        for (int k = 1; k <= STREAMLINE_LIMIT; ++k) QVERIFY(store_streamline_start(d, 0.01f * k, 0.1f));
        QVERIFY(!store_streamline_start(d, 0.0f, 0.1f));
        QCOMPARE(d.NSTRM, STREAMLINE_LIMIT);
        QCOMPARE(d.XSTRM(STREAMLINE_LIMIT), 0.5f);
    }
};

VORTA_UI_TEST_MAIN(FlowDisplayTest)
#include "flow_display_test.moc"
