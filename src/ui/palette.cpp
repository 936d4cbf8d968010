/*
 * Computes the default colour ramp, lets single palette entries be replaced, and maps colour
 * numbers to RGB values. The ramp is a pure function of the entry number, so set_ramp can restore
 * the table at any time after set_entry has changed it. Fill and line colours go through the table
 * except for three fixed numbers, while text colours have a table of their own.
 */
#include "ui/palette.hpp"

#include <algorithm>

namespace vorta::ui {

namespace {

// The cast drops the fraction before the clamp: 255.5 gives 255, 256.5 gives 256 and then 255, and
// -0.5 gives 0.
int clamp_byte(float v) { return std::clamp(static_cast<int>(v), 0, 255); }

}  // namespace

// The ramp starts at blue (0.5, 0.5, 255.5) and moves in four quarters of 64
// entries: green up, blue down, red up, green down, 4 steps of 256 per entry.
QRgb Palette::ramp(int i) {
    if (i <= 0) return qRgb(0, 0, 0);
    if (i >= 255) return qRgb(255, 255, 255);
    float r = 0.5f, g = 0.5f, b = 255.5f;
    // Entry i has taken i - 1 steps. Entry 1 is pure blue (0, 0, 255); entry 65 has 64 green
    // steps, 0.5 + 256 = 256.5, and comes out as cyan (0, 255, 255).
    for (int k = 1; k < i; ++k) {
        if (k <= 64)
            g += 4;
        else if (k <= 128)
            b -= 4;
        else if (k <= 192)
            r += 4;
        else
            g -= 4;
    }
    return qRgb(clamp_byte(r), clamp_byte(g), clamp_byte(b));
}

void Palette::set_ramp() {
    for (int i = 0; i < 256; ++i) entries_[static_cast<std::size_t>(i)] = ramp(i);
}

void Palette::set_entry(int i, int red, int green, int blue) {
    // A number outside the table is ignored here, whereas entry() wraps it to its low eight bits.
    if (i < 0 || i > 255) return;
    entries_[static_cast<std::size_t>(i)] =
        qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

QRgb kit_colour(const Palette& p, int n) {
    switch (n) {
    case COLOUR_LIGHT: return qRgb(255, 255, 255);
    case COLOUR_DARK: return qRgb(0, 0, 0);
    case COLOUR_AREA: return qRgb(64, 64, 72);
    default: return p.entry(n);
    }
}

QRgb text_colour(int k) {
    static constexpr QRgb TEXT[16] = {
        0xff000000, 0xff0000aa, 0xff00aa00, 0xff00aaaa, 0xffaa0000, 0xffaa00aa, 0xffaa5500, 0xffaaaaaa,
        0xff555555, 0xff5555ff, 0xff55ff55, 0xff55ffff, 0xffff5555, 0xffff55ff, 0xffffff55, 0xffffffff};
    // The mask keeps the index inside the table, so 16 gives black again.
    return TEXT[k & 15];
}

}  // namespace vorta::ui
