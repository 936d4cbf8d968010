/*
 * Keeps the main window's picture in a backing image and turns user input into a queue that the
 * program empties when it chooses. Drawing calls change the image and ask for an update, and
 * paintEvent only copies the exposed part to the screen, so nothing is recomputed for a repaint.
 * Positions come in window units, which are scaled to the preset's size in logical pixels. The
 * event filter adds presses and exposures to the queue, and take_event hands them out in order of
 * arrival.
 */
#include "ui/window.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "core/constants.hpp"
#include "ui/controls.hpp"

namespace vorta::ui {

// The limits are exclusive: a screen 1050 wide gets the 1020 by 718 window at the top left corner,
// one of 1100 or more the centred 1020 by 715 window.
WindowPreset window_preset(int screen_width) {
    if (screen_width < 1000) return {PRESET_800, false, 792, 570, 50};
    if (screen_width < 1100) return {PRESET_1024, false, 1020, 718, 150};
    return {PRESET_1280, true, 1020, 715, 100};
}

AreaFractions history_area(ScreenPreset p) {
    if (p == PRESET_800) return {0.5, 0.765, 0.8, 1.0};
    return {0.387, 0.699, 0.768, 1.0};
}

QSize screen_size() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1280, 800);
}

MainWindow::MainWindow(const WindowPreset& preset) : preset_(preset) {
    setWindowTitle(QString::fromLatin1(WINDOW_TITLE));
    setFixedSize(preset.width, preset.height);
    // Qt does not erase the widget before painting, which avoids flicker but obliges paintEvent to
    // cover the whole exposed rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The backing image has the device pixels of the screen, so that a scaled
    // window (a high-resolution screen) draws sharp lines and texts in the same
    // logical layout.
    const qreal dpr = devicePixelRatioF();
    backing_ = QImage(QSize(static_cast<int>(std::lround(preset.width * dpr)),
                            static_cast<int>(std::lround(preset.height * dpr))),
                      QImage::Format_RGB32);
    backing_.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so it has to be filled before the first paint.
    clear();
    installEventFilter(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::open() {
    if (preset_.centred) {
        const QSize s = screen_size();
        move((s.width() - preset_.width) / 2, (s.height() - preset_.height) / 2);
    } else {
        move(0, 0);
    }
    show();
    // Exposures arrive at the native window, not at the widget.
    if (QWindow* w = windowHandle()) w->installEventFilter(this);
}

// Rounding to whole pixels loses detail, so converting units to pixels and back need not return
// the starting value.
int MainWindow::px_x(double X) const { return static_cast<int>(std::lround(X * preset_.width / WINDOW_UNITS)); }
int MainWindow::px_y(double Y) const { return static_cast<int>(std::lround(Y * preset_.height / WINDOW_UNITS)); }
int MainWindow::units_x(double px) const { return static_cast<int>(std::lround(px * WINDOW_UNITS / preset_.width)); }
int MainWindow::units_y(double px) const { return static_cast<int>(std::lround(px * WINDOW_UNITS / preset_.height)); }

QRect MainWindow::rect_from_units(double X0, double Y0, double X1, double Y1) const {
    // A QRect built from two points includes both corners. Taking one off the right and bottom
    // keeps rectangles that share an edge from overlapping by a pixel.
    return QRect(QPoint(px_x(X0), px_y(Y0)), QPoint(px_x(X1) - 1, px_y(Y1) - 1));
}

QRect MainWindow::area_rect(const AreaFractions& a) const {
    const int left = static_cast<int>(std::lround(a.x0 * preset_.width));
    const int right = static_cast<int>(std::lround(a.x1 * preset_.width));
    // Fractions are measured from the bottom of the window, pixels from the top. On a height of
    // 570, y0 0.8 and y1 1.0 give rows 0 to 113.
    const int top = static_cast<int>(std::lround((1.0 - a.y1) * preset_.height));
    const int bottom = static_cast<int>(std::lround((1.0 - a.y0) * preset_.height));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// An empty rectangle stands for the whole window.
void MainWindow::show_changes(const QRect& r) {
    if (r.isEmpty())
        update();
    else
        update(r);
}

void MainWindow::clear() {
    backing_.fill(QColor(255, 255, 255));
    update();
}

int MainWindow::draw_text(int X, int Y, const QString& s, QRgb foreground, QRgb background) {
    const QFontMetrics fm(window_font());
    const int w = fm.horizontalAdvance(s);
    // X, Y is the lower left corner of the text cell. The cell is filled with the background
    // first, so new text replaces old, but only over its own width: a shorter text leaves the tail
    // of a longer one.
    const QRect cell(px_x(X), px_y(Y) - fm.height(), w, fm.height());
    {
        QPainter p(&backing_);
        p.setFont(window_font());
        p.fillRect(cell, QColor(background));
        p.setPen(QColor(foreground));
        p.drawText(cell.left(), cell.top() + fm.ascent(), s);
    }
    update(cell);
    return units_x(w);
}

int MainWindow::text_width_units(const QString& s) const {
    return units_x(QFontMetrics(window_font()).horizontalAdvance(s));
}

void MainWindow::fill_units_rect(int X0, int Y0, int X1, int Y1, QRgb c) {
    const QRect r = rect_from_units(X0, Y0, X1, Y1);
    {
        QPainter p(&backing_);
        p.fillRect(r, QColor(c));
    }
    update(r);
}

std::optional<WindowEvent> MainWindow::take_event() {
    if (queue_.empty()) return std::nullopt;
    WindowEvent e = queue_.front();
    queue_.pop_front();
    return e;
}

void MainWindow::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // The source rectangle is in device pixels: at a ratio of 2, a 100 by 50 area at (10, 20) is
    // read as 200 by 100 from (20, 40).
    p.drawImage(e->rect(), backing_, QRectF(e->rect().topLeft() * backing_.devicePixelRatio(),
                                            e->rect().size() * backing_.devicePixelRatio()));
}

// Closing the window is only asked for here: the time loop sees the request at
// its next poll and ends the program there, so that nothing is cut short in the
// middle of a step.
void MainWindow::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps Qt from closing the window.
    e->ignore();
    close_requested_ = true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    // When the queue is full, new events are dropped and the older ones kept.
    const bool room = static_cast<int>(queue_.size()) < WINDOW_EVENT_QUEUE_LIMIT;
    // The filter also sits on the native window, which receives the same presses, so only those
    // reaching the widget are counted.
    if (watched == this && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        // The second press of a double click arrives as a double-click event.
        const auto* m = static_cast<QMouseEvent*>(e);
        int button = 0;
        switch (m->button()) {
        case Qt::LeftButton: button = 1; break;
        case Qt::MiddleButton: button = 2; break;
        case Qt::RightButton: button = 3; break;
        default: return false;
        }
        const QPointF p = m->position();
        if (room) queue_.push_back({WindowEvent::press, button, units_x(p.x()), units_y(p.y())});
        // The press is consumed even when there was no room to queue it.
        return true;
    }
    if (watched != this && e->type() == QEvent::Expose) {
        // An exposure that hides the window asks for nothing to be drawn.
        const auto* w = qobject_cast<QWindow*>(watched);
        if (room && w && w->isExposed()) queue_.push_back({WindowEvent::expose, 0, 0, 0});
        // Exposures are passed on, because Qt needs them to paint the window.
        return false;
    }
    return false;
}

}  // namespace vorta::ui
