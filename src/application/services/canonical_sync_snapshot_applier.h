#pragma once

#include "application/services/acknowledged_delete_barrier_check.h"
#include "application/services/acknowledged_delete_lifecycle_service.h"
#include "application/services/conversation_summary_sync_service.h"
#include "application/services/remote_wins_local_text_keeper.h"
#include "application/services/sync_pull_conflict_keeper.h"
#include "domain/models/rows/entity_sync_meta.h"
#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/network/sync_wire_records.h"
#include "infrastructure/repositories/acknowledged_delete_barrier_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/sync_snapshot_row_writer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class AppLogger;
class IdGenerator;
class LocalDeletePurgeService;
class SearchRepository;
struct LocalDeletePurgeResult;

// What applying one change came to.
struct SyncPullApplyResult
{
    SyncPullApplyDisposition disposition = SyncPullApplyDisposition::applied;

    static const SyncPullApplyResult applied;
    static const SyncPullApplyResult stagedConflict;
    static const SyncPullApplyResult skippedStale;
    static const SyncPullApplyResult skippedUnsupported;

    friend bool operator==(const SyncPullApplyResult&, const SyncPullApplyResult&) = default;
};

// The device that applies the change: it recognises its own changes by the id and labels
// conflict copies with the name.
struct SyncApplyingDevice
{
    QString id;
    std::optional<QString> displayName{};
};

// How a tombstone of a project, task or prompt is handled: the pull purges at once; the push,
// which learns of its own acknowledged delete, bars the entity until the pull brings the
// tombstone.
enum class SyncTombstoneHandling
{
    purge,
    recordBarrierUntilPullTombstone,
};

// Decides, against the library, what one change the server reports (a snapshot of a project,
// task, prompt or snippet at a row version, or a tombstone) does here: nothing when it is stale,
// superseded or of a type the library does not keep; else it is written, wins over local edits
// of projects and snippets, has the local work of tasks and prompts copied or staged first,
// restores what the user deleted here before the delete was pushed, purges a deleted subtree, or
// bars it until the tombstone comes. The server owns the state of every synced entity.
class CanonicalSyncSnapshotApplier
{
public:
    using PurgeResultHandler = std::function<void(const LocalDeletePurgeResult&)>;

    static inline const QString remoteWinsTypeMessage =
        QStringLiteral("Project/snippet remote-wins only supports project and snippet changes.");

    // `purge` must run on the context's connection; `idGenerator` names conflict copies.
    CanonicalSyncSnapshotApplier(StoreContext context, LocalDeletePurgeService& purge,
                                 const IdGenerator& idGenerator, AppLogger& logger);
    ~CanonicalSyncSnapshotApplier();

    // In a transaction of its own; a pulled tombstone of a project, task or prompt also lifts
    // every barrier of that deletion root, whatever came of it. `alongside` runs last in that
    // same transaction (the pull moves its cursor there), so the change and what goes with it
    // commit together or not at all. The stored files of what was purged are deleted after the
    // commit.
    SyncPullApplyResult applyChange(const QString& accountId, const SyncPullChange& change,
                                    const SyncApplyingDevice& device,
                                    const std::function<void()>& alongside = {}) const;

    // In the caller's transaction; every purge's result goes to `onPurge`.
    SyncPullApplyResult applyChangeInCurrentTransaction(
        const QString& accountId, const SyncPullChange& change, const PurgeResultHandler& onPurge,
        const SyncApplyingDevice& device,
        SyncTombstoneHandling tombstones = SyncTombstoneHandling::purge) const;

    // Projects and snippets: the server's version replaces the local one and its outbox work;
    // the text typed here is kept as the keeper below keeps it.
    SyncPullApplyResult applyProjectSnippetRemoteWinsInCurrentTransaction(
        const QString& accountId, const SyncPullChange& change, const PurgeResultHandler& onPurge,
        const SyncApplyingDevice& device, SyncTombstoneHandling tombstones) const;

    // Before `written` (a project or snippet change as it will be applied) replaces local
    // edits: a snippet's text typed here is kept as a conflict copy beside it, a project's name
    // typed here goes to the log and to a sync alert staged under `alertId`.
    void keepLosingLocalTextInCurrentTransaction(const QString& accountId,
                                                 const SyncPullChange& written,
                                                 const SyncApplyingDevice& device,
                                                 const QString& alertId) const;

    // A project's tombstone takes its subtree with it: the unsent work of its tasks is copied
    // out into conflict copies in the default project first.
    void keepUnsentWorkOfDeletedProjectInCurrentTransaction(const QString& accountId,
                                                            const SyncPullChange& change,
                                                            const SyncApplyingDevice& device) const;

    // Writes a project or snippet snapshot or applies its tombstone, with no bookkeeping.
    void applyProjectSnippetCanonicalSnapshotInCurrentTransaction(
        const QString& accountId, const SyncPullChange& change, const PurgeResultHandler& onPurge,
        SyncTombstoneHandling tombstones) const;

private:
    struct LocalState
    {
        std::optional<EntitySyncMeta> metadata;
        std::vector<PendingMutation> pending;
    };

    SyncPullApplyResult applySnapshot(const QString& accountId, const SyncPullChange& change,
                                      SyncEntityType type, const LocalState& local,
                                      bool hasPendingLocalDelete, bool fromThisDevice,
                                      const SyncApplyingDevice& device,
                                      const PurgeResultHandler& onPurge) const;
    SyncPullApplyResult applyTombstoneOnNormalRoute(const QString& accountId,
                                                    const SyncPullChange& change,
                                                    SyncEntityType type, const LocalState& local,
                                                    const SyncApplyingDevice& device,
                                                    const PurgeResultHandler& onPurge,
                                                    SyncTombstoneHandling tombstones) const;
    LocalDeletePurgeResult applyTombstone(const QString& accountId, SyncEntityType type,
                                          const QString& entityId) const;
    void acknowledge(const QString& accountId, const SyncPullChange& change,
                     SyncEntityType type) const;
    void reconcileSameDeviceAncestor(const QString& accountId, const SyncPullChange& change,
                                     SyncEntityType type, const LocalState& local) const;
    void writeCleanMetadata(const QString& accountId, SyncEntityType type,
                            const SyncPullChange& change, bool pendingDelete) const;
    bool hasUnsafeLocalDeleteState(SyncEntityType type, const QString& entityId,
                                   const LocalState& local) const;
    bool anyHit(const std::vector<QString>& queries, const QString& id) const;
    bool isMissingTask(const QString& conversationId) const;
    // A task snapshot naming a project other than the default one that is not here.
    bool isInMissingProject(const SyncPullChange& change) const;

    StoreContext m_context;
    LocalDeletePurgeService& m_purge;
    AppLogger& m_logger;
    EntitySyncMetaRepository m_metadata;
    AcknowledgedDeleteBarrierRepository m_barriers;
    PendingMutationRepository m_outbox;
    AcknowledgedDeleteLifecycleService m_lifecycle;
    AcknowledgedDeleteBarrierCheck m_barrierCheck;
    ConversationSummarySyncService m_summary;
    SyncSnapshotRowWriter m_rows;
    std::unique_ptr<SearchRepository> m_search;
    SyncPullConflictKeeper m_conflicts;
    RemoteWinsLocalTextKeeper m_losingText;
};

} // namespace vellora
