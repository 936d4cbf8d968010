/*
 * Builds the dialog templates as real widgets and checks their geometry in pixels, then checks
 * which force panels go with a screen preset and a kind of flow. The kind is itself derived from
 * the run's symmetry flag and side codes, which the last test covers. The geometry test sees just
 * the templates gathered by the helper at the top, while the force tests take their ids from the
 * selection function and look at which controls those panels hold.
 */
#include "ui/panels.hpp"

#include <QAbstractButton>
#include <QLabel>

#include "ui/information.hpp"
#include "ui/run_options.hpp"
#include "ui/ui_support.hpp"

using namespace vorta::ui;

namespace {

// Every run-time panel, the modal dialogs of the run's panels, the run options
// and the information pages.
std::vector<DialogTemplate> all_templates() {
    std::vector<DialogTemplate> t;
    // The list is kept by hand: a panel whose id is missing here is never measured. The ids
    // expected in force_sets_data are all among these.
    for (int id : {117, 118, 119, 120, 121, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 141,
                   142, 156, 157, 158, 159, 160, 161})
        t.push_back(panel_template(id));
    for (int id : {122, 139, 140}) t.push_back(point_dialog_template(id));
    for (int id : {136, 138}) t.push_back(reference_dialog_template(id));
    for (int id : {152, 153, 154, 155}) t.push_back(information_page_template(id));
    t.push_back(information_choice_template());
    t.push_back(run_options_template());
    t.push_back(demonstration_template());
    return t;
}

// What a control needs to show its whole text [pixels].
QSize needed(QWidget* w, const Control& c) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // A wrapped label takes the width it has, so its width check cannot fail and the height
        // for that width decides.
        if (c.flags & WRAP) return {w->width(), l->heightForWidth(w->width())};
        return l->sizeHint();
    }
    return w->sizeHint();
}

}  // namespace

class PanelsTest : public QObject {
    Q_OBJECT
private slots:
    // Every text fits its control, every control lies inside its panel, and
    // no two controls that are shown overlap (frames hold theirs).
    void texts_fit_and_controls_do_not_overlap() {
        for (const DialogTemplate& t : all_templates()) {
            // A fresh parent for each template, so that the search through its children finds this
            // panel's widgets alone.
            QWidget parent;
            ControlSet set(&parent, t);
            const QRect panel(0, 0, dialog_units().x(t.w), dialog_units().y(t.h));
            std::vector<std::pair<QRect, std::string>> shown;
            for (const Control& c : t.controls) {
                if (c.flags & HIDDEN) continue;
                QWidget* w = nullptr;
                // The widget is found by its place, not by an id: the template's rectangle goes
                // through the same unit conversion, so the match can be exact. With equal
                // rectangles the last child wins.
                for (QObject* o : parent.children())
                    if (auto* cw = qobject_cast<QWidget*>(o); cw && cw->geometry() == dialog_units().rect(c.x, c.y, c.w, c.h))
                        w = cw;
                QVERIFY(w);
                // A failed check returns from the whole test, so the message has to name the panel
                // and the control; later panels are then not looked at.
                const std::string where = std::to_string(t.id) + " \"" + c.text + "\"";
                QVERIFY2(panel.contains(w->geometry()), ("outside its panel: " + where).c_str());
                // These kinds skip the text measurement but have already passed the panel check;
                // all but frames go on to the overlap check.
                if (c.kind == ControlKind::frame || c.kind == ControlKind::spin || c.kind == ControlKind::real ||
                    c.kind == ControlKind::integer || c.kind == ControlKind::text || c.kind == ControlKind::bullet)
                    ;
                else {
                    const QSize n = needed(w, c);
                    // One pixel of slack: a control 100 pixels wide passes with a text that needs
                    // 101.
                    QVERIFY2(n.width() <= w->width() + 1, ("text too wide: " + where + " needs " +
                                                           std::to_string(n.width()) + " has " +
                                                           std::to_string(w->width())).c_str());
                    QVERIFY2(c.flags & WRAP ? n.height() <= w->height() + 1 : true,
                             ("text too long: " + where).c_str());
                }
                // Frames are not recorded in the list, otherwise each control inside one would
                // count as an overlap.
                if (c.kind == ControlKind::frame) continue;
                for (const auto& [r, other] : shown)
                    QVERIFY2(!r.intersects(w->geometry()), ("overlap: " + where + " and \"" + other + "\"").c_str());
                // Recorded after its own comparison, so a control never meets itself and each pair
                // is compared once.
                shown.emplace_back(w->geometry(), c.text);
            }
        }
    }

    // The force panels follow the preset and the kind of flow.
    void force_sets_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("si");
        QTest::addColumn<int>("us");
        QTest::addColumn<int>("nd");
        // The kinds travel as plain integers through the data table and are cast back in
        // force_sets.
        const int axi = static_cast<int>(ForceKind::axially_symmetric), sym = static_cast<int>(ForceKind::symmetric_plane),
                  open = static_cast<int>(ForceKind::open_plane);
        // The small preset uses the same three panels for both symmetric kinds; the larger ones
        // below have a separate set for each.
        QTest::newRow("800 axi") << 800 << axi << 157 << 158 << 156;
        QTest::newRow("800 symmetric") << 800 << sym << 157 << 158 << 156;
        QTest::newRow("800 open") << 800 << open << 121 << 135 << 134;
        for (int p : {1024, 1280}) {
            QTest::newRow((std::to_string(p) + " axi").c_str()) << p << axi << 126 << 131 << 130;
            QTest::newRow((std::to_string(p) + " symmetric").c_str()) << p << sym << 159 << 160 << 161;
            QTest::newRow((std::to_string(p) + " open").c_str()) << p << open << 123 << 133 << 132;
        }
    }
    void force_sets() {
        QFETCH(int, preset);
        QFETCH(int, kind);
        QFETCH(int, si);
        QFETCH(int, us);
        QFETCH(int, nd);
        const auto ids = force_panel_ids(static_cast<ScreenPreset>(preset), static_cast<ForceKind>(kind));
        QCOMPARE(ids[0], si);
        QCOMPARE(ids[1], us);
        QCOMPARE(ids[2], nd);
        for (int id : ids) {
            const DialogTemplate t = panel_template(id);
            ControlSet c(nullptr, t);
            QVERIFY(c.has(FORCE_DRAG) && c.has(FORCE_SURF));
            // Lift is there just for the open plane and the choice of half just for the other two
            // kinds, so a panel has one or the other. The units choice sits on the force panel at
            // preset 800 alone.
            QCOMPARE(c.has(FORCE_LIFT), static_cast<ForceKind>(kind) == ForceKind::open_plane);
            QCOMPARE(c.has(FORCE_HALF), static_cast<ForceKind>(kind) != ForceKind::open_plane);
            QCOMPARE(c.has(FORCE_UNITS), preset == 800);
        }
    }

    // The side codes choose the kind of force panels.
    void force_kind_from_the_sides() {
        vorta::Run r;
        r.prob.IAXI = 1;
        QCOMPARE(force_kind(r), ForceKind::axially_symmetric);
        // Cleared first, because the side codes are tried here for a plane flow; of the sides,
        // index 3 alone is varied.
        r.prob.IAXI = 0;
        for (int side : {1, 2}) {
            r.prob.IBS[3] = side;
            QCOMPARE(force_kind(r), ForceKind::symmetric_plane);
        }
        for (int side : {3, 4}) {
            r.prob.IBS[3] = side;
            QCOMPARE(force_kind(r), ForceKind::open_plane);
        }
    }
};

VORTA_UI_TEST_MAIN(PanelsTest)
#include "panels_test.moc"
