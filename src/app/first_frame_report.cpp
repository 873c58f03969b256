#include "first_frame_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace vellora {

bool FirstFrameReport::requestedByEnvironment()
{
    return !qEnvironmentVariableIsEmpty("VELLORA_EXIT_AFTER_FIRST_FRAME");
}

FirstFrameReport::FirstFrameReport(QObject* parent)
    : QObject(parent)
{}

void FirstFrameReport::watch(QWidget* widget)
{
    if (!m_painted)
        widget->installEventFilter(this);
}

bool FirstFrameReport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        watched->removeEventFilter(this);
        // Queued: the paint event is delivered before the widget paints, and the frame reaches
        // the screen only when the whole window has been painted and flushed.
        QMetaObject::invokeMethod(this, &FirstFrameReport::report, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrameReport::report()
{
    std::puts(reportLine);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace vellora

#include "moc_first_frame_report.cpp"
