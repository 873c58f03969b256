/*
 * Applies one change pulled from the server, either a snapshot or a tombstone of a project,
 * conversation, dialog or snippet, to the local database and reports what came of it. applyChange
 * opens a transaction around applyChangeInCurrentTransaction and deletes attachment files after
 * the commit. applyChangeInCurrentTransaction reads the entity's sync metadata and outbox entries
 * once into a LocalState. It then drops unsupported, barred, orphaned or stale changes and routes
 * the rest to applySnapshot or applyTombstoneOnNormalRoute. Those branches write rows and clean
 * metadata, let the server win for projects and snippets, fork or stage conflicts for
 * conversations and dialogs, or purge or acknowledge deletes through the lifecycle service. Every
 * repository shares one StoreContext, and each method except applyChange assumes the caller's
 * transaction is already open.
 */
#include "application/services/canonical_sync_snapshot_applier.h"

#include "application/services/sync_engine_errors.h"
#include "core/logging/app_logger.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/sync_entity_rows.h"
#include "infrastructure/repositories/sync_snapshot_fields.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

// Each shared constant wraps one disposition, so callers compare results with the defaulted
// operator== against these names.
const SyncPullApplyResult SyncPullApplyResult::applied{SyncPullApplyDisposition::applied};
const SyncPullApplyResult SyncPullApplyResult::stagedConflict{
    SyncPullApplyDisposition::stagedConflict};
const SyncPullApplyResult SyncPullApplyResult::skippedStale{SyncPullApplyDisposition::skippedStale};
const SyncPullApplyResult SyncPullApplyResult::skippedUnsupported{
    SyncPullApplyDisposition::skippedUnsupported};

namespace {

// Reason codes stored with a staged conflict: the first is used when a snapshot meets local edits,
// the second when a tombstone does.
const QString remoteChangeWhileLocalDirty = u"remote_change_while_local_dirty"_s;
const QString remoteDeletedWhileLocalDirty = u"remote_deleted_while_local_dirty"_s;

// Only these four types are applied; any other type, and a change whose type did not parse at all,
// ends as skippedUnsupported.
bool isSupported(SyncEntityType type)
{
    return type == SyncEntityType::project || type == SyncEntityType::conversation ||
           type == SyncEntityType::dialog || type == SyncEntityType::snippet;
}

// The types whose deletes have a hierarchy.
bool isTreeType(SyncEntityType type)
{
    // Snippets are left out, so a snippet tombstone deletes its row directly in applyTombstone
    // instead of going through the lifecycle service's root finalisation.
    return type == SyncEntityType::project || type == SyncEntityType::conversation ||
           type == SyncEntityType::dialog;
}

// These two types take the remote-wins path, where the server's version overwrites local edits
// instead of producing a conflict copy.
bool isProjectOrSnippet(SyncEntityType type)
{
    return type == SyncEntityType::project || type == SyncEntityType::snippet;
}

// Every status except failed counts as active, so an outbox holding only failed entries does not
// trigger the same-device reconcile in applySnapshot.
bool isActive(PendingMutationStatus status)
{
    return status != PendingMutationStatus::failed;
}

// Guards the public project/snippet entry points: a change with no type, or with a conversation or
// dialog type, throws SyncEngineArgumentError instead of being applied.
SyncEntityType requireProjectOrSnippet(const SyncPullChange& change)
{
    if (!change.entityType || !isProjectOrSnippet(*change.entityType))
        throw SyncEngineArgumentError(u"change.entityType"_s,
                                      CanonicalSyncSnapshotApplier::remoteWinsTypeMessage);
    return *change.entityType;
}

// A prompt, task or project is "dirty" below when one of its prompts (or tasks) has unsent
// work other than a delete.
const std::vector<QString> dirtyDialogsOfConversation{
    u"SELECT 1 FROM dialogs d JOIN entity_sync_meta m ON m.entity_type = 'dialog'"
    u" AND m.entity_id = d.id WHERE d.conversation_id = ? AND m.dirty = 1"
    u" AND m.pending_delete = 0 LIMIT 1"_s,
    u"SELECT 1 FROM dialogs d JOIN pending_mutations p ON p.entity_type = 'dialog'"
    u" AND p.entity_id = d.id WHERE d.conversation_id = ? AND p.operation <> 'deleteEntity'"
    u" LIMIT 1"_s,
};
// Four probes for work left under a project: dirty conversation metadata, dirty dialog metadata
// reached through conversations, and queued non-delete mutations of either. Children marked
// pending_delete are ignored by the metadata probes, while the outbox probes do not filter on
// status.
const std::vector<QString> dirtyDescendantsOfProject{
    u"SELECT 1 FROM conversations c JOIN entity_sync_meta m ON m.entity_type = 'conversation'"
    u" AND m.entity_id = c.id WHERE c.project_id = ? AND m.dirty = 1 AND m.pending_delete = 0"
    u" LIMIT 1"_s,
    u"SELECT 1 FROM dialogs d JOIN conversations c ON c.id = d.conversation_id"
    u" JOIN entity_sync_meta m ON m.entity_type = 'dialog' AND m.entity_id = d.id"
    u" WHERE c.project_id = ? AND m.dirty = 1 AND m.pending_delete = 0 LIMIT 1"_s,
    u"SELECT 1 FROM conversations c JOIN pending_mutations p ON p.entity_type = 'conversation'"
    u" AND p.entity_id = c.id WHERE c.project_id = ? AND p.operation <> 'deleteEntity'"
    u" LIMIT 1"_s,
    u"SELECT 1 FROM dialogs d JOIN conversations c ON c.id = d.conversation_id"
    u" JOIN pending_mutations p ON p.entity_type = 'dialog' AND p.entity_id = d.id"
    u" WHERE c.project_id = ? AND p.operation <> 'deleteEntity' LIMIT 1"_s,
};

} // namespace

