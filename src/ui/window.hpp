// The main window: the screen presets, the client area with its one RGB32
// backing image, the conversions between window units and pixels, the named
// display areas, and the queue of the window events that the time loop takes
// one at a time.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <deque>
#include <optional>

#include "ui/palette.hpp"

namespace vorta::ui {

// ---- Screen presets --------------------------------------------------------

// The preset chosen from the screen width: 800 for a small screen, 1024 and
// 1280 for large screens (more panels, other positions).
enum ScreenPreset : int { PRESET_800 = 800, PRESET_1024 = 1024, PRESET_1280 = 1280 };

struct WindowPreset {
    ScreenPreset preset;
    bool centred;       // centred on the screen, else at its top left corner
    int width, height;  // client area [logical pixels]
    int dialog_offset;  // screen position (P, P) of the modal data dialogs [pixels]
};

// The preset for a screen `screen_width` pixels wide.
WindowPreset window_preset(int screen_width);
inline bool large_preset(ScreenPreset p) { return p != PRESET_800; }

inline constexpr const char* WINDOW_TITLE = "  VORTA   (for two-dimensional plane and axially-symmetric flows)";

// ---- Display areas ---------------------------------------------------------

// A graphics area as fractions 0..1 of the client area, y from the bottom.
struct AreaFractions {
    double x0, x1, y0, y1;
};

inline constexpr AreaFractions FLOW_AREA{0.5, 1.0, 0.1, 0.6};        // the flowfield display
inline constexpr AreaFractions FLOW_SCALE_AREA{0.5, 1.0, 0.0, 0.1};  // its colour scale
inline constexpr AreaFractions SURFACE_AREA{0.0, 0.5, 0.0, 0.6};     // the surface distribution
inline constexpr AreaFractions WHOLE_AREA{0.0, 1.0, 0.0, 1.0};
// The molecule number history.
AreaFractions history_area(ScreenPreset p);

// Window units: 0..10000 across the client area, y from the top.
inline constexpr int WINDOW_UNITS = 10000;

// ---- Window events ---------------------------------------------------------

struct WindowEvent {
    enum Kind { press, expose } kind = press;
    int button = 0;  // 1 left, 2 middle, 3 right
    int x = 0, y = 0;  // position [window units]
};

// ---- The main window -------------------------------------------------------

class MainWindow : public QWidget {
public:
    explicit MainWindow(const WindowPreset& preset);
    ~MainWindow() override;

    const WindowPreset& preset() const { return preset_; }
    ScreenPreset screen_preset() const { return preset_.preset; }

    // Shows the window at its preset place and starts watching its exposures.
    void open();

    // Window units to pixels of the client area, and back.
    int px_x(double X) const;
    int px_y(double Y) const;
    QPoint to_pixels(double X, double Y) const { return {px_x(X), px_y(Y)}; }
    QRect rect_from_units(double X0, double Y0, double X1, double Y1) const;
    int units_x(double px) const;
    int units_y(double px) const;
    // An area given as fractions (y from the bottom) in pixels of the client area.
    QRect area_rect(const AreaFractions& a) const;

    // The backing image of the client area; every drawing goes into it and
    // paintEvent copies it to the screen.
    QImage& backing() { return backing_; }
    const QImage& backing() const { return backing_; }
    // Asks for the part `r` (all when empty) to be copied to the screen at the next event pass.
    void show_changes(const QRect& r = QRect());
    // Fills the whole client area with the window's background (white).
    void clear();

    // A text with its line's bottom left corner at (X, Y) [window units], in an
    // opaque cell of the background colour; returns its width [window units].
    int draw_text(int X, int Y, const QString& s, QRgb foreground, QRgb background);
    int text_width_units(const QString& s) const;
    // Fills a rectangle given in window units.
    void fill_units_rect(int X0, int Y0, int X1, int Y1, QRgb c);

    Palette& palette_table() { return palette_; }
    const Palette& palette_table() const { return palette_; }

    // Events queued since the last poll: true once the user has asked to close
    // the window; the oldest queued press or exposure.
    bool close_requested() const { return close_requested_; }
    std::optional<WindowEvent> take_event();
    // Queues an event as the window would (tests).
    void queue_event(const WindowEvent& e) { queue_.push_back(e); }
    void request_close() { close_requested_ = true; }

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    WindowPreset preset_;
    QImage backing_;
    Palette palette_;
    std::deque<WindowEvent> queue_;
    bool close_requested_ = false;
};

// The size of the screen the program opens on [logical pixels].
QSize screen_size();

}  // namespace vorta::ui
