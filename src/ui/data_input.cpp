// The data input sequence: one dialog after another, each asked again until
// its entries make sense, the summary of the entries written in the right half
// of the window and the working section and surfaces drawn below it.
#include "ui/data_input.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QThread>
#include <cmath>
#include <functional>
#include <optional>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "problem/case_file.hpp"
#include "problem/polyline.hpp"
#include "problem/ranges.hpp"
#include "ui/displays.hpp"
#include "ui/graphics.hpp"
#include "ui/kit_qt.hpp"

namespace vorta::ui {

namespace {

// Conversions of the US engineering dialogs to metric units (lengths by
// M_PER_FT); the entered densities convert by the exact cubic foot, where the
// displays show them rounded.
constexpr double CUBIC_METRES_PER_CUBIC_FOOT = 0.02831685;
// Inverse of the function below. Both must use the same offset, or a temperature shown and
// accepted unchanged would drift. 20 F becomes 479.4 / 1.8 = 266.33 K.
double kelvin_of_fahrenheit(double F) { return (F + 459.4) / 1.8; }
double fahrenheit_of_kelvin(double K) { return K * 1.8 - 459.4; }

// The time the stream dialog waits between two looks at its fields [ms].
constexpr int STREAM_POLL_MS = 10;

// The user closed a data dialog: the data input ends without a case.
struct Abandoned {};

// The form used for the summary, the estimates and the limits of the section; the entry fields use
// general_short.
std::string general(double v) { return fmt::general(v, 12, 6); }

// Holds the state of one data input from the first dialog to the accepted case. Each step asks its
// questions with ask(), stores the checked answers in metric units in the case under construction,
// and echoes them in the window. Where an existing case is being modified, its values are put into
// the dialogs first. Later steps read what earlier ones stored, so the order in run() matters.
class DataInput {
public:
    // place_ is computed from win_, and win_ from kit_, so these members must stay declared in
    // this order.
    DataInput(QtKit& kit, const Options& opt)
        : kit_(kit), win_(kit.window()), opt_(opt), us_(opt.IUNITS == 2),
          place_(win_.preset().dialog_offset, win_.preset().dialog_offset) {}

    // Returns the accepted case, or leaves by an exception when the user closes a dialog or the
    // window.
    CaseDescription run();

private:
    // ---- Dialogs ----
    // Shows dialog `d` at the data dialogs' place until `accept` takes its
    // entries (an empty answer) or the user closes it.
    void ask(ModalDialog& d, const std::function<std::string(ControlSet&)>& accept);
    // A number field read in the dialog's units; a message when it holds no number.
    bool number(ControlSet& cs, int id, const std::string& name, double& v, std::string& err) const;
    // The counterpart of length(): metres from the case are shown in the dialog's unit.
    void show_length(ControlSet& cs, int id, float metres) const {
        cs.set_text(id, general_short(us_ ? metres / M_PER_FT : metres));
    }
    // The case stores single precision, so the value is narrowed first and digits that come from
    // the double arithmetic of a unit conversion are not shown.
    static std::string general_short(double v) { return fmt::free(static_cast<float>(v)); }
    // Entries pass through here once, right after they are read; from then on coordinates are in
    // metres.
    double length(double shown) const { return us_ ? shown * M_PER_FT : shown; }
    std::string unit() const { return us_ ? " feet" : " metres"; }
    std::string point_text(double x, double y) const {
        return "x= " + general(us_ ? x / M_PER_FT : x) + ",y= " + general(us_ ? y / M_PER_FT : y) +
               unit();
    }
    // A point for a message, in the dialogs' units: "(0.5, 0) metres".
    std::string point_words(double x, double y) const {
        // The factor multiplies metres, hence the reciprocal for feet.
        const double f = us_ ? 1.0 / M_PER_FT : 1.0;
        return "(" + fmt::free(static_cast<float>(x * f)) + ", " + fmt::free(static_cast<float>(y * f)) + ")" + unit();
    }
    // The data become new data: the demonstration case's values are no longer used.
    void to_new(const char* why);

    void choose_status();
    void memory();
    void flow_type();
    void working_section();
    void surfaces();
    CaseSurface surface(int k);
    void typed_segments(int k, int nseg, CaseSurface& s);
    bool polyline(int k, int nseg, CaseSurface& s);
    void wall(int k, CaseSurface& s);
    void stream();
    bool complete();

    // ---- Checks ----
    bool inside(double x, double y) const;
    std::string outside_message(double x, double y) const;
    std::string closure_error(int k, const CaseSurface& s) const;

    // ---- Window ----
    void preview(const CaseSurface* partial = nullptr);
    void draw_surface(Graphics& g, const CaseSurface& s, int colour);
    void summary_texts();
    void text(int x, int y, const std::string& s) { kit_.text(x, y, s); }