// Every repository is built on the same context. The row writer gets a callback that refreshes a
// conversation's summary through m_summary, which is declared before m_rows and so is already
// constructed when its address is captured. m_losingText likewise relies on m_conflicts being
// declared earlier.
CanonicalSyncSnapshotApplier::CanonicalSyncSnapshotApplier(StoreContext context,
                                                           LocalDeletePurgeService& purge,
                                                           const IdGenerator& idGenerator,
                                                           AppLogger& logger)
    : m_context(context)
    , m_purge(purge)
    , m_logger(logger)
    , m_metadata(context)
    , m_barriers(context)
    , m_outbox(context)
    , m_lifecycle(context, purge)
    , m_barrierCheck(context)
    , m_summary(context.database(), context.connection())
    , m_rows(context,
             [summary = &m_summary](const QString& id) { summary->syncForConversation(id); })
    , m_search(std::make_unique<SearchRepository>(context.connection()))
    , m_conflicts(context, idGenerator)
    , m_losingText(context, idGenerator, logger, m_conflicts)
{}

// Defined here instead of the header because SearchRepository is only forward-declared there, and
// unique_ptr needs the complete type to destroy it.
CanonicalSyncSnapshotApplier::~CanonicalSyncSnapshotApplier() = default;

// Passes an empty purge handler, so individual purge results are not reported to the caller; only
// the returned disposition is.
SyncPullApplyResult
CanonicalSyncSnapshotApplier::applyChange(const QString& accountId, const SyncPullChange& change,
                                          const SyncApplyingDevice& device,
                                          const std::function<void()>& alongside) const
{
    // Deciding the change, lifting barriers and running alongside all share this one transaction,
    // in that order, so a cursor moved by alongside commits only together with the change.
    const SyncPullApplyResult result = m_context.connection().transaction([&] {
        const SyncPullApplyResult decided =
            applyChangeInCurrentTransaction(accountId, change, {}, device);
        // Depends only on the change being a tree-type tombstone, not on the decided result, so
        // barriers are lifted even when the tombstone was skipped as stale or staged as a
        // conflict.
        if (change.deletedAt && change.entityType && isTreeType(*change.entityType))
            m_barriers.deleteForDeletionRootInCurrentTransaction(accountId, change.entityId,
                                                                 *change.entityType);
        if (alongside)
            alongside();
        return decided;
    });
    // Runs after the transaction call returns, so files are removed only once the purge has
    // committed; if that call throws, this line is not reached.
    m_purge.cleanupAttachmentFiles();
    return result;
}

