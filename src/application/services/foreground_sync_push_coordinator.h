#pragma once

#include "infrastructure/network/sync_wire_records.h"

#include <QFuture>
#include <QObject>

#include <optional>

namespace vellora {

class LegalCloudAccessGate;
class LocalSyncPushService;
class SyncAccessTokenProvider;
class SyncPushContextProvider;

enum class ForegroundSyncPushDisposition
{
    pushed,
    skippedMissingContext,
    skippedMissingToken,
    blockedLegalAcceptanceRequired,
    blockedLegalStatusUnavailable,
    blockedGenerationMismatch,
};

// What one push attempt came to; the batch's counts only when it was pushed.
struct ForegroundSyncPushOutcome
{
    ForegroundSyncPushDisposition disposition = ForegroundSyncPushDisposition::pushed;
    std::optional<LocalSyncPushResult> result{};

    bool operator==(const ForegroundSyncPushOutcome&) const = default;
};

// The one way the sync run pushes the outbox: one batch per call.
class ForegroundSyncPushCoordinator
{
public:
    virtual ~ForegroundSyncPushCoordinator() = default;
    // `ignoreRetryAfter` goes to the push unchanged.
    virtual QFuture<ForegroundSyncPushOutcome> pushNowIfConfigured(bool ignoreRetryAfter) = 0;
};

// A build without a sync service never pushes.
class DisabledForegroundSyncPushCoordinator final : public ForegroundSyncPushCoordinator
{
public:
    QFuture<ForegroundSyncPushOutcome> pushNowIfConfigured(bool ignoreRetryAfter) override;
};

// Pushes one batch only for the account the library is bound to on this device, only while
// the legal terms let cloud sync run and a token can be had; the server's refusals for legal
// acceptance and for the sync generation become dispositions, and the first one also tells
// the legal gate. Every other failure reaches the caller. Nothing is claimed before the three
// checks pass.
class LocalSyncForegroundPushCoordinator final : public QObject,
                                                 public ForegroundSyncPushCoordinator
{
    Q_OBJECT

public:
    // Everything given must outlive the coordinator.
    LocalSyncForegroundPushCoordinator(LocalSyncPushService& push,
                                       SyncPushContextProvider& contexts,
                                       SyncAccessTokenProvider& tokens, LegalCloudAccessGate& legal,
                                       QObject* parent = nullptr);

    QFuture<ForegroundSyncPushOutcome> pushNowIfConfigured(bool ignoreRetryAfter) override;

private:
    LocalSyncPushService& m_push;
    SyncPushContextProvider& m_contexts;
    SyncAccessTokenProvider& m_tokens;
    LegalCloudAccessGate& m_legal;
};

} // namespace vellora
