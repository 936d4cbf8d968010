// Flow display benchmark and pictures: demonstration case 2 (the cylinder at
// Mach 2.8) run for a number of output intervals, then the flow display with
// its colour scale and ten streamlines redrawn repeatedly and timed. With a
// directory given it also saves a picture of the flow display for every
// property and of the surface display for every surface property, for a look
// at what the window shows.
//
//   cmake --build build --target display_bench && build/bench/display_bench [outputs] [picture directory]
//
// Runs in a temporary directory on the offscreen platform.
#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/options.hpp"
#include "run/new_run.hpp"
#include "run/time_step.hpp"
#include "ui/controls.hpp"
#include "ui/displays.hpp"
#include "ui/flow_display.hpp"

using namespace vorta;
using namespace vorta::ui;

namespace {

// Saves the part `a` of the window as a PNG picture.
void save(const MainWindow& w, const AreaFractions& a, const std::filesystem::path& file) {
    w.backing().copy(w.area_rect(a)).save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_SCALE_FACTOR", "1", 1);
    const int outputs = argc > 1 ? std::atoi(argv[1]) : 20;
    const fs::path pictures = argc > 2 ? fs::absolute(argv[2]) : fs::path();
    QApplication app(argc, argv);
    prepare_application(app);
    const std::string case_path = fs::absolute(std::string(VORTA_SOURCE_DIR) + "/data/VODEMO2.DAT").string();
    const fs::path dir = fs::temp_directory_path() / "vorta-display-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);

    // The run, to a developed flow.
    Run r;
    read_options(r.opt, *r.kit);
    prepare_problem(r, read_case(case_path));
    r.display.ITECP = 1;
    build_and_initialise(r);
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < outputs;)
        if (time_step(r).output) ++k;
    const double run_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "demonstration 2: " << outputs << " outputs in " << run_s << " s, " << r.store.NMOL
              << " molecules, " << r.grid.NCELL << " cells\n";

    // Ten streamlines from the upstream edge, at heights spread over the section.
    for (int k = 1; k <= 10; ++k)
        store_streamline_start(r.display, r.prob.XMIN + 0.01f * (r.prob.XMAX - r.prob.XMIN),
                               r.prob.YMIN + (k - 0.5f) / 10 * (r.prob.YMAX - r.prob.YMIN));
    MainWindow w(window_preset(1280));
    w.clear();
    FlowView view;
    DisplayContext c{w, r, view};
    redraw_displays(c);

    // The full redraw of the flow display, timed.
    constexpr int REPEATS = 20;
    double best = 1e9, total = 0;
    for (int k = 0; k < REPEATS; ++k) {
        const auto a = std::chrono::steady_clock::now();
        draw_flow_display(c);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
        best = std::min(best, ms), total += ms;
    }
    std::cout << "flow display redraw (raster, scale, 10 streamlines): mean " << total / REPEATS << " ms, best "
              << best << " ms over " << REPEATS << "\n";

    // The pictures: every flow property, the colour maps and halves, the surface properties.
    if (!pictures.empty()) {
        fs::create_directories(pictures);
        const AreaFractions flow_and_scale{0.5, 1.0, 0.0, 0.6};
        auto& d = r.display;
        for (int p = 2; p <= 18; ++p) {
            d.IFPROP.value = p;
            draw_flow_display(c);
            save(w, flow_and_scale, pictures / ("flow_" + std::to_string(p) + ".png"));
        }
        d.IFPROP.value = 11;
        d.IFSCALE.value = 2;
        draw_flow_display(c);
        save(w, flow_and_scale, pictures / "flow_density_log.png");
        d.IFSCALE.value = 1;
        d.IFPROP.value = 10;
        d.ICMAP.value = 2;
        draw_flow_display(c);
        save(w, flow_and_scale, pictures / "flow_temperature_bands.png");
        d.ICMAP.value = 1;
        d.IHALF = 3;
        draw_flow_display(c);
        save(w, flow_and_scale, pictures / "flow_temperature_full.png");
        d.IHALF = 2;
        d.IBGND.value = 2;
        draw_flow_display(c);
        save(w, flow_and_scale, pictures / "flow_temperature_lower_white.png");
        d.IHALF = 1;
        d.IBGND.value = 1;
        for (int p : {1, 2, 3, 4, 5, 6}) {
            d.ISPROP.value = p;
            draw_surface_display(c);
            save(w, SURFACE_AREA, pictures / ("surface_" + std::to_string(p) + ".png"));
        }
        d.IDUNITS = 3;
        d.ISPROP.value = 2;
        redraw_displays(c);
        save(w, WHOLE_AREA, pictures / "screen_nondimensional.png");
        d.IDUNITS = 1;
        draw_cell_structure(w, r);
        save(w, flow_and_scale, pictures / "cell_structure.png");
        std::cout << "pictures in " << pictures.string() << "\n";
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