    QtKit& kit_;
    MainWindow& win_;
    // Held by reference, so the options must outlive the data input.
    const Options& opt_;
    const bool us_;
    const QPoint place_;  // position of the modal data dialogs in the main window [pixels]
    int status_ = 2;      // 1 new data, 2 modified from a case
    // Tested before each use, because it is empty for new data and can be emptied in the middle of
    // the sequence by to_new().
    std::optional<CaseDescription> file_;  // the case being modified while the status is 2
    // Set after the first pass. It suppresses the questions about where the data come from, since
    // the data just entered are the starting point.
    bool reviewing_ = false;
    // True for axially symmetric flow as well as for plane flow declared symmetric: in both cases
    // the section starts at y = 0 and the stream has no y velocity.
    bool symmetric_ = false;
    // The case under construction, in metric units. It is cleared at the start of each pass.
    CaseDescription c_;
};

// ---- Dialogs -------------------------------------------------------------------

void DataInput::ask(ModalDialog& d, const std::function<std::string(ControlSet&)>& accept) {
    for (;;) {
        // The same dialog object is shown again after an error, so the user finds the entries as
        // they were left. A result other than DATA_OK means that it was closed, which ends the
        // whole input.
        if (d.run_at(win_.mapToGlobal(place_)) != DATA_OK) throw Abandoned{};
        // The callback both checks and stores: an empty string means that the entries were taken,
        // any other text is shown as the reason for asking again.
        const std::string err = accept(d.controls());
        if (err.empty()) return;
        kit_.message_box("Data Error", err, ICON_ERROR);
    }
}

bool DataInput::number(ControlSet& cs, int id, const std::string& name, double& v, std::string& err) const {
    // On failure v keeps its former value, so a caller must look at the result or at err before
    // using it.
    if (auto r = cs.read_real(id)) {
        v = *r;
        return true;
    }
    // Keeps the first message when several fields are read in a row, so the user is told about the
    // topmost bad field.
    if (err.empty()) err = "The " + name + " must be a number, found \"" + cs.get_text(id) + "\".";
    return false;
}

void DataInput::to_new(const char* why) {
    // Does nothing once the data are new, so the notice appears at most once in a pass even though
    // several changes may call for it.
    if (status_ != 2) return;
    kit_.message_box("Data Status must Change", why, ICON_INFO);
    status_ = 1;
    // Ends the life of the old case: pointers to its surfaces or segments taken before this call
    // must not be used after it.
    file_.reset();
}

// Create or modify: the demonstration case whose values start the dialogs.
void DataInput::choose_status() {
    // In a review the starting case has already been set by run(), so both questions of this step
    // are passed over.
    if (!reviewing_) {
        ModalDialog d(&win_, data_dialog_template(102));
        // Modification is offered as the preset answer.
        d.controls().set_radio(DATA_NEW, 2);
        ask(d, [&](ControlSet& cs) {
            status_ = cs.get_radio(DATA_NEW) == 1 ? 1 : 2;
            return std::string();
        });
    }
    kit_.clear_window();
    text(5000, 300, status_ == 1 ? "New data is being set" : "Demonstration data is to be modified");
    // New data need no case file, and a review must not replace the data just entered with a
    // demonstration case.
    if (status_ == 1 || reviewing_) return;

    ModalDialog d(&win_, data_dialog_template(164));
    d.controls().set_radio(DEMO_CHOICE, 1);
    // Not done with ask(), because this dialog is centred on the screen. A case that cannot be
    // read is reported and the choice is offered again.
    for (;;) {
        if (d.run_centred() != DATA_OK) throw Abandoned{};
        const int k = d.controls().get_radio(DEMO_CHOICE);
        try {
            file_ = read_case(demo_case_path(k));
            return;
        } catch (const Fatal& e) {
            kit_.message_box("Data Error", e.what(), ICON_ERROR);
        }
    }
}

void DataInput::memory() {
    ModalDialog d(&win_, data_dialog_template(101));
    // One decimal, unless the case being modified needs more.
    const float start = file_ ? file_->memory_mb : 20.0f;
    const QString one = QString::number(start, 'f', 1);
    // The rounded text is used only if it reads back as the same number: 20 is shown as 20.0,
    // while 12.34 would become 12.3 and is shown in the general form instead.
    d.controls().set_text(MEMORY_MB, one.toFloat() == start ? one.toStdString() : general_short(start));
    ask(d, [&](ControlSet& cs) {
        double mb = 0;
        std::string err;
        if (!number(cs, MEMORY_MB, "number of megabytes", mb, err)) return err;
        // Written as a negated range so that a NaN, for which each comparison is false, is refused
        // too.
        if (!(mb > 0 && mb <= MAX_MEMORY_MB))
            return "The number of megabytes must lie above 0 and at most " + fmt::free(MAX_MEMORY_MB) + ", found " +
                   cs.get_text(MEMORY_MB) + ".";
        c_.memory_mb = static_cast<float>(mb);
        return std::string();
    });
    const std::string t = "The initial number of megabytes is";
    text(5000, 600, t);
    // Placed by the measured width of the text before it, with a gap of 50 window units.
    text(5050 + kit_.text_width(t), 600, fmt::fixed(c_.memory_mb, 5, 1));
}

// Flow type and, for plane flow, symmetry about y = 0.
void DataInput::flow_type() {
    ModalDialog d(&win_, data_dialog_template(103));
    // The dialog counts from 1 and the case from 0, so flow type 1 is the second button; the
    // answer is turned back below.
    d.controls().set_radio(FLOW_PLANE, file_ && file_->flow_type == 1 ? 2 : 1);
    ask(d, [&](ControlSet& cs) {
        c_.flow_type = cs.get_radio(FLOW_PLANE) == 2 ? 1 : 0;
        return std::string();
    });
    const std::string t =
        c_.flow_type == 0 ? "The flow is plane two-dimensional" : "The flow is axially symmetric about y=0.";
    text(5000, 900, t);
    // Axial flow implies the symmetry, so the question about it is put for plane flow only.
    symmetric_ = c_.flow_type == 1;
    if (c_.flow_type == 0) {
        ModalDialog s(&win_, data_dialog_template(104));
        // In the case the symmetry is recorded as kind 2 of the side at minimum y.
        s.controls().set_radio(SYM_NONE, file_ && file_->sides[2] == 2 ? 2 : 1);
        ask(s, [&](ControlSet& cs) {
            symmetric_ = cs.get_radio(SYM_NONE) == 2;
            return std::string();
        });
        text(5030 + kit_.text_width(t), 900, symmetric_ ? "and is symmetric about y=0." : "with no assumed symmetry");
    }
}

void DataInput::working_section() {
    // The dialogs for symmetric flow lack the minimum y field, which is why that id is neither
    // written nor read below when symmetric_ is set.
    const int id = symmetric_ ? (us_ ? 148 : 106) : (us_ ? 149 : 105);
    ModalDialog d(&win_, data_dialog_template(id));
    if (file_) {
        show_length(d.controls(), WS_XMIN, file_->XMIN);
        show_length(d.controls(), WS_XMAX, file_->XMAX);
        if (!symmetric_) show_length(d.controls(), WS_YMIN, file_->YMIN);
        show_length(d.controls(), WS_YMAX, file_->YMAX);
    }
    ask(d, [&](ControlSet& cs) {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        std::string err;
        // The results are not tested one by one: the fields are read in turn and err keeps the
        // first failure.
        number(cs, WS_XMIN, "minimum x coordinate", x0, err);
        number(cs, WS_XMAX, "maximum x coordinate", x1, err);
        if (!symmetric_) number(cs, WS_YMIN, "minimum y coordinate", y0, err);
        number(cs, WS_YMAX, "maximum y coordinate", y1, err);
        if (!err.empty()) return err;
        // Converted before the checks, since the limits are in metres. Under symmetry the lower
        // edge is exactly 0, whatever the old case had.
        x0 = length(x0), x1 = length(x1), y0 = symmetric_ ? 0.0 : length(y0), y1 = length(y1);
        for (double v : {x0, x1, y0, y1})
            if (!(std::fabs(v) <= MAX_COORDINATE))
                return "The coordinates of the working section must lie between -" + fmt::free(MAX_COORDINATE) +
                       " and " + fmt::free(MAX_COORDINATE) + " m.";
        // Also refuses a section that is reversed or has no width, because the difference must
        // reach a positive minimum.
        if (!(x1 - x0 >= MIN_SECTION_SIDE))
            return std::string("The maximum x coordinate must exceed the minimum x coordinate.");
        if (!(y1 - y0 >= MIN_SECTION_SIDE))
            return std::string(symmetric_ ? "The maximum y coordinate must be above 0."
                                          : "The maximum y coordinate must exceed the minimum y coordinate.");
        // Tested in single precision, the form in which the limits are stored.
        if (!(section_elongation(static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)) <= MAX_SECTION_ELONGATION))
            return "The working section must be at most " + fmt::free(MAX_SECTION_ELONGATION) +
                   " times as long one way as the other.";
        // Reached only when each check has passed, so a refused entry leaves the case as it was.
        c_.XMIN = static_cast<float>(x0), c_.XMAX = static_cast<float>(x1);
        c_.YMIN = static_cast<float>(y0), c_.YMAX = static_cast<float>(y1);
        return std::string();
    });

