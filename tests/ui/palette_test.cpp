/*
 * Checks the colour table by value: QtTest runs the ramp test once for each data row, comparing an
 * entry of a fresh palette with the expected colour. A second test overwrites the whole table and
 * then restores the ramp, to separate the kit colours that ignore the table from those read out of
 * it.
 */
#include "ui/palette.hpp"

#include "ui/ui_support.hpp"

using vorta::ui::Palette;

class PaletteTest : public QObject {
    Q_OBJECT
private slots:
    // The ramp at the corners the program relies on: blue, cyan, green, yellow, red.
    void ramp_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::newRow("0 black") << 0 << 0 << 0 << 0;
        QTest::newRow("1 blue") << 1 << 0 << 0 << 255;
        // The corners need not be fully saturated: green is 252 here and still 12 at entry 254.
        QTest::newRow("64 cyan") << 64 << 0 << 252 << 255;
        QTest::newRow("129 green") << 129 << 0 << 255 << 0;
        QTest::newRow("193 yellow") << 193 << 255 << 255 << 0;
        QTest::newRow("254 red") << 254 << 255 << 12 << 0;
        QTest::newRow("255 white") << 255 << 255 << 255 << 255;
    }
    void ramp() {
        QFETCH(int, entry);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        Palette p;
        QCOMPARE(p.entry(entry), qRgb(red, green, blue));
    }
    // The fixed roles of the kit's colour numbers hold whatever the palette holds.
    void kit_colours_keep_their_roles() {
        Palette p;
        // One odd colour in all 256 entries, 0 and 255 included, shows that dark and light do not
        // come from the table.
        for (int i = 0; i < 256; ++i) p.set_entry(i, 10, 20, 30);
        QCOMPARE(vorta::ui::kit_colour(p, vorta::ui::COLOUR_DARK), qRgb(0, 0, 0));
        QCOMPARE(vorta::ui::kit_colour(p, vorta::ui::COLOUR_LIGHT), qRgb(255, 255, 255));
        QCOMPARE(vorta::ui::kit_colour(p, 127), qRgb(10, 20, 30));
        p.set_ramp();
        QCOMPARE(vorta::ui::kit_colour(p, 127), Palette::ramp(127));
    }
};

VORTA_UI_TEST_MAIN(PaletteTest)
#include "palette_test.moc"
