/*
 * Holds the presentation mode and drives the geometry coordinator from it. setMode records the
 * mode and notifies at once, then queues settleGeometry, which switches the window's placement and
 * notifies again. A counter tags each switch so only the newest queued one notifies, and dispose
 * stops both the coordinator and any settle still queued.
 */
#include "app_presentation_mode_controller.h"

#include "window_mode_geometry_coordinator.h"

namespace vellora {

AppPresentationModeController::AppPresentationModeController(
    std::unique_ptr<WindowModeGeometryCoordinator> coordinator,
    GeometryErrorHandler onGeometryError, QObject* parent)
    : QObject(parent)
    , m_coordinator(std::move(coordinator))
    , m_onGeometryError(std::move(onGeometryError))
{}

AppPresentationModeController::~AppPresentationModeController()
{
    dispose();
}

void AppPresentationModeController::setMode(AppPresentationMode mode)
{
    if (m_disposed || mode == m_mode)
        return;
    const AppPresentationMode previous = m_mode;
    // Each switch gets a fresh number; settleGeometry compares it with the counter to tell whether
    // a later switch has come since.
    const quint64 switchId = ++m_switchCounter;
    m_mode = mode;
    emit changed();
    // Queued, so that switches requested in one turn run one after another, in order, and only
    // the last of them notifies when it has settled.
    QMetaObject::invokeMethod(
        this, [this, previous, mode, switchId] { settleGeometry(previous, mode, switchId); },
        Qt::QueuedConnection);
}

void AppPresentationModeController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_switchCounter;
    m_coordinator->dispose();
}

void AppPresentationModeController::settleGeometry(AppPresentationMode previous,
                                                   AppPresentationMode next, quint64 switchId)
{
    if (m_disposed)
        return;
    try {
        m_coordinator->switchMode(previous, next);
    } catch (...) {
        // Coordinator failures go only to the handler and the mode stays changed; a throwing
        // handler is silenced so nothing escapes the queued call.
        if (m_onGeometryError) {
            try {
                m_onGeometryError(std::current_exception());
            } catch (...) {
            }
        }
    }
    if (!m_disposed && switchId == m_switchCounter)
        emit changed();
}

} // namespace vellora

#include "moc_app_presentation_mode_controller.cpp"