    // The kinds of the sides, which the dialogs do not ask for: those of the
    // case being modified, or stream boundaries; the side at y = YMIN follows
    // the flow type and symmetry.
    for (int k = 0; k < 4; ++k) c_.sides[k] = file_ ? file_->sides[k] : 3;
    // A kind of 1 or 2 taken from the old case would contradict an answer of "no symmetry", so it
    // becomes 3; other kinds are kept. A plane flow made from an axial case thus changes this side
    // from 1 to 3.
    if (c_.flow_type == 1)
        c_.sides[2] = 1;
    else if (symmetric_)
        c_.sides[2] = 2;
    else if (c_.sides[2] <= 2)
        c_.sides[2] = 3;
    // Needs the limits just stored. The surfaces are still empty, so this shows the bare section.
    preview();
}

void DataInput::surfaces() {
    ModalDialog d(&win_, data_dialog_template(107));
    // The number that counts as unchanged, which for new data is simply the preset.
    const int before = file_ ? static_cast<int>(file_->surfaces.size()) : 1;
    d.controls().set_integer(NSURF_SPIN, before);
    int n = 0;
    ask(d, [&](ControlSet& cs) {
        // The fallback of -1 lies outside the accepted range, so an unreadable entry is refused.
        // Zero is a valid answer and gives a case without surfaces.
        n = cs.get_integer(NSURF_SPIN, -1);
        if (n < 0 || n > MAX_SURFACES)
            return "The number of surfaces must lie between 0 and " + std::to_string(MAX_SURFACES) + ".";
        return std::string();
    });
    // Done before any surface is asked for: with another number of surfaces the old case no longer
    // matches, and the dialogs that follow, the stream's included, start from their defaults.
    if (n != before) to_new("from Modify to New due to the Altered Number of Surfaces");
    const std::string t = "The number of unconnected surfaces is";
    text(5000, 1200, t);
    text(5000 + kit_.text_width(t), 1200, fmt::integer(n, 6));
    c_.surfaces.clear();
    for (int k = 1; k <= n; ++k) {
        // Appended only when complete. While it is being entered the surface is drawn as the
        // partial one, so it must not be in the list yet.
        c_.surfaces.push_back(surface(k));
        preview();
        summary_texts();
    }
}

// Surface k: its segments, typed in or read from a polyline file, asked again
// until the surface is closed or has both ends on the working section's
// boundary; then its wall.
CaseSurface DataInput::surface(int k) {
    // Each round starts with an empty surface, so nothing of a refused attempt is carried over.
    for (;;) {
        ModalDialog d(&win_, data_dialog_template(108));
        // Points into file_, and the calls of to_new() below may destroy that case. It is used
        // only before them.
        const CaseSurface* fs =
            file_ && k <= static_cast<int>(file_->surfaces.size()) ? &file_->surfaces[k - 1] : nullptr;
        const int before = fs ? static_cast<int>(fs->segments.size()) : 1;
        d.controls().set_text(SURF_TITLE, "  Definition of Surface " + fmt::integer(k, 5));
        d.controls().set_integer(NSEG_SPIN, before);
        d.controls().set_radio(SEG_TYPED, 1);
        int nseg = 0;
        bool from_file = false;
        ask(d, [&](ControlSet& cs) {
            // An unreadable number becomes 0 and is refused by the check below.
            nseg = cs.get_integer(NSEG_SPIN, 0);
            from_file = cs.get_radio(SEG_TYPED) == 2;
            if (nseg < 1 || static_cast<float>(nseg) > MAX_SEGMENT_POINTS)
                return std::string("A surface needs at least one segment.");
            return std::string();
        });
        if (nseg != before) to_new("from Modify to New due to the Altered Number of Segments");

        CaseSurface s;
        if (from_file) {
            // Points from a file replace the old surface whatever their number, so the data become
            // new even if the number of segments agrees.
            to_new("from Modify to New due to File Input of Surface");
            // A cancelled file dialog or an unusable file leads back to the question about the
            // segments and does not end the input.
            if (!polyline(k, nseg, s)) continue;
        } else {
            typed_segments(k, nseg, s);
        }
        // Checked before the wall is asked for, so that no answers are lost on a surface that has
        // to be entered again.
        const std::string err = closure_error(k, s);
        if (!err.empty()) {
            kit_.message_box("Data Error", err, ICON_ERROR);
            // Draws the window again without the refused surface.
            preview();
            continue;
        }
        wall(k, s);
        return s;
    }
}

void DataInput::typed_segments(int k, int nseg, CaseSurface& s) {
    // Looked up afresh, since the caller may have dropped the old case just before.
    const CaseSurface* fs = file_ && k <= static_cast<int>(file_->surfaces.size()) ? &file_->surfaces[k - 1] : nullptr;
    // Gives the matching segment of the old case for the presets, or null when there is no such
    // case, surface or segment.
    auto from_file = [&](int i) -> const Segment* {
        return file_ && fs && i < static_cast<int>(fs->segments.size()) ? &fs->segments[static_cast<std::size_t>(i)]
                                                                        : nullptr;
    };
    // Carried from segment to segment, so each one begins where the last ended and the user gives
    // an initial point only once.
    double xs = 0, ys = 0;  // start of the current segment [m]
    for (int i = 0; i < nseg; ++i) {
        Segment g;
        // The initial point of the surface.
        if (i == 0) {
            ModalDialog d(&win_, data_dialog_template(us_ ? 145 : 109));
            d.controls().set_text(POINT_TITLE, " Initial Point of Surface " + fmt::integer(k, 5));
            if (const Segment* f = from_file(0)) {
                show_length(d.controls(), POINT_X, f->xs);
                show_length(d.controls(), POINT_Y, f->ys);
            }
            ask(d, [&](ControlSet& cs) {
                std::string err;
                number(cs, POINT_X, "x coordinate", xs, err);
                number(cs, POINT_Y, "y coordinate", ys, err);
                if (!err.empty()) return err;
                // The entries are overwritten by their metric values. If the point is refused, the
                // next round reads the fields again, so the conversion is not applied twice.
                xs = length(xs), ys = length(ys);
                return inside(xs, ys) ? std::string() : outside_message(xs, ys);
            });
            // Only the first segment has its start stored here; drawing follows the end points
            // from there on.
            g.xs = static_cast<float>(xs), g.ys = static_cast<float>(ys);
        }

        // The kind of segment.
        ModalDialog t(&win_, data_dialog_template(110));
        t.controls().set_text(SEG_TITLE, " Segment Number " + fmt::integer(i + 1, 5));
        const Segment* f = from_file(i);
        // Types 1 and 2 are the first two buttons and what remains, -2, is the third. The answer
        // is translated back in the same way.
        t.controls().set_radio(SEG_LINE, !f || f->type == 1 ? 1 : f->type == 2 ? 2 : 3);
        ask(t, [&](ControlSet& cs) {
            const int r = cs.get_radio(SEG_LINE);
            g.type = r == 2 ? 2 : r == 3 ? -2 : 1;
            return std::string();
        });

        // Its final point, and for an arc its centre.
        double xe = 0, ye = 0, xc = 0, yc = 0;
        const bool arc = g.type != 1;
        // Four layouts, for arc or line and for feet or metres. Their field ids differ between arc
        // and line, so the code below chooses the ids by the same flag.
        ModalDialog e(&win_, data_dialog_template(arc ? (us_ ? 143 : 112) : (us_ ? 144 : 111)));
        ControlSet& ec = e.controls();
        if (arc) {
            ec.set_text(ARC_TITLE, "  for Segment" + fmt::integer(i + 1, 5) + " of Surface" + fmt::integer(k, 5));
            ec.set_text(ARC_SENSE, g.type == 2 ? "Clockwise" : "Anti-clockwise");
            ec.set_text(ARC_START, point_text(xs, ys));
            // An old straight segment has no centre to offer, so the fields then keep the table's
            // defaults. The end point is offered for either kind.
            if (f && f->type != 1) {
                show_length(ec, ARC_XC, f->xc);
                show_length(ec, ARC_YC, f->yc);
            }
        } else {
            ec.set_text(POINT_TITLE, "of Segment" + fmt::integer(i + 1, 5) + " Surface" + fmt::integer(k, 5));
        }
        if (f) {
            show_length(ec, arc ? ARC_X : POINT_X, f->xe);
            show_length(ec, arc ? ARC_Y : POINT_Y, f->ye);
        }
        ask(e, [&](ControlSet& cs) {
            std::string err;
            number(cs, arc ? ARC_X : POINT_X, "x coordinate of the final point", xe, err);
            number(cs, arc ? ARC_Y : POINT_Y, "y coordinate of the final point", ye, err);
            if (arc) {
                number(cs, ARC_XC, "x coordinate of the centre", xc, err);
                number(cs, ARC_YC, "y coordinate of the centre", yc, err);
            }
            if (!err.empty()) return err;
            // For a line the centre was not read and stays at 0, which the conversion does not
            // alter.
            xe = length(xe), ye = length(ye), xc = length(xc), yc = length(yc);
            if (!inside(xe, ye)) return outside_message(xe, ye);
            // Applies to lines only, because an arc that returns to its initial point still has a
            // length.
            if (!arc && xe == xs && ye == ys) return std::string("The final point must differ from the initial point.");
            if (arc) {
                // Both ends must be equally far from the centre, within a relative tolerance. From
                // (0.5, 0) to (0, 0.5) about the origin both radii are 0.5 and the ratio is 1.
                const double r1 = std::hypot(xs - xc, ys - yc), r2 = std::hypot(xe - xc, ye - yc);
                // A start on the centre makes r1 zero and the ratio infinite or NaN; the negated
                // test refuses both.
                if (!(r2 / r1 >= 1.0 - ARC_RADIUS_TOL && r2 / r1 <= 1.0 + ARC_RADIUS_TOL))
                    return std::string("Invalid arc data. Try again.");
                // The centre may lie outside the working section, so it is held only to the
                // general coordinate limit.
                if (!(std::fabs(xc) <= MAX_COORDINATE && std::fabs(yc) <= MAX_COORDINATE))
                    return "The centre must lie between -" + fmt::free(MAX_COORDINATE) + " and " +
                           fmt::free(MAX_COORDINATE) + " m.";
            }
            return std::string();
        });
        g.xe = static_cast<float>(xe), g.ye = static_cast<float>(ye);
        if (arc) g.xc = static_cast<float>(xc), g.yc = static_cast<float>(yc);
        s.segments.push_back(g);
        // The end becomes the start of the next segment in double precision, before the narrowing
        // done for the case.
        xs = xe, ys = ye;
        // Shows the unfinished surface after each segment, so that a wrong point or direction is
        // seen at once.
        preview(&s);
    }
}

bool DataInput::polyline(int k, int nseg, CaseSurface& s) {
    QFileDialog fd(&win_, "Load Data File");
    fd.setNameFilters({"ASCII Data Files (*.dat *.DAT)", "All Files (*)"});
    fd.setFileMode(QFileDialog::ExistingFile);
    fd.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling the file dialog is not taken as giving up the data input; the caller asks about
    // the segments again.
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return false;
    const std::string path = fd.selectedFiles().front().toStdString();

    ModalDialog d(&win_, data_dialog_template(163));
    d.controls().set_radio(ORDER_RETAIN, 1);
    bool reverse = false;
    ask(d, [&](ControlSet& cs) {
        reverse = cs.get_radio(ORDER_RETAIN) == 2;
        return std::string();
    });
    try {
        // The last argument is the length of one file unit in metres, so the points are compared
        // with the section in metres below.
        const auto points = read_polyline(path, nseg, us_ ? static_cast<float>(M_PER_FT) : 1.0f);
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!inside(points[i].first, points[i].second))
                throw Fatal(path + ", line " + std::to_string(i + 1) + ": " +
                            outside_message(points[i].first, points[i].second));
        // Assigned after the points have been checked, so s is unchanged when the function returns
        // false because of a bad file.
        s = polyline_surface(points, reverse);
    } catch (const Fatal& e) {
        kit_.message_box("Data Error", e.what(), ICON_ERROR);
        return false;
    }
    preview(&s);
    return true;
}

