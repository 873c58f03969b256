#pragma once

#include "infrastructure/network/sync_wire_records.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace vellora {

class AcknowledgedDeleteRecorder;
class PendingAttachmentCleanup;
class StalePushConflictHandler;
class SyncDatabaseWorker;
class SyncPushTransport;

// Pushes one batch of the outbox: claims up to 100 ready entries, fails for good those that can
// never be pushed, sends the rest in one request under the library's sync generation and writes
// every result back into the outbox and the entities' sync metadata. The database work runs on
// the sync database worker, the request on this object's thread; the service keeps nothing
// between batches.
class LocalSyncPushService final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 retryDelayMs = 30'000;

    // Everything given must outlive the service. `abandonedClaimsBefore`: claims made before
    // this moment belong to no live process (an earlier run of the program that ended), so
    // they are ready again at once instead of after their lease.
    LocalSyncPushService(SyncDatabaseWorker& worker, SyncPushTransport& transport,
                         PendingAttachmentCleanup& attachmentCleanup,
                         AcknowledgedDeleteRecorder& deletes, StalePushConflictHandler& stalePushes,
                         std::optional<qint64> abandonedClaimsBefore = std::nullopt,
                         QObject* parent = nullptr);
    ~LocalSyncPushService() override;

    // One batch for the account and device of the sync context; the device name only feeds
    // conflict copies. `ignoreRetryAfter` makes entries waiting for a retry time ready now.
    // Fails with the sync service's refusal of the whole batch (legal acceptance, account
    // context, restore, client update, generation) after the batch went back to the outbox, and
    // with SyncGenerationMismatchException when the library has no sync generation; every
    // other failure of the request becomes a retry.
    QFuture<LocalSyncPushResult> pushReadyMutations(const QString& accountId,
                                                    const QString& deviceId,
                                                    const QString& deviceName,
                                                    bool ignoreRetryAfter);

private:
    struct Batch;

    QFuture<LocalSyncPushResult> send(std::shared_ptr<const Batch> batch);
    QFuture<LocalSyncPushResult> retryAll(std::shared_ptr<const Batch> batch, const QString& code,
                                          const QString& message);
    QFuture<LocalSyncPushResult> release(std::shared_ptr<const Batch> batch,
                                         std::exception_ptr rejection);
    QFuture<LocalSyncPushResult> applyResults(std::shared_ptr<const Batch> batch,
                                              std::vector<SyncPushMutationResult> results);

    SyncDatabaseWorker& m_worker;
    SyncPushTransport& m_transport;
    PendingAttachmentCleanup& m_attachmentCleanup;
    AcknowledgedDeleteRecorder& m_deletes;
    StalePushConflictHandler& m_stalePushes;
    std::optional<qint64> m_abandonedClaimsBefore;
};

} // namespace vellora
