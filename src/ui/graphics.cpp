/*
 * Maps user coordinates to the pixels of one window area and paints there, into the window's
 * backing image, with a painter clipped to that area. Drawing calls go through to_pixels and use
 * the current colour, which stays set until it is changed. The line calls share a pen position
 * that is held in pixels. The area is passed to show_changes only in the destructor, so the scope
 * of the object decides when its drawing is shown.
 */
#include "ui/graphics.hpp"

#include <QPolygonF>
#include <cmath>

namespace vorta::ui {

namespace {

// Standard marker size and arrow head length [logical pixels].
constexpr double MARKER_PIXELS = 7.0;
constexpr double ARROW_HEAD_PIXELS = 6.0;

}  // namespace

Graphics::Graphics(MainWindow& w, const AreaFractions& a, double x0, double x1, double y0, double y1)
    : window_(w), area_(w.area_rect(a)), painter_(&w.backing()) {
    painter_.setClipRect(area_);
    set_units(x0, x1, y0, y1);
    colour(0);
}

Graphics::~Graphics() {
    // The painter must be ended here: as a member it outlives this body and would still be active
    // on the backing image during show_changes.
    painter_.end();
    window_.show_changes(area_);
}

void Graphics::set_units(double x0, double x1, double y0, double y1) {
    // The pen position is not converted, so a draw_to after a change of units starts from the old
    // pixel. The limits of each pair must differ, since to_pixels divides by their difference.
    x0_ = x0, x1_ = x1, y0_ = y0, y1_ = y1;
}

QPointF Graphics::to_pixels(double x, double y) const {
    // The area spans its pixels from the left edge of the first to the right edge of the last.
    const double px = area_.left() + (x - x0_) / (x1_ - x0_) * (area_.width());
    // Pixel rows count downwards, so y is measured from y1_. With units 0 to 1, top 100 and height
    // 200, y = 0.25 gives 100 + 0.75 * 200 = 250.
    const double py = area_.top() + (y1_ - y) / (y1_ - y0_) * (area_.height());
    return {px, py};
}

void Graphics::colour(int n) { colour_ = kit_colour(window_.palette_table(), n); }
void Graphics::colour_rgb(QRgb c) { colour_ = c; }

void Graphics::fill_area(int n) { painter_.fillRect(area_, QColor(kit_colour(window_.palette_table(), n))); }

void Graphics::fill_rect(double x0, double y0, double x1, double y1) {
    painter_.fillRect(QRectF(to_pixels(x0, y1), to_pixels(x1, y0)).normalized(), QColor(colour_));
}

void Graphics::hollow_rect(double x0, double y0, double x1, double y1) {
    painter_.setPen(QColor(colour_));
    // Set on each call because marker and arrow can leave a filling brush in the painter.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRectF(to_pixels(x0, y1), to_pixels(x1, y0)).normalized());
}

void Graphics::line(double x0, double y0, double x1, double y1) {
    painter_.setPen(QColor(colour_));
    painter_.drawLine(to_pixels(x0, y0), to_pixels(x1, y1));
    pen_ = to_pixels(x1, y1);
}

void Graphics::move_to(double x, double y) { pen_ = to_pixels(x, y); }

void Graphics::draw_to(double x, double y) {
    painter_.setPen(QColor(colour_));
    const QPointF p = to_pixels(x, y);
    painter_.drawLine(pen_, p);
    pen_ = p;
}

void Graphics::point(double x, double y) {
    const QPointF p = to_pixels(x, y);
    // The limit x1_ maps just past the last pixel column, so a point exactly there is clipped
    // away.
    painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), QColor(colour_));
}

void Graphics::marker(int symbol, double x, double y, double size) {
    const QPointF c = to_pixels(x, y);
    const double h = 0.5 * MARKER_PIXELS * size;
    painter_.setPen(QColor(colour_));
    if (symbol == 2) {
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
        painter_.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
        painter_.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
    } else if (symbol == 14) {
        painter_.setBrush(QColor(colour_));
        painter_.drawPolygon(QPolygonF({{c.x(), c.y() - h}, {c.x() + h, c.y()}, {c.x(), c.y() + h}, {c.x() - h, c.y()}}));
    } else {
        painter_.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
        painter_.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
    }
}

void Graphics::arrow(double x0, double y0, double x1, double y1) {
    const QPointF a = to_pixels(x0, y0), b = to_pixels(x1, y1);
    painter_.setPen(QColor(colour_));
    painter_.drawLine(a, b);
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), len = std::hypot(dx, dy);
    if (len < 1e-9) return;
    // A short arrow gets a head no longer than itself. From (0, 0) to (10, 0) in pixels, hl is 6
    // and hw is 3, so the head has the corners (10, 0), (4, 3) and (4, -3).
    const double ux = dx / len, uy = dy / len, hl = std::min(ARROW_HEAD_PIXELS, len), hw = 0.5 * hl;
    const QPointF base(b.x() - ux * hl, b.y() - uy * hl);
    painter_.setBrush(QColor(colour_));
    painter_.drawPolygon(QPolygonF({b, {base.x() - uy * hw, base.y() + ux * hw}, {base.x() + uy * hw, base.y() - ux * hw}}));
}

void Graphics::image(const QImage& img, double x0, double y0, double x1, double y1) {
    painter_.drawImage(QRectF(to_pixels(x0, y1), to_pixels(x1, y0)).normalized(), img);
}

}  // namespace vorta::ui