// The wall of surface k and its summary line.
void DataInput::wall(int k, CaseSurface& s) {
    ModalDialog d(&win_, data_dialog_template(us_ ? 150 : 113));
    ControlSet& dc = d.controls();
    dc.set_text(WALL_TITLE, " Surface Number " + fmt::integer(k, 5));
    const CaseSurface* fs = file_ && k <= static_cast<int>(file_->surfaces.size()) ? &file_->surfaces[k - 1] : nullptr;
    int choice = 1;
    if (fs) {
        const float TS = fs->temperature_code;
        // The temperature field doubles as a code: -1 is specular and -2 is zero heat transfer.
        // The limits lie between the codes, so no exact comparison of floats is needed. -1 gives
        // button 3 and -2 gives button 2.
        choice = TS > -0.1f ? 1 : TS > -1.5f ? 3 : 2;
        // For the other two kinds the code is not a temperature, so the field keeps its default.
        if (choice == 1) dc.set_text(WALL_T, general_short(us_ ? fahrenheit_of_kelvin(TS) : TS));
    }
    dc.set_radio(WALL_SET_T, choice);
    ask(d, [&](ControlSet& cs) {
        const int r = cs.get_radio(WALL_SET_T);
        // The temperature field is neither read nor checked for the two kinds that do not use it,
        // so whatever stands in it cannot cause an error.
        if (r == 2) {
            s.temperature_code = -2.0f;
        } else if (r == 3) {
            s.temperature_code = -1.0f;
        } else {
            double T = 0;
            std::string err;
            if (!number(cs, WALL_T, "surface temperature", T, err)) return err;
            // Converted first, because the limits and the error message are in kelvin.
            T = us_ ? kelvin_of_fahrenheit(T) : T;
            if (!(T >= MIN_TEMPERATURE && T <= MAX_TEMPERATURE))
                return "The surface temperature must lie between " + fmt::free(MIN_TEMPERATURE) + " and " +
                       fmt::free(MAX_TEMPERATURE) + " K, found " + fmt::free(static_cast<float>(T)) + " K.";
            s.temperature_code = static_cast<float>(T);
        }
        return std::string();
    });
}

