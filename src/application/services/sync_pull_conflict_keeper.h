#pragma once

#include "application/services/sync_conflict_fork_service.h"
#include "domain/models/rows/entity_sync_meta.h"
#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/repositories/conflict_staging_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace vellora {

class IdGenerator;
struct SyncPullChange;

// Keeps the unsynced local work that a pulled change of a task or prompt meets: first by
// forking it into a conflict copy, and when no copy can be made, by staging the conflict for the
// user with the server's snapshot and the whole local picture (row, metadata, outbox entries),
// leaving the local row as it is. Runs in the caller's transaction.
class SyncPullConflictKeeper
{
public:
    static inline const QString unknownDeviceId = QStringLiteral("unknown-device");

    SyncPullConflictKeeper(StoreContext context, const IdGenerator& idGenerator);

    // True when a conflict copy holds the local work now.
    bool forkDirtyLocalVersionInCurrentTransaction(
        const QString& accountId, const SyncPullChange& change, const QString& localDeviceId,
        const std::optional<QString>& localDeviceName) const;

    // Keeps the work not yet sent of every task of the project that the server deleted (its own
    // or its prompts'), before the project's subtree goes: the task is copied out into a
    // conflict copy in the default project, while the original goes with the project. A task
    // whose move into the project the server has not confirmed may still be held elsewhere by
    // the server: it moves to the default project itself, with its pending work (a delete
    // included) sent again from the row version the server last confirmed, so that it stays one
    // task everywhere. Other tasks the user deleted here are left to go.
    void forkDirtyTasksOfDeletedProjectInCurrentTransaction(
        const QString& accountId, const SyncPullChange& change, const QString& localDeviceId,
        const std::optional<QString>& localDeviceName) const;

    // Stages the conflict under "pull-<kind>:<type>:<id>" and marks the entity's metadata with
    // the conflict code, its known server row version unchanged.
    void stageConflictInCurrentTransaction(const QString& accountId, const SyncPullChange& change,
                                           const QString& conflictCode, ConflictKind kind,
                                           SyncEntityType entityType,
                                           const std::optional<EntitySyncMeta>& metadata,
                                           const std::vector<PendingMutation>& pending) const;

    // The local side as staged: the row, the metadata and the outbox entries, as one JSON text.
    QString localSnapshotJson(SyncEntityType entityType, const QString& entityId,
                              const std::optional<EntitySyncMeta>& metadata,
                              const std::vector<PendingMutation>& pending) const;

private:
    struct OpenTask
    {
        QString id;
        bool knownToServer = false;
    };
    // The tasks of the project whose pending work the server may place outside it: a move into
    // it not confirmed yet, or a delete not confirmed yet. For all this library knows, the
    // server still holds such a task elsewhere, and the work has to reach it there.
    std::vector<OpenTask> tasksWithOpenWorkOutside(const QString& projectId) const;
    // Moves the task out of the project in place of its unconfirmed move, and sends again what
    // its entries carried, a delete included, from the row version the server last confirmed.
    void resendFromConfirmedBaseOutside(const QString& taskId) const;
    // Every other library dropped the task's prompts with the deleted project, and the task
    // sent again does not bring them back: each prompt the server knows and that is not being
    // deleted goes out again whole, behind the task's entry, in place of its own entries.
    void resendPromptsBehind(const QString& taskId, const QString& taskMutationId) const;
    // Only the local row: a task whose create may not have reached the server keeps its
    // entries, which go out in order.
    void moveRowToDefaultProject(const QString& taskId) const;
    // An entry's fields; an empty object when they cannot be read.
    static nlohmann::ordered_json decodedFields(const PendingMutation& entry);

    StoreContext m_context;
    SyncConflictForkService m_fork;
    ConflictStagingRepository m_staging;
    EntitySyncMetaRepository m_metadata;
    LocalSyncMutationRecorder m_recorder;
};

} // namespace vellora
