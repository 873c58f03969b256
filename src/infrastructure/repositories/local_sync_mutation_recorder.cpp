#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/repositories/json_payload.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

bool isPendingStatus(PendingMutationStatus status)
{
    return status != PendingMutationStatus::failed;
}

bool isUnattempted(const PendingMutation& entry)
{
    return entry.attemptCount == 0;
}

bool isUpdateLike(PendingMutationOperation operation)
{
    return operation == PendingMutationOperation::update ||
           operation == PendingMutationOperation::setDirectConversationStatus;
}

// The pending entry's fields with the new ones put over them: the old keys keep their order,
// new keys follow in the order given. A delete keeps its first deletion time.
nlohmann::ordered_json mergeChangedFields(const PendingMutation& pending,
                                          const nlohmann::ordered_json& changedFields)
{
    const nlohmann::ordered_json old =
        decodeJsonObject(pending.changedFieldsJson, PendingMutationRepository::changedFieldsLabel);
    nlohmann::ordered_json merged = old;
    for (const auto& [key, value] : changedFields.items())
        merged[key] = value;
    if (pending.operation == PendingMutationOperation::deleteEntity && old.contains("deletedAt"))
        merged["deletedAt"] = old["deletedAt"];
    return merged;
}

} // namespace

QString toDiagnosticName(MutationRecordOutcome outcome)
{
    switch (outcome) {
    case MutationRecordOutcome::enqueued:
        return u"enqueued"_s;
    case MutationRecordOutcome::failedMissingBaseRowVersion:
        return u"failedMissingBaseRowVersion"_s;
    case MutationRecordOutcome::foldedIntoCreate:
        return u"foldedIntoCreate"_s;
    case MutationRecordOutcome::droppedLocalCreate:
        return u"droppedLocalCreate"_s;
    case MutationRecordOutcome::ignoredBehindDelete:
        return u"ignoredBehindDelete"_s;
    case MutationRecordOutcome::coalesced:
        return u"coalesced"_s;
    case MutationRecordOutcome::replacedWithDelete:
        return u"replacedWithDelete"_s;
    case MutationRecordOutcome::blockedBehindPendingMutation:
        return u"blockedBehindPendingMutation"_s;
    }
    return {};
}

LocalSyncMutationRecorder::LocalSyncMutationRecorder(StoreContext context,
                                                     const IdGenerator& idGenerator)
    : m_context(context)
    , m_idGenerator(idGenerator)
    , m_outbox(context)
    , m_metadata(context)
    , m_lock(context)
{}

