/*
 * A child of the window, sized to its rect, which closes on any press that reaches it and on
 * Escape. It follows the window's resizes through an event filter on the window. close runs only
 * once: it hides the layer, emits closed, then deletes it later.
 */
#include "dismissible_window_layer.h"

#include "presentation/widgets/covering_layer.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vellora {

DismissibleWindowLayer::DismissibleWindowLayer(QWidget& window)
    : QWidget(&window)
{
    markAsCoveringLayer(*this);
    setFocusPolicy(Qt::StrongFocus);
    // Covers the whole window from the start; eventFilter keeps it covering after each resize.
    setGeometry(window.rect());
    window.installEventFilter(this);
}

void DismissibleWindowLayer::close()
{
    // The flag makes close idempotent, so closed is emitted once and deleteLater is queued once.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    emit closed();
    deleteLater();
}

void DismissibleWindowLayer::mousePressEvent(QMouseEvent* event)
{
    // What reaches the layer itself lies beside what it holds.
    event->accept();
    close();
}

void DismissibleWindowLayer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DismissibleWindowLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellora
