#include "presentation/shortcuts/workspace_shortcut_router.h"

#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"
#include "presentation/shortcuts/qt_shortcut_key_event.h"
#include "presentation/widgets/app_page_navigator.h"
#include "presentation/widgets/covering_layer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vellora {

namespace {

bool isKeyEvent(const QEvent& event)
{
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
}

bool handled(ShortcutKeyEventResult result, QKeyEvent& event)
{
    if (result != ShortcutKeyEventResult::handled)
        return false;
    event.accept();
    return true;
}

bool isEditingChord(const QKeyEvent& event)
{
    static constexpr QKeySequence::StandardKey chords[] = {
        QKeySequence::Copy,      QKeySequence::Cut,  QKeySequence::Paste,
        QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo,
    };
    return std::ranges::any_of(
        chords, [&event](QKeySequence::StandardKey chord) { return event.matches(chord); });
}

// A Control (or Meta) chord that a line edit would take for itself, though it is no editing
// chord the user expects in a text field.
bool isLineEditChordToShare(const QWidget& receiver, const QKeyEvent& event)
{
    return qobject_cast<const QLineEdit*>(&receiver) && event.type() == QEvent::KeyPress &&
           (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !isEditingChord(event);
}

} // namespace

WorkspaceShortcutRouter::WorkspaceShortcutRouter(
    QWidget& screen, ControlShortcutsOverlayController& overlay,
    WorkspaceShortcutBindings globalBindings,
    std::function<const WorkspaceShortcutBindings&()> activeBindings,
    std::function<bool(const ShortcutKeyEvent&)> fallback)
    : m_screen(&screen)
    , m_overlay(overlay)
    , m_globalBindings(std::move(globalBindings))
    , m_activeBindings(std::move(activeBindings))
    , m_fallback(std::move(fallback))
{
    qApp->installEventFilter(this);
    // The window hears no key release once it has lost the focus: a Control held while
    // switching away would leave the guide over everything.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (!focused || !isScreenWindow(*focused))
            m_overlay.reset();
    });
}

WorkspaceShortcutRouter::~WorkspaceShortcutRouter()
{
    qApp->removeEventFilter(this);
}

bool WorkspaceShortcutRouter::isScreenWindow(const QWindow& window) const
{
    return m_screen && m_screen->window()->windowHandle() == &window;
}

bool WorkspaceShortcutRouter::isRouteCurrent() const
{
    if (!m_screen || !m_screen->isVisible())
        return false;
    const QWidget* window = m_screen->window();
    if (!window->isActiveWindow())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (hasVisibleCoveringLayer(*window))
        return false;
    const AppPageNavigator* pages = AppPageNavigator::of(m_screen);
    return !pages || pages->depth() == 0;
}

bool WorkspaceShortcutRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (!isKeyEvent(*event) || !m_screen)
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    // A key event is delivered to its window first, then to the focused widget and up its
    // parents; each delivery passes this filter, so each step is told apart by its receiver.
    if (watched->isWindowType())
        return routeWindowKey(static_cast<QWindow&>(*watched), key);
    if (!watched->isWidgetType())
        return false;
    const auto* receiver = static_cast<const QWidget*>(watched);
    if (receiver != m_screen && !m_screen->isAncestorOf(receiver))
        return false;
    // The focused view has the first say. Once it leaves the key, the screen's shortcuts come
    // before the views around it: a scroll area would take Ctrl+Alt+Up as a plain scroll.
    if (receiver != m_screen && receiver == QApplication::focusWidget()) {
        if (isLineEditChordToShare(*receiver, key) && isRouteCurrent())
            return handled(
                handleWorkspaceShortcutBindings(shortcutKeyEventFrom(key), m_activeBindings()),
                key);
        return false;
    }
    return routeScreenKey(key);
}

bool WorkspaceShortcutRouter::routeWindowKey(QWindow& window, QKeyEvent& event)
{
    const ShortcutKeyEvent key = shortcutKeyEventFrom(event);
    const bool current = isScreenWindow(window) && isRouteCurrent();
    m_overlay.handleKeyEvent(key, current);
    if (!current)
        return false;
    if (handled(handleWorkspaceShortcutBindings(key, m_globalBindings), event))
        return true;
    const QWidget* focus = QApplication::focusWidget();
    // Inside the screen the key travels through the focused views and reaches the screen if
    // they leave it; elsewhere, unless the focus sits above the screen, it is none of ours.
    if (focus && (focus == m_screen || m_screen->isAncestorOf(focus)))
        return false;
    if (focus && !focus->isAncestorOf(m_screen))
        return false;
    return handleWorkspaceKey(event);
}

bool WorkspaceShortcutRouter::routeScreenKey(QKeyEvent& event)
{
    if (!isRouteCurrent())
        return false;
    return handleWorkspaceKey(event);
}

bool WorkspaceShortcutRouter::handleWorkspaceKey(QKeyEvent& event)
{
    const ShortcutKeyEvent key = shortcutKeyEventFrom(event);
    if (handled(handleWorkspaceShortcutBindings(key, m_activeBindings()), event))
        return true;
    if (!m_fallback || !m_fallback(key))
        return false;
    event.accept();
    return true;
}

} // namespace vellora
