// Drawing into a display area of the main window in the area's own user
// coordinates: the graphics operations of the displays. A Graphics object
// paints into the backing image while it lives and shows the area when it ends.
#pragma once

#include <QPainter>
#include <QRect>
#include <string_view>

#include "ui/window.hpp"

namespace vorta::ui {

class Graphics {
public:
    // The area `a` of the window, with user units x0..x1 across it and y0..y1
    // from its bottom to its top.
    Graphics(MainWindow& w, const AreaFractions& a, double x0 = 0, double x1 = 1, double y0 = 0, double y1 = 1);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // New user units for the same area.
    void set_units(double x0, double x1, double y0, double y1);
    const QRect& area() const { return area_; }

    // The colour number of lines, markers and filled rectangles (kit scheme);
    // an explicit colour for the raster's own palette entries.
    void colour(int n);
    void colour_rgb(QRgb c);
    // Fills the whole area with colour number n.
    void fill_area(int n);
    void fill_rect(double x0, double y0, double x1, double y1);
    void hollow_rect(double x0, double y0, double x1, double y1);
    void line(double x0, double y0, double x1, double y1);
    void move_to(double x, double y);
    void draw_to(double x, double y);
    void point(double x, double y);
    // A marker centred at (x, y); `size` scales its standard size of 7 pixels.
    // Symbol 2 is a cross in a square, 14 a filled diamond; others a plus.
    void marker(int symbol, double x, double y, double size = 1.0);
    // A line from (x0, y0) to (x1, y1) ending in a filled arrow head.
    void arrow(double x0, double y0, double x1, double y1);
    // An image drawn over the user rectangle (x0, y0)-(x1, y1).
    void image(const QImage& img, double x0, double y0, double x1, double y1);

    // User coordinates to pixels of the client area.
    QPointF to_pixels(double x, double y) const;

private:
    MainWindow& window_;
    QRect area_;
    QPainter painter_;
    double x0_ = 0, x1_ = 1, y0_ = 0, y1_ = 1;
    QRgb colour_ = 0xff000000;
    QPointF pen_;
};

}  // namespace vorta::ui
