#pragma once

#include "application/services/legal_cloud_access_controller.h"
#include "application/sync_orchestration/library_resolution.h"
#include "application/sync_orchestration/manual_sync_service.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

namespace vellora {

class CommandToasts;

// What the legal gate of a user-started cloud action asks.
struct CloudLegalGateServices
{
    // Asks the server afresh; empty where the build has no legal check (everything is allowed).
    std::function<QFuture<LegalCloudAccessResult>()> checkForced;
    // Sends the acceptance the user has just given.
    std::function<QFuture<LegalCloudAccessResult>()> acceptCurrentDocuments;
    // Shows the legal acceptance screen unless the current documents are accepted on this device;
    // true when they are (before or now).
    std::function<QFuture<bool>()> ensureLocalAcceptance;
};

// Lets a user-started cloud action go on only when the signed-in account has accepted the
// current legal terms, asking the user for them when the server says they must. Every "no" is
// told in one error toast. Destroying the gate (the screen went) drops a pending answer.
class CloudLegalGate final : public QObject
{
    Q_OBJECT

public:
    CloudLegalGate(CloudLegalGateServices services, CommandToasts& toasts,
                   QObject* parent = nullptr);

    // True when the action may go on; `deniedMessage` is the toast when the user declines.
    QFuture<bool> ensureAccess(const QString& deniedMessage);

private:
    QFuture<bool> askForAcceptance(const QString& deniedMessage);
    bool refuse(const QString& message);

    CloudLegalGateServices m_services;
    CommandToasts& m_toasts;
};

struct WorkspaceSyncCommandServices
{
    CloudLegalGate& legalGate;
    // One manual sync run; empty where the build cannot sync.
    std::function<QFuture<ManualSyncOutcome>()> syncNow;
    CommandToasts& toasts;
    // Re-reads whether sync alerts exist; not waited for.
    std::function<void()> refreshSyncAlerts;
    // The run stopped for the user's choice of how to go on.
    std::function<void(LibraryResolutionReason, const ManualSyncOutcome&)> resolve;
};

// The workspace's "Sync now": the legal gate, one manual sync run, and one toast or the
// resolution the run asks for. No busy flag: a second command queues a second run behind the
// first, and each ends with its own toast. Destroying the command (the screen went) ends it
// silently; the run still applies its result to the shared resolution state.
class WorkspaceSyncCommand final : public QObject
{
    Q_OBJECT

public:
    static inline const QString legalDeniedMessage =
        QStringLiteral("Legal terms must be accepted before syncing.");

    explicit WorkspaceSyncCommand(WorkspaceSyncCommandServices services, QObject* parent = nullptr);

    void run();

private:
    void startSync();
    void finish(const ManualSyncOutcome& outcome);

    WorkspaceSyncCommandServices m_services;
};

} // namespace vellora
