/*
 * Builds the two start-up dialogs from control tables and runs them modally, returning the
 * selected radio button's position in its group, counted from 1. That position is used directly as
 * the answer, so the button order must match RunChoice and the demonstration case numbers.
 */
#include "ui/run_options.hpp"

#include "ui/information.hpp"

namespace vorta::ui {

namespace {
using K = ControlKind;
}  // namespace

DialogTemplate run_options_template() {
    return {100, "Run Options", 170, 80,
            {
                {OPTIONS_CHOICE, K::radio, "Continue the Current Run", 20, 6, 140, 10, GROUP_START},
                {OPTIONS_CHOICE + 1, K::radio, "Select a Demonstration Case", 20, 18, 140, 10},
                {OPTIONS_CHOICE + 2, K::radio, "Review the Data Input Menus", 20, 30, 140, 10},
                {OPTIONS_CHOICE + 3, K::radio, "About Program and Method", 20, 42, 140, 10},
                {OPTIONS_OK, K::button, "OK", 58, 60, 54, 14, DEFAULT},
            }};
}

DialogTemplate demonstration_template() {
    DialogTemplate t{164, "Choose the Demonstration Case", 210, 86, {}};
    const char* const texts[5] = {
        "30 mean free path diameter cylinder at M=2.8", "120 mean free path diameter cylinder at M=2.8",
        "Axi-symmetric Flow Past an Annulus at M=5",    "60 mean free path vertical flat plate at M=0.4",
        "Flow in 200 mfp high channel with M=3 at entry."};
    // The ids in DEMO_BUTTONS are not consecutive, so row order alone gives the case number. The
    // last row, k = 4, starts at y = 50 and ends at 60, above the OK button at 66.
    for (int k = 0; k < 5; ++k)
        t.controls.push_back({DEMO_BUTTONS[k], K::radio, texts[k], 12, 6 + 11 * k, 190, 10, k == 0 ? GROUP_START : 0u});
    t.controls.push_back({DEMO_OK, K::button, "OK", 78, 66, 54, 14, DEFAULT});
    return t;
}

int ask_run_option(QWidget* parent) {
    // Each return from the information pages builds a new dialog, with the first option selected
    // again.
    for (;;) {
        ModalDialog d(parent, run_options_template());
        d.controls().set_radio(OPTIONS_CHOICE, CONTINUE_RUN);
        if (d.run_centred() != OPTIONS_OK) return 0;
        const int choice = d.controls().get_radio(OPTIONS_CHOICE);
        if (choice != INFORMATION) return choice;
        show_information(parent, ask_information_type(parent));
    }
}

int ask_demonstration_case(QWidget* parent) {
    ModalDialog d(parent, demonstration_template());
    d.controls().set_radio(DEMO_BUTTONS[0], 1);
    // Here 0 takes the caller back to the run options, while 0 from ask_run_option ends the
    // program.
    if (d.run_centred() != DEMO_OK) return 0;
    return d.controls().get_radio(DEMO_BUTTONS[0]);
}

}  // namespace vorta::ui