// Checks run in a fixed order: supported type, then acknowledged-delete barrier and missing-parent
// cases for snapshots, then tree deletes already done locally, then the row-version staleness
// test, and finally the route to snapshot or tombstone handling.
SyncPullApplyResult CanonicalSyncSnapshotApplier::applyChangeInCurrentTransaction(
    const QString& accountId, const SyncPullChange& change, const PurgeResultHandler& onPurge,
    const SyncApplyingDevice& device, SyncTombstoneHandling tombstones) const
{
    // Every write below assumes an open transaction; this call stops the method from being used
    // outside one.
    m_context.connection().requireTransaction("applyChangeInCurrentTransaction");
    // The raw entityTypeText is logged because entityType may be empty when the server sent a type
    // this build does not know.
    if (!change.entityType || !isSupported(*change.entityType)) {
        m_logger.warning(u"sync pull skipped unsupported entity type"_s, LogCategory::sync,
                         {{u"entityType"_s, change.entityTypeText},
                          {u"entityId"_s, change.entityId},
                          {u"operation"_s, change.operation},
                          {u"commitId"_s, change.commitId},
                          {u"rowVersion"_s, change.rowVersion},
                          {u"isDeleted"_s, change.deletedAt.has_value()}});
        return SyncPullApplyResult::skippedUnsupported;
    }
    const SyncEntityType type = *change.entityType;
    // Read once and handed down to every branch; anything a branch later changes in the outbox, it
    // must read again itself, as reconcileSameDeviceAncestor does.
    const LocalState local{m_metadata.getByEntity(type, change.entityId),
                           m_outbox.listForEntity(type, change.entityId)};
    const bool isDelete = change.deletedAt.has_value();
    // Tells this device's own changes, echoed back by the server, apart from changes made on other
    // devices.
    const bool fromThisDevice = change.comesFromDevice(device.id);

    // Only snapshots are tested against barriers; a tombstone is what ends a barrier, so it must
    // never be blocked by one.
    if (!isDelete) {
        if (const std::optional<AcknowledgedDeleteBarrier> barrier =
                m_barrierCheck.supersedingBarrierInCurrentTransaction(
                    accountId, change, type, local.metadata, local.pending)) {
            m_logger.warning(u"sync pull skipped snapshot superseded by acknowledged delete"_s,
                             LogCategory::sync,
                             {{u"entityType"_s, type},
                              {u"entityId"_s, change.entityId},
                              {u"operation"_s, change.operation},
                              {u"commitId"_s, change.commitId},
                              {u"rowVersion"_s, change.rowVersion},
                              {u"originClientDeviceId"_s, change.originClientDeviceId},
                              {u"deletionRootEntityType"_s, barrier->deletionRootEntityType},
                              {u"deletionRootEntityId"_s, barrier->deletionRootEntityId},
                              {u"resolvedRootRowVersion"_s, barrier->resolvedRootRowVersion},
                              {u"acknowledgedAt"_s, barrier->acknowledgedAt}});
            return SyncPullApplyResult::skippedStale;
        }
        // This device's own prompt after it purged the task here: nothing to bring back.
        if (type == SyncEntityType::dialog && fromThisDevice && !local.metadata &&
            local.pending.empty() &&
            !syncEntityRowExists(m_context.connection(), type, change.entityId)) {
            const QString conversationId =
                SyncSnapshotFields(change.snapshot).requireString("conversationId");
            // Reached only when this device has no metadata, no outbox entry and no row for the
            // dialog; only then is a missing parent task taken to mean it was purged here.
            if (isMissingTask(conversationId)) {
                m_logger.warning(
                    u"sync pull applied legacy same-device recovery for dialog snapshot after"
                    u" parent purge"_s,
                    LogCategory::sync,
                    {{u"entityId"_s, change.entityId},
                     {u"conversationId"_s, conversationId},
                     {u"operation"_s, change.operation},
                     {u"commitId"_s, change.commitId},
                     {u"rowVersion"_s, change.rowVersion},
                     {u"originClientDeviceId"_s, change.originClientDeviceId}});
                return SyncPullApplyResult::skippedStale;
            }
        }
    }

    // Only tree types count. Either the metadata flag or any queued deleteEntity mutation,
    // whatever its status, marks the entity as deleted here but not yet acknowledged.
    const bool hasPendingLocalDelete =
        isTreeType(type) &&
        ((local.metadata && local.metadata->pendingDelete) ||
         std::any_of(local.pending.begin(), local.pending.end(), [](const PendingMutation& entry) {
             return entry.operation == PendingMutationOperation::deleteEntity;
         }));

    // A delete of what is gone here, or what the user deleted here too, finishes the delete
    // whatever row version it carries.
    if (isDelete && isTreeType(type) &&
        (hasPendingLocalDelete ||
         !syncEntityRowExists(m_context.connection(), type, change.entityId))) {
        // The push path only records the acknowledgement and keeps the barrier; the pull path
        // finalises the root and purges its subtree now.
        if (tombstones == SyncTombstoneHandling::recordBarrierUntilPullTombstone) {
            acknowledge(accountId, change, type);
        } else {
            const LocalDeletePurgeResult purged =
                m_lifecycle.finalizeRootInCurrentTransaction(accountId, change.entityId, type);
            if (onPurge)
                onPurge(purged);
        }
        // Returns before the staleness test below, so such a delete completes even when its row
        // version is not newer than the last one seen.
        return SyncPullApplyResult::applied;
    }

    // A version equal to the stored one also counts as stale: with stored 7, an incoming 7 is
    // skipped and an incoming 8 goes on.
    if (local.metadata && local.metadata->lastKnownServerRowVersion &&
        *local.metadata->lastKnownServerRowVersion >= change.rowVersion)
        return SyncPullApplyResult::skippedStale;

    if (!isDelete)
        return applySnapshot(accountId, change, type, local, hasPendingLocalDelete, fromThisDevice,
                             device, onPurge);
    return applyTombstoneOnNormalRoute(accountId, change, type, local, device, onPurge, tombstones);
}

