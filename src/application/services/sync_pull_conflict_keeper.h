#pragma once

#include "application/services/sync_conflict_fork_service.h"
#include "domain/models/rows/entity_sync_meta.h"
#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/repositories/conflict_staging_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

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
    // whose move into the project never went out is held elsewhere by the server: it moves to
    // the default project itself, and the move goes out, so that it stays one task everywhere.
    // Tasks the user deleted here are left to go.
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
    // The task is known to the server and its move into the project is still to be sent.
    bool isMovedInWithoutServer(const QString& taskId, const QString& projectId) const;
    void moveToDefaultProject(const QString& taskId) const;

    StoreContext m_context;
    SyncConflictForkService m_fork;
    ConflictStagingRepository m_staging;
    EntitySyncMetaRepository m_metadata;
    LocalSyncMutationRecorder m_recorder;
};

} // namespace vellora