// The stream, in a modeless dialog whose estimates follow the entries until
// the user selects "OK"; the window goes on taking its events meanwhile.
void DataInput::stream() {
    ModalDialog d(&win_, data_dialog_template(us_ ? 146 : 114));
    // Undoes the modal setting of the base class, so that the main window still takes input while
    // the loop below watches the fields.
    d.setModal(false);
    ControlSet& cs = d.controls();
    if (file_) {
        // A density per cubic metre is multiplied by the volume of a cubic foot: 1e20 per cubic
        // metre is about 2.83e18 per cubic foot.
        cs.set_text(STREAM_N, general_short(us_ ? file_->SND * CUBIC_METRES_PER_CUBIC_FOOT : file_->SND));
        cs.set_text(STREAM_T, general_short(us_ ? fahrenheit_of_kelvin(file_->STMP) : file_->STMP));
        cs.set_text(STREAM_U, general_short(us_ ? file_->SVX / M_PER_FT : file_->SVX));
        cs.set_text(STREAM_V, general_short(us_ ? file_->SVY / M_PER_FT : file_->SVY));
    }
    // After the presets, so that a y velocity from the old case is overwritten. The field is not
    // read below, and v stays 0.
    if (symmetric_) {
        cs.set_text(STREAM_V, "0.0");
        cs.enable(STREAM_V, false);
    }
    // Selects the hidden button, so the dialog opens without an answer.
    cs.set_radio(STREAM_OK, 2);
    d.move(win_.mapToGlobal(win_.to_pixels(1000, 1000)));
    d.show();

    // Each round reads the fields, refreshes the estimates, deals with an answer and then lets the
    // window work. The loop ends when sound entries are accepted or by an exception.
    for (;;) {
        // The entries in metric units and the estimates they give.
        double n = 0, T = 0, u = 0, v = 0;
        std::string err;
        number(cs, STREAM_N, "number density", n, err);
        number(cs, STREAM_T, "temperature", T, err);
        number(cs, STREAM_U, "velocity in x direction", u, err);
        if (!symmetric_) number(cs, STREAM_V, "velocity in y direction", v, err);
        // A field that held no number leaves its variable at 0. The conversion is then harmless,
        // because err prevents the values from being used.
        if (us_)
            n /= CUBIC_METRES_PER_CUBIC_FOOT, T = kelvin_of_fahrenheit(T), u *= M_PER_FT, v *= M_PER_FT;
        if (err.empty()) {
            const StreamEstimates e = stream_estimates(opt_, n, T, u, v);
            // set_text leaves an unchanged text alone, so writing the results in each round does
            // not disturb the fields.
            cs.set_text(STREAM_MFP, general(us_ ? e.mean_free_path / M_PER_FT : e.mean_free_path));
            cs.set_text(STREAM_MACH, general(e.mach));
            cs.set_text(STREAM_RE, general(us_ ? e.reynolds * M_PER_FT : e.reynolds));
        } else {
            // Old estimates are removed while an entry is not a number, so they are not taken for
            // those of the present entries.
            for (int id : {STREAM_MFP, STREAM_MACH, STREAM_RE}) cs.set_text(id, "");
        }

        // "OK": the entries are taken when they are sound, else the user is told and asked again.
        if (cs.get_radio(STREAM_OK) == 1) {
            // Each check runs only if nothing has failed so far, so the user gets one message at a
            // time.
            if (err.empty() && !(n >= MIN_NUMBER_DENSITY && n <= MAX_NUMBER_DENSITY))
                err = "The number density must lie between " + fmt::free(MIN_NUMBER_DENSITY) + " and " +
                      fmt::free(MAX_NUMBER_DENSITY) + " per cubic metre.";
            if (err.empty() && !(T >= MIN_TEMPERATURE && T <= MAX_TEMPERATURE))
                err = "The temperature must lie between " + fmt::free(MIN_TEMPERATURE) + " and " +
                      fmt::free(MAX_TEMPERATURE) + " K, found " + fmt::free(static_cast<float>(T)) + " K.";
            if (err.empty() && !(std::fabs(u) <= MAX_SPEED && std::fabs(v) <= MAX_SPEED))
                err = "The velocity components must lie between -" + fmt::free(MAX_SPEED) + " and " +
                      fmt::free(MAX_SPEED) + " m/s.";
            if (err.empty()) {
                c_.SND = static_cast<float>(n), c_.STMP = static_cast<float>(T);
                c_.SVX = static_cast<float>(u), c_.SVY = static_cast<float>(v);
                break;
            }
            kit_.message_box("Data Error", err, ICON_ERROR);
            // Back to the hidden button; otherwise the next round would find the answer still
            // given and show the same message again.
            cs.set_radio(STREAM_OK, 2);
        }

        // Wait a little, with the window's events taken meanwhile.
        QApplication::processEvents(QEventLoop::AllEvents, STREAM_POLL_MS);
        // processEvents returns early when nothing is pending, so the pause keeps the loop from
        // taking a whole processor.
        QThread::msleep(STREAM_POLL_MS);
        // Tested before the dialog's visibility, so closing the window counts as that even if the
        // dialog has gone as well.
        if (kit_.close_requested()) throw Closed{};
        // The dialog disappears when the user closes it, which ends the data input as it does for
        // the modal dialogs.
        if (!d.isVisible()) throw Abandoned{};
    }
    d.hide();
    // The stream values have been stored by now, so the summary gains its last four lines.
    summary_texts();
}

