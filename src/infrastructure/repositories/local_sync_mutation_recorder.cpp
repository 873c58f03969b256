/*
 * Records one local change of a synced entity: inside a transaction it checks the library lock,
 * reads the entity's metadata and outbox entries, lets decideMutation choose what to do, and
 * writes that choice back. DecisionWriter turns the decision into repository calls in a fixed
 * order: failed entries first, then the outbox write (keep, enqueue, rewrite or drop), then the
 * metadata marks. The caller gets the mutation id and outcome the decision names.
 */
#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/sql/connection.h"

#include <span>
#include <variant>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// One recorded change of one entity, as the recorder received it and found it stored.
struct RecordedChange
{
    SyncEntityType entityType;
    // entityId, options and metadata are references to recordMutation's locals and entries a view
    // of its vector, so a RecordedChange must not outlive the call that builds it.
    const QString& entityId;
    PendingMutationOperation operation;
    const MutationRecordOptions& options;
    const std::optional<EntitySyncMeta>& metadata;
    std::span<const PendingMutation> entries;
};

// Writes what decideMutation decided, in the recorder's transaction.
class DecisionWriter
{
public:
    DecisionWriter(const PendingMutationRepository& outbox,
                   const EntitySyncMetaRepository& metadata, const RecordedChange& change)
        : m_outbox(outbox)
        , m_metadata(metadata)
        , m_change(change)
    {}

    void write(const MutationDecision& decision) const
    {
        for (const FailedOutboxEntry& failed : decision.failedEntries)
            giveUp(failed);
        // std::visit calls the writeOutbox overload matching the variant's current type; each
        // alternative needs its own overload or this does not compile.
        std::visit([&](const auto& outboxWrite) { writeOutbox(outboxWrite, decision); },
                   decision.outboxWrite);
        if (decision.metadata)
            writeMetadata(*decision.metadata);
    }

private:
    void giveUp(const FailedOutboxEntry& failed) const
    {
        AppLogger::instance().warning(
            u"outbox entry with unreadable changed fields failed"_s, LogCategory::sync,
            {{u"clientMutationId"_s, failed.clientMutationId}}, failed.failure.message);
        m_outbox.markFailed(failed.clientMutationId, failed.failure.code, failed.failure.message);
    }

    void writeOutbox(const KeepOutbox&, const MutationDecision&) const {}

    void writeOutbox(const EnqueueEntry& entry, const MutationDecision& decision) const
    {
        m_outbox.enqueueMutationInCurrentTransaction({
            .clientMutationId = decision.clientMutationId,
            .entityType = m_change.entityType,
            .entityId = m_change.entityId,
            .operation = m_change.operation,
            .changedFieldsJson = entry.changedFieldsJson,
            .accountId = m_change.options.accountId,
            .deviceId = m_change.options.deviceId,
            .baseRowVersion = entry.baseRowVersion,
            .dependencyMutationId = entry.dependencyMutationId,
        });
        // The new entry is enqueued even when the decision carries a failure, then marked failed
        // under the new id, so it stays in the outbox in its failed state.
        if (entry.failure)
            m_outbox.markFailed(decision.clientMutationId, entry.failure->code,
                                entry.failure->message);
    }

    void writeOutbox(const RewriteEntry& rewrite, const MutationDecision&) const
    {
        m_outbox.updateMutationPayloadInCurrentTransaction(
            rewrite.clientMutationId, rewrite.operation, rewrite.changedFieldsJson,
            rewrite.dependency);
    }

    // Entries of other entities that waited for one of the dropped entries are released instead
    // of waiting for ever.
    void writeOutbox(const DropEntityOutbox&, const MutationDecision&) const
    {
        for (const PendingMutation& entry : m_change.entries)
            m_outbox.unblockDependentMutations(entry.clientMutationId, std::nullopt);
        m_outbox.deleteMutationsForEntityInCurrentTransaction(m_change.entityType,
                                                              m_change.entityId);
    }

    void writeMetadata(const SyncMetadataMarks& marks) const
    {
        const std::optional<EntitySyncMeta>& stored = m_change.metadata;
        m_metadata.upsertMetadata({
            .accountId = m_change.options.accountId ? m_change.options.accountId
                                                    : (stored ? stored->accountId : std::nullopt),
            .entityId = m_change.entityId,
            .entityType = m_change.entityType,
            .lastKnownServerRowVersion = stored ? stored->lastKnownServerRowVersion : std::nullopt,
            .dirty = marks.dirty,
            .lastConflictCode = marks.lastConflictCode,
            .lastQueuedMutationId = marks.lastQueuedMutationId,
            .pendingDelete = marks.pendingDelete,
        });
    }

    // Held by reference: the writer is built and used within one statement of recordMutation.
    const PendingMutationRepository& m_outbox;
    const EntitySyncMetaRepository& m_metadata;
    const RecordedChange& m_change;
};

} // namespace

LocalSyncMutationRecorder::LocalSyncMutationRecorder(StoreContext context,
                                                     const IdGenerator& idGenerator)
    : m_context(context)
    , m_idGenerator(idGenerator)
    , m_outbox(context)
    , m_metadata(context)
    , m_lock(context)
{}

void LocalSyncMutationRecorder::assertLocalMutationsAllowedInCurrentTransaction() const
{
    m_lock.assertLocalMutationsAllowedInCurrentTransaction();
}

RecordedMutation LocalSyncMutationRecorder::recordMutation(
    SyncEntityType entityType, const QString& entityId, PendingMutationOperation operation,
    const nlohmann::ordered_json& changedFields, const MutationRecordOptions& options) const
{
    // The lock check, the reads that feed the decision and the writes of it all run inside this
    // one transaction call.
    return m_context.connection().transaction([&]() -> RecordedMutation {
        m_lock.assertLocalMutationsAllowedInCurrentTransaction();
        // A new id is drawn on every call and handed over as newMutationId; the id returned is
        // whichever one the decision names.
        const QString newId = m_idGenerator.newId();
        const std::optional<EntitySyncMeta> metadata = m_metadata.getByEntity(entityType, entityId);
        const std::vector<PendingMutation> entries = m_outbox.listForEntity(entityType, entityId);

        // The caller's base row version takes precedence over the stored one; e.g. option 7 with
        // stored 5 gives 7, none with stored 5 gives 5, none with no row gives none.
        const MutationDecision decision = decideMutation(
            {
                .operation = operation,
                .entries = entries,
                .serverRowVersion =
                    options.baseRowVersion
                        ? options.baseRowVersion
                        : (metadata ? metadata->lastKnownServerRowVersion : std::nullopt),
                .dependency = options.dependencyMutationId,
                .pendingDelete = options.pendingDelete,
                .newMutationId = newId,
            },
            changedFields);
        // Built after the decision from the same locals, so the writer sees exactly the entries
        // and metadata the decision was made on.
        const RecordedChange change{entityType, entityId, operation, options, metadata, entries};
        DecisionWriter(m_outbox, m_metadata, change).write(decision);
        return {decision.clientMutationId, decision.outcome};
    });
}

} // namespace vellora
