// Colours of the window: the program's 256-entry palette table, the kit's
// colour numbers for fills and lines, and the 16 text colours.
#pragma once

#include <QColor>
#include <array>

namespace vorta::ui {

// The program's palette: entry 0 black, entry 255 white, entries 1..254 a
// blue-cyan-green-yellow-red ramp. The flow display redefines entries while it
// draws; the raster image and the colour bar use the entries directly.
class Palette {
public:
    Palette() { set_ramp(); }
    // Entries 0..255 to the ramp.
    void set_ramp();
    // The ramp colour of entry i (1..254); 0 black, 255 white.
    static QRgb ramp(int i);
    void set_entry(int i, int red, int green, int blue);
    QRgb entry(int i) const { return entries_[static_cast<std::size_t>(i & 255)]; }
    const std::array<QRgb, 256>& entries() const { return entries_; }

private:
    std::array<QRgb, 256> entries_{};
};

// Colour numbers of fills, lines and markers. Three numbers have fixed roles
// in the kit's scheme whatever the palette holds: the background of a dark
// display (223, black), its lines and the background of a light display (0,
// white), and the cleared area (55, dark grey). Every other number is the
// palette entry of that number.
inline constexpr int COLOUR_LIGHT = 0;
inline constexpr int COLOUR_AREA = 55;
inline constexpr int COLOUR_DARK = 223;
QRgb kit_colour(const Palette& p, int n);

// The 16 text colours (0 black, 1 blue, ..., 9 light blue, 10 light green,
// 11 light cyan, 12 light red, 13 light magenta, 14 yellow, 15 white).
inline constexpr int TEXT_BLACK = 0;
inline constexpr int TEXT_WHITE = 15;
QRgb text_colour(int k);

}  // namespace vorta::ui