SyncPullApplyResult CanonicalSyncSnapshotApplier::applySnapshot(
    const QString& accountId, const SyncPullChange& change, SyncEntityType type,
    const LocalState& local, bool hasPendingLocalDelete, bool fromThisDevice,
    const SyncApplyingDevice& device, const PurgeResultHandler& onPurge) const
{
    // Only non-failed outbox entries count as work still in flight.
    const bool hasActiveWork =
        std::any_of(local.pending.begin(), local.pending.end(),
                    [](const PendingMutation& entry) { return isActive(entry.status); });
    // The server echoed this device's own change while later edits are still queued, so the rows
    // are left as they are and only versions and bookkeeping move forward.
    if (hasActiveWork && fromThisDevice) {
        reconcileSameDeviceAncestor(accountId, change, type, local);
        return SyncPullApplyResult::applied;
    }

    // A prompt cannot be written into a task that is not here (purged, its barriers gone): the
    // change would fail at the foreign key at every later pull.
    if (type == SyncEntityType::dialog) {
        const QString conversationId =
            SyncSnapshotFields(change.snapshot).requireString("conversationId");
        // This runs after the same-device return above, so an echo with queued work is never
        // dropped here even when its task is missing.
        if (isMissingTask(conversationId)) {
            m_logger.warning(u"sync pull skipped snapshot whose task is missing locally"_s,
                             LogCategory::sync,
                             {{u"entityId"_s, change.entityId},
                              {u"conversationId"_s, conversationId},
                              {u"commitId"_s, change.commitId},
                              {u"rowVersion"_s, change.rowVersion},
                              {u"originClientDeviceId"_s, change.originClientDeviceId}});
            return SyncPullApplyResult::skippedStale;
        }
    }

    // Likewise a task whose project is gone here: it went with the project's subtree on every
    // library that held it then, and must not outlive it on one that holds it now. One that is
    // here goes as if the server had deleted it, its work not yet sent kept as it would be then.
    if (type == SyncEntityType::conversation && isInMissingProject(change)) {
        m_logger.warning(
            u"sync pull dropped task snapshot whose project is missing locally"_s,
            LogCategory::sync,
            {{u"entityId"_s, change.entityId},
             {u"projectId"_s, SyncSnapshotFields(change.snapshot).conversationProjectId()},
             {u"commitId"_s, change.commitId},
             {u"rowVersion"_s, change.rowVersion},
             {u"originClientDeviceId"_s, change.originClientDeviceId}});
        // With no local row there is nothing to drop, so the snapshot is simply ignored.
        if (!syncEntityRowExists(m_context.connection(), type, change.entityId))
            return SyncPullApplyResult::skippedStale;
        // Builds a tombstone from the snapshot, dated at its commit time and keeping its row
        // version, and always purges it whatever handling the caller asked for.
        SyncPullChange tombstone = change;
        tombstone.deletedAt = change.committedAt;
        return applyTombstoneOnNormalRoute(accountId, tombstone, type, local, device, onPurge,
                                           SyncTombstoneHandling::purge);
    }

    if (hasPendingLocalDelete) {
        // Another device changed what was deleted here before the delete went out: it stays.
        m_outbox.deleteMutationsForEntityInCurrentTransaction(type, change.entityId);
        // The outbox entries, the pending delete among them, are removed first, then the snapshot
        // restores the row and the metadata is written with the delete flag cleared.
        m_rows.applySnapshot(type, change.entityId, change.snapshot);
        writeCleanMetadata(accountId, type, change, false);
        return SyncPullApplyResult::applied;
    }

    // Local edits exist. Projects and snippets let the server win, while conversations and dialogs
    // are forked into a copy; only when forking fails is a conflict staged and the row left
    // untouched.
    if ((local.metadata && local.metadata->dirty) || !local.pending.empty()) {
        if (isProjectOrSnippet(type))
            return applyProjectSnippetRemoteWinsInCurrentTransaction(
                accountId, change, onPurge, device, SyncTombstoneHandling::purge);
        if (!m_conflicts.forkDirtyLocalVersionInCurrentTransaction(accountId, change, device.id,
                                                                   device.displayName)) {
            m_conflicts.stageConflictInCurrentTransaction(
                accountId, change, remoteChangeWhileLocalDirty, ConflictKind::staleWrite, type,
                local.metadata, local.pending);
            return SyncPullApplyResult::stagedConflict;
        }
    }

    // Reached when nothing is dirty, or after a successful fork: the server's version overwrites
    // the row and the metadata is reset.
    m_rows.applySnapshot(type, change.entityId, change.snapshot);
    writeCleanMetadata(accountId, type, change, false);
    return SyncPullApplyResult::applied;
}

