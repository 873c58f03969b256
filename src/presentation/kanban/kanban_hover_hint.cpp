/*
 * Shows a delayed plain-text bubble for one target widget, driven entirely by an event filter on
 * that target. Enter restarts the clock timer, whose callback is show(). Leave, Hide, dismiss()
 * and the destructor stop the timer and delete any bubble. Move and Resize re-place a bubble that
 * is already shown. The message callback is read only inside show(), and the style sheet built by
 * setTheme applies both to a bubble already up and to later ones.
 */
#include "presentation/kanban/kanban_hover_hint.h"

#include "core/utils/clock.h"
#include "presentation/theme/app_theme_data.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace vellora {

// Parented to the target, so the hint is destroyed together with it.
KanbanHoverHint::KanbanHoverHint(QWidget& target, Clock& clock)
    : QObject(&target)
    , m_target(target)
    , m_timer(clock.createTimer(this, [this] { show(); }))
{
    target.installEventFilter(this);
}

KanbanHoverHint::~KanbanHoverHint()
{
    dismiss();
}

void KanbanHoverHint::setTheme(const AppThemeData& theme)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    // A zero colour falls back: a missing inverseSurface fills with onSurface, and a missing
    // onInverseSurface writes in surface.
    const quint32 fill = scheme.inverseSurface ? scheme.inverseSurface : scheme.onSurface;
    const quint32 text = scheme.onInverseSurface ? scheme.onInverseSurface : scheme.surface;
    // The two-string arg fills %1 and %2; the following arg then fills %3, the lowest marker left.
    m_styleSheet = QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; "
                                  "padding: 8px 12px; font-size: %3px; }")
                       .arg(QColor::fromRgba(fill).name(QColor::HexArgb),
                            QColor::fromRgba(text).name(QColor::HexArgb))
                       .arg(theme.textTheme.bodySmall.size);
    if (m_bubble)
        m_bubble->setStyleSheet(m_styleSheet);
}

void KanbanHoverHint::dismiss()
{
    m_timer->stop();
    // The QPointer turns null once the label is deleted, so a later show() builds a fresh bubble.
    if (m_bubble)
        delete m_bubble.data();
}

bool KanbanHoverHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_target) {
        switch (event->type()) {
        case QEvent::Enter:
            // Each new enter restarts the wait.
            m_timer->start(showDelayMs);
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            dismiss();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_bubble)
                place();
            break;
        default:
            break;
        }
    }
    // Events are only observed, never consumed, so the target behaves as it would without the
    // hint.
    return QObject::eventFilter(watched, event);
}

void KanbanHoverHint::show()
{
    // Returns early on a second fire while a bubble is up, on a hidden target, or when no message
    // callback has been set.
    if (m_bubble || !m_target.isVisible() || !m_message)
        return;
    const QString message = m_message();
    if (message.isEmpty())
        return;
    QWidget* window = m_target.window();
    // Parented to the window rather than the target, so place() maps the target into window
    // coordinates.
    m_bubble = new QLabel(message, window);
    m_bubble->setObjectName(QStringLiteral("kanbanConversationHoverHint"));
    // Task titles and project names come from the library: never markup.
    m_bubble->setTextFormat(Qt::PlainText);
    // The pointer over the bubble still reaches what lies beneath it.
    m_bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bubble->setStyleSheet(m_styleSheet);
    m_bubble->adjustSize();
    place();
    m_bubble->raise();
    m_bubble->show();
}

void KanbanHoverHint::place()
{
    // The bubble's bottom-left corner 8 right of and 8 above the target's top-left corner.
    const QPoint origin = m_target.mapTo(m_target.window(), QPoint(0, 0));
    // For example, a target at (100, 40) in the window with a 30-pixel-high bubble moves the
    // bubble to (108, 2), so its bottom edge sits at 32.
    m_bubble->move(origin + QPoint(8, -8 - m_bubble->height()));
}

} // namespace vellora

#include "moc_kanban_hover_hint.cpp"
