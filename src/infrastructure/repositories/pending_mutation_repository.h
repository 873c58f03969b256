#pragma once

#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace vellora {

namespace sql {
template<typename T>
class WatchedQuery;
}

// Shared by the push, the automatic sync dispatcher and the outbox store.
inline constexpr int outboxClaimLimit = 100;
inline constexpr qint64 outboxClaimLeaseMs = 120'000;
inline constexpr qint64 outboxDefaultRetryDelayMs = 30'000;

// How a rewrite of an entry treats its dependency: absent (std::nullopt) leaves it as it is;
// present with an id makes the entry wait for that entry; present without an id clears it.
using DependencySetting = std::optional<std::optional<QString>>;

// One summary of the pending outbox entries (queued, blocked, processing, retryScheduled).
struct PendingOutboxActivitySignal
{
    int pendingCount = 0;
    std::optional<qint64> highestLocalEnqueueSeq{};
    int unblockedQueuedCount = 0;
    int unblockedRetryScheduledCount = 0;
    int unblockedRetryWithoutRetryAfterCount = 0;
    std::optional<qint64> earliestRetryAfterAt{};
    int unblockedProcessingCount = 0;
    std::optional<qint64> earliestProcessingUpdatedAt{};

    friend bool operator==(const PendingOutboxActivitySignal&,
                           const PendingOutboxActivitySignal&) = default;
};

// A new outbox entry as the recorder hands it to the enqueue.
struct NewPendingMutation
{
    QString clientMutationId{};
    SyncEntityType entityType = SyncEntityType::project;
    QString entityId{};
    PendingMutationOperation operation = PendingMutationOperation::create;
    QString changedFieldsJson{};
    std::optional<QString> accountId{};
    std::optional<QString> deviceId{};
    std::optional<qint64> baseRowVersion{};
    std::optional<QString> dependencyMutationId{};
};

// An entry that failed for good, as the sync alerts show it: type and operation as stored, so
// that an entry this build cannot read is listed too.
struct FailedPendingMutation
{
    QString clientMutationId;
    QString entityType;
    QString entityId;
    QString operation;
    std::optional<QString> errorCode{};
    std::optional<QString> errorMessage{};
    // When it failed (the entry's last change).
    qint64 failedAt = 0;

    bool operator==(const FailedPendingMutation&) const = default;
};

// The outbox store over pending_mutations: issues sequence numbers, inserts and rewrites entries
// for the recorder, hands ready entries to the push through a claim with a lease, records
// retries, failures and released claims, completes pushed entries and releases those that
// waited for them. Keeps no state between calls.
//
// Two invariants hold: an entry is never handed out while it has a dependency, and an entry's
// local_enqueue_seq never changes.
class PendingMutationRepository
{
public:
    static inline const QString enqueueCounterName =
        QStringLiteral("pending_mutations_local_enqueue_seq");
    static inline const QString changedFieldsLabel =
        QStringLiteral("pending_mutations.changed_fields_json");
    static inline const QString missingDependencyBaseCode =
        QStringLiteral("missing_dependency_base_row_version");
    static inline const QString missingDependencyBaseMessage = QStringLiteral(
        "Dependent mutation cannot be pushed without the row version resolved by its dependency.");
    // An entry whose enumeration column holds a name this build does not know (another
    // version's writer, or damage on disk) fails on its own with this code and the reason.
    static inline const QString unreadableEntryCode = QStringLiteral("unreadable_outbox_entry");

    explicit PendingMutationRepository(StoreContext context);

    // Validates the JSON, issues the next sequence number and inserts the entry (blocked when it
    // has a dependency, else queued). A duplicate id fails with the database's constraint error.
    PendingMutation enqueueMutationInCurrentTransaction(const NewPendingMutation& mutation) const;

    // Rewrites an unattempted entry's operation and changed fields; the dependency setting
    // decides its status, retry time and error columns.
    void updateMutationPayloadInCurrentTransaction(const QString& clientMutationId,
                                                   PendingMutationOperation operation,
                                                   const QString& changedFieldsJson,
                                                   const DependencySetting& dependency) const;

    std::optional<PendingMutation> getById(const QString& clientMutationId) const;
    // Every entry of the entity, whatever its status, oldest first. Like every listing here it
    // passes over entries it cannot read: they can be neither merged nor pushed, and the claim
    // and the completion give them up.
    std::vector<PendingMutation> listForEntity(SyncEntityType entityType,
                                               const QString& entityId) const;
    // The newest create of the entity still on its way to the server (queued, blocked, claimed
    // or waiting for a retry): whatever is made under the entity must go out after it.
    std::optional<QString> pendingCreateOf(SyncEntityType entityType,
                                           const QString& entityId) const;
    // The tasks now in the project that an entry still open (not failed) moves into it, with
    // no sign yet that the server took the move: it may hold the tasks elsewhere.
    std::vector<QString> tasksWithUnconfirmedMoveInto(const QString& projectId) const;
    // Drops every entry of the entity and queues the entries of other entities that waited for
    // one of them, unless they still need a base row version.
    void deleteMutationsForEntityInCurrentTransaction(SyncEntityType entityType,
                                                      const QString& entityId) const;

