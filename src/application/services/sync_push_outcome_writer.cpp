/*
 * Records what became of one pushed outbox entry: success, a retry, a permanent failure, a batch
 * rejection or a stale-write conflict. Each public writer opens its own transaction on the
 * context's connection. Most read the entity's metadata row first, then change the outbox entry,
 * then upsert metadata derived from the row they read. Acknowledged root deletes skip the metadata
 * path and go to the delete recorder instead. Free helpers build the post-completion metadata
 * write and the JSON snapshots staged with a stale-write conflict.
 */
#include "application/services/sync_push_outcome_writer.h"

#include "application/services/sync_push_collaborators.h"
#include "core/utils/json_payload.h"
#include "infrastructure/database/app_database.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// The id depends only on entity type and id, so every stale write of one entity produces the same
// conflict id.
QString staleWriteConflictId(const PendingMutation& entry)
{
    return u"stale-write:"_s + toStorageName(entry.entityType) + u':' + entry.entityId;
}

// An empty optional becomes JSON null, so the key is present in the snapshot either way.
Json optionalJson(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// The local side of a stale-write conflict: the entry's queue fields plus the request's changed
// fields as they were sent, after normalization, rather than the stored text.
QString localSnapshotJson(const StalePushConflict& conflict)
{
    const PendingMutation& entry = conflict.entry;
    Json local = Json::object();
    local["clientMutationId"] = jsonString(entry.clientMutationId);
    local["operation"] = jsonString(toStorageName(entry.operation));
    local["changedFields"] = conflict.request.changedFields;
    local["baseRowVersion"] = optionalJson(entry.baseRowVersion);
    local["dependencyMutationId"] =
        entry.dependencyMutationId ? jsonString(*entry.dependencyMutationId) : Json(nullptr);
    local["localEnqueueSeq"] = entry.localEnqueueSeq;
    // Only conversation and dialog conflicts carry autoForkFallbackRepair = true; for other types
    // the key is absent.
    if (entry.entityType == SyncEntityType::conversation ||
        entry.entityType == SyncEntityType::dialog) {
        local["autoForkFallbackRepair"] = true;
    }
    return encodeJson(local);
}

QString remoteSnapshotJson(const StalePushConflict& conflict)
{
    // With no remote snapshot, a placeholder object marked unavailable, with a fixed reason, is
    // stored in its place.
    if (conflict.remoteSnapshot)
        return encodeJson(*conflict.remoteSnapshot);
    return encodeJson(
        Json{{"unavailable", true}, {"reason", "stale_row_version_from_push_result"}});
}

} // namespace

// Precedence is the kept row's account, then the entry's, then the push's. For example, a kept row
// without an account and an entry without one yields the push's accountId.
QString syncMetadataAccountId(const std::optional<EntitySyncMeta>& kept,
                              const PendingMutation& entry, const QString& accountId)
{
    if (kept && kept->accountId)
        return *kept->accountId;
    return entry.accountId.value_or(accountId);
}

EntitySyncMetaWrite
metadataAfterCompletedEntry(const std::optional<EntitySyncMeta>& kept, const PendingMutation& entry,
                            const QString& accountId, std::optional<qint64> rowVersion,
                            const std::vector<PendingMutation>& remaining,
                            bool pendingDeleteWhenNoneRemain, std::optional<QString> conflictCode)
{
    // Dirty exactly when other entries for the entity still wait in the outbox.
    EntitySyncMetaWrite write{
        .accountId = syncMetadataAccountId(kept, entry, accountId),
        .entityId = entry.entityId,
        .entityType = entry.entityType,
        .lastKnownServerRowVersion = rowVersion,
        .dirty = !remaining.empty(),
        .lastConflictCode = std::move(conflictCode),
    };
    // With nothing remaining, pendingDelete comes from the caller's flag and lastQueuedMutationId
    // keeps its default.
    if (remaining.empty()) {
        write.pendingDelete = pendingDeleteWhenNoneRemain;
    } else {
        // With entries remaining, the kept row decides pendingDelete. Without a kept row, the last
        // remaining entry decides it: for example, no row and a last entry that deletes gives
        // pendingDelete true.
        write.pendingDelete =
            kept ? kept->pendingDelete
                 : remaining.back().operation == PendingMutationOperation::deleteEntity;
        // The kept last-queued id wins if set; otherwise it is the id of the last remaining entry.
        write.lastQueuedMutationId = kept && kept->lastQueuedMutationId
                                         ? *kept->lastQueuedMutationId
                                         : remaining.back().clientMutationId;
    }
    return write;
}

// All three repositories are built on the same context as m_context, so they work on the
// connection whose transactions the writers open.
SyncPushOutcomeWriter::SyncPushOutcomeWriter(const StoreContext& context,
                                             AcknowledgedDeleteRecorder& deletes)
    : m_context(context)
    , m_deletes(deletes)
    , m_outbox(context)
    , m_metadata(context)
    , m_staging(context)
{}

// True only for deletes of projects, conversations and dialogs; any other operation or entity type
// returns false.
bool SyncPushOutcomeWriter::isAcknowledgedRootDelete(const PendingMutation& entry)
{
    return entry.operation == PendingMutationOperation::deleteEntity &&
           (entry.entityType == SyncEntityType::project ||
            entry.entityType == SyncEntityType::conversation ||
            entry.entityType == SyncEntityType::dialog);
}

