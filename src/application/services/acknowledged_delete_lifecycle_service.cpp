/*
 * Runs the two steps of a delete rooted at a project, conversation or dialog, always inside the
 * caller's transaction. Acknowledging gathers the root's current lineage by parent id and clears
 * each member's outbox mutations, staged conflicts and sync flags through discardLocalWork. It
 * then marks the root pending delete, or deletes its metadata when the row is gone, and hands the
 * barrier to the barrier repository. Finalizing reads those barriers back and purges barred
 * dialogs, then barred conversations, then the root's subtree, merging every purge result. The
 * barriers are deleted only after all purges return.
 */
#include "application/services/acknowledged_delete_lifecycle_service.h"

#include "application/services/sync_engine_errors.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/repositories/sync_entity_rows.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Each public method calls this first, so the switches below only ever see these three types; any
// other type throws SyncEngineArgumentError naming the deletionRootEntityType argument.
void requireSupportedRoot(SyncEntityType rootType)
{
    if (rootType != SyncEntityType::project && rootType != SyncEntityType::conversation &&
        rootType != SyncEntityType::dialog)
        throw SyncEngineArgumentError(u"deletionRootEntityType"_s,
                                      AcknowledgedDeleteLifecycleService::unsupportedRootMessage);
}

// Appends in the order the ids arrive; an empty list leaves the lineage as it was.
void appendIds(std::vector<SyncEntityReference>& lineage, SyncEntityType type,
               const std::vector<QString>& ids)
{
    for (const QString& id : ids)
        lineage.push_back({type, id});
}

// The barred ids of one type, without repeats, in the order of the barriers.
QStringList barredIds(const std::vector<AcknowledgedDeleteBarrier>& barriers, SyncEntityType type,
                      const SyncEntityReference& root)
{
    QStringList ids;
    for (const AcknowledgedDeleteBarrier& barrier : barriers) {
        if (barrier.entityType != type || ids.contains(barrier.entityId))
            continue;
        // The root itself is skipped because the switch in finalizeRootInCurrentTransaction purges
        // it through its subtree purge; with root conversation c1, a conversation barrier for c1
        // is dropped here.
        if (root == SyncEntityReference{type, barrier.entityId})
            continue;
        ids.append(barrier.entityId);
    }
    return ids;
}

} // namespace

AcknowledgedDeleteLifecycleService::AcknowledgedDeleteLifecycleService(
    StoreContext context, LocalDeletePurgeService& purge)
    : m_context(context)
    , m_purge(purge)
    , m_barriers(context)
    , m_metadata(context)
    , m_outbox(context)
{}

std::vector<SyncEntityReference>
AcknowledgedDeleteLifecycleService::currentLineageInCurrentTransaction(
    const QString& rootId, SyncEntityType rootType) const
{
    requireSupportedRoot(rootType);
    sql::Connection& connection = m_context.connection();
    const auto idOf = [](const sql::Statement& row) {
        return row.text(0);
    };
    std::vector<SyncEntityReference> lineage;
    // The root is listed only while its row exists, but descendants are still looked up by parent
    // id: a conversation whose row is gone but whose dialogs remain yields just those dialogs.
    if (syncEntityRowExists(connection, rootType, rootId))
        lineage.push_back({rootType, rootId});
    switch (rootType) {
    case SyncEntityType::conversation:
        appendIds(
            lineage, SyncEntityType::dialog,
            connection.select(u"SELECT id FROM dialogs WHERE conversation_id = ?"_s, idOf, rootId));
        break;
    case SyncEntityType::project: {
        const std::vector<QString> tasks =
            connection.select(u"SELECT id FROM conversations WHERE project_id = ?"_s, idOf, rootId);
        appendIds(lineage, SyncEntityType::conversation, tasks);
        // With no conversations under the project the join can match no dialog, so the query is
        // skipped.
        if (!tasks.empty())
            appendIds(lineage, SyncEntityType::dialog,
                      connection.select(u"SELECT d.id FROM dialogs d JOIN conversations c"
                                        u" ON c.id = d.conversation_id WHERE c.project_id = ?"_s,
                                        idOf, rootId));
        break;
    }
    case SyncEntityType::dialog:
        break;
    // Guards against a type that requireSupportedRoot would already have refused.
    default:
        throw std::logic_error("Unsupported acknowledged delete root.");
    }
    return lineage;
}

