#pragma once

#include <QObject>

class QWidget;

namespace vellora {

class AppLogger;
class ForegroundPullLifecycleBridge;
class RestoreResetMarkerStore;
class SyncOrchestrator;
class SyncResolutionStateController;

// After the local library was reloaded (a backup import, or a replacement from the cloud) while
// a restore-reset marker is active, runs one `postImportRestoreReset` sync for that reload,
// after the workspace's first frame. Until the reload is settled (no active marker, at first or
// after the run) it keeps the start-up and resume syncs of its bridge switched off; when the run
// fails or leaves the marker active, they stay off until the next reload.
class PostImportRestoreResetTrigger final : public QObject
{
    Q_OBJECT

public:
    // `generation` counts the reloads of this program run (0: none yet). Everything passed in
    // must outlive the trigger; `page` is the workspace screen it belongs to.
    PostImportRestoreResetTrigger(QWidget& page, int generation, RestoreResetMarkerStore& markers,
                                  SyncOrchestrator& orchestrator,
                                  SyncResolutionStateController& resolution, AppLogger& logger,
                                  QObject* parent = nullptr);

    // A reload whose restore-reset is not settled yet.
    bool isPending() const;
    ForegroundPullLifecycleBridge& bridge() const { return *m_bridge; }

private:
    void scheduleIfNeeded();
    void runForGeneration(int generation);
    void finishRun(int generation, bool handled);
    bool markerIsActive() const;

    int m_generation = 0;
    RestoreResetMarkerStore& m_markers;
    SyncOrchestrator& m_orchestrator;
    SyncResolutionStateController& m_resolution;
    AppLogger& m_logger;
    QWidget& m_page;
    ForegroundPullLifecycleBridge* m_bridge = nullptr;

    int m_lastScheduledGeneration = 0;
    int m_handledGeneration = 0;
    bool m_running = false;
};

} // namespace vellora