// "The Data Set is Complete": true to proceed, false to review the data.
bool DataInput::complete() {
    ModalDialog d(&win_, data_dialog_template(115));
    d.controls().set_radio(DONE_PROCEED, 1);
    bool proceed = true;
    ask(d, [&](ControlSet& cs) {
        // Anything but the second button counts as going on.
        proceed = cs.get_radio(DONE_PROCEED) != 2;
        return std::string();
    });
    return proceed;
}

// ---- Checks -------------------------------------------------------------------

bool DataInput::inside(double x, double y) const {
    // The tolerance grows with the section: it is the relative tolerance times width plus height,
    // so for a section of 1 m by 1 m it is 2 * ENTRY_POINT_TOL metres. The cast makes the whole
    // sum run in double precision.
    const double tol = ENTRY_POINT_TOL * (static_cast<double>(c_.XMAX) - c_.XMIN + c_.YMAX - c_.YMIN);
    return x >= c_.XMIN - tol && x <= c_.XMAX + tol && y >= c_.YMIN - tol && y <= c_.YMAX + tol;
}

// Used for typed points and for those of a file; the point is given in metres and worded in the
// user's unit.
std::string DataInput::outside_message(double x, double y) const {
    return "The point " + point_words(x, y) + " lies outside the working section.";
}

// Returns an empty string when the surface is acceptable. The tolerance is that of inside(), so a
// point accepted as lying on the edge also counts as being on it here.
std::string DataInput::closure_error(int k, const CaseSurface& s) const {
    if (s.segments.empty()) return "";
    const double tol = ENTRY_POINT_TOL * (static_cast<double>(c_.XMAX) - c_.XMIN + c_.YMAX - c_.YMIN);
    const Segment &a = s.segments.front(), &b = s.segments.back();
    // Closed when the last end meets the first start within the tolerance, wherever in the section
    // that is.
    if (std::hypot(double(b.xe) - a.xs, double(b.ye) - a.ys) <= tol) return "";
    // Compares with the four edge lines without looking at their ends; the points have been held
    // inside the section already, so a point near a line is near the edge itself.
    auto on_boundary = [&](double x, double y) {
        return std::fabs(x - c_.XMIN) <= tol || std::fabs(x - c_.XMAX) <= tol || std::fabs(y - c_.YMIN) <= tol ||
               std::fabs(y - c_.YMAX) <= tol;
    };
    // Both ends must be on the boundary, though they may be on different sides.
    if (on_boundary(a.xs, a.ys) && on_boundary(b.xe, b.ye)) return "";
    return "Surface " + std::to_string(k) + " is neither closed nor open with both ends on the boundary of the " +
           "working section: it starts at " + point_words(a.xs, a.ys) + " and ends at " + point_words(b.xe, b.ye) +
           ". Enter the surface again.";
}

// ---- Window ---------------------------------------------------------------------