void SyncPushOutcomeWriter::markSuccess(const PendingMutation& entry, const QString& accountId,
                                        std::optional<qint64> resolvedRowVersion) const
{
    // Completion and the metadata update share one transaction, so a failure inside the lambda
    // leaves the outbox and metadata together.
    m_context.connection().transaction([&] {
        if (isAcknowledgedRootDelete(entry)) {
            // A root delete completes the entry and hands the acknowledgement to the recorder,
            // stamped with the context's current time. No metadata row is written here.
            m_outbox.completeMutationInCurrentTransaction(entry.clientMutationId,
                                                          resolvedRowVersion);
            m_deletes.acknowledgeRootInCurrentTransaction(m_context, accountId, m_context.nowMs(),
                                                          entry.entityId, entry.entityType,
                                                          resolvedRowVersion);
            return;
        }
        // The metadata row is read before completion, so its values are the ones in place before
        // this entry finished.
        const std::optional<EntitySyncMeta> kept =
            m_metadata.getByEntity(entry.entityType, entry.entityId);
        m_outbox.completeMutationInCurrentTransaction(entry.clientMutationId, resolvedRowVersion);
        // Listed after completion, so the list reflects the outbox as this completion left it.
        const std::vector<PendingMutation> remaining =
            m_outbox.listForEntity(entry.entityType, entry.entityId);
        // The server's row version wins, else the kept one. pendingDeleteWhenNoneRemain is whether
        // this entry was a delete, and the existing conflict code carries over unchanged.
        m_metadata.upsertMetadata(metadataAfterCompletedEntry(
            kept, entry, accountId,
            resolvedRowVersion ? resolvedRowVersion
                               : (kept ? kept->lastKnownServerRowVersion : std::nullopt),
            remaining, entry.operation == PendingMutationOperation::deleteEntity,
            kept ? kept->lastConflictCode : std::nullopt));
    });
}

void SyncPushOutcomeWriter::writeOutstandingMetadata(
    const std::optional<EntitySyncMeta>& kept, const PendingMutation& entry,
    const QString& accountId, const std::optional<QString>& conflictCode) const
{
    // An entry still outstanding keeps the entity dirty and the known row version unchanged. The
    // kept last-queued id and pendingDelete win; otherwise they come from this entry.
    m_metadata.upsertMetadata(EntitySyncMetaWrite{
        .accountId = syncMetadataAccountId(kept, entry, accountId),
        .entityId = entry.entityId,
        .entityType = entry.entityType,
        .lastKnownServerRowVersion = kept ? kept->lastKnownServerRowVersion : std::nullopt,
        .dirty = true,
        .lastConflictCode = conflictCode,
        .lastQueuedMutationId = kept && kept->lastQueuedMutationId ? *kept->lastQueuedMutationId
                                                                   : entry.clientMutationId,
        .pendingDelete =
            kept ? kept->pendingDelete : entry.operation == PendingMutationOperation::deleteEntity,
    });
}

void SyncPushOutcomeWriter::scheduleRetry(const PendingMutation& entry, const QString& accountId,
                                          const QString& code, const QString& message,
                                          qint64 retryAt) const
{
    m_context.connection().transaction([&] {
        const std::optional<EntitySyncMeta> kept =
            m_metadata.getByEntity(entry.entityType, entry.entityId);
        // The retry keeps any earlier conflict code on the metadata rather than recording this
        // code.
        m_outbox.scheduleRetry(entry.clientMutationId, code, message, retryAt);
        writeOutstandingMetadata(kept, entry, accountId,
                                 kept ? kept->lastConflictCode : std::nullopt);
    });
}

void SyncPushOutcomeWriter::markPermanentFailure(const PendingMutation& entry,
                                                 const QString& accountId, const QString& code,
                                                 const QString& message) const
{
    m_context.connection().transaction([&] {
        const std::optional<EntitySyncMeta> kept =
            m_metadata.getByEntity(entry.entityType, entry.entityId);
        // Like a retry, the failure reason goes only to the outbox entry; the metadata keeps its
        // previous conflict code.
        m_outbox.markFailed(entry.clientMutationId, code, message);
        writeOutstandingMetadata(kept, entry, accountId,
                                 kept ? kept->lastConflictCode : std::nullopt);
    });
}

void SyncPushOutcomeWriter::releaseRejectedClaims(const std::vector<PendingMutation>& entries,
                                                  const QString& code, const QString& message,
                                                  qint64 batchStart) const
{
    // One transaction covers the whole batch, and no metadata is read or written. batchStart is
    // passed to the repository for each entry.
    m_context.connection().transaction([&] {
        for (const PendingMutation& entry : entries)
            m_outbox.releaseProcessingClaimInCurrentTransaction(entry, code, message, batchStart);
    });
}

void SyncPushOutcomeWriter::markStaleWriteConflict(const StalePushConflict& conflict) const
{
    const PendingMutation& entry = conflict.entry;
    m_context.connection().transaction([&] {
        const std::optional<EntitySyncMeta> kept =
            m_metadata.getByEntity(entry.entityType, entry.entityId);
        // The entry fails with the conflict's own code and message before the conflict is staged.
        m_outbox.markFailed(entry.clientMutationId, conflict.errorCode, conflict.errorMessage);
        m_staging.stageConflict(StagedConflict{
            .id = staleWriteConflictId(entry),
            .accountId = syncMetadataAccountId(kept, entry, conflict.accountId),
            .conflictKind = ConflictKind::staleWrite,
            .entityType = entry.entityType,
            .entityId = entry.entityId,
            .remoteRowVersion = conflict.resolvedRowVersion,
            .remoteSnapshotJson = remoteSnapshotJson(conflict),
            .localSnapshotJson = localSnapshotJson(conflict),
        });
        // Unlike the retry and failure paths, this path overwrites the conflict code with
        // "stale_row_version".
        writeOutstandingMetadata(kept, entry, conflict.accountId, u"stale_row_version"_s);
    });
}

} // namespace vellora
