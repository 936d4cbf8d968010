// Regression of whole runs: demonstration case 1 (plane flow), demonstration
// case 3 (axially symmetric flow with radial weighting and the delay buffer)
// and the reacting case, each set up as vorta-batch sets it up, from the
// generator's fixed start, advanced through a few output intervals. The
// counters at each output and the flow results of a few cells after the last
// one are compared with the figures stored in tests/regression/<case>.txt.
//
// The runs are deterministic, so any change of these figures means that the
// computation changed. When the change is deliberate (a corrected physics
// model, another order of random draws), rewrite the stored figures with
//
//   VORTA_REGENERATE=1 ctest --test-dir build -R Regression
//
// (or VORTA_REGENERATE=1 build/tests/test_regression) and commit the files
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

using namespace vorta;

// A case of the regression: its case file, the outputs it runs through, the
// file of its stored figures, and points whose nearest cells are compared.
struct Point {
    const char* name;
    float x, y;
};
struct Case {
    const char* name;
    std::string case_file;
    int outputs;
    std::string stored;
    std::vector<Point> points;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string stored_path(const std::string& name) {
    return std::string(VORTA_SOURCE_DIR) + "/tests/regression/" + name + ".txt";
}

const Case kCases[] = {
    // Five cells of the cylinder's half plane: the oncoming stream, the
    // stagnation region, the flow beside it, the layer next to its rear, the wake.
    {"demo1", vorta::demo_case_path(1), 3, stored_path("demo1_three_outputs"),
     {{"stream", -0.04f, 0.03f}, {"stagnation", -0.0165f, 0.001f}, {"beside", 0.0f, 0.022f},
      {"rear_layer", 0.0107f, 0.0107f}, {"wake", 0.035f, 0.003f}}},
    // The annulus: ahead of its face, beyond its outer rim, behind it near the axis.
    {"demo3", vorta::demo_case_path(3), 3, stored_path("demo3_three_outputs"),
     {{"ahead", -0.005f, 0.015f}, {"beyond_rim", 0.001f, 0.03f}, {"behind_axis", 0.015f, 0.003f}}},
    // The reacting cylinder: the stream and the stagnation region.
    {"react", std::string(VORTA_SOURCE_DIR) + "/data/VOREACT.DAT", 2, stored_path("react_two_outputs"),
     {{"stream", -0.04f, 0.03f}, {"stagnation", -0.0165f, 0.001f}}},
};

// One figure of the run: a whole number is compared exactly, a real to a
// relative tolerance.
struct Figure {
    std::string name;
    double value;
    bool whole;
};

// A case through its output intervals, without plot files.
std::vector<Figure> run_case(const Case& c) {
    vorta::test::TempDir dir;
    vorta::Run r;
    vorta::read_options(r.opt, *r.kit);
    vorta::set_up_run(r, vorta::read_case(c.case_file));
    vorta::read_problem_data(r);
    r.display.ITECP = 1;
    vorta::build_grid(r);
    vorta::initialise(r);

    std::vector<Figure> f;
    f.push_back({"NCELL", static_cast<double>(r.grid.NCELL), true});
    f.push_back({"initial.NMOL", static_cast<double>(r.store.NMOL), true});
    for (int k = 1; k <= c.outputs;) {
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
            if (r.gas.NREAC > 0) f.push_back({o + "CREAC", r.clock.CREAC, true});
            f.push_back({o + "DRAG1", r.results.DRAG(1), false});
            ++k;
        }
        if (rep.finished) break;
    }
    // The cells whose centroids lie nearest the case's points.
    const auto& V = r.results.VAR;
    for (const Point& p : c.points) {
        int best = 1;
        for (int C = 1; C <= r.grid.NCELL; ++C)
            if (std::hypot(V(V_X, C) - p.x, V(V_Y, C) - p.y) < std::hypot(V(V_X, best) - p.x, V(V_Y, best) - p.y))
                best = C;
        const std::string n = std::string(p.name) + ".";
        f.push_back({n + "cell", static_cast<double>(best), true});
        f.push_back({n + "x", V(V_X, best), false});
        f.push_back({n + "y", V(V_Y, best), false});
        f.push_back({n + "number_density", V(V_ND, best), false});
        f.push_back({n + "u", V(V_U, best), false});
        f.push_back({n + "v", V(V_V, best), false});
        f.push_back({n + "translational_temperature", V(V_TTR, best), false});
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

void write_stored(const Case& c, const std::vector<Figure>& figures) {
    std::ofstream out(c.stored);
    out << "# Case " << c.name << " from the generator's fixed start: counters at each of " << c.outputs
        << " outputs\n# and flow results of a few cells after the last one (tests/regression/regression_test.cpp).\n"
           "# Rewrite with: VORTA_REGENERATE=1 ctest --test-dir build -R Regression\n";
    for (const Figure& f : figures) out << f.name << ' ' << text_of(f) << '\n';
}

std::map<std::string, std::string> read_stored(const Case& c) {
    std::map<std::string, std::string> m;
    std::istringstream in(vorta::test::read_text(c.stored));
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

class Regression : public ::testing::TestWithParam<Case> {};

TEST_P(Regression, CountersAndCellsAsStored) {
    const Case& c = GetParam();
    const std::vector<Figure> figures = run_case(c);

    const char* regenerate = std::getenv("VORTA_REGENERATE");
    if (regenerate && std::string(regenerate) == "1") {
        write_stored(c, figures);
        GTEST_SKIP() << "rewrote " << c.stored;
    }

    std::map<std::string, std::string> stored = read_stored(c);
    ASSERT_FALSE(stored.empty()) << "no stored figures in " << c.stored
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

INSTANTIATE_TEST_SUITE_P(Cases, Regression, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });
