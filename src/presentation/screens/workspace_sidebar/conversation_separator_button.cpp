/*
 * Provides the shared base for clickable list-group separators: a button that tracks hover, holds
 * a collapsed flag, and paints a hover/press surface and a direction chevron. An accessibility
 * factory, installed once per process by the first constructed button, exposes every such button
 * as an expandable Button. Its name is the button text, its expanded or collapsed state mirrors
 * isCollapsed, and its single press action calls click(). Subclasses call setSeparatorState to
 * change text and collapse state together; the base then notifies assistive technology only when
 * the collapse state flipped. Subclasses call paintSurface first and paintChevron last from their
 * own paintEvent.
 */
#include "presentation/screens/workspace_sidebar/conversation_separator_button.h"

#include "presentation/widgets/app_icon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Alpha applied to the caller's colour for the surface. Pressed takes priority over hovered.
constexpr qreal hoverSurfaceAlpha = 0.06;
constexpr qreal pressedSurfaceAlpha = 0.10;

class ConversationSeparatorAccessible final : public QAccessibleWidget
{
public:
    explicit ConversationSeparatorAccessible(ConversationSeparatorButton* separator)
        : QAccessibleWidget(separator, QAccessible::Button)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return separator()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // Exactly one of expanded and collapsed is set, and both follow the button's collapsed
        // flag.
        state.expanded = !separator()->isCollapsed();
        state.collapsed = separator()->isCollapsed();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Only the press action is handled; any other action name is ignored.
        if (name == pressAction())
            separator()->click();
    }

private:
    ConversationSeparatorButton* separator() const
    {
        // The factory only creates this interface for a ConversationSeparatorButton, so the cast
        // matches the wrapped widget.
        return static_cast<ConversationSeparatorButton*>(widget());
    }
};

QAccessibleInterface* conversationSeparatorAccessibleFactory(const QString&, QObject* object)
{
    // Returning nullptr for any other object leaves it to Qt's other accessibility factories.
    if (auto* separator = qobject_cast<ConversationSeparatorButton*>(object))
        return new ConversationSeparatorAccessible(separator);
    return nullptr;
}

} // namespace

ConversationSeparatorButton::ConversationSeparatorButton(int height, QWidget* parent)
    : QAbstractButton(parent)
{
    // A function-local static runs the installation exactly once, however many separators are
    // created.
    [[maybe_unused]] static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&conversationSeparatorAccessibleFactory);
        return true;
    }();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ConversationSeparatorButton::setSeparatorState(const QString& text, bool collapsed)
{
    // An identical text and collapse state return early, with no accessibility event and no
    // repaint.
    if (text == this->text() && collapsed == m_collapsed)
        return;
    const bool collapsedChanged = collapsed != m_collapsed;
    m_collapsed = collapsed;
    setText(text);
    if (collapsedChanged) {
        // The flags mark which state bits changed, not their new values. Readers re-query state()
        // to learn them.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void ConversationSeparatorButton::paintSurface(QPainter& painter, const QColor& color) const
{
    // Nothing is painted while idle, so the row stays transparent.
    if (!m_hovered && !isDown())
        return;
    QColor surface = color;
    surface.setAlphaF(float(isDown() ? pressedSurfaceAlpha : hoverSurfaceAlpha));
    // save/restore keeps the caller's pen and brush intact for the content painted afterwards.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.restore();
}

void ConversationSeparatorButton::paintChevron(QPainter& painter, const QRectF& box,
                                               const QColor& color) const
{
    // A right-pointing chevron shows when collapsed; an expand_more icon shows when expanded.
    app_icon::paint(painter, box, m_collapsed ? u"chevron_right"_s : u"expand_more"_s, color);
}

void ConversationSeparatorButton::enterEvent(QEnterEvent* event)
{
    // The hover flag is set before the repaint so paintSurface sees it. The base handler still
    // runs afterwards.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ConversationSeparatorButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vellora

#include "moc_conversation_separator_button.cpp"
