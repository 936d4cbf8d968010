/*
 * Builds the widgets of panels and dialogs from tables laid out in dialog units and gives access
 * to them by id. The pixel size of a unit comes from the window font, which is chosen first and
 * then fixed for the whole run. The ControlSet constructor turns a table into child widgets of the
 * panel or dialog and fills the maps that the getters and setters look up. An id that is not in
 * those maps makes a setter do nothing and a getter return an empty or zero answer. Panels stay
 * hidden until placed; dialogs run until a button ends them with its id.
 */
#include "ui/controls.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include "core/format.hpp"

namespace vorta::ui {

namespace {

// The letters whose mean width makes 4 horizontal dialog units.
constexpr const char* LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The largest spin value a user may type: out-of-range values reach the poll,
// which puts the previous one back.
constexpr int SPIN_LIMIT = 99999;

// Right alignment wins when both alignment flags are set. Text is centred vertically here; the
// caller swaps that for top alignment when a label wraps.
Qt::Alignment alignment(unsigned flags) {
    if (flags & ALIGN_RIGHT) return Qt::AlignRight | Qt::AlignVCenter;
    if (flags & ALIGN_CENTRE) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The 52 letters' total width divided by 26 is twice the mean, so adding 1 before halving rounds
// to the nearest pixel. A total of 312 gives 12, then 13 / 2 = 6.
DialogUnits DialogUnits::of(const QFont& f) {
    QFontMetrics fm(f);
    DialogUnits d;
    d.base_x = (fm.horizontalAdvance(QString::fromLatin1(LETTERS)) / 26 + 1) / 2;
    d.base_y = fm.height();
    return d;
}

// The largest DejaVu Sans Condensed (or the system's sans-serif) whose dialog units are
// no larger than those the panel table was laid out for. A pixel size, not a
// point size: the layout is in logical pixels and scales as a whole.
const QFont& window_font() {
    // Chosen once, on the first call, and then shared, so the panels and dialogs are laid out with
    // the same units. QFontMetrics needs the application object, so the first call must come after
    // it exists.
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans Condensed"));
        f.setStyleHint(QFont::SansSerif);
        // Tries sizes from large to small and stops at the first that fits. If none fits, the font
        // keeps the last size tried, 8 pixels.
        for (int px = 12; px >= 8; --px) {
            f.setPixelSize(px);
            DialogUnits d = DialogUnits::of(f);
            if (d.base_x <= 6 && d.base_y <= 13) break;
        }
        return f;
    }();
    return font;
}

const DialogUnits& dialog_units() {
    static const DialogUnits d = DialogUnits::of(window_font());
    return d;
}

void prepare_application(QApplication& app) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    app.setFont(window_font());
    // Small indicators close to their texts, as the panels' narrow columns need.
    app.setStyleSheet(QStringLiteral("QRadioButton, QCheckBox { spacing: 3px; }"
                                     "QRadioButton::indicator, QCheckBox::indicator { width: 10px; height: 10px; }"));
}

// ---- ControlSet ------------------------------------------------------------

ControlSet::ControlSet(QWidget* parent, const DialogTemplate& t) : template_(t) {
    const DialogUnits& du = dialog_units();
    // The radio group being filled. It carries over from one control to the next, so the order of
    // the table decides which buttons belong together.
    QButtonGroup* group = nullptr;
    for (const Control& c : template_.controls) {
        QWidget* w = nullptr;
        const QRect r = du.rect(c.x, c.y, c.w, c.h);
        switch (c.kind) {
        case ControlKind::label: {
            auto* l = new QLabel(qs(c.text), parent);
            // A wrapped label starts at the top of its rectangle, so its first line stays in place
            // however many lines the text takes.
            l->setAlignment(c.flags & WRAP ? (alignment(c.flags) & ~Qt::AlignVCenter) | Qt::AlignTop
                                           : alignment(c.flags));
            l->setWordWrap((c.flags & WRAP) != 0);
            if (c.flags & BOLD) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
            }
            w = l;
            break;
        }
        case ControlKind::frame: {
            auto* g = new QGroupBox(qs(c.text), parent);
            w = g;
            break;
        }
        case ControlKind::radio: {
            auto* b = new QRadioButton(qs(c.text), parent);
            // A group opens at the flag, or at the first radio button of the table even without
            // it. Controls of other kinds in between do not end a group.
            if (!group || (c.flags & GROUP_START)) {
                group = new QButtonGroup(parent);
                groups_.push_back({group, {}});
            }
            Group& g = groups_.back();
            g.ids.push_back(c.id);
            // The button's id within its group is its 1-based position, because the id has just
            // been appended. The third button gets 3, the number that set_radio and get_radio use.
            group->addButton(b, static_cast<int>(g.ids.size()));
            // Stores an index and not a pointer, since groups_ may move its elements as it grows.
            if (c.id != 0) group_index_[c.id] = groups_.size() - 1;
            w = b;
            break;
        }
        case ControlKind::check:
            w = new QCheckBox(qs(c.text), parent);
            break;
        case ControlKind::real:
        case ControlKind::integer:
        case ControlKind::text: {
            auto* e = new QLineEdit(qs(c.text), parent);
            if (c.kind == ControlKind::real) {
                auto* v = new QDoubleValidator(e);
                // Numbers are checked in the C locale, the same one read_real uses, so a decimal
                // point is right whatever the user's system setting is.
                v->setLocale(QLocale::c());
                v->setNotation(QDoubleValidator::ScientificNotation);
                e->setValidator(v);
            } else if (c.kind == ControlKind::integer) {
                auto* v = new QIntValidator(e);
                v->setLocale(QLocale::c());
                e->setValidator(v);
            }
            e->setReadOnly((c.flags & READ_ONLY) != 0);
            e->setAlignment(c.flags & ALIGN_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
            w = e;
            break;
        }
        case ControlKind::spin: {
            auto* s = new QSpinBox(parent);
            s->setLocale(QLocale::c());
            // Set before the value, since a spin box clamps its value to the range in force, which
            // starts as 0 to 99.
            s->setRange(-SPIN_LIMIT, SPIN_LIMIT);
            // An empty text starts the spin at 1. Other text must begin with an integer, or
            // std::stoi throws.
            s->setValue(c.text.empty() ? 1 : std::stoi(c.text));
            w = s;
            break;
        }
        case ControlKind::button: {
            auto* b = new QPushButton(qs(c.text), parent);
            if (c.flags & DEFAULT) b->setDefault(true);
            const int id = c.id;
            // The button closes a parent that is a dialog, and the id becomes the result of
            // exec(). On a panel it gets no action here. The id is copied into the lambda because
            // the loop variable is gone when the click comes.
            if (auto* d = qobject_cast<QDialog*>(parent)) QObject::connect(b, &QPushButton::clicked, d, [d, id] { d->done(id); });
            w = b;
            break;
        }
        case ControlKind::bullet: {
            auto* f = new QFrame(parent);
            f->setFrameShape(QFrame::Box);
            f->setAutoFillBackground(true);
            QPalette p = f->palette();
            p.setColor(QPalette::Window, QColor(40, 40, 120));
            f->setPalette(p);
            w = f;
            break;
        }
        }
        w->setGeometry(r);
        // A group box would cover the controls drawn inside it if it came later in the table, so
        // it goes to the bottom of the stack.
        if (c.kind == ControlKind::frame) w->lower();
        // An explicitly hidden child stays hidden when its parent is shown, and a hidden radio
        // button can still be the selected one.
        if (c.flags & HIDDEN) w->hide();
        // Controls with id 0 exist on screen but cannot be looked up. If an id occurs twice, the
        // later control is the one found.
        if (c.id != 0) widgets_[c.id] = w;
    }
}

// Deletes no widgets: they are children of the panel or dialog, which destroys them.
ControlSet::~ControlSet() = default;

QWidget* ControlSet::widget(int id) const {
    auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

QAbstractButton* ControlSet::button(int id) const { return qobject_cast<QAbstractButton*>(widget(id)); }

const ControlSet::Group* ControlSet::group_of(int id) const {
    auto it = group_index_.find(id);
    return it == group_index_.end() ? nullptr : &groups_[it->second];
}

void ControlSet::set_radio(int id, int k) {
    const Group* g = group_of(id);
    if (!g) return;
    // Positions outside the group, 0 included, find no button and leave the selection as it was,
    // so this cannot clear a group.
    if (QAbstractButton* b = g->group->button(k)) b->setChecked(true);
}

int ControlSet::get_radio(int id) const {
    const Group* g = group_of(id);
    if (!g) return 0;
    const int k = g->group->checkedId();
    // Qt reports -1 when no button is selected; callers get 0, the same answer as for an id that
    // is in no group.
    return k < 0 ? 0 : k;
}

void ControlSet::set_check(int id, bool on) {
    if (auto* b = qobject_cast<QCheckBox*>(widget(id))) b->setChecked(on);
}

bool ControlSet::get_check(int id) const {
    auto* b = qobject_cast<QCheckBox*>(widget(id));
    return b && b->isChecked();
}

// Surrounding blanks are ignored. An empty field, a text that is no number, or an id of another
// kind of control gives no value.
std::optional<double> ControlSet::read_real(int id) const {
    bool ok = false;
    double v = 0;
    if (auto* e = qobject_cast<QLineEdit*>(widget(id)))
        v = QLocale::c().toDouble(e->text().trimmed(), &ok);
    else if (auto* s = qobject_cast<QSpinBox*>(widget(id)))
        v = s->value(), ok = true;
    if (!ok) return std::nullopt;
    return v;
}

std::optional<int> ControlSet::read_integer(int id) const {
    if (auto* s = qobject_cast<QSpinBox*>(widget(id))) {
        // A spin being typed into holds its text until the edit ends; read what it shows.
        bool ok = false;
        int v = QLocale::c().toInt(s->cleanText().trimmed(), &ok);
        if (!ok) return std::nullopt;
        return v;
    }
    bool ok = false;
    int v = 0;
    if (auto* e = qobject_cast<QLineEdit*>(widget(id))) v = QLocale::c().toInt(e->text().trimmed(), &ok);
    if (!ok) return std::nullopt;
    return v;
}

void ControlSet::set_real(int id, double v, int width, int digits) {
    std::string s = fmt::general(v, width, digits);
    // Removes the padding that the fixed width leaves in front. The std::min turns "nothing found"
    // into the string's length, so an all-blank text becomes empty instead of making substr throw.
    set_text(id, s.substr(std::min(s.find_first_not_of(' '), s.size())));
}

void ControlSet::set_integer(int id, long long n) {
    if (auto* s = qobject_cast<QSpinBox*>(widget(id))) {
        // The spin box clamps numbers beyond its range to SPIN_LIMIT on either side.
        s->setValue(static_cast<int>(n));
        return;
    }
    set_text(id, std::to_string(n));
}

void ControlSet::set_text(int id, const std::string& s) {
    QWidget* w = widget(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Written only when different: setText moves the cursor and drops the selection and undo
        // history, which would disturb a field that is refreshed repeatedly.
        if (e->text() != qs(s)) e->setText(qs(s));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text() != qs(s)) l->setText(qs(s));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(qs(s));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(qs(s));
    }
}

std::string ControlSet::get_text(int id) const {
    QWidget* w = widget(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    // Other kinds, group box titles among them, and unknown ids read as an empty string.
    return {};
}

void ControlSet::enable(int id, bool on) {
    if (QWidget* w = widget(id)) w->setEnabled(on);
}

bool ControlSet::enabled(int id) const {
    QWidget* w = widget(id);
    return w && w->isEnabled();
}

// ---- Panel and ModalDialog ---------------------------------------------------

Panel::Panel(QWidget* main_window, const DialogTemplate& t) : QFrame(main_window) {
    setFont(window_font());
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // Keeps clicks on the panel's bare surface from being passed on to the main window beneath it.
    setAttribute(Qt::WA_NoMousePropagation);
    const DialogUnits& du = dialog_units();
    resize(du.x(t.w), du.y(t.h));
    controls_ = std::make_unique<ControlSet>(this, t);
    hide();
}

void Panel::show_at(QPoint pixels) {
    // The position is relative to the main window, the panel's parent. Raising it puts it above
    // panels shown earlier.
    move(pixels);
    show();
    raise();
}

ModalDialog::ModalDialog(QWidget* parent, const DialogTemplate& t) : QDialog(parent) {
    setFont(window_font());
    setWindowTitle(QString::fromStdString(t.caption));
    setModal(true);
    const DialogUnits& du = dialog_units();
    // The controls have fixed rectangles and do not follow a resize, so the size is fixed as well.
    setFixedSize(du.x(t.w), du.y(t.h));
    controls_ = std::make_unique<ControlSet>(this, t);
}

int ModalDialog::run_centred() {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (s) {
        const QRect g = s->geometry();
        // Half the spare space goes on each side: a 400 by 200 dialog on a 1920 by 1080 screen at
        // the origin lands at (760, 440). Without a primary screen the dialog is not moved.
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    return exec();
}

int ModalDialog::run_at(QPoint screen) {
    move(screen);
    // Returns the id passed to done() by a button. Escape or the window's close button rejects the
    // dialog, which gives 0.
    return exec();
}

}  // namespace vorta::ui