// The working section in the flow display area, with the surfaces entered so
// far and the one being entered.
void DataInput::preview(const CaseSurface* partial) {
    const auto [mx, my] = section_margins(static_cast<float>(c_.XMAX - c_.XMIN), static_cast<float>(c_.YMAX - c_.YMIN));
    {
        // The drawing coordinates are metres, widened by the margins so that the section does not
        // touch the edge of the area. The enclosing block ends the life of g before the texts
        // below are written.
        Graphics g(win_, FLOW_AREA, c_.XMIN - mx, c_.XMAX + mx, c_.YMIN - my, c_.YMAX + my);
        g.fill_area(COLOUR_AREA);
        g.colour(COLOUR_LIGHT);
        g.fill_rect(c_.XMIN, c_.YMIN, c_.XMAX, c_.YMAX);
        for (std::size_t k = 0; k < c_.surfaces.size(); ++k)
            draw_surface(g, c_.surfaces[k], static_cast<int>(31 * (k + 1)));
        // Takes the number the surface will have once it is appended, so its colour does not
        // change then. With two surfaces entered it is 31 * 3 = 93.
        if (partial) draw_surface(g, *partial, static_cast<int>(31 * (c_.surfaces.size() + 1)));
    }

    // The section's limits under the drawing.
    kit_.set_text_colours(TEXT_WHITE, TEXT_BLACK);
    text(5000, 9300, " WORKING SECTION ");
    kit_.set_text_colours(TEXT_BLACK, TEXT_WHITE);
    text(6800, 9300, "Arrows point to flow side of surface");
    // The drawing stays in metres; only the printed limits are converted.
    const double f = us_ ? 1.0 / M_PER_FT : 1.0;
    // Two rows, x at 9600 and y at 9900 window units.
    for (int r = 0; r < 2; ++r) {
        const int y = 9600 + 300 * r;
        text(5000, y, r == 0 ? "x from" : "y from");
        text(6000, y, general((r == 0 ? c_.XMIN : c_.YMIN) * f));
        text(7000, y, "to");
        text(7700, y, general((r == 0 ? c_.XMAX : c_.YMAX) * f));
        text(9000, y, us_ ? "feet" : "metres");
    }
}

// The segments of a surface with an arrow to the flow side of each.
void DataInput::draw_surface(Graphics& g, const CaseSurface& s, int colour) {
    // The mask keeps the colour within 0 to 255: the ninth surface gives 279, which becomes 23.
    g.colour(colour & 255);
    // The stored start of the first segment is the only one used; after that the position moves
    // from end to end. A surface without segments draws nothing.
    double x1 = s.segments.empty() ? 0 : s.segments[0].xs, y1 = s.segments.empty() ? 0 : s.segments[0].ys;
    for (const Segment& sg : s.segments) {
        const double x2 = sg.xe, y2 = sg.ye;
        if (sg.type == 1) {
            g.line(x1, y1, x2, y2);
            const double xm = 0.5 * (x1 + x2), ym = 0.5 * (y1 + y2);
            // Turns the direction of travel a quarter to the right and takes a fifth of its
            // length. From (0, 0) to (1, 0) the arrow runs from (0.5, 0) to (0.5, -0.2).
            g.arrow(xm, ym, xm + 0.2 * (y2 - y1), ym + 0.2 * (x1 - x2));
        } else {
            const double xc = sg.xc, yc = sg.yc, r1 = std::hypot(x1 - xc, y1 - yc);
            // Both angles lie between -pi and pi, so their difference can have the wrong sign for
            // the sense of the arc and is corrected by a full turn below.
            const double ts = std::atan2(y1 - yc, x1 - xc), te = std::atan2(y2 - yc, x2 - xc);
            double dt = te - ts;
            if (std::fabs(dt) < 0.001) dt = 6.2831855;
            // The arc turns the way its type says: clockwise is a decreasing angle.
            if (sg.type == 2 && dt > 0) dt -= 6.2831855;
            // For an anti-clockwise arc from angle 0 to -1.5708 the difference is negative, and a
            // full turn makes it 4.7124, three quarters of a circle.
            if (sg.type == -2 && dt < 0) dt += 6.2831855;
            // About 40 chords for each radian, and at least one: a quarter circle gives 40 *
            // 1.5708 + 1, cut to 63.
            const int n = static_cast<int>(40 * std::fabs(dt) + 1);
            g.move_to(x1, y1);
            for (int i = 1; i <= n; ++i) {
                const double t = ts + dt * i / n;
                g.draw_to(xc + r1 * std::cos(t), yc + r1 * std::sin(t));
            }
            // The arrow starts at the middle of the arc and its length grows with the angle: a
            // quarter circle gives a = 0.1, a tenth of the radius.
            const double tm = ts + dt / 2, a = 0.2 * std::fabs(dt) / 3.1415927;
            // The right-hand side of clockwise travel is towards the centre, that of
            // anti-clockwise travel away from it.
            const double r = sg.type == 2 ? (1 - a) * r1 : (1 + a) * r1;
            g.arrow(xc + r1 * std::cos(tm), yc + r1 * std::sin(tm), xc + r * std::cos(tm), yc + r * std::sin(tm));
        }
        x1 = x2, y1 = y2;
    }
}

// The summary lines of the surfaces entered so far and of the stream.
void DataInput::summary_texts() {
    int y = 1200;
    for (std::size_t i = 0; i < c_.surfaces.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        y = k <= 4 ? 1200 + 300 * k : 2400;
        kit_.set_text_colours(k <= 4 ? k : 5, TEXT_BLACK);
        text(5000, y, " Surface");
        text(5650, y, fmt::integer(k, 4));
        kit_.set_text_colours(TEXT_BLACK, TEXT_WHITE);
        const float TS = c_.surfaces[i].temperature_code;
        // A positive value is a real temperature; the negative codes are told apart below by the
        // limit of -1.5, as in wall().
        if (TS > 0) {
            const std::string t = " is diffusely reflecting at temperature";
            text(5940, y, t);
            text(5940 + kit_.text_width(t), y,
                 general(us_ ? fahrenheit_of_kelvin(TS) : TS) + (us_ ? " F" : " K"));
        } else {
            text(5940, y,
                 TS < -1.5f ? " is diffusely reflecting with zero heat transfer" : " is specularly reflecting");
        }
    }
    // This function also runs after each surface, before the stream has been asked for.
    if (c_.STMP <= 0) return;  // no stream yet

    // The stream, one line each, blanked first.
    struct Line {
        std::string label, value, unit;
        int unit_x;
    };
    // The case is metric, so the values are converted here for display alone.
    const Line lines[4] = {
        {"Stream number density is", general(us_ ? c_.SND * CUBIC_METRES_PER_CUBIC_FOOT : c_.SND),
         us_ ? "/ cubic foot" : "/ cubic metre", 6380},
        {"Temperature of the stream is", general(us_ ? fahrenheit_of_kelvin(c_.STMP) : c_.STMP), us_ ? "F" : "K", 5900},
        {"Velocity component in the x direction is", general(us_ ? c_.SVX / M_PER_FT : c_.SVX),
         us_ ? "ft / s" : "m / s", 6000},
        {"Velocity component in the y direction is", general(us_ ? c_.SVY / M_PER_FT : c_.SVY),
         us_ ? "ft / s" : "m / s", 6000},
    };
    for (const Line& l : lines) {
        // Continues below the last surface line: after two surfaces at 1500 and 1800 the stream
        // takes 2100 to 3000.
        y += 300;
        text(5000, y, std::string(80, ' '));
        // Measured with some padding, so that the value clears the label. The unit then stands a
        // fixed distance after the start of the value, for the temperature 900 window units.
        const int w = kit_.text_width(" " + l.label + "  ");
        text(5000, y, l.label);
        text(5000 + w, y, l.value);
        text(l.unit_x + w, y, l.unit);
    }
}