    void markFailed(const QString& clientMutationId, const QString& errorCode,
                    const QString& errorMessage) const;
    // Without a time the retry is due outboxDefaultRetryDelayMs from now.
    void scheduleRetry(const QString& clientMutationId, const QString& errorCode,
                       const QString& errorMessage,
                       std::optional<qint64> retryAfterAt = std::nullopt) const;
    // Puts a claimed entry back to queued, but only while the same claim still holds it.
    void releaseProcessingClaimInCurrentTransaction(const PendingMutation& claimed,
                                                    const QString& errorCode,
                                                    const QString& errorMessage,
                                                    qint64 releasedAt) const;

    // Entries without dependency that are queued or due for retry (any retry time when
    // `ignoreRetryTime`), or processing with a claim older than `staleCutoff`; oldest first.
    std::vector<PendingMutation> listReadyForProcessing(qint64 now, bool ignoreRetryTime, int limit,
                                                        qint64 staleCutoff) const;
    bool hasReadyForProcessing(qint64 now, qint64 staleCutoff) const;
    // Moves up to outboxClaimLimit ready entries to processing, each only if no other writer
    // changed it since it was listed; returns them as they now stand, in claim order. A ready
    // entry that cannot be read is marked failed (unreadableEntryCode) instead.
    std::vector<PendingMutation> claimReadyForProcessing(qint64 now, bool ignoreRetryTime,
                                                         qint64 staleCutoff) const;

    // After the server accepted the entry: releases its direct dependents, then deletes it.
    void completeMutationInCurrentTransaction(const QString& clientMutationId,
                                              std::optional<qint64> resolvedRowVersion) const;
    // Queues the entries blocked on `clientMutationId`, handing on the resolved row version to
    // those that need one; a dependent that needs one when none came fails, and so does one that
    // cannot be read. Returns how many changed.
    int unblockDependentMutations(const QString& clientMutationId,
                                  std::optional<qint64> resolvedRowVersion) const;
    std::vector<PendingMutation> listDependents(const QString& clientMutationId) const;

    // Raises the base of the entity's queued, unattempted, independent guarded entries to
    // `newBaseRowVersion` (never lowers it).
    void rebaseUnattemptedGuardedMutationsForEntityInCurrentTransaction(
        qint64 newBaseRowVersion, const QString& entityId, SyncEntityType entityType) const;

    // The earliest moment a retry falls due or a claim lease runs out, if any.
    std::optional<qint64> earliestAutoSyncWakeUpAt(qint64 now) const;

    // The entries that failed for good, the latest failure first.
    std::vector<FailedPendingMutation> listFailedEntries() const;
    // Gives a failed entry another chance: queued again (blocked while the entry it waits for
    // is still in the outbox), its error cleared. False when it is no longer failed.
    bool requeueFailedEntry(const QString& clientMutationId) const;
    // Gives a failed entry up: deletes it and queues the entries that waited for it unless they
    // need a base row version, as a completion without one would. The entity's row and sync
    // metadata stay as they are. False when it is no longer failed.
    bool dropFailedEntry(const QString& clientMutationId) const;

    PendingOutboxActivitySignal pendingOutboxActivity() const;
    int countPendingMutations() const;
    int countFailedMutations() const;

    // Change streams on the database's own thread; each emits only when its value changed.
    std::unique_ptr<sql::WatchedQuery<PendingOutboxActivitySignal>>
    watchPendingOutboxActivity(QObject* parent = nullptr) const;
    std::unique_ptr<sql::WatchedQuery<int>>
    watchPendingOutboxMutationCount(QObject* parent = nullptr) const;

private:
    struct UnreadableEntry
    {
        QString clientMutationId;
        QString reason;
    };
    struct ReadEntries
    {
        std::vector<PendingMutation> readable;
        std::vector<UnreadableEntry> unreadable;
    };

    template<typename... Args>
    ReadEntries readEntries(const QString& where, const Args&... args) const;
    void giveUp(const std::vector<UnreadableEntry>& entries) const;
    qint64 issueNextEnqueueSeq() const;
    std::vector<PendingMutation> selectByIds(const std::vector<QString>& ids) const;

    StoreContext m_context;
};

} // namespace vellora
