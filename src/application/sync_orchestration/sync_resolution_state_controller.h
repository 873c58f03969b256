#pragma once

#include "application/sync_orchestration/sync_orchestrator_types.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vellora {

class AuthSessionManager;
class LibrarySyncBindingController;

enum class SyncResolutionStateReason
{
    sourceChoice, // from needsSourceChoice
    syncRecovery, // from needsSyncRecovery
};

// A decision a sync run left for the user, for the account and binding it was reported under.
struct SyncResolutionState
{
    SyncResolutionStateReason reason = SyncResolutionStateReason::sourceChoice;
    QString accountId;
    std::optional<QString> userEmail{};
    std::optional<QString> boundAccountId{};
    std::optional<LocalLibrarySyncContentSummary> localContent{};
    std::optional<SyncStateBootstrapResponse> serverState{};
};

// Keeps the one decision a sync run asked of the user (which library wins, or a recovery), so
// that the workspace can show it and open the resolution dialog with its data. It goes away when
// a later run for the same account and binding succeeds, when sync turns out not to be
// configured, or as soon as the account or the binding changes under it. Held in memory only.
class SyncResolutionStateController final : public QObject
{
    Q_OBJECT

public:
    // The binding controller and the session manager must outlive the controller or its
    // `dispose()`.
    SyncResolutionStateController(LibrarySyncBindingController& binding,
                                  AuthSessionManager& session, QObject* parent = nullptr);

    const std::optional<SyncResolutionState>& state() const { return m_state; }

    // Takes in what a run for `request` ended with: publishes a decision it asked for, or
    // clears or keeps the one held.
    void applyRunResult(const SyncOrchestratorRequest& request,
                        const SyncOrchestratorRunResult& result);
    void clear();
    // Clears the held state only when it belongs to the signed-in account and current binding.
    void clearForCurrentContext();

    // Stops following the account and the binding; nobody hears `changed()` any more.
    void dispose();

signals:
    void changed();

private:
    void publish(const SyncOrchestratorRunResult& result);
    bool matchesCurrentContext(const SyncResolutionState& state) const;
    void onContextChanged();

    LibrarySyncBindingController& m_binding;
    AuthSessionManager& m_session;
    std::optional<SyncResolutionState> m_state;
    bool m_disposed = false;
};

} // namespace vellora
