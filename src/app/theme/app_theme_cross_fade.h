#pragma once

#include <QPixmap>
#include <QWidget>

namespace vellora {

// The fade between the look a window showed before a theme change and the new one: a picture of
// each, the new one below and the previous one above it fading out, laid over the whole window.
// So a frame of the fade draws two pictures; the window's widgets are neither restyled nor
// repainted under it (it is opaque), which keeps a frame far cheaper than a repaint of a busy
// window. What changes in the window meanwhile shows when the fade ends. It takes no input,
// ends early when the window is resized and hides (dropping both pictures) once fully faded.
class AppThemeCrossFade final : public QWidget
{
    Q_OBJECT

public:
    // Covers `window` (its parent).
    explicit AppThemeCrossFade(QWidget& window);

    // Takes a picture of what the window shows now, including a fade still running, and lays it
    // over the window, fully opaque. Does nothing while the window is not shown.
    void coverWithShownLook();
    // Takes the picture of the window below the cover, once the new look is in place there.
    // Does nothing while not covering.
    void takeNewLook();
    // From 1 (only the previous look) to 0 (only the new one); at 0 the cover goes away.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    bool isCovering() const { return !m_previousLook.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void finish();

    QWidget& m_window;
    QPixmap m_previousLook;
    QPixmap m_newLook;
    double m_opacity = 0;
};

} // namespace vellora
