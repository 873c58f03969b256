/*
 * Turns left-button input on the toolbar row into a tap or a vertical drag. A press stores its
 * global point, moves compare the distance from it with the platform's drag distance, and a
 * release or hiding ends the gesture through endGesture. A drag reports global Y positions: where
 * it began, then each move, then dragEnded. A tap is reported only after a release inside the row
 * with no drag and no sideways slip.
 */
#include "presentation/screens/workspace_pane/composer_resize_handle.h"

#include <QApplication>
#include <QMouseEvent>

namespace vellora {

ComposerResizeHandle::ComposerResizeHandle(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(key);
    setCursor(Qt::SizeVerCursor);
}

void ComposerResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressGlobal = event->globalPosition();
    m_dragging = false;
    m_tapCancelled = false;
    event->accept();
}

void ComposerResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressGlobal) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF moved = event->globalPosition() - *m_pressGlobal;
    const int slop = QApplication::startDragDistance();
    // Only vertical travel past the slop starts a drag. Sideways travel first only rules out a
    // tap, so a press that slips sideways can still become a drag if it later moves vertically
    // enough.
    if (!m_dragging && std::abs(moved.y()) > slop) {
        m_dragging = true;
        // The press's Y is reported, not the current one, so the receiver's delta already includes
        // the slop the pointer crossed.
        emit dragStarted(m_pressGlobal->y());
    } else if (!m_dragging && std::abs(moved.x()) > slop) {
        m_tapCancelled = true;
    }
    if (m_dragging)
        emit dragMoved(event->globalPosition().y());
    event->accept();
}

void ComposerResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressGlobal) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release outside the row is not a tap, even without any movement.
    const bool tap = !m_dragging && !m_tapCancelled && rect().contains(event->position().toPoint());
    endGesture();
    if (tap)
        emit tapped();
    event->accept();
}

void ComposerResizeHandle::hideEvent(QHideEvent* event)
{
    // Hiding mid-gesture ends it, so listeners still get dragEnded and no stale press lingers.
    endGesture();
    QWidget::hideEvent(event);
}

void ComposerResizeHandle::endGesture()
{
    const bool wasDragging = std::exchange(m_dragging, false);
    m_pressGlobal.reset();
    m_tapCancelled = false;
    if (wasDragging)
        emit dragEnded();
}

} // namespace vellora
