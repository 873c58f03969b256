/*
 * Keeps conflicts for the user to review in the conflict staging table, one row per caller-chosen
 * id. stageConflict checks the snapshots, reads any existing row to keep its first detection time,
 * then upserts the row with resolved_at cleared. A conflict met again therefore shows up as open
 * once more. markResolved sets only resolved_at, and listUnresolvedConflicts returns the rows
 * where it is still null.
 */
#include "infrastructure/repositories/conflict_staging_repository.h"

#include "core/utils/json_payload.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

ConflictStagingRepository::ConflictStagingRepository(StoreContext context)
    : m_context(context)
{}

void ConflictStagingRepository::stageConflict(const StagedConflict& conflict) const
{
    // Both checks run before the read and the write, so a snapshot that is not JSON leaves the
    // table untouched.
    validateJsonPayload(conflict.remoteSnapshotJson, remoteSnapshotLabel);
    if (conflict.localSnapshotJson)
        validateJsonPayload(*conflict.localSnapshotJson, localSnapshotLabel);

    // An existing row supplies the detection time. Staging id "a" at 100 and again at 250 keeps
    // 100, while the snapshots and kind take the new values.
    const auto existing = getById(conflict.id);
    ConflictStagingEntriesCompanion row = ConflictStagingEntriesCompanion::insert(
        conflict.id, conflict.entityType, conflict.entityId, conflict.conflictKind,
        conflict.remoteSnapshotJson, existing ? existing->detectedAt : m_context.nowMs());
    row.accountId = conflict.accountId;
    row.remoteRowVersion = conflict.remoteRowVersion;
    row.localSnapshotJson = conflict.localSnapshotJson;
    // An engaged empty value writes NULL, which reopens a conflict that had been marked resolved.
    row.resolvedAt = std::optional<qint64>();
    ConflictStagingEntriesTable::insertOnConflictUpdate(m_context.connection(), row);
}

std::vector<ConflictStagingEntry> ConflictStagingRepository::listUnresolvedConflicts() const
{
    return ConflictStagingEntriesTable::select(m_context.connection(),
                                               u"resolved_at IS NULL ORDER BY detected_at DESC"_s);
}

std::optional<ConflictStagingEntry> ConflictStagingRepository::getById(const QString& id) const
{
    return ConflictStagingEntriesTable::selectFirst(m_context.connection(), u"id = ?"_s, id);
}

void ConflictStagingRepository::markResolved(const QString& id, qint64 resolvedAt) const
{
    ConflictStagingEntriesCompanion changes;
    changes.resolvedAt = std::optional<qint64>(resolvedAt);
    ConflictStagingEntriesTable::update(m_context.connection(), changes, u"id = ?"_s, id);
}

} // namespace vellora
