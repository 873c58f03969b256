/*
 * Stores and queries acknowledged-delete barriers. Each row bars one entity, keyed by account,
 * entity type and entity id, and records the deletion root it came from. Reads go straight to the
 * context's connection. The three writers first call requireTransaction, so they are meant to run
 * inside a transaction the caller has opened. Their rows then commit or roll back with the
 * caller's other changes. Entity types are written and matched by their storage names.
 */
#include "infrastructure/repositories/acknowledged_delete_barrier_repository.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/acknowledged_delete_barriers_table.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vellora {

AcknowledgedDeleteBarrierRepository::AcknowledgedDeleteBarrierRepository(StoreContext context)
    : m_context(context)
{}

std::optional<AcknowledgedDeleteBarrier>
AcknowledgedDeleteBarrierRepository::getForEntity(const QString& accountId, const QString& entityId,
                                                  SyncEntityType entityType) const
{
    // LIMIT 1 inside the where text caps the result at one row; no match gives nullopt.
    return AcknowledgedDeleteBarriersTable::selectFirst(
        m_context.connection(), u"account_id = ? AND entity_type = ? AND entity_id = ? LIMIT 1"_s,
        accountId, toStorageName(entityType), entityId);
}

std::vector<AcknowledgedDeleteBarrier> AcknowledgedDeleteBarrierRepository::listForDeletionRoot(
    const QString& accountId, const QString& rootEntityId, SyncEntityType rootEntityType) const
{
    // This also returns the root's own row, because replace stores the root as its own deletion
    // root.
    return AcknowledgedDeleteBarriersTable::select(
        m_context.connection(),
        u"account_id = ? AND deletion_root_entity_type = ? AND deletion_root_entity_id = ?"_s,
        accountId, toStorageName(rootEntityType), rootEntityId);
}

void AcknowledgedDeleteBarrierRepository::replaceForAcknowledgedDeleteInCurrentTransaction(
    const QString& accountId, qint64 acknowledgedAt, const QString& rootEntityId,
    SyncEntityType rootEntityType, const std::vector<SyncEntityReference>& descendants,
    std::optional<qint64> resolvedRootRowVersion) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("replaceForAcknowledgedDeleteInCurrentTransaction");
    // The root goes first and descendants follow in the given order, with repeats dropped. A
    // descendant equal to the root is dropped too. Example: root R with descendants [A, R, A, B]
    // gives the barred list [R, A, B].
    std::vector<SyncEntityReference> barred{{rootEntityType, rootEntityId}};
    QSet<SyncEntityReference> seen{barred.front()};
    for (const SyncEntityReference& descendant : descendants) {
        if (!seen.contains(descendant)) {
            seen.insert(descendant);
            barred.push_back(descendant);
        }
    }
    // One savepoint, so the root and its descendants are barred together or not at all.
    connection.transaction([&] {
        for (const SyncEntityReference& reference : barred) {
            // Every row carries the same root, acknowledgedAt and resolved root row version, so
            // the whole set can later be found or removed by root.
            AcknowledgedDeleteBarriersCompanion row = AcknowledgedDeleteBarriersCompanion::insert(
                accountId, reference.entityType, reference.entityId, rootEntityType, rootEntityId,
                acknowledgedAt);
            row.resolvedRootRowVersion = resolvedRootRowVersion;
            // InsertOrReplace overwrites a barrier already stored for the same entity. Repeating
            // the call for a root therefore refreshes its rows rather than failing.
            AcknowledgedDeleteBarriersTable::insert(connection, row,
                                                    table::InsertMode::InsertOrReplace);
        }
    });
}

void AcknowledgedDeleteBarrierRepository::deleteForDeletionRootInCurrentTransaction(
    const QString& accountId, const QString& rootEntityId, SyncEntityType rootEntityType) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("deleteForDeletionRootInCurrentTransaction");
    // This removes every barrier created for the root, the root's own row included.
    AcknowledgedDeleteBarriersTable::deleteWhere(
        connection,
        u"account_id = ? AND deletion_root_entity_type = ? AND deletion_root_entity_id = ?"_s,
        accountId, toStorageName(rootEntityType), rootEntityId);
}

void AcknowledgedDeleteBarrierRepository::deleteTargetInCurrentTransaction(
    const QString& accountId, const QString& rootEntityId, SyncEntityType rootEntityType,
    const QString& entityId, SyncEntityType entityType) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("deleteTargetInCurrentTransaction");
    // The root columns are part of the filter, so a barrier this entity holds under a different
    // root is left in place.
    AcknowledgedDeleteBarriersTable::deleteWhere(
        connection,
        u"account_id = ? AND deletion_root_entity_type = ? AND deletion_root_entity_id = ?"
        u" AND entity_type = ? AND entity_id = ?"_s,
        accountId, toStorageName(rootEntityType), rootEntityId, toStorageName(entityType),
        entityId);
}

} // namespace vellora
