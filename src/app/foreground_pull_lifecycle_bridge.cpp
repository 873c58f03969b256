#include "foreground_pull_lifecycle_bridge.h"

#include "after_frame_call.h"

#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "core/utils/future_watch.h"

namespace vellora {

ForegroundPullLifecycleBridge::ForegroundPullLifecycleBridge(
    QWidget& page, SyncOrchestrator& orchestrator, SyncResolutionStateController* resolution,
    bool enabled, QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_orchestrator(orchestrator)
    , m_resolution(resolution)
    , m_enabled(enabled)
{
    scheduleStartupRun();
}

void ForegroundPullLifecycleBridge::setEnabled(bool enabled)
{
    const bool turnedOn = enabled && !m_enabled;
    m_enabled = enabled;
    if (turnedOn)
        scheduleStartupRun();
}

void ForegroundPullLifecycleBridge::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed && m_enabled)
        startRun(SyncOrchestratorTrigger::resume);
}

void ForegroundPullLifecycleBridge::scheduleStartupRun()
{
    // One start-up run per frame at most, however often it is asked for before that frame.
    if (m_startupScheduled)
        return;
    m_startupScheduled = true;
    callAfterFrame(m_page, *this, [this] {
        m_startupScheduled = false;
        if (m_enabled)
            startRun(SyncOrchestratorTrigger::startup);
    });
}

void ForegroundPullLifecycleBridge::startRun(SyncOrchestratorTrigger trigger)
{
    const SyncOrchestratorRequest request{trigger};
    whenFinished(this, m_orchestrator.run(request),
                 [this, request](QFuture<SyncOrchestratorRunResult> run) {
                     // Best effort: the orchestrator reports its failures as results, and a run
                     // cancelled because the library is going away has nothing to show.
                     try {
                         const std::optional<SyncOrchestratorRunResult> result = resultOf(run);
                         if (result && m_resolution)
                             m_resolution->applyRunResult(request, *result);
                     } catch (...) {
                     }
                 });
}

} // namespace vellora

#include "moc_foreground_pull_lifecycle_bridge.cpp"
