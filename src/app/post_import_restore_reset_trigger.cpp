/*
 * Runs the post-import restore-reset sync at most once per reload generation and keeps the
 * bridge's ordinary syncs off until that generation is settled. The constructor creates the
 * bridge, disabled while a reload is pending, and schedules a run after the page's next frame.
 * runForGeneration reads the marker and syncs only while it is active; finishRun records the
 * generation as handled when the marker is gone, enables the bridge again once nothing is pending,
 * and schedules again.
 */
#include "post_import_restore_reset_trigger.h"

#include "after_frame_call.h"
#include "foreground_pull_lifecycle_bridge.h"

#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/storage/restore_reset_marker_store.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// One request object serves both the run and applyRunResult, so the result is applied for the
// trigger it was run with.
const SyncOrchestratorRequest postImportRequest{SyncOrchestratorTrigger::postImportRestoreReset};

} // namespace

PostImportRestoreResetTrigger::PostImportRestoreResetTrigger(
    QWidget& page, int generation, RestoreResetMarkerStore& markers, SyncOrchestrator& orchestrator,
    SyncResolutionStateController& resolution, AppLogger& logger, QObject* parent)
    : QObject(parent)
    , m_generation(generation)
    , m_markers(markers)
    , m_orchestrator(orchestrator)
    , m_resolution(resolution)
    , m_logger(logger)
    , m_page(page)
{
    m_bridge =
        new ForegroundPullLifecycleBridge(page, orchestrator, &resolution, !isPending(), this);
    scheduleIfNeeded();
}

bool PostImportRestoreResetTrigger::isPending() const
{
    // Generation 2 with generation 1 handled is pending; generation 0 never is.
    return m_generation >= 1 && m_generation != m_handledGeneration;
}

void PostImportRestoreResetTrigger::scheduleIfNeeded()
{
    // Each generation is scheduled once only, so a failed run is not retried for it; nothing is
    // scheduled while a run is under way.
    if (m_generation <= 0 || m_generation == m_lastScheduledGeneration || m_running)
        return;
    m_lastScheduledGeneration = m_generation;
    const int generation = m_generation;
    callAfterFrame(m_page, *this, [this, generation] { runForGeneration(generation); });
}

void PostImportRestoreResetTrigger::runForGeneration(int generation)
{
    m_running = true;
    try {
        // An inactive marker settles the generation without any sync.
        if (!markerIsActive()) {
            finishRun(generation, true);
            return;
        }
    } catch (...) {
        m_logger.warning(u"post-import sync could not read the restore-reset marker"_s,
                         LogCategory::sync, {}, errorLogValue(std::current_exception()));
        // A marker that cannot be read leaves the generation unhandled, so the bridge stays off.
        finishRun(generation, false);
        return;
    }
    whenFinished(this, m_orchestrator.run(postImportRequest),
                 [this, generation](QFuture<SyncOrchestratorRunResult> run) {
                     bool handled = false;
                     try {
                         // Cancelled only when the library is going away: nothing is settled.
                         if (const auto result = resultOf(run)) {
                             m_resolution.applyRunResult(postImportRequest, *result);
                             // Handled only when the sync has cleared the marker; a result that
                             // leaves it active keeps the generation pending.
                             handled = !markerIsActive();
                         }
                     } catch (...) {
                         m_logger.warning(u"post-import sync could not be settled"_s,
                                          LogCategory::sync, {},
                                          errorLogValue(std::current_exception()));
                     }
                     finishRun(generation, handled);
                 });
}

void PostImportRestoreResetTrigger::finishRun(int generation, bool handled)
{
    m_running = false;
    if (handled)
        m_handledGeneration = generation;
    // Enabling the bridge here makes it schedule its start-up sync again after the next frame.
    m_bridge->setEnabled(!isPending());
    scheduleIfNeeded();
}

bool PostImportRestoreResetTrigger::markerIsActive() const
{
    const std::optional<RestoreResetMarker> marker = m_markers.read();
    return marker && marker->isActive();
}

} // namespace vellora

#include "moc_post_import_restore_reset_trigger.cpp"
