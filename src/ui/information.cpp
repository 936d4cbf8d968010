/*
 * Builds dialog templates from fixed texts and runs them modally. A choice from 1 to 4 made in the
 * selection dialog becomes a page id by adding 151, and the id selects a text list and one of two
 * layouts: bulleted paragraphs or framed questions with answers. Both layouts share the page
 * height equally among the entries of their list, so adding an entry makes each of the others
 * lower. The order of the radio buttons, the page ids and the cases of the page switch must
 * therefore be changed together.
 */
#include "ui/information.hpp"

#include <string>
#include <vector>

namespace vorta::ui {

namespace {

using K = ControlKind;

// Page size [dialog units] and the room of the OK button at the bottom.
constexpr int PAGE_W = 520, PAGE_H = 320, BUTTON_ROOM = 22;

// Each element is one bulleted paragraph. Adjacent string literals are joined by the compiler, so
// the comma alone ends a paragraph: leaving one out would merge two paragraphs and change the
// spacing of the page. The blank at the end of a broken line keeps the words apart.
const std::vector<std::string> DSMC_METHOD = {
    "The DSMC method models a real gas flow by following, at the same time, the trajectories of a large number of "
    "representative molecules in simulated physical space.",
    "The velocities and positions of the molecules change as they take part in typical intermolecular collisions "
    "and in interactions with surfaces and with the boundaries of the flow.",
    "The calculation is of a physically meaningful unsteady flow, with the flow time in seconds as a basic "
    "parameter. A flow may become steady at large times.",
    "Collisions and moves are uncoupled over a time step DTM that is small compared with the mean collision time "
    "of a molecule.",
    "Symmetries and directions of zero gradient are used to reduce the work, but the collisions are always "
    "three-dimensional events.",
    "Phenomenological molecular models reproduce the essential features of real gases with the least complexity.",
    "Each simulated molecule stands for FNUM real molecules.",
    "The flow is divided into cells for sampling. The sampled density sets the collision rate in a cell, while the "
    "collision partners are chosen from much smaller sub-cells.",
    "The spacing of collision partners must be much less than the local mean free path, but the cells themselves "
    "may be larger than a mean free path.",
    "The statistical fluctuations are larger than those in the real gas by the order of the square root of FNUM.",
    "Time averages or ensemble averages enlarge the sample and so reduce the fluctuations.",
    "The number of molecules in a cube of one mean free path side falls with the square of the density, so the "
    "real fluctuations matter only at high density.",
    "The fluctuations of a typical calculation correspond to those of a real gas at about five times normal "
    "density; the method is able to include dense gas effects.",
    "Practical applications are mostly to rarefied flows, for which the unrealistic level of fluctuation is an "
    "undesirable artefact. Personal computers now allow two-dimensional calculations well into the continuum "
    "regime, and these are free of the instabilities of continuum methods.",
};

// Shown in the same layout as DSMC_METHOD. The list also has 14 paragraphs, so both pages come out
// with the same spacing; a fifteenth would reduce the pitch from 20 to 19 dialog units for the
// whole page.
const std::vector<std::string> VORTA_PROGRAM = {
    "VORTA is based on a general DSMC program for two-dimensional plane and axially symmetric flows. Its window "
    "front end restricts it to wind-tunnel flows of air that become steady at large times.",
    "The user states only the stream, the working section, the geometry of the model and the memory in megabytes "
    "that may be used for the molecules.",
    "This ease of use rests on transient-adaptive sub-cells and on time steps that depend on the molecule and on "
    "the cell.",
    "Before the collisions in a cell are computed, a rectangular grid of sub-cells is laid over it, with about as "
    "many sub-cells as there are molecules in the cell.",
    "The first collision partner is chosen at random in the cell. The second comes from the same sub-cell if "
    "possible, and otherwise from a neighbouring one.",
    "This approaches nearest-neighbour collisions efficiently. The mean spacing of the collision partners is "
    "sampled in every cell.",
    "Every molecule and every cell has its own time. A molecule moves, or a cell computes its collisions, when its "
    "time falls behind the flow time by half of its time interval.",
    "The time interval of a cell is one sixth of the mean collision time in the cell, which satisfies one "
    "criterion of a good DSMC calculation.",
    "The other criterion, a spacing of the collision partners much less than the mean free path, is judged by the "
    "ratio in the progressive log that validates the calculation.",
    "The overall time step DTM is the least of all the intervals. It is too small for the molecules to be indexed "
    "afresh at every step, so they are indexed continuously as they move.",
    "A display shows the recent history of the number of simulated molecules; it tells whether the flow is steady, "
    "and whether it stays so.",
    "At zero time the model is as if it had just been inserted into a uniform stream, and the unsteady development "
    "of the flow can be observed.",
    "The initial number of molecules is conservative for the memory. It is raised to fill the memory when a steady "
    "state is approached, and the arrays are enlarged automatically while memory is available.",
    "A molecule lost or stuck through round-off error is removed and replaced by a random molecule of the same "
    "cell, and the number of these substitutions is reported in the log.",
};

// One entry of a framed page: the question becomes the caption of the frame and the answer the
// wrapped text inside it. The lists below fill the members by position, so the question must come
// first.
struct Question {
    std::string question, answer;
};

// Five entries give each frame a pitch of 58 dialog units. The text box of an answer is then 42
// units high whatever its length, so the longest answer decides whether another question can be
// added.
const std::vector<Question> DSMC_FAQ = {
    {"How does a DSMC solution compare with a (hypothetical) solution of the Boltzmann equation?",
     "It shares the assumptions of the Boltzmann equation, such as a dilute gas and molecular chaos, but it is not "
     "restricted by that equation: it needs no inverse or reciprocal collisions, it handles complex chemistry, and "
     "it shows the statistical fluctuations that the Boltzmann formulation neglects."},
    {"What is the Knudsen number and how does it relate to the Reynolds and Mach numbers?",
     "The overall Knudsen number is the mean free path in the stream divided by a characteristic length of the "
     "flow. A local Knudsen number uses the scale length of the local gradients instead. The Reynolds number is "
     "about two times the Mach number divided by the Knudsen number."},
    {"How does a DSMC solution compare with a solution of the Navier-Stokes equations?",
     "The Navier-Stokes equations hold for local Knudsen numbers below about 0.1. The DSMC method is valid at all "
     "Knudsen numbers, with a lower limit set by the computer resources (down to about 0.001 for two-dimensional "
     "runs). Where both apply the results agree, apart from the effects that the Navier-Stokes equations ignore, "
     "such as pressure and thermal diffusion and the slip at surfaces."},
    {"Can the DSMC method be applied to flows at normal and high density?",
     "Yes, but the small minimum Knudsen number then means very small physical dimensions of the flow."},
    {"Can the DSMC method be applied to subsonic gas flows?",
     "Yes, at all Mach numbers, but it is easier for large disturbances. The scatter is relative to the thermal "
     "speed of the molecules, so subsonic flows need longer runs and larger flowfields."},
};

// With four entries the pitch is 73 and an answer has 57 dialog units of height, which leaves room
// for longer answers than on the other question page.
const std::vector<Question> VORTA_FAQ = {
    {"Can the user make a bad calculation with the VORTA program?",
     "Yes. A model that is too large for the working section feels the interference of the wind tunnel walls, and "
     "subsonic boundaries need care. Too few molecules make the spacing of the collision partners too large. The "
     "program estimates the ratio of the mean collision separation to the mean free path in the stream, stops when "
     "a good calculation is impossible, and gives graded warnings in the marginal cases."},
    {"What is the form of the automatically generated grid?",
     "The working section is cut into equal rectangular cells, and layers of cells are wrapped around all surfaces. "
     "The cell sizes follow the mean free path and the initial number of molecules. Unusually small cells may occur "
     "near vertices and at the edge of the region of surface cells."},
    {"Why is there sometimes an apparent anomaly at the axis of an axially symmetric flow?",
     "Without weighting, the numbers of molecules in layers of equal height would grow with the radius. Radial "
     "weighting factors, inversely proportional to the radius, counter this. They are cut off at the radius of the "
     "innermost layer of cells, which gives poor statistics and some anomalies next to the axis."},
    {"What is the cause of the round-off substitutions?",
     "Distances are in metres and 32-bit arithmetic carries six or seven digits, which causes difficulties with "
     "small dimensions and small time steps."},
};

// Lays out one row per paragraph and then the button. The list must not be empty, because its size
// is the divisor of the row pitch.
DialogTemplate bulleted_page(int id, const std::string& caption, const std::vector<std::string>& paragraphs) {
    DialogTemplate t{id, caption, PAGE_W, PAGE_H, {}};
    const int n = static_cast<int>(paragraphs.size());
    // Integer division rounds down, so the rows cannot run into the button's room. For 14
    // paragraphs, 292 / 14 gives 20; the last row starts at 4 + 13 * 20 = 264 and its text ends at
    // 283, above the button at 301.
    const int pitch = (PAGE_H - BUTTON_ROOM - 6) / n;
    for (int k = 0; k < n; ++k) {
        const int y = 4 + k * pitch;
        // The small offset from y sets the mark beside the first line of the text rather than at
        // the top edge of the row. Marks and texts carry id 0, while the button has an id of its
        // own that the caller can recognise.
        t.controls.push_back({0, K::bullet, "", 6, y + 3, 4, 4});
        t.controls.push_back({0, K::label, paragraphs[static_cast<std::size_t>(k)], 16, y, PAGE_W - 24, pitch - 1, WRAP});
    }
    // Half the button's width is taken from the middle of the page: 260 - 27 = 233, and a width of
    // 54 centres it.
    t.controls.push_back({INFO_OK, K::button, "OK", PAGE_W / 2 - 27, PAGE_H - BUTTON_ROOM + 3, 54, 15, DEFAULT});
    return t;
}

// Works like bulleted_page, but with a frame around each entry. The list must again have at least
// one entry.
DialogTemplate framed_page(int id, const std::string& caption, const std::vector<Question>& questions) {
    DialogTemplate t{id, caption, PAGE_W, PAGE_H, {}};
    const int n = static_cast<int>(questions.size());
    // For five questions, 294 / 5 gives 58. The last frame then starts at 3 + 4 * 58 = 235 and,
    // being 3 units lower than the pitch, ends at 290.
    const int pitch = (PAGE_H - BUTTON_ROOM - 4) / n;
    for (int k = 0; k < n; ++k) {
        const int y = 3 + k * pitch;
        const Question& q = questions[static_cast<std::size_t>(k)];
        t.controls.push_back({0, K::frame, q.question, 4, y, PAGE_W - 8, pitch - 3});
        // The text starts 11 units below the top of the frame to clear the caption. Its height is
        // the pitch less 16, so it ends 2 units above the lower edge of the frame.
        t.controls.push_back({0, K::label, q.answer, 10, y + 11, PAGE_W - 20, pitch - 16, WRAP});
    }
    t.controls.push_back({INFO_OK, K::button, "OK", PAGE_W / 2 - 27, PAGE_H - BUTTON_ROOM + 3, 54, 15, DEFAULT});
    return t;
}

}  // namespace

DialogTemplate information_choice_template() {
    // The radio ids must run on without gaps from INFO_CHOICE, because the group is set and read
    // by its first id and a position from 1. The first button alone carries GROUP_START, so the
    // four form one group.
    return {151, "Type of Information", 160, 80,
            {
                {INFO_CHOICE, K::radio, "The DSMC Method", 20, 6, 130, 10, GROUP_START},
                {INFO_CHOICE + 1, K::radio, "FAQ about DSMC", 20, 18, 130, 10},
                {INFO_CHOICE + 2, K::radio, "The VORTA Program", 20, 30, 130, 10},
                {INFO_CHOICE + 3, K::radio, "FAQ about VORTA", 20, 42, 130, 10},
                {INFO_OK, K::button, "OK", 53, 60, 54, 14, DEFAULT},
            }};
}

DialogTemplate information_page_template(int id) {
    switch (id) {
    case 152: return bulleted_page(id, "The DSMC Method", DSMC_METHOD);
    case 153: return framed_page(id, "Frequently Asked Questions about the DSMC Method", DSMC_FAQ);
    case 154: return bulleted_page(id, "The VORTA Program", VORTA_PROGRAM);
    // Any id other than 152 to 154 ends here, and the template is given the id 155 rather than the
    // one passed in.
    default: return framed_page(155, "Frequently Asked Questions about the VORTA Program", VORTA_FAQ);
    }
}

int ask_information_type(QWidget* parent) {
    ModalDialog d(parent, information_choice_template());
    // One button is chosen before the dialog opens, so pressing OK at once gives the first page.
    d.controls().set_radio(INFO_CHOICE, 1);
    // Ending the dialog in any other way than with OK discards the selection. The 0 returned is
    // outside the range that show_information accepts, so the result can be passed on without a
    // test.
    if (d.run_centred() != INFO_OK) return 0;
    return d.controls().get_radio(INFO_CHOICE);
}

void show_information(QWidget* parent, int choice) {
    // Without this test a wrong choice would still open a page, since the page switch sends
    // unknown ids to its default case.
    if (choice < 1 || choice > 4) return;
    // Choice 3, for example, gives 154, the page about the program.
    ModalDialog d(parent, information_page_template(151 + choice));
    d.run_centred();
}

}  // namespace vorta::ui
