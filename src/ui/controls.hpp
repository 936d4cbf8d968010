// Panels and dialogs built from control tables: each control has the id by
// which the program reads and sets it, its kind, its text, and its position and
// size in dialog units. The same machinery serves the modeless panels over the
// main window and the modal dialogs.
#pragma once

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QRect>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QApplication;
class QButtonGroup;

namespace vorta::ui {

// ---- Dialog units ----------------------------------------------------------

// Dialog units as the window's font gives them: 4 horizontal units are the
// mean width of the letters, 8 vertical units the height of a line.
struct DialogUnits {
    int base_x = 6;   // mean letter width [pixels]
    int base_y = 13;  // line height [pixels]
    static DialogUnits of(const QFont& f);
    int x(int du) const { return (du * base_x + 2) / 4; }
    int y(int du) const { return (du * base_y + 4) / 8; }
    // Edges converted where they lie, so that controls side by side in dialog
    // units stay side by side in pixels.
    QRect rect(int x0, int y0, int w, int h) const {
        return QRect(x(x0), y(y0), x(x0 + w) - x(x0), y(y0 + h) - y(y0));
    }
};

// The font of the window, its panels and dialogs, chosen so that the dialog
// units match the panel table's positions (a mean letter width of 6 pixels and
// a line of 13), and the dialog units it gives.
const QFont& window_font();
const DialogUnits& dialog_units();
// Gives the application the window's font and one style on every platform.
void prepare_application(QApplication& app);

// ---- Control tables --------------------------------------------------------

enum class ControlKind {
    label,    // static text
    frame,    // a group box with its title
    radio,    // a radio button; GROUP_START opens a new group
    check,    // a check box
    real,     // a real number field
    integer,  // an integer field
    text,     // a text field
    spin,     // an integer field with up and down arrows
    button,   // a push button that closes a modal dialog with its id
    bullet,   // the small box that marks a paragraph
};

enum ControlFlag : unsigned {
    GROUP_START = 1,  // the first radio button of a group
    HIDDEN = 2,       // present, never shown (the neutral buttons of a group)
    READ_ONLY = 4,    // a field that shows results
    ALIGN_RIGHT = 8,  // a label or field aligned right
    ALIGN_CENTRE = 16,
    BOLD = 32,        // a heading
    WRAP = 64,        // a label of several lines
    DEFAULT = 128,    // the button that Enter presses
};

struct Control {
    int id;             // the id by which the program addresses it (0: never addressed)
    ControlKind kind;
    std::string text;
    int x, y, w, h;     // position and size [dialog units]
    unsigned flags = 0;
};

struct DialogTemplate {
    int id;               // the template number
    std::string caption;  // the title of a modal dialog ("" for a panel)
    int w, h;             // size [dialog units]
    std::vector<Control> controls;
};

// ---- The controls of one panel or dialog -----------------------------------

// The widgets made from a template, addressed by the template's ids. Radio
// buttons are read and set as groups: by the id of any of their buttons, as
// the 1-based position of the selected button (0: none).
class ControlSet {
public:
    ControlSet(QWidget* parent, const DialogTemplate& t);
    ~ControlSet();
    ControlSet(const ControlSet&) = delete;
    ControlSet& operator=(const ControlSet&) = delete;

    const DialogTemplate& layout() const { return template_; }
    bool has(int id) const { return widgets_.count(id) != 0; }
    QWidget* widget(int id) const;

    void set_radio(int id, int k);
    int get_radio(int id) const;
    void set_check(int id, bool on);
    bool get_check(int id) const;
    // Number fields: the text is read in the C locale; nothing when it is no number.
    std::optional<double> read_real(int id) const;
    std::optional<int> read_integer(int id) const;
    double get_real(int id, double fallback = 0) const { return read_real(id).value_or(fallback); }
    int get_integer(int id, int fallback = 0) const { return read_integer(id).value_or(fallback); }
    void set_real(int id, double v, int width, int digits);  // general notation
    void set_integer(int id, long long n);
    void set_text(int id, const std::string& s);
    std::string get_text(int id) const;
    void enable(int id, bool on);
    bool enabled(int id) const;

    // The button or radio button of a radio group, for tests and screenshots.
    QAbstractButton* button(int id) const;

private:
    struct Group {
        QButtonGroup* group;
        std::vector<int> ids;  // ids of its buttons, in order
    };
    const Group* group_of(int id) const;

    DialogTemplate template_;
    std::map<int, QWidget*> widgets_;
    std::vector<Group> groups_;
    std::map<int, std::size_t> group_index_;  // button id -> its group
};

// A modeless panel without caption, a child of the main window at a position
// in window units.
class Panel : public QFrame {
public:
    Panel(QWidget* main_window, const DialogTemplate& t);
    ControlSet& controls() { return *controls_; }
    const ControlSet& controls() const { return *controls_; }
    int id() const { return controls_->layout().id; }
    // Shows the panel with its top left corner at a pixel position of the main
    // window's client area.
    void show_at(QPoint pixels);

private:
    std::unique_ptr<ControlSet> controls_;
};

// A modal dialog with a caption. Its buttons close it with their id, the
// window's close button with 0.
class ModalDialog : public QDialog {
public:
    ModalDialog(QWidget* parent, const DialogTemplate& t);
    ControlSet& controls() { return *controls_; }
    // Shows the dialog centred on the screen, or with its top left corner at a
    // screen position [pixels], and returns the id of the button that closed it.
    int run_centred();
    int run_at(QPoint screen);

private:
    std::unique_ptr<ControlSet> controls_;
};

}  // namespace vorta::ui