// Used for tombstones that reach the normal route, and for the synthetic tombstone of a task whose
// project is missing.
SyncPullApplyResult CanonicalSyncSnapshotApplier::applyTombstoneOnNormalRoute(
    const QString& accountId, const SyncPullChange& change, SyncEntityType type,
    const LocalState& local, const SyncApplyingDevice& device, const PurgeResultHandler& onPurge,
    SyncTombstoneHandling tombstones) const
{
    // Local work exists on the entity or below it. A project's tasks with unsent work are forked
    // first, then projects and snippets let the server win, while conversations and dialogs fork
    // or stage a remoteDeleted conflict.
    if (hasUnsafeLocalDeleteState(type, change.entityId, local)) {
        if (type == SyncEntityType::project)
            keepUnsentWorkOfDeletedProjectInCurrentTransaction(accountId, change, device);
        if (isProjectOrSnippet(type))
            return applyProjectSnippetRemoteWinsInCurrentTransaction(accountId, change, onPurge,
                                                                     device, tombstones);
        if (!m_conflicts.forkDirtyLocalVersionInCurrentTransaction(accountId, change, device.id,
                                                                   device.displayName)) {
            m_conflicts.stageConflictInCurrentTransaction(
                accountId, change, remoteDeletedWhileLocalDirty, ConflictKind::remoteDeleted, type,
                local.metadata, local.pending);
            return SyncPullApplyResult::stagedConflict;
        }
    }

    // In barrier mode no rows are removed and no metadata is written; the acknowledgement alone
    // bars the entity until the pull brings the tombstone.
    if (tombstones == SyncTombstoneHandling::recordBarrierUntilPullTombstone) {
        acknowledge(accountId, change, type);
        return SyncPullApplyResult::applied;
    }
    const LocalDeletePurgeResult purged = applyTombstone(accountId, type, change.entityId);
    if (onPurge)
        onPurge(purged);
    // Only snippets get metadata written here, with the delete flag set; tree types are left to
    // the lifecycle service's finalisation.
    if (type == SyncEntityType::snippet)
        writeCleanMetadata(accountId, type, change, true);
    return SyncPullApplyResult::applied;
}

