#pragma once

#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;
class QWindow;

namespace vellora {

class ControlShortcutsOverlayController;

// Routes the application's key events to a workspace screen's shortcuts. Every key event reaches
// the window before any widget; there the router hands it to the shortcut guide's Control
// double-tap watch and then to the global list, and, when the keyboard focus is on nothing the
// screen owns or is above it, to the active list. A key aimed at a view of the screen goes to
// that view first; if the view leaves it, the active list gets it before the views around. A
// line edit of the screen keeps its editing chords (copy, cut, paste, select all, undo, redo)
// but gives up any other Control chord the active list uses: Control+K runs the task's menu
// rather than deleting to the end of the line. A key no list takes goes last to the screen's
// fallback.
// While a dialog, popup, in-window menu or pushed page covers the screen, or its window is not
// the active one, no shortcut runs and the guide stays hidden.
class WorkspaceShortcutRouter final : public QObject
{
    Q_OBJECT

public:
    // The active list is asked at every key, so the screen can switch views without a new
    // router. Installs itself as an application event filter for its lifetime.
    WorkspaceShortcutRouter(QWidget& screen, ControlShortcutsOverlayController& overlay,
                            WorkspaceShortcutBindings globalBindings,
                            std::function<const WorkspaceShortcutBindings&()> activeBindings,
                            std::function<bool(const ShortcutKeyEvent&)> fallback = {});
    ~WorkspaceShortcutRouter() override;

    // The screen is shown, on top of its window and its window is the active one.
    bool isRouteCurrent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool routeWindowKey(QWindow& window, QKeyEvent& event);
    bool routeScreenKey(QKeyEvent& event);
    // The active list, then the fallback.
    bool handleWorkspaceKey(QKeyEvent& event);
    bool isScreenWindow(const QWindow& window) const;

    QPointer<QWidget> m_screen;
    ControlShortcutsOverlayController& m_overlay;
    WorkspaceShortcutBindings m_globalBindings;
    std::function<const WorkspaceShortcutBindings&()> m_activeBindings;
    std::function<bool(const ShortcutKeyEvent&)> m_fallback;
};

} // namespace vellora
