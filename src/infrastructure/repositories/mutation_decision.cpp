/*
 * Decides, without writing anything, how one local change of an entity meets that entity's outbox
 * entries, and returns the outbox write and sync marks for the caller to apply. decideMutation
 * runs a one-shot MutationDecider: its constructor keeps pointers to the entity's entries that
 * have not failed, and decide() repeats the rule chain in decideAgainstPending until a rule
 * returns a decision. A rule that must merge into an entry whose stored fields cannot be decoded
 * drops that entry from the pending list and records it as failed. Each retry therefore sees one
 * entry fewer, and the empty-list rules always end the loop.
 */
#include "infrastructure/repositories/mutation_decision.h"

#include "core/utils/json_payload.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

// A claim for sending raises the attempt count, so zero means the server cannot have seen the
// entry; only such entries are rewritten in place.
bool isUnattempted(const PendingMutation& entry)
{
    return entry.attemptCount == 0;
}

// The operations that carry field edits: these are folded into an unsent create or merged with an
// unsent entry of the same operation.
bool isUpdateLike(PendingMutationOperation operation)
{
    return operation == PendingMutationOperation::update ||
           operation == PendingMutationOperation::setDirectConversationStatus;
}

// The pending entry's fields with the new ones put over them: the old keys keep their order,
// new keys follow in the order given. A delete keeps its first deletion time.
QString mergeChangedFields(const PendingMutation& pending, const Json& changedFields)
{
    // Example: stored {"title":"A","body":"x"} merged with {"body":"y","pinned":true} gives
    // {"title":"A","body":"y","pinned":true}. A decoding error propagates to mergeInto, which
    // turns it into a given-up entry.
    const Json old =
        decodeJsonObject(pending.changedFieldsJson, PendingMutationRepository::changedFieldsLabel);
    Json merged = old;
    for (const auto& [key, value] : changedFields.items())
        merged[key] = value;
    if (pending.operation == PendingMutationOperation::deleteEntity && old.contains("deletedAt"))
        merged["deletedAt"] = old["deletedAt"];
    return encodeJson(merged);
}

// Decides the change against the pending entries. An entry whose stored fields cannot be merged
// is given up and taken out of `pending`, and the change is decided again without it.
class MutationDecider
{
public:
    // The change is encoded once here, so an unencodable change throws before any rule runs.
    // Failed entries are left out because they are never merged into or waited on. m_pending
    // points into input.entries, so the input must outlive the decider.
    MutationDecider(const MutationDecisionInput& input, const Json& changedFields)
        : m_input(input)
        , m_changedFields(changedFields)
        , m_changedFieldsJson(encodeJson(changedFields))
    {
        for (const PendingMutation& entry : input.entries) {
            if (entry.status != PendingMutationStatus::failed)
                m_pending.push_back(&entry);
        }
    }

    MutationDecision decide()
    {
        // A create never merges with existing entries: it becomes a new entry with no base row
        // version and the caller's dependency, if any.
        if (m_input.operation == PendingMutationOperation::create)
            return enqueued(std::nullopt, callerDependency());
        // Each nullopt means mergeInto removed one entry from m_pending, so this runs at most once
        // per pending entry plus one.
        for (;;) {
            if (std::optional<MutationDecision> decision = decideAgainstPending()) {
                decision->failedEntries = std::move(m_failedEntries);
                return std::move(*decision);
            }
        }
    }

private:
    std::optional<MutationDecision> decideAgainstPending()
    {
        const PendingMutationOperation operation = m_input.operation;
        const std::optional<qint64> serverRowVersion = m_input.serverRowVersion;
        // With nothing pending, a delete of an entity with no known server row version is dropped
        // locally, and an operation that needs a base row version but has none is stored already
        // failed. Anything else becomes a new entry based on the last known server row version.
        if (m_pending.empty()) {
            if (!serverRowVersion && operation == PendingMutationOperation::deleteEntity)
                return droppedLocalCreate(m_input.newMutationId);
            if (!serverRowVersion && requiresBaseRowVersion(operation))
                return failedMissingBaseRowVersion();
            return enqueued(serverRowVersion, callerDependency());
        }

        // The newest create still pending, while last is the newest pending entry of any
        // operation.
        const PendingMutation* create = lastCreate();
        const PendingMutation& last = *m_pending.back();
        // Only a never-attempted create may absorb the change; a delete that has a server row
        // version skips the cancel and falls through to the rules below.
        if (create && isUnattempted(*create)) {
            if (isUpdateLike(operation))
                return foldedIntoCreate(*create);
            if (operation == PendingMutationOperation::deleteEntity && !serverRowVersion)
                return droppedLocalCreate(create->clientMutationId);
        }
        // Behind a pending delete, any non-delete change is ignored. The default outbox write is
        // KeepOutbox and no metadata is returned, so nothing is written; the returned id is the
        // delete's.
        if (last.operation == PendingMutationOperation::deleteEntity &&
            operation != PendingMutationOperation::deleteEntity)
            return MutationDecision{.outcome = MutationRecordOutcome::ignoredBehindDelete,
                                    .clientMutationId = last.clientMutationId};
        // Two unsent entries of the same update-like operation, or two deletes, become one; for
        // example, two unsent title edits become one update carrying the later title.
        if (isUnattempted(last) && last.operation == operation &&
            (isUpdateLike(operation) || operation == PendingMutationOperation::deleteEntity))
            return coalesced(last);
        // An unsent update followed by a delete becomes that same entry turned into a delete, so
        // the update's fields are never sent.
        if (isUnattempted(last) && operation == PendingMutationOperation::deleteEntity &&
            isUpdateLike(last.operation))
            return replacedWithDelete(last);
        // Otherwise (last already attempted, or a different operation), the change becomes a new
        // entry waiting on the newest pending entry. It gets no base row version here; completing
        // the awaited entry fills one in when its operation needs it.
        return MutationDecision{
            .outcome = MutationRecordOutcome::blockedBehindPendingMutation,
            .clientMutationId = m_input.newMutationId,
            .outboxWrite = EnqueueEntry{.changedFieldsJson = m_changedFieldsJson,
                                        .dependencyMutationId = last.clientMutationId},
            .metadata = queuedMarks(m_input.newMutationId, m_input.pendingDelete),
        };
    }

