#pragma once

#include "application/services/local_sync_pull_service.h"
#include "infrastructure/network/sync_wire_records.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

namespace vellora {

class LegalCloudAccessGate;
class SyncAccessTokenProvider;
class SyncPushContextProvider;

enum class ForegroundSyncPullDisposition
{
    pulled,
    skippedMissingContext,
    skippedMissingToken,
    skippedNotConfigured,
    blockedLegalAcceptanceRequired,
    blockedLegalStatusUnavailable,
    blockedGenerationMismatch,
};

// "ForegroundSyncPullDisposition." and the value's name.
QString toString(ForegroundSyncPullDisposition disposition);

// What one pull came to; the pass's counts only when it pulled.
struct ForegroundSyncPullOutcome
{
    ForegroundSyncPullDisposition disposition = ForegroundSyncPullDisposition::pulled;
    std::optional<LocalSyncPullResult> result{};

    bool operator==(const ForegroundSyncPullOutcome&) const = default;
};

// The one way the sync run pulls remote changes.
class ForegroundSyncPullCoordinator
{
public:
    virtual ~ForegroundSyncPullCoordinator() = default;
    // The trigger says why; it does not change what a pass does.
    virtual QFuture<ForegroundSyncPullOutcome> pullNowIfConfigured(SyncPullTrigger trigger) = 0;
};

// A build without a sync service never pulls.
class DisabledForegroundSyncPullCoordinator final : public ForegroundSyncPullCoordinator
{
public:
    QFuture<ForegroundSyncPullOutcome> pullNowIfConfigured(SyncPullTrigger trigger) override;
};

// Pulls only for the account the library is bound to on this device, only while the legal terms
// let cloud sync run and a token can be had; the server's refusals for legal acceptance and for
// the sync generation become dispositions, and the first one also tells the legal gate. Every
// other failure reaches the caller.
//
// One run at a time: a call while a run is under way joins it and asks for one more pass after
// the current one; every caller of a run gets the outcome of its last pass, or the error that
// ended it. The next call after a run has ended starts a new one.
class LocalForegroundSyncPullCoordinator final : public QObject,
                                                 public ForegroundSyncPullCoordinator
{
    Q_OBJECT

public:
    static constexpr int pageSize = 200;

    // Everything given must outlive the coordinator.
    LocalForegroundSyncPullCoordinator(LocalSyncPullService& pull,
                                       SyncPushContextProvider& contexts,
                                       SyncAccessTokenProvider& tokens, LegalCloudAccessGate& legal,
                                       QObject* parent = nullptr);

    QFuture<ForegroundSyncPullOutcome> pullNowIfConfigured(SyncPullTrigger trigger) override;

private:
    QFuture<ForegroundSyncPullOutcome> runPasses();
    QFuture<ForegroundSyncPullOutcome> pullOnce();

    LocalSyncPullService& m_pull;
    SyncPushContextProvider& m_contexts;
    SyncAccessTokenProvider& m_tokens;
    LegalCloudAccessGate& m_legal;
    std::optional<QFuture<ForegroundSyncPullOutcome>> m_run;
    bool m_rerun = false;
};

} // namespace vellora