// ---- The whole sequence -----------------------------------------------------------

CaseDescription DataInput::run() {
    for (;;) {
        // Each pass starts from a blank case; what should be kept comes back through the presets
        // taken from file_.
        c_ = CaseDescription();
        choose_status();
        memory();
        // Sets symmetric_, which the working section and the stream depend on. The section in turn
        // must be known before surface points can be checked against it.
        flow_type();
        working_section();
        surfaces();
        // The flow-disturbance boundary, which the dialogs do not ask for, is
        // kept from a case modified in all its surfaces if it still lies in the section.
        if (file_ && file_->IFDB == 1 && file_->YFDB >= c_.YMIN && file_->YFDB <= c_.YMAX &&
            file_->XFDB >= c_.XMIN && file_->XFDB <= c_.XMAX) {
            // A case dropped by to_new() during the surfaces is no longer there to be copied from.
            c_.IFDB = 1, c_.YFDB = file_->YFDB, c_.XFDB = file_->XFDB;
        }
        stream();
        if (complete()) return c_;
        // Review: the dialogs start again from the data just entered.
        status_ = 2;
        // Copied before the next pass clears the case, so every dialog offers what the user has
        // just entered.
        file_ = c_;
        reviewing_ = true;
    }
}

}  // namespace

// Takes metric values and works without checking them against the entry limits, since it is also
// called while the user is still typing. It needs the composition of the gas from the options, in
// per cent.
StreamEstimates stream_estimates(const Options& opt, double n, double T, double u, double v) {
    const double PO2 = opt.PCTO2, PN2 = opt.PCTN2, PO = opt.PCTO, pi = 3.1415927;
    // Mean mass of a molecule in kg, weighted by the percentages. With 21 % O2 and 79 % N2 it is
    // 4.789e-26.
    const double m = 0.01 * (2.656e-26 * PO + 4.65e-26 * PN2 + 5.312e-26 * PO2);
    // The ratio of specific heats from the shares of atoms and diatomic molecules: 7/5 without
    // atomic oxygen, 5/3 with nothing else, and 6/4 = 1.5 for half and half.
    const double gamma = (7 * (1 - 0.01 * PO) + 5 * 0.01 * PO) / (5 * (1 - 0.01 * PO) + 3 * 0.01 * PO);
    StreamEstimates e;
    // For a vanishing density or temperature the mean free path keeps its initial value, which
    // avoids a division by zero or a power of infinity.
    if (n > 1 && T > 1e-4) {
        // The density of each species times a factor that falls with temperature, being 1 at 273
        // K; at 546 K the oxygen factor is 0.5 to the power 0.27, about 0.83.
        const double SO2 = 0.01 * PO2 * n * 0.25 * pi * std::pow(273 / T, 0.27);
        const double SN2 = 0.01 * PN2 * n * 0.25 * pi * std::pow(273 / T, 0.24);
        const double SO = 0.01 * PO * n * 0.25 * pi * std::pow(273 / T, 0.3);
        const double lO2 =
            1 / (SO * 4.99849e-19 * 1.7321 + SN2 * 6.7897595e-19 * 1.4636 + SO2 * 6.6259597e-19 * 1.4142);
        const double lN2 =
            1 / (SO * 5.1408903e-19 * 1.6585 + SN2 * 6.9555596e-19 * 1.4142 + SO2 * 6.7897595e-19 * 1.3692);
        const double lO = 1 / (SO * 3.6e-19 * 1.4142 + SN2 * 5.1408903e-19 * 1.2535 + SO2 * 4.99849e-19 * 1.2247);
        // Each species has its own path between collisions with all three; the mean is weighted by
        // the shares.
        e.mean_free_path = 0.01 * (PO2 * lO2 + PN2 * lN2 + PO * lO);
    }
    // Speed over the speed of sound. For 300 m/s at 300 K in the mixture of 21 % O2 and 79 % N2
    // the speed of sound is about 348 m/s and the Mach number 0.86.
    if (T > 1) e.mach = std::sqrt((u * u + v * v) / (gamma * 1.3806e-23 * T / m));
    const double omega = 0.01 * (0.8 * PO + 0.74 * PN2 + 0.77 * PO2);
    // Comes last because it is built from the Mach number and the mean free path. No body length
    // enters, so the result is per metre.
    e.reynolds =
        std::sqrt(gamma / 6.2831855) * (5 - 2 * omega) * 0.13333334 * (7 - 2 * omega) * e.mach / e.mean_free_path;
    return e;
}

// Returns true with the new case in c, or false with c unchanged when the user closes a data
// dialog. Closing the main window raises a different exception, which is not caught here and goes
// on to the caller.
bool enter_case_data(QtKit& kit, const Options& opt, CaseDescription& c) {
    try {
        DataInput in(kit, opt);
        CaseDescription entered = in.run();
        // Saved before c is replaced, so an exception while saving leaves the caller's case as it
        // was.
        save_case(SAVED_CASE_FILE, entered, "Case defined in the data input dialogs of VORTA");
        c = std::move(entered);
        return true;
    } catch (const Abandoned&) {
        return false;
    }
}

}  // namespace vorta::ui
