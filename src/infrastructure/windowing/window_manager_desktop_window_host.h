#pragma once

#include "desktop_window_host.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QWidget;

namespace vellora {

class Clock;
class PreferenceStore;
class WindowModeGeometryCoordinator;

// The desktop window host over a top-level QWidget and the QScreens. Bounds are the widget's
// normal geometry (the client area), so a maximised window reports where it returns to. On a
// platform that does not let programs position windows (Wayland) only size and state apply.
class WindowManagerDesktopWindowHost final : public QObject, public DesktopWindowHost
{
    Q_OBJECT

public:
    explicit WindowManagerDesktopWindowHost(QWidget* window);
    ~WindowManagerDesktopWindowHost() override;

    void ensureInitialized() override;
    void addListener(DesktopWindowHostListener* listener) override;
    void removeListener(DesktopWindowHostListener* listener) override;

    WindowSnapshot snapshot() const override;
    std::vector<WindowWorkArea> workAreas() const override;
    void setBounds(const WindowBounds& bounds) override;
    void maximize() override;
    void unmaximize() override;
    void setFullScreen(bool fullScreen) override;

    void dispose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window() const;
    template<typename Member>
    void dispatch(Member member);

    QPointer<QWidget> m_window;
    std::vector<DesktopWindowHostListener*> m_listeners;
    bool m_subscribed = false;
    bool m_canPosition = true;
};

// The coordinator of the program's main window: this host, the placements in `preferences`,
// a 250 ms save delay on `clock`.
std::unique_ptr<WindowModeGeometryCoordinator>
createPlatformWindowModeGeometryCoordinator(QWidget* window, PreferenceStore& preferences,
                                            Clock& clock);

} // namespace vellora
