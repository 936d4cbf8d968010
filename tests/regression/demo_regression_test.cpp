// Regression of a whole run: demonstration case 1 set up as vorta-batch sets it
// up, from the generator's fixed start, advanced through three output intervals.
// The counters at each output and the flow results of a few cells after the
// last one are compared with the figures stored in demo1_three_outputs.txt.
//
// The run is deterministic, so any change of these figures means that the
// computation changed. When the change is deliberate (a corrected physics
// model, another order of random draws), rewrite the stored figures with
//
//   VORTA_REGENERATE=1 ctest --test-dir build -R Regression
//
// (or VORTA_REGENERATE=1 build/tests/test_regression) and commit the file
// with the reason for the change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/kit.hpp"
#include "core/options.hpp"
#include "core/run.hpp"
#include "grid/cells.hpp"
#include "motion/initialise.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"
#include "run/time_step.hpp"
#include "support/fixtures.hpp"

namespace {

const std::string kStored = std::string(VORTA_SOURCE_DIR) + "/tests/regression/demo1_three_outputs.txt";

// One figure of the run: a whole number is compared exactly, a real to a
// relative tolerance.
struct Figure {
    std::string name;
    double value;
    bool whole;
};

// Demonstration case 1 through `outputs` output intervals, without plot files.
std::vector<Figure> run_demo1(int outputs) {
    vorta::test::TempDir dir;
    vorta::Run r;
    vorta::read_options(r.opt, *r.kit);
    vorta::set_up_run(r, vorta::read_case(vorta::demo_case_path(1)));
    vorta::read_problem_data(r);
    r.display.ITECP = 1;
    vorta::build_grid(r);
    vorta::initialise(r);

    std::vector<Figure> f;
    f.push_back({"NCELL", static_cast<double>(r.grid.NCELL), true});
    f.push_back({"initial.NMOL", static_cast<double>(r.store.NMOL), true});
    for (int k = 1; k <= outputs;) {
        const vorta::StepReport rep = vorta::time_step(r);
        if (rep.output) {
            const std::string o = "output" + std::to_string(k) + ".";
            f.push_back({o + "TFLOW", r.clock.TFLOW, false});
            f.push_back({o + "NMOL", static_cast<double>(r.store.NMOL), true});
            f.push_back({o + "CMOVE", r.clock.CMOVE, true});
            f.push_back({o + "CCOLL", r.clock.CCOLL, true});
            f.push_back({o + "CREFL", r.clock.CREFL, true});
            f.push_back({o + "NSUBS", static_cast<double>(r.clock.NSUBS), true});
            f.push_back({o + "NSOUT", static_cast<double>(r.results.NSOUT), true});
            f.push_back({o + "DRAG1", r.results.DRAG(1), false});
            ++k;
        }
        if (rep.finished) break;
    }
    // Five flow cells of the cylinder's half plane, each the cell whose centroid
    // lies nearest a point: the oncoming stream, the stagnation region ahead of
    // the cylinder, the flow beside it, the layer next to its rear and the wake.
    struct Point {
        const char* name;
        float x, y;
    };
    const auto& V = r.results.VAR;
    for (const Point& p :
         {Point{"stream", -0.04f, 0.03f}, Point{"stagnation", -0.0165f, 0.001f}, Point{"beside", 0.0f, 0.022f},
          Point{"rear_layer", 0.0107f, 0.0107f}, Point{"wake", 0.035f, 0.003f}}) {
        int best = 1;
        for (int C = 1; C <= r.grid.NCELL; ++C)
            if (std::hypot(V(1, C) - p.x, V(2, C) - p.y) < std::hypot(V(1, best) - p.x, V(2, best) - p.y)) best = C;
        const std::string c = std::string(p.name) + ".";
        f.push_back({c + "cell", static_cast<double>(best), true});
        f.push_back({c + "x", V(1, best), false});
        f.push_back({c + "y", V(2, best), false});
        f.push_back({c + "number_density", V(3, best), false});
        f.push_back({c + "u", V(5, best), false});
        f.push_back({c + "v", V(6, best), false});
        f.push_back({c + "translational_temperature", V(8, best), false});
    }
    return f;
}

std::string text_of(const Figure& f) {
    std::ostringstream s;
    if (f.whole) {
        s << static_cast<long long>(std::llround(f.value));
    } else {
        s.precision(9);  // enough digits to restore a float exactly
        s << f.value;
    }
    return s.str();
}

void write_stored(const std::vector<Figure>& figures) {
    std::ofstream out(kStored);
    out << "# Demonstration case 1 from the generator's fixed start: counters at each of three outputs\n"
           "# and flow results of five cells after the last one (tests/regression/demo_regression_test.cpp).\n"
           "# Rewrite with: VORTA_REGENERATE=1 ctest --test-dir build -R Regression\n";
    for (const Figure& f : figures) out << f.name << ' ' << text_of(f) << '\n';
}

std::map<std::string, std::string> read_stored() {
    std::map<std::string, std::string> m;
    std::istringstream in(vorta::test::read_text(kStored));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream l(line);
        std::string name, value;
        l >> name >> value;
        m[name] = value;
    }
    return m;
}

}  // namespace

TEST(Regression, DemonstrationOneThroughThreeOutputs) {
    const std::vector<Figure> figures = run_demo1(3);

    const char* regenerate = std::getenv("VORTA_REGENERATE");
    if (regenerate && std::string(regenerate) == "1") {
        write_stored(figures);
        GTEST_SKIP() << "rewrote " << kStored;
    }

    std::map<std::string, std::string> stored = read_stored();
    ASSERT_FALSE(stored.empty()) << "no stored figures in " << kStored
                                 << "; write them with VORTA_REGENERATE=1 ctest --test-dir build -R Regression";
    // Counts must agree exactly. Reals are stored with 9 significant digits and
    // compared to a relative 1e-5: the last rounding of a result (a square root,
    // an exponential of another maths library, a product contracted into a fused
    // multiply-add by another compiler) may differ by a few units of the last
    // place of a float, while a real change of the computation moves the counts
    // and the cell results far more.
    for (const Figure& f : figures) {
        auto s = stored.find(f.name);
        if (s == stored.end()) {
            ADD_FAILURE() << f.name << " = " << text_of(f) << " is not among the stored figures";
            continue;
        }
        if (f.whole) {
            EXPECT_EQ(text_of(f), s->second) << f.name;
        } else {
            const double want = std::stod(s->second);
            EXPECT_NEAR(f.value, want, 1e-5 * std::fabs(want)) << f.name;
        }
        stored.erase(s);
    }
    for (const auto& [name, value] : stored) ADD_FAILURE() << "stored figure " << name << " was not produced";
}
