#pragma once

#include "application/sync_orchestration/sync_orchestrator_types.h"
#include "core/app_lifecycle_state.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace vellora {

class SyncOrchestrator;
class SyncResolutionStateController;

// Brings the library up to date at fixed moments while the workspace is shown: one `startup`
// sync after the first frame in which the bridge is enabled, and one `resume` sync each time
// the program comes back to the foreground while it is enabled. Runs are not waited for; a
// result is handed to the resolution state only while the bridge still exists.
class ForegroundPullLifecycleBridge final : public QObject
{
    Q_OBJECT

public:
    // `page` is the workspace screen the bridge belongs to; the orchestrator must outlive the
    // bridge. `resolution` may be absent.
    ForegroundPullLifecycleBridge(QWidget& page, SyncOrchestrator& orchestrator,
                                  SyncResolutionStateController* resolution, bool enabled,
                                  QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    // Turning it on schedules the start-up sync again, after the next frame.
    void setEnabled(bool enabled);
    void didChangeAppLifecycleState(AppLifecycleState state);

private:
    void scheduleStartupRun();
    void startRun(SyncOrchestratorTrigger trigger);

    QWidget& m_page;
    SyncOrchestrator& m_orchestrator;
    QPointer<SyncResolutionStateController> m_resolution;
    bool m_enabled = false;
    bool m_startupScheduled = false;
};

} // namespace vellora
