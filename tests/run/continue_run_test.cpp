// Continuing a stored run: the display settings put back, and the console
// questions of a run stored without the window.
#include "run/continue_run.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "core/options.hpp"
#include "problem/setup.hpp"
#include "run/new_run.hpp"
#include "run/restart.hpp"
#include "run/time_step.hpp"
#include "support/fixtures.hpp"

using namespace vorta;

namespace {

// Demonstration 3 run for 30 steps and stored with the windowed-mode flag
// `iwmode`, with display settings away from their defaults.
void stored_run(int iwmode) {
    vorta::Run r;
    read_options(r.opt, *r.kit);
    prepare_problem(r, read_case(demo_case_path(3)));
    build_and_initialise(r);
    for (int k = 0; k < 30; ++k) time_step(r);
    r.clock.IWMODE = iwmode;
    r.display.IDUNITS = 2;
    r.display.NOUTF = 4;
    r.display.REFLEN = 0.3f;
    r.display.IHALF = 3;
    r.display.IFPROP = PanelChoice(7);
    write_restart(r);
}

}  // namespace

// The output units, the file number and the reference length stay; the other
// settings return to their defaults; a windowed run asks nothing.
TEST(ContinueRun, DisplaySettingsBackToTheirDefaults) {
    test::TempDir dir;
    stored_run(1);
    vorta::Run r;
    std::istringstream in;
    std::ostringstream out;
    continue_run(r, in, out);
    EXPECT_EQ(r.display.IDUNITS, 2);
    EXPECT_EQ(r.display.NOUTF, 4);
    EXPECT_EQ(r.display.REFLEN, 0.3f);
    EXPECT_EQ(r.display.IHALF, 1);
    EXPECT_EQ(r.display.IFPROP.value, 13);
    EXPECT_EQ(out.str(), "");
}

// A run stored without the window asks on the console: a new sample, twice
// the moves per collision time (half the time step), twice the density with
// the same molecules (twice FNUM).
TEST(ContinueRun, ConsoleQuestionsOfARunStoredWithoutTheWindow) {
    test::TempDir dir;
    stored_run(0);
    vorta::Run before;
    read_restart(before);
    vorta::Run r;
    std::istringstream in("1\n" + std::to_string(2 * before.prob.NMVMCT) + "\n1\n2.0\n1.0\n");
    std::ostringstream out;
    continue_run(r, in, out);
    EXPECT_EQ(r.clock.NSAMPL, 0);
    EXPECT_EQ(r.prob.NMVMCT, 2 * before.prob.NMVMCT);
    EXPECT_FLOAT_EQ(r.clock.DTM, before.clock.DTM / 2);
    EXPECT_FLOAT_EQ(r.stream.SDENS, 2 * before.stream.SDENS);
    EXPECT_FLOAT_EQ(r.prob.FNUM, 2 * before.prob.FNUM);
    EXPECT_EQ(r.store.NMOL, before.store.NMOL);
    EXPECT_NE(out.str().find("DTM changes from"), std::string::npos);

    // Answers that are no numbers keep everything as it was.
    vorta::Run kept;
    std::istringstream words("no\n");
    continue_run(kept, words, out);
    EXPECT_EQ(kept.clock.NSAMPL, before.clock.NSAMPL);
    EXPECT_EQ(kept.prob.FNUM, before.prob.FNUM);
}