std::vector<SyncEntityReference>
AcknowledgedDeleteLifecycleService::acknowledgeRootInCurrentTransaction(
    const QString& accountId, qint64 acknowledgedAt, const QString& rootId, SyncEntityType rootType,
    std::optional<qint64> resolvedRootRowVersion) const
{
    requireSupportedRoot(rootType);
    m_context.connection().requireTransaction("acknowledgeRootInCurrentTransaction");
    const std::vector<SyncEntityReference> lineage =
        currentLineageInCurrentTransaction(rootId, rootType);
    // This runs before the root's own upsert because discardLocalWork rewrites metadata without
    // the pending-delete mark; in the other order the root would lose pendingDelete.
    for (const SyncEntityReference& reference : lineage)
        discardLocalWork(reference);

    const SyncEntityReference root{rootType, rootId};
    if (std::find(lineage.begin(), lineage.end(), root) != lineage.end()) {
        const std::optional<EntitySyncMeta> metadata = m_metadata.getByEntity(rootType, rootId);
        // The stored account wins over the caller's. The row version is the resolved one when
        // given, else the stored one: resolved 42 gives 42, none with stored 17 gives 17.
        m_metadata.upsertMetadata(
            {.accountId = metadata && metadata->accountId ? metadata->accountId
                                                          : std::optional<QString>(accountId),
             .entityId = rootId,
             .entityType = rootType,
             .lastKnownServerRowVersion =
                 resolvedRootRowVersion
                     ? resolvedRootRowVersion
                     : (metadata ? metadata->lastKnownServerRowVersion : std::nullopt),
             .dirty = false,
             .pendingDelete = true});
    } else {
        // When the root row no longer exists, its metadata row is removed instead of marked.
        EntitySyncMetasTable::deleteWhere(m_context.connection(),
                                          u"entity_type = ? AND entity_id = ?"_s,
                                          toStorageName(rootType), rootId);
    }
    m_barriers.replaceForAcknowledgedDeleteInCurrentTransaction(
        accountId, acknowledgedAt, rootId, rootType, {}, resolvedRootRowVersion);
    return lineage;
}

void AcknowledgedDeleteLifecycleService::discardLocalWork(
    const SyncEntityReference& reference) const
{
    m_outbox.deleteMutationsForEntityInCurrentTransaction(reference.entityType, reference.entityId);
    ConflictStagingEntriesTable::deleteWhere(
        m_context.connection(), u"entity_type = ? AND entity_id = ?"_s,
        toStorageName(reference.entityType), reference.entityId);
    const std::optional<EntitySyncMeta> metadata =
        m_metadata.getByEntity(reference.entityType, reference.entityId);
    if (!metadata)
        return;
    // Only account, ids and last known row version are carried over, so every other field takes
    // the struct's default; entities without metadata get no row at all.
    m_metadata.upsertMetadata({.accountId = metadata->accountId,
                               .entityId = reference.entityId,
                               .entityType = reference.entityType,
                               .lastKnownServerRowVersion = metadata->lastKnownServerRowVersion});
}

LocalDeletePurgeResult AcknowledgedDeleteLifecycleService::finalizeRootInCurrentTransaction(
    const QString& accountId, const QString& rootId, SyncEntityType rootType) const
{
    requireSupportedRoot(rootType);
    m_context.connection().requireTransaction("finalizeRootInCurrentTransaction");
    // Barriers are read before any purge so the list reflects what acknowledgement recorded.
    const std::vector<AcknowledgedDeleteBarrier> barriers =
        m_barriers.listForDeletionRoot(accountId, rootId, rootType);
    const SyncEntityReference root{rootType, rootId};

    LocalDeletePurgeResult result;
    // Each barred item is purged by its own id, whether or not it still lies under the root;
    // dialogs go before conversations.
    for (const QString& dialogId : barredIds(barriers, SyncEntityType::dialog, root))
        result = result.merge(m_purge.purgeConfirmedDialogInCurrentTransaction(dialogId));
    for (const QString& conversationId : barredIds(barriers, SyncEntityType::conversation, root))
        result = result.merge(
            m_purge.purgeConfirmedConversationSubtreeInCurrentTransaction(conversationId));
    switch (rootType) {
    case SyncEntityType::project:
        result = result.merge(m_purge.purgeConfirmedProjectSubtreeInCurrentTransaction(rootId));
        break;
    case SyncEntityType::conversation:
        result =
            result.merge(m_purge.purgeConfirmedConversationSubtreeInCurrentTransaction(rootId));
        break;
    // Only dialog reaches here after requireSupportedRoot.
    default:
        result = result.merge(m_purge.purgeConfirmedDialogInCurrentTransaction(rootId));
        break;
    }
    // Barriers are removed last; if a purge throws, this call never reaches the delete.
    m_barriers.deleteForDeletionRootInCurrentTransaction(accountId, rootId, rootType);
    return result;
}

} // namespace vellora
