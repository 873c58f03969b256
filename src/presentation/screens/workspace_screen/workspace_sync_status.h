#pragma once

#include "application/services/library_access_state.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

namespace vellora {

// The one sync banner at the top of the workspace, if any.
enum class WorkspaceSyncBanner
{
    none,
    // The library's account history needs review; it wins over a paused sync.
    accountHistory,
    pausedForSourceChoice,
    pausedForRecovery,
};

WorkspaceSyncBanner workspaceSyncBannerFor(LibraryAccessStatus access,
                                           const std::optional<SyncResolutionState>& resolution);

// The widest the account-history banner may be in a window `windowWidth` wide: 12 px free on
// each side, at most 680, never below 0.
int accountHistoryBannerMaxWidth(int windowWidth);

// Whether the drawer shows "Sync alerts": true once a refresh found unresolved staged
// conflicts. Refreshes may overlap; only the last one started applies its answer, and a failed
// listing changes nothing.
class SyncAlertFlag final : public QObject
{
    Q_OBJECT

public:
    // Answers whether any unresolved conflict is staged.
    using Lister = std::function<QFuture<bool>()>;

    explicit SyncAlertFlag(Lister listAny, QObject* parent = nullptr);

    bool hasVisibleAlerts() const { return m_visible; }
    // Finishes once this refresh's answer was applied or dropped.
    QFuture<void> refresh();

signals:
    void changed();

private:
    Lister m_listAny;
    bool m_visible = false;
    quint64 m_generation = 0;
};

} // namespace vellora
