/*
 * Decides whether a pulled change that is not a tombstone must be held back by an
 * acknowledged-delete barrier, and updates barrier rows as it goes. The main check looks up the
 * entity's own barrier. A barrier rooted at the entity supersedes the change only when there is no
 * pending local work and the entity is still deleted. An inherited barrier is removed when escapes
 * finds the snapshot now outside the root. With no barrier, ancestorBarrier extends one from a
 * deleted parent. All reads and writes use the caller's connection and transaction.
 */
#include "application/services/acknowledged_delete_barrier_check.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/network/sync_wire_records.h"
#include "infrastructure/repositories/sync_entity_rows.h"
#include "infrastructure/repositories/sync_snapshot_fields.h"

using namespace Qt::StringLiterals;

namespace vellora {

AcknowledgedDeleteBarrierCheck::AcknowledgedDeleteBarrierCheck(StoreContext context)
    : m_context(context)
    , m_barriers(context)
{}

std::optional<AcknowledgedDeleteBarrier>
AcknowledgedDeleteBarrierCheck::supersedingBarrierInCurrentTransaction(
    const QString& accountId, const SyncPullChange& change, SyncEntityType entityType,
    const std::optional<EntitySyncMeta>& metadata,
    const std::vector<PendingMutation>& pending) const
{
    if (change.deletedAt)
        return std::nullopt;
    sql::Connection& connection = m_context.connection();
    const auto rowExists = [&] {
        return syncEntityRowExists(connection, entityType, change.entityId);
    };
    std::optional<AcknowledgedDeleteBarrier> barrier =
        m_barriers.getForEntity(accountId, change.entityId, entityType);

    if (barrier && barrier->deletionRootEntityType == entityType &&
        barrier->deletionRootEntityId == change.entityId) {
        // New local work after the acknowledgement is the user's to keep.
        if (!pending.empty())
            return std::nullopt;
        // With metadata the pendingDelete flag decides; without it, a missing local row counts as
        // still deleted.
        const bool stillDeleted = metadata ? metadata->pendingDelete : !rowExists();
        return stillDeleted ? barrier : std::nullopt;
    }

    if (barrier) {
        // The entity's barrier comes from a root above it, so the snapshot is checked against that
        // root.
        if (escapes(change, entityType, *barrier)) {
            m_barriers.deleteTargetInCurrentTransaction(accountId, barrier->deletionRootEntityId,
                                                        barrier->deletionRootEntityType,
                                                        change.entityId, entityType);
            return std::nullopt;
        }
    } else if (const std::optional<AcknowledgedDeleteBarrier> ancestor =
                   ancestorBarrier(accountId, change, entityType)) {
        // The ancestor's acknowledgement time, root and row version are copied, with this entity
        // as the only target, and the barrier is then read back.
        m_barriers.replaceForAcknowledgedDeleteInCurrentTransaction(
            accountId, ancestor->acknowledgedAt, ancestor->deletionRootEntityId,
            ancestor->deletionRootEntityType, {{entityType, change.entityId}},
            ancestor->resolvedRootRowVersion);
        barrier = m_barriers.getForEntity(accountId, change.entityId, entityType);
    }

    // A barrier held below the root supersedes the change only when there is no metadata, no
    // pending work and no local row.
    if (barrier && !metadata && pending.empty() && !rowExists())
        return barrier;
    return std::nullopt;
}

std::optional<AcknowledgedDeleteBarrier> AcknowledgedDeleteBarrierCheck::ancestorBarrier(
    const QString& accountId, const SyncPullChange& change, SyncEntityType entityType) const
{
    const SyncSnapshotFields fields(change.snapshot);
    sql::Connection& connection = m_context.connection();
    if (entityType == SyncEntityType::conversation) {
        const std::optional<QString> projectId = fields.conversationProjectIdIfReadable();
        // A parent project that is unreadable or still present locally gives no barrier.
        if (!projectId || syncEntityRowExists(connection, SyncEntityType::project, *projectId))
            return std::nullopt;
        const auto barrier =
            m_barriers.getForEntity(accountId, *projectId, SyncEntityType::project);
        // Only a barrier rooted at the project itself counts.
        if (barrier && barrier->deletionRootEntityType == SyncEntityType::project &&
            barrier->deletionRootEntityId == *projectId)
            return barrier;
        return std::nullopt;
    }
    if (entityType == SyncEntityType::dialog) {
        const std::optional<QString> conversationId = fields.stringIfPresent("conversationId");
        if (!conversationId ||
            syncEntityRowExists(connection, SyncEntityType::conversation, *conversationId))
            return std::nullopt;
        // Any barrier on the missing conversation is returned, whatever its root. For example, a
        // conversation barred under a deleted project passes that project's barrier on to its
        // dialogs.
        return m_barriers.getForEntity(accountId, *conversationId, SyncEntityType::conversation);
    }
    return std::nullopt;
}

bool AcknowledgedDeleteBarrierCheck::escapes(const SyncPullChange& change,
                                             SyncEntityType entityType,
                                             const AcknowledgedDeleteBarrier& barrier) const
{
    const SyncSnapshotFields fields(change.snapshot);
    const QString& rootId = barrier.deletionRootEntityId;
    switch (barrier.deletionRootEntityType) {
    case SyncEntityType::conversation:
        // A dialog escapes a conversation root once its snapshot names another conversation.
        return entityType == SyncEntityType::dialog &&
               fields.requireString("conversationId") != rootId;
    case SyncEntityType::project:
        if (entityType == SyncEntityType::conversation)
            return fields.conversationProjectId() != rootId;
        if (entityType == SyncEntityType::dialog) {
            // The project is found through the local conversations table; if that conversation has
            // no row, the dialog does not escape.
            const std::optional<QString> projectId = m_context.connection().selectValue<QString>(
                u"SELECT project_id FROM conversations WHERE id = ?"_s,
                fields.requireString("conversationId"));
            return projectId && *projectId != rootId;
        }
        return false;
    default:
        return false;
    }
}

} // namespace vellora
