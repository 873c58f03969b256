#pragma once

#include "domain/models/workspace_view_state.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace vellora {

class Clock;
class ClockTimer;
class WorkspaceViewPreferencesStore;

// Holds the workspace's one view-state bundle and saves it 180 ms after the last change, so a
// burst of scroll and selection changes costs one write. The workspace screen reads `bundle()`,
// hands every new capture to `update` and flushes when it must not lose the state (project
// switches, the application going inactive). Sends no change notifications.
class WorkspaceViewStateController final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDebounce{180};

    WorkspaceViewStateController(WorkspaceViewPreferencesStore& store, Clock& clock,
                                 QObject* parent = nullptr);
    ~WorkspaceViewStateController() override;

    // The empty bundle until a restore or an update replaces it.
    const WorkspaceViewStateBundle& bundle() const { return m_bundle; }

    // False, and nothing happens (a pending save stays pending), when `bundle` equals the current
    // one. Otherwise it becomes current and a save is due saveDebounce from now; true.
    bool update(const WorkspaceViewStateBundle& bundle);
    // Cancels a pending save and writes the current bundle now, even when nothing changed.
    // Throws what the store's write throws.
    void flush();
    // Takes the stored bundle unless an update has been made (a change of this run is never
    // replaced by what was stored before it) or it equals the current one; whether it took it.
    bool restore();
    // Cancels a pending save; nothing is written.
    void dispose();

private:
    // The timed save: nobody waits on it, so a failure is logged, and the bundle, still current,
    // goes out with the next save.
    void saveAfterDebounce();

    WorkspaceViewPreferencesStore& m_store;
    WorkspaceViewStateBundle m_bundle;
    std::unique_ptr<ClockTimer> m_saveTimer;
    bool m_hasLocalChanges = false;
};

} // namespace vellora
