/*
 * Keeps a count of the tracked sync operations and emits changed() only when the count moves from
 * zero to one or from one back to zero, and never after dispose().
 */
#include "application/services/sync_activity_controller.h"

namespace vellora {

SyncActivityController::SyncActivityController(QObject* parent)
    : QObject(parent)
{}

void SyncActivityController::dispose()
{
    m_disposed = true;
    disconnect(this, &SyncActivityController::changed, nullptr, nullptr);
}

void SyncActivityController::increment()
{
    ++m_activeCount;
    if (m_activeCount == 1 && !m_disposed)
        emit changed();
}

void SyncActivityController::decrement()
{
    // A decrement at zero is ignored, so the count never goes negative.
    if (m_activeCount == 0)
        return;
    --m_activeCount;
    if (m_activeCount == 0 && !m_disposed)
        emit changed();
}

} // namespace vellora

#include "moc_sync_activity_controller.cpp"