    // The new entry takes the new id. The marks set dirty, name the entry as last queued, and take
    // the caller's pending-delete flag.
    MutationDecision enqueued(std::optional<qint64> base, std::optional<QString> dependency) const
    {
        return {
            .outcome = MutationRecordOutcome::enqueued,
            .clientMutationId = m_input.newMutationId,
            .outboxWrite = EnqueueEntry{.changedFieldsJson = m_changedFieldsJson,
                                        .baseRowVersion = base,
                                        .dependencyMutationId = std::move(dependency)},
            .metadata = queuedMarks(m_input.newMutationId, m_input.pendingDelete),
        };
    }

    // The entry is still written, but stored already failed with the missing-base code, and the
    // same code goes into the entity's lastConflictCode.
    MutationDecision failedMissingBaseRowVersion() const
    {
        const QString& code = LocalSyncMutationRecorder::missingBaseRowVersionCode;
        SyncMetadataMarks marks = queuedMarks(m_input.newMutationId, m_input.pendingDelete);
        marks.lastConflictCode = code;
        return {
            .outcome = MutationRecordOutcome::failedMissingBaseRowVersion,
            .clientMutationId = m_input.newMutationId,
            .outboxWrite =
                EnqueueEntry{
                    .changedFieldsJson = m_changedFieldsJson,
                    .dependencyMutationId = callerDependency(),
                    .failure =
                        OutboxEntryFailure{
                            code, LocalSyncMutationRecorder::missingBaseRowVersionMessage}},
            .metadata = std::move(marks),
        };
    }

    // The server never saw the entity: its outbox work goes and its marks are cleared.
    static MutationDecision droppedLocalCreate(const QString& returnedId)
    {
        return {
            .outcome = MutationRecordOutcome::droppedLocalCreate,
            .clientMutationId = returnedId,
            .outboxWrite = DropEntityOutbox{},
            .metadata = SyncMetadataMarks{},
        };
    }

    std::optional<MutationDecision> foldedIntoCreate(const PendingMutation& create)
    {
        // Empty when the create's stored fields could not be decoded: it is now given up, and
        // decide() reruns the rules without it.
        const std::optional<QString> merged = mergeInto(create);
        if (!merged)
            return std::nullopt;
        // A delete still waiting behind the create keeps the entity hidden.
        const bool deletePending =
            std::any_of(m_pending.begin(), m_pending.end(), [](const PendingMutation* entry) {
                return entry->operation == PendingMutationOperation::deleteEntity;
            });
        // The create stays a create under its own id. The caller's dependency setting is passed
        // on, so an unset setting leaves the stored dependency as it is.
        return MutationDecision{
            .outcome = MutationRecordOutcome::foldedIntoCreate,
            .clientMutationId = create.clientMutationId,
            .outboxWrite = RewriteEntry{create.clientMutationId, PendingMutationOperation::create,
                                        *merged, m_input.dependency},
            .metadata = queuedMarks(create.clientMutationId, deletePending),
        };
    }

