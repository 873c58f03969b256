/*
 * Adapts a top-level QWidget and the QScreens to the desktop window host. An event filter on the
 * widget turns moves, resizes, frame mouse releases, deactivation and maximise changes into
 * listener calls, and the setters translate bounds and states into widget calls. The factory at
 * the end builds the coordinator over this host and the preference-backed placement store.
 */
#include "window_manager_desktop_window_host.h"

#include "window_mode_geometry_coordinator.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <stdexcept>

namespace vellora {

namespace {

// Milliseconds between the last geometry event and the placement save.
constexpr qint64 platformSaveDelayMs = 250;

WindowBounds toWindowBounds(const QRect& rect)
{
    return WindowBounds::fromSize(rect.x(), rect.y(), rect.width(), rect.height());
}

QRect toRect(const WindowBounds& bounds)
{
    // Each measure is rounded on its own: left 10.6 with width 99.6 becomes x 11 and width 100, so
    // the right edge can shift by one pixel.
    return QRect(static_cast<int>(std::lround(bounds.left)),
                 static_cast<int>(std::lround(bounds.top)),
                 static_cast<int>(std::lround(bounds.width())),
                 static_cast<int>(std::lround(bounds.height())));
}

} // namespace

WindowManagerDesktopWindowHost::WindowManagerDesktopWindowHost(QWidget* window)
    : m_window(window)
    , m_canPosition(!QGuiApplication::platformName().startsWith(u"wayland"))
{}

WindowManagerDesktopWindowHost::~WindowManagerDesktopWindowHost()
{
    dispose();
}

void WindowManagerDesktopWindowHost::ensureInitialized()
{
    if (m_subscribed)
        return;
    // Installed only once; m_subscribed also tells dispose whether there is a filter to remove.
    window().installEventFilter(this);
    m_subscribed = true;
}

void WindowManagerDesktopWindowHost::addListener(DesktopWindowHostListener* listener)
{
    // A listener already present is not added twice, so each event reaches it once.
    if (std::ranges::find(m_listeners, listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void WindowManagerDesktopWindowHost::removeListener(DesktopWindowHostListener* listener)
{
    std::erase(m_listeners, listener);
}

WindowSnapshot WindowManagerDesktopWindowHost::snapshot() const
{
    const QWidget& widget = window();
    // normalGeometry() is the geometry itself while the window is neither maximised nor full
    // screen, and the restore geometry while it is.
    return WindowSnapshot{
        .bounds = toWindowBounds(widget.normalGeometry().isValid() ? widget.normalGeometry()
                                                                   : widget.geometry()),
        .maximized = widget.isMaximized(),
        .fullScreen = widget.isFullScreen(),
    };
}

std::vector<WindowWorkArea> WindowManagerDesktopWindowHost::workAreas() const
{
    std::vector<WindowWorkArea> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        // The available geometry leaves out the parts the desktop reserves, such as panels; an
        // invalid one falls back to the screen's full geometry.
        const QRect available = screen->availableGeometry();
        areas.push_back(WindowWorkArea{
            .displayId = screen->name(),
            .visibleBounds = toWindowBounds(available.isValid() ? available : screen->geometry()),
            .primary = screen == primary,
        });
    }
    return areas;
}

void WindowManagerDesktopWindowHost::setBounds(const WindowBounds& bounds)
{
    // Rejects NaN, infinite or non-positive sizes before any rounding into a QRect.
    if (!isValidWindowBounds(bounds))
        throw std::invalid_argument("window bounds must be finite with a positive size");
    const QRect rect = toRect(bounds);
    if (m_canPosition)
        window().setGeometry(rect);
    else
        window().resize(rect.size());
}

void WindowManagerDesktopWindowHost::maximize()
{
    // Clears the minimised flag and keeps the others, such as full screen.
    window().setWindowState((window().windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void WindowManagerDesktopWindowHost::unmaximize()
{
    // Clears only the maximised flag; a full-screen flag stays.
    window().setWindowState(window().windowState() & ~Qt::WindowMaximized);
}

void WindowManagerDesktopWindowHost::setFullScreen(bool fullScreen)
{
    const Qt::WindowStates state = window().windowState();
    window().setWindowState(fullScreen ? state | Qt::WindowFullScreen
                                       : state & ~Qt::WindowFullScreen);
}

void WindowManagerDesktopWindowHost::dispose()
{
    m_listeners.clear();
    // Without a widget there is nothing to unsubscribe from; the flag is reset either way, so a
    // later ensureInitialized subscribes again.
    if (m_subscribed && m_window)
        m_window->removeEventFilter(this);
    m_subscribed = false;
}

bool WindowManagerDesktopWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    // Events of any other object pass untouched.
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        dispatch(&DesktopWindowHostListener::onWindowGeometryChanged);
        break;
    case QEvent::NonClientAreaMouseButtonRelease:
        // Where the platform reports it, the end of a drag on the title bar or frame.
        dispatch(&DesktopWindowHostListener::onWindowGeometryChangeEnded);
        break;
    case QEvent::WindowDeactivate:
        dispatch(&DesktopWindowHostListener::onWindowBlurred);
        break;
    case QEvent::WindowStateChange: {
        // Only a change of the maximised flag is reported; entering or leaving full screen or
        // minimised alone notifies nobody.
        const bool wasMaximized =
            static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMaximized);
        const bool isMaximized = m_window->windowState().testFlag(Qt::WindowMaximized);
        if (isMaximized && !wasMaximized)
            dispatch(&DesktopWindowHostListener::onWindowMaximized);
        else if (!isMaximized && wasMaximized)
            dispatch(&DesktopWindowHostListener::onWindowUnmaximized);
        break;
    }
    default:
        break;
    }
    // Returning false lets the widget handle every event as usual.
    return false;
}

QWidget& WindowManagerDesktopWindowHost::window() const
{
    // The QPointer turns null when the widget is destroyed, so every operation after that throws
    // instead of touching a dead widget.
    if (!m_window)
        throw std::runtime_error("the main window is gone");
    return *m_window;
}

template<typename Member>
void WindowManagerDesktopWindowHost::dispatch(Member member)
{
    // A copy, so that a listener may remove itself while it is called.
    const std::vector<DesktopWindowHostListener*> listeners = m_listeners;
    for (DesktopWindowHostListener* listener : listeners)
        (listener->*member)();
}

std::unique_ptr<WindowModeGeometryCoordinator>
createPlatformWindowModeGeometryCoordinator(QWidget* window, PreferenceStore& preferences,
                                            Clock& clock)
{
    // The coordinator takes ownership of the new host and store; the clock is used only to create
    // its save timer.
    return std::make_unique<WindowModeGeometryCoordinator>(
        std::make_unique<WindowManagerDesktopWindowHost>(window),
        std::make_unique<SharedPreferencesWindowPlacementStore>(preferences), clock,
        platformSaveDelayMs);
}

} // namespace vellora

#include "moc_window_manager_desktop_window_host.cpp"
