#include "presentation/widgets/after_first_frame_step.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace vellora {

AfterFirstFrameStep::AfterFirstFrameStep(QWidget& frameOf, std::function<void()> step)
    : m_frameOf(&frameOf)
    , m_step(std::move(step))
    , m_beforeInput([this] { run(); })
{
    // A window not shown has no frame coming to wait for.
    if (QAccessible::isActive() || !frameOf.window()->isVisible()) {
        run();
        return;
    }
    m_beforeInput.arm();
    m_watching = true;
    // The paint of any widget inside it: what covers the whole of it (notepad mode) paints in
    // its stead.
    QCoreApplication::instance()->installEventFilter(this);
}

AfterFirstFrameStep::~AfterFirstFrameStep()
{
    stopWatching();
}

bool AfterFirstFrameStep::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && m_frameOf && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == m_frameOf || m_frameOf->isAncestorOf(widget)) {
            stopWatching();
            // Queued: the paint event comes before the widget paints, and the frame goes out
            // once the whole window has been painted and flushed.
            QMetaObject::invokeMethod(this, &AfterFirstFrameStep::run, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstFrameStep::run()
{
    if (m_ran)
        return;
    m_ran = true;
    stopWatching();
    m_beforeInput.disarm();
    m_step();
}

void AfterFirstFrameStep::stopWatching()
{
    if (!m_watching)
        return;
    m_watching = false;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

} // namespace vellora
