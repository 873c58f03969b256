#pragma once

#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/repositories/pending_mutation_repository.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace vellora {

// What the recorder did with a change.
enum class MutationRecordOutcome
{
    enqueued,
    failedMissingBaseRowVersion,
    foldedIntoCreate,
    droppedLocalCreate,
    ignoredBehindDelete,
    coalesced,
    replacedWithDelete,
    blockedBehindPendingMutation,
};

QString toDiagnosticName(MutationRecordOutcome outcome);

struct MutationRecordOptions
{
    // The account and device the change belongs to; none: the push uses the syncing ones.
    std::optional<QString> accountId{};
    std::optional<QString> deviceId{};
    // The entry that must reach the server first (a create of the parent, typically).
    DependencySetting dependencyMutationId{};
    bool pendingDelete = false;
    // The server row version the change was made on, when a change from elsewhere moved the
    // row since (edits typed before a pull landed); none: the entity's last known one.
    std::optional<qint64> baseRowVersion{};
};

// The error columns of an outbox entry that is given up.
struct OutboxEntryFailure
{
    QString code{};
    QString message{};

    friend bool operator==(const OutboxEntryFailure&, const OutboxEntryFailure&) = default;
};

// A new outbox entry with the change's own operation, fields, account and device.
struct EnqueueEntry
{
    QString changedFieldsJson{};
    std::optional<qint64> baseRowVersion{};
    std::optional<QString> dependencyMutationId{};
    // Stored failed at once, for this reason.
    std::optional<OutboxEntryFailure> failure{};

    friend bool operator==(const EnqueueEntry&, const EnqueueEntry&) = default;
};

// A pending entry the server has not seen, rewritten to carry the change as well.
struct RewriteEntry
{
    QString clientMutationId{};
    PendingMutationOperation operation = PendingMutationOperation::update;
    QString changedFieldsJson{};
    DependencySetting dependency{};

    friend bool operator==(const RewriteEntry&, const RewriteEntry&) = default;
};

// Every outbox entry of the entity goes; entries of other entities that waited for one of them
// are released.
struct DropEntityOutbox
{
    friend bool operator==(const DropEntityOutbox&, const DropEntityOutbox&) = default;
};

struct KeepOutbox
{
    friend bool operator==(const KeepOutbox&, const KeepOutbox&) = default;
};

using OutboxWrite = std::variant<KeepOutbox, EnqueueEntry, RewriteEntry, DropEntityOutbox>;

// The entity's sync marks after the change; its account and server row version are kept.
struct SyncMetadataMarks
{
    bool dirty = false;
    bool pendingDelete = false;
    std::optional<QString> lastQueuedMutationId{};
    std::optional<QString> lastConflictCode{};

    friend bool operator==(const SyncMetadataMarks&, const SyncMetadataMarks&) = default;
};

// A pending entry that could not take part in the decision and is given up.
struct FailedOutboxEntry
{
    QString clientMutationId{};
    OutboxEntryFailure failure{};

    friend bool operator==(const FailedOutboxEntry&, const FailedOutboxEntry&) = default;
};

struct MutationDecision
{
    MutationRecordOutcome outcome = MutationRecordOutcome::enqueued;
    // The entry that now carries the change.
    QString clientMutationId{};
    OutboxWrite outboxWrite{};
    // None: the metadata row stays as it is.
    std::optional<SyncMetadataMarks> metadata{};
    // Pending entries whose stored fields could not be merged; the change was decided as if
    // they had never been pending, so the edit is kept.
    std::vector<FailedOutboxEntry> failedEntries{};

    friend bool operator==(const MutationDecision&, const MutationDecision&) = default;
};

struct MutationDecisionInput
{
    PendingMutationOperation operation = PendingMutationOperation::update;
    // The entity's outbox entries, whatever their status, oldest first.
    std::span<const PendingMutation> entries{};
    // The entity's last known server row version; none without a metadata row.
    std::optional<qint64> serverRowVersion{};
    // The caller's dependency setting and pending-delete flag.
    DependencySetting dependency{};
    bool pendingDelete = false;
    // The id a new entry gets.
    QString newMutationId{};
};

// How a change of an entity meets the entity's outbox: as a new entry, merged into a pending one
// the server has not seen, turning it into a delete, cancelling a create the server never got,
// dropped behind a pending delete, or waiting behind a pending entry. Decides only; writes
// nothing. Throws the JSON encoder's error for fields that cannot be encoded.
MutationDecision decideMutation(const MutationDecisionInput& input,
                                const nlohmann::ordered_json& changedFields);

} // namespace vellora
