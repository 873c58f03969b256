#pragma once

#include "domain/models/rows/pending_mutation.h"
#include "domain/models/sync_vocabulary.h"
#include "infrastructure/network/sync_wire_records.h"

#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace vellora {

class StoreContext;

// What the push asks of the rest of the sync engine. Every call runs on the sync database
// worker, over the worker's StoreContext.

// The local half of a delete of a project, task or prompt that the server acknowledged.
class AcknowledgedDeleteRecorder
{
public:
    virtual ~AcknowledgedDeleteRecorder() = default;
    // The root while its row exists, then what lies below it locally: a task's prompts, a
    // project's tasks and their prompts. Read before anything of it is removed.
    virtual std::vector<SyncEntityReference>
    currentLineageInCurrentTransaction(const StoreContext& context, const QString& rootId,
                                       SyncEntityType rootType) = 0;
    // Drops the outbox work and staged conflicts of the root's lineage and bars the root until
    // the pull brings its tombstone.
    virtual void acknowledgeRootInCurrentTransaction(const StoreContext& context,
                                                     const QString& accountId,
                                                     qint64 acknowledgedAt, const QString& rootId,
                                                     SyncEntityType rootType,
                                                     std::optional<qint64> resolvedRowVersion) = 0;
};

// A pushed entry that the server refused because its base row version is behind.
struct StalePushConflict
{
    PendingMutation entry;
    // The account of the request.
    QString accountId;
    QString deviceName;
    QString errorCode;
    QString errorMessage;
    std::optional<nlohmann::ordered_json> remoteSnapshot{};
    SyncPushMutationRequest request;
    std::optional<qint64> resolvedRowVersion{};
};

// Settles a stale push without the user where it can: the remote row wins for projects and
// snippets, a task's local side survives as a conflict copy.
class StalePushConflictHandler
{
public:
    virtual ~StalePushConflictHandler() = default;
    // True when settled; false leaves the entry to be staged for the user. Runs its own
    // transactions. `forkedOriginals` holds the tasks this batch has already copied, shared by
    // every stale result of the batch; the handler adds the ones it copies.
    virtual bool handleStaleRowVersionConflict(const StoreContext& context,
                                               const StalePushConflict& conflict,
                                               QSet<QString>& forkedOriginals) = 0;
};

// Deletes the attachment files whose clean-up is still pending.
class PendingAttachmentCleanup
{
public:
    virtual ~PendingAttachmentCleanup() = default;
    virtual void cleanupPendingAttachmentFiles(const StoreContext& context) = 0;
};

} // namespace vellora