// Reads the metadata again instead of taking a LocalState, because it is also called directly from
// outside; the same staleness rule applies, so an equal or older row version returns skippedStale.
SyncPullApplyResult CanonicalSyncSnapshotApplier::applyProjectSnippetRemoteWinsInCurrentTransaction(
    const QString& accountId, const SyncPullChange& change, const PurgeResultHandler& onPurge,
    const SyncApplyingDevice& device, SyncTombstoneHandling tombstones) const
{
    const SyncEntityType type = requireProjectOrSnippet(change);
    const std::optional<EntitySyncMeta> metadata = m_metadata.getByEntity(type, change.entityId);
    if (metadata && metadata->lastKnownServerRowVersion &&
        *metadata->lastKnownServerRowVersion >= change.rowVersion)
        return SyncPullApplyResult::skippedStale;

    // Runs before the overwrite, while the local text is still in the row. The alert id is formed
    // as "pull-", the staleWrite storage name, ':', the type's storage name, ':' and the entity
    // id.
    keepLosingLocalTextInCurrentTransaction(accountId, change, device,
                                            u"pull-"_s + toStorageName(ConflictKind::staleWrite) +
                                                u':' + toStorageName(type) + u':' +
                                                change.entityId);

    applyProjectSnippetCanonicalSnapshotInCurrentTransaction(accountId, change, onPurge,
                                                             tombstones);
    const bool isDelete = change.deletedAt.has_value();
    // A project's delete leaves its bookkeeping to the purge or the acknowledgement.
    if (!(isDelete && type == SyncEntityType::project)) {
        // Drops all queued outbox work for the entity and writes metadata with only account, id,
        // type, row version and delete flag set.
        m_outbox.deleteMutationsForEntityInCurrentTransaction(type, change.entityId);
        writeCleanMetadata(accountId, type, change, isDelete);
    }
    return SyncPullApplyResult::applied;
}

void CanonicalSyncSnapshotApplier::keepLosingLocalTextInCurrentTransaction(
    const QString& accountId, const SyncPullChange& written, const SyncApplyingDevice& device,
    const QString& alertId) const
{
    // Rejects any change that is not a project or snippet before delegating.
    requireProjectOrSnippet(written);
    m_losingText.keepLosingLocalTextInCurrentTransaction(accountId, written, device.id,
                                                         device.displayName, alertId);
}

void CanonicalSyncSnapshotApplier::keepUnsentWorkOfDeletedProjectInCurrentTransaction(
    const QString& accountId, const SyncPullChange& change, const SyncApplyingDevice& device) const
{
    // Does nothing for snapshots or for other types, so callers may invoke it on any change.
    if (change.entityType != SyncEntityType::project || !change.deletedAt)
        return;
    m_conflicts.forkDirtyTasksOfDeletedProjectInCurrentTransaction(accountId, change, device.id,
                                                                   device.displayName);
}

// Barrier mode holds only project tombstones back; a snippet tombstone is deleted at once in
// either mode.
void CanonicalSyncSnapshotApplier::applyProjectSnippetCanonicalSnapshotInCurrentTransaction(
    const QString& accountId, const SyncPullChange& change, const PurgeResultHandler& onPurge,
    SyncTombstoneHandling tombstones) const
{
    const SyncEntityType type = requireProjectOrSnippet(change);
    if (!change.deletedAt) {
        m_rows.applySnapshot(type, change.entityId, change.snapshot);
        return;
    }
    if (type == SyncEntityType::project &&
        tombstones == SyncTombstoneHandling::recordBarrierUntilPullTombstone) {
        acknowledge(accountId, change, type);
        return;
    }
    const LocalDeletePurgeResult purged = applyTombstone(accountId, type, change.entityId);
    if (onPurge)
        onPurge(purged);
}

// Tree types return the lifecycle service's purge result. A snippet loses its row and then has its
// search index entry resynced, so the index no longer finds it; any other type is untouched, and
// both cases return an empty result.
LocalDeletePurgeResult CanonicalSyncSnapshotApplier::applyTombstone(const QString& accountId,
                                                                    SyncEntityType type,
                                                                    const QString& entityId) const
{
    if (isTreeType(type))
        return m_lifecycle.finalizeRootInCurrentTransaction(accountId, entityId, type);
    if (type == SyncEntityType::snippet) {
        SnippetsTable::deleteWhere(m_context.connection(), u"id = ?"_s, entityId);
        m_search->syncSnippetIndex(entityId);
    }
    return {};
}