RecordedMutation LocalSyncMutationRecorder::recordMutation(
    SyncEntityType entityType, const QString& entityId, PendingMutationOperation operation,
    const nlohmann::ordered_json& changedFields, const MutationRecordOptions& options) const
{
    return m_context.connection().transaction([&]() -> RecordedMutation {
        m_lock.assertLocalMutationsAllowedInCurrentTransaction();
        const QString newId = m_idGenerator.newId();
        const std::optional<QString> callerDependency =
            options.dependencyMutationId.value_or(std::nullopt);

        const std::optional<EntitySyncMeta> metadata = m_metadata.getByEntity(entityType, entityId);
        const std::vector<PendingMutation> entries = m_outbox.listForEntity(entityType, entityId);
        std::vector<PendingMutation> pending;
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(pending),
                     [](const PendingMutation& entry) { return isPendingStatus(entry.status); });
        const QString changedFieldsJson = encodeJson(changedFields);
        const std::optional<qint64> serverRowVersion =
            metadata ? metadata->lastKnownServerRowVersion : std::nullopt;

        const auto writeMetadata = [&](bool dirty, bool pendingDelete,
                                       std::optional<QString> lastQueued,
                                       std::optional<QString> conflictCode = std::nullopt) {
            m_metadata.upsertMetadata({
                .accountId = options.accountId ? options.accountId
                                               : (metadata ? metadata->accountId : std::nullopt),
                .entityId = entityId,
                .entityType = entityType,
                .lastKnownServerRowVersion = serverRowVersion,
                .dirty = dirty,
                .lastConflictCode = std::move(conflictCode),
                .lastQueuedMutationId = std::move(lastQueued),
                .pendingDelete = pendingDelete,
            });
        };
        const auto enqueue = [&](std::optional<qint64> base, std::optional<QString> dependency) {
            m_outbox.enqueueMutationInCurrentTransaction({
                .clientMutationId = newId,
                .entityType = entityType,
                .entityId = entityId,
                .operation = operation,
                .changedFieldsJson = changedFieldsJson,
                .accountId = options.accountId,
                .deviceId = options.deviceId,
                .baseRowVersion = base,
                .dependencyMutationId = std::move(dependency),
            });
        };
        // The server never saw the entity: its outbox work goes, and entries of other entities
        // that waited for it are released instead of waiting for ever.
        const auto dropLocalEntity = [&](const QString& returnedId) {
            for (const PendingMutation& entry : entries)
                m_outbox.unblockDependentMutations(entry.clientMutationId, std::nullopt);
            m_outbox.deleteMutationsForEntityInCurrentTransaction(entityType, entityId);
            writeMetadata(false, false, std::nullopt);
            return RecordedMutation{returnedId, MutationRecordOutcome::droppedLocalCreate};
        };

        if (operation == PendingMutationOperation::create) {
            enqueue(std::nullopt, callerDependency);
            writeMetadata(true, options.pendingDelete, newId);
            return {newId, MutationRecordOutcome::enqueued};
        }

        // An entry whose stored fields cannot be merged fails on its own, with the reason; the
        // change is then decided as if that entry had never been pending, so the edit is kept.
        for (;;) {
            if (pending.empty()) {
                if (!serverRowVersion && operation == PendingMutationOperation::deleteEntity)
                    return dropLocalEntity(newId);
                if (!serverRowVersion && requiresBaseRowVersion(operation)) {
                    enqueue(std::nullopt, callerDependency);
                    m_outbox.markFailed(newId, missingBaseRowVersionCode,
                                        missingBaseRowVersionMessage);
                    writeMetadata(true, options.pendingDelete, newId, missingBaseRowVersionCode);
                    return {newId, MutationRecordOutcome::failedMissingBaseRowVersion};
                }
                enqueue(serverRowVersion, callerDependency);
                writeMetadata(true, options.pendingDelete, newId);
                return {newId, MutationRecordOutcome::enqueued};
            }

            const auto lastCreate =
                std::find_if(pending.rbegin(), pending.rend(), [](const PendingMutation& entry) {
                    return entry.operation == PendingMutationOperation::create;
                });
            const PendingMutation* create = lastCreate != pending.rend() ? &*lastCreate : nullptr;
            const PendingMutation& last = pending.back();
            const PendingMutation* mergeTarget = nullptr;
            try {
                if (create && isUnattempted(*create)) {
                    if (isUpdateLike(operation)) {
                        mergeTarget = create;
                        const QString merged =
                            encodeJson(mergeChangedFields(*create, changedFields));
                        m_outbox.updateMutationPayloadInCurrentTransaction(
                            create->clientMutationId, PendingMutationOperation::create, merged,
                            options.dependencyMutationId);
                        // A delete still waiting behind the create keeps the entity hidden.
                        const bool deletePending =
                            std::any_of(pending.begin(), pending.end(), [](const auto& entry) {
                                return entry.operation == PendingMutationOperation::deleteEntity;
                            });
                        writeMetadata(true, deletePending, create->clientMutationId);
                        return {create->clientMutationId, MutationRecordOutcome::foldedIntoCreate};
                    }
                    if (operation == PendingMutationOperation::deleteEntity && !serverRowVersion)
                        return dropLocalEntity(create->clientMutationId);
                }

                if (last.operation == PendingMutationOperation::deleteEntity &&
                    operation != PendingMutationOperation::deleteEntity)
                    return {last.clientMutationId, MutationRecordOutcome::ignoredBehindDelete};

                if (isUnattempted(last) && last.operation == operation &&
                    (isUpdateLike(operation) ||
                     operation == PendingMutationOperation::deleteEntity)) {
                    mergeTarget = &last;
                    const QString merged = encodeJson(mergeChangedFields(last, changedFields));
                    m_outbox.updateMutationPayloadInCurrentTransaction(
                        last.clientMutationId, operation, merged, options.dependencyMutationId);
                    writeMetadata(true, operation == PendingMutationOperation::deleteEntity,
                                  last.clientMutationId);
                    return {last.clientMutationId, MutationRecordOutcome::coalesced};
                }
            } catch (const JsonFormatException& error) {
                if (!mergeTarget)
                    throw;
                const QString message = QString::fromUtf8(error.what());
                AppLogger::instance().warning(
                    u"outbox entry with unreadable changed fields failed"_s, LogCategory::sync,
                    {{u"clientMutationId"_s, mergeTarget->clientMutationId}}, message);
                m_outbox.markFailed(mergeTarget->clientMutationId, invalidChangedFieldsCode,
                                    message);
                const QString failedId = mergeTarget->clientMutationId;
                std::erase_if(pending, [&](const PendingMutation& entry) {
                    return entry.clientMutationId == failedId;
                });
                continue;
            }

            if (isUnattempted(last) && operation == PendingMutationOperation::deleteEntity &&
                isUpdateLike(last.operation)) {
                // Keep the replaced entry's wait only for an older entry that is still pending.
                std::optional<QString> keptDependency;
                if (last.dependencyMutationId) {
                    const bool olderPending =
                        std::any_of(pending.begin(), pending.end(), [&](const auto& entry) {
                            return entry.clientMutationId == *last.dependencyMutationId &&
                                   entry.localEnqueueSeq < last.localEnqueueSeq;
                        });
                    if (olderPending)
                        keptDependency = last.dependencyMutationId;
                }
                m_outbox.updateMutationPayloadInCurrentTransaction(
                    last.clientMutationId, PendingMutationOperation::deleteEntity,
                    changedFieldsJson, DependencySetting(keptDependency));
                writeMetadata(true, true, last.clientMutationId);
                return {last.clientMutationId, MutationRecordOutcome::replacedWithDelete};
            }

            enqueue(std::nullopt, last.clientMutationId);
            writeMetadata(true, options.pendingDelete, newId);
            return {newId, MutationRecordOutcome::blockedBehindPendingMutation};
        }
    });
}

} // namespace vellora