    std::optional<MutationDecision> coalesced(const PendingMutation& last)
    {
        const std::optional<QString> merged = mergeInto(last);
        if (!merged)
            return std::nullopt;
        // An entry that waits for an older entry of its own entity keeps that wait: it has no
        // base row version until that entry completes, and the caller's setting would send it
        // without one (or on another entity's row version).
        const DependencySetting dependency =
            olderPendingDependency(last) ? DependencySetting() : m_input.dependency;
        // The entity counts as pending delete only when the merged entry is itself a delete.
        return MutationDecision{
            .outcome = MutationRecordOutcome::coalesced,
            .clientMutationId = last.clientMutationId,
            .outboxWrite = RewriteEntry{last.clientMutationId, last.operation, *merged, dependency},
            .metadata = queuedMarks(last.clientMutationId,
                                    last.operation == PendingMutationOperation::deleteEntity),
        };
    }

    // The entry's dependency when it names an older pending entry of this entity.
    std::optional<QString> olderPendingDependency(const PendingMutation& last) const
    {
        // Example: the last entry (sequence 7) waits on m1. If m1 is still pending with sequence
        // 5, the wait is returned; if m1 has completed, failed or was given up here, nothing is.
        if (!last.dependencyMutationId)
            return std::nullopt;
        const bool olderPending =
            std::any_of(m_pending.begin(), m_pending.end(), [&](const PendingMutation* entry) {
                return entry->clientMutationId == *last.dependencyMutationId &&
                       entry->localEnqueueSeq < last.localEnqueueSeq;
            });
        return olderPending ? last.dependencyMutationId : std::nullopt;
    }

    MutationDecision replacedWithDelete(const PendingMutation& last) const
    {
        // Keep the replaced entry's wait only for an older entry that is still pending.
        const std::optional<QString> keptDependency = olderPendingDependency(last);
        // The fields are replaced, not merged. The dependency setting is always set here, so an
        // empty kept dependency clears the stored one.
        return {
            .outcome = MutationRecordOutcome::replacedWithDelete,
            .clientMutationId = last.clientMutationId,
            .outboxWrite =
                RewriteEntry{last.clientMutationId, PendingMutationOperation::deleteEntity,
                             m_changedFieldsJson, DependencySetting(keptDependency)},
            .metadata = SyncMetadataMarks{.dirty = true,
                                          .pendingDelete = true,
                                          .lastQueuedMutationId = last.clientMutationId},
        };
    }

    // The merged fields, or none when the entry's stored fields cannot be read: the entry is
    // then given up with the reason.
    std::optional<QString> mergeInto(const PendingMutation& entry)
    {
        // Erasing by address takes exactly this entry out of m_pending, so later rules and the
        // next round no longer see it; the exception text becomes the failure message.
        try {
            return mergeChangedFields(entry, m_changedFields);
        } catch (const JsonFormatException& error) {
            m_failedEntries.push_back({entry.clientMutationId,
                                       {LocalSyncMutationRecorder::invalidChangedFieldsCode,
                                        QString::fromUtf8(error.what())}});
            std::erase(m_pending, &entry);
            return std::nullopt;
        }
    }

    const PendingMutation* lastCreate() const
    {
        const auto found =
            std::find_if(m_pending.rbegin(), m_pending.rend(), [](const PendingMutation* entry) {
                return entry->operation == PendingMutationOperation::create;
            });
        return found != m_pending.rend() ? *found : nullptr;
    }

    // An unset caller setting and a set-but-empty one both mean no dependency for a new entry.
    std::optional<QString> callerDependency() const
    {
        return m_input.dependency.value_or(std::nullopt);
    }

    static SyncMetadataMarks queuedMarks(const QString& lastQueued, bool pendingDelete)
    {
        return {.dirty = true, .pendingDelete = pendingDelete, .lastQueuedMutationId = lastQueued};
    }

    const MutationDecisionInput& m_input;
    const Json& m_changedFields;
    const QString m_changedFieldsJson;
    std::vector<const PendingMutation*> m_pending;
    std::vector<FailedOutboxEntry> m_failedEntries;
};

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
    // Reached only for a value outside the listed enumerators, which yields an empty string.
    return {};
}

// The decider is a temporary, so its references to input and changedFields are used only within
// this call.
MutationDecision decideMutation(const MutationDecisionInput& input, const Json& changedFields)
{
    return MutationDecider(input, changedFields).decide();
}

} // namespace vellora