// The barrier is keyed by the change's commit time and row version, which later pulls compare
// against.
void CanonicalSyncSnapshotApplier::acknowledge(const QString& accountId,
                                               const SyncPullChange& change,
                                               SyncEntityType type) const
{
    m_lifecycle.acknowledgeRootInCurrentTransaction(accountId, change.committedAt, change.entityId,
                                                    type, change.rowVersion);
}

// Moves queued guarded mutations that were never attempted onto the new server row version, then
// lists the outbox again because rebasing may have changed it. Metadata keeps its account and
// delete flag, stays dirty if it was dirty or anything remains, and records the last remaining
// mutation: with m1 and m2 left, the id is m2.
void CanonicalSyncSnapshotApplier::reconcileSameDeviceAncestor(const QString& accountId,
                                                               const SyncPullChange& change,
                                                               SyncEntityType type,
                                                               const LocalState& local) const
{
    m_outbox.rebaseUnattemptedGuardedMutationsForEntityInCurrentTransaction(change.rowVersion,
                                                                            change.entityId, type);
    const std::vector<PendingMutation> remaining = m_outbox.listForEntity(type, change.entityId);
    const std::optional<EntitySyncMeta>& metadata = local.metadata;
    m_metadata.upsertMetadata(
        {.accountId = metadata && metadata->accountId ? metadata->accountId
                                                      : std::optional<QString>(accountId),
         .entityId = change.entityId,
         .entityType = type,
         .lastKnownServerRowVersion = change.rowVersion,
         .dirty = (metadata && metadata->dirty) || !remaining.empty(),
         .lastQueuedMutationId = !remaining.empty()
                                     ? std::optional<QString>(remaining.back().clientMutationId)
                                     : (metadata ? metadata->lastQueuedMutationId : std::nullopt),
         .pendingDelete = metadata && metadata->pendingDelete});
}

// Keeps a stored account id and otherwise takes the caller's. Dirty and lastQueuedMutationId are
// not set, so they take EntitySyncMeta's default values and any earlier values are overwritten.
void CanonicalSyncSnapshotApplier::writeCleanMetadata(const QString& accountId, SyncEntityType type,
                                                      const SyncPullChange& change,
                                                      bool pendingDelete) const
{
    const std::optional<EntitySyncMeta> metadata = m_metadata.getByEntity(type, change.entityId);
    m_metadata.upsertMetadata({.accountId = metadata && metadata->accountId
                                                ? metadata->accountId
                                                : std::optional<QString>(accountId),
                               .entityId = change.entityId,
                               .entityType = type,
                               .lastKnownServerRowVersion = change.rowVersion,
                               .pendingDelete = pendingDelete});
}

// The entity's own dirty flag or outbox entries decide first for any type. Conversations also
// check their dialogs, and projects check their conversations and dialogs; dialogs and snippets
// look only at their own state.
bool CanonicalSyncSnapshotApplier::hasUnsafeLocalDeleteState(SyncEntityType type,
                                                             const QString& entityId,
                                                             const LocalState& local) const
{
    if ((local.metadata && local.metadata->dirty) || !local.pending.empty())
        return true;
    if (type == SyncEntityType::conversation)
        return anyHit(dirtyDialogsOfConversation, entityId);
    if (type == SyncEntityType::project)
        return anyHit(dirtyDescendantsOfProject, entityId);
    return false;
}

// Binds the same id to each query and stops at the first query that returns a row.
bool CanonicalSyncSnapshotApplier::anyHit(const std::vector<QString>& queries,
                                          const QString& id) const
{
    return std::any_of(queries.begin(), queries.end(), [&](const QString& query) {
        return m_context.connection().selectValue<qint64>(query, id).has_value();
    });
}

// The default project always counts as present, even without a row check, so its tasks are never
// dropped as orphans.
bool CanonicalSyncSnapshotApplier::isInMissingProject(const SyncPullChange& change) const
{
    const QString projectId = SyncSnapshotFields(change.snapshot).conversationProjectId();
    return projectId != defaultProjectRowId() &&
           !syncEntityRowExists(m_context.connection(), SyncEntityType::project, projectId);
}

// True when no conversation row with this id exists locally.
bool CanonicalSyncSnapshotApplier::isMissingTask(const QString& conversationId) const
{
    return !syncEntityRowExists(m_context.connection(), SyncEntityType::conversation,
                                conversationId);
}

} // namespace vellora
