/*
 * Keeps one sync_states row per account and changes it in two ways. upsertSyncState rewrites the
 * whole row, keeping only created_at, and writes it with an insert-or-update. The narrower methods
 * fill a companion with just the fields they mean to change and pass it to update. update first
 * creates a bare row through ensureRow if the account has none, then stamps updated_at and writes.
 * Every read and write goes through the context's connection.
 */
#include "infrastructure/repositories/sync_state_repository.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/sync_states_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

SyncStateRepository::SyncStateRepository(StoreContext context)
    : m_context(context)
{}

std::optional<SyncState> SyncStateRepository::getByAccountId(const QString& accountId) const
{
    return SyncStatesTable::selectFirst(m_context.connection(), u"account_id = ?"_s, accountId);
}

void SyncStateRepository::upsertSyncState(
    const QString& accountId, SyncBootstrapState bootstrapState,
    const std::optional<std::optional<QString>>& syncGenerationId) const
{
    const qint64 now = m_context.nowMs();
    // The existing row is read only so that created_at survives the rewrite; the first upsert for
    // an account uses the same `now` for both times.
    const auto existing = getByAccountId(accountId);
    SyncStatesCompanion row =
        SyncStatesCompanion::insert(accountId, existing ? existing->createdAt : now, now);
    // These fields are assigned an empty value rather than left unset, so the reset writes them as
    // empty. The row starts again from commit 0 with no watermark, success times or back-off.
    row.lastAppliedCommitId = std::optional<qint64>(0);
    row.currentPullWatermarkCommitId = std::optional<qint64>();
    row.lastSuccessfulPushAt = std::optional<qint64>();
    row.lastSuccessfulPullAt = std::optional<qint64>();
    row.backoffUntil = std::optional<qint64>();
    row.bootstrapState = bootstrapState;
    row.syncGenerationId = syncGenerationId;
    // Insert-or-update lets the same call create the row for a new account or overwrite an
    // existing one.
    SyncStatesTable::insertOnConflictUpdate(m_context.connection(), row);
}

void SyncStateRepository::updateCursor(const QString& accountId,
                                       std::optional<qint64> watermarkCommitId,
                                       std::optional<qint64> lastAppliedCommitId) const
{
    SyncStatesCompanion changes;
    changes.currentPullWatermarkCommitId = watermarkCommitId;
    changes.lastAppliedCommitId = lastAppliedCommitId;
    update(accountId, changes);
}

void SyncStateRepository::updatePullSuccess(const QString& accountId,
                                            std::optional<qint64> lastAppliedCommitId,
                                            qint64 succeededAt) const
{
    SyncStatesCompanion changes;
    changes.lastAppliedCommitId = lastAppliedCommitId;
    // A finished pass leaves no partial watermark behind; a later updateCursor sets it again while
    // the next pass runs.
    changes.currentPullWatermarkCommitId = std::optional<qint64>();
    changes.lastSuccessfulPullAt = succeededAt;
    update(accountId, changes);
}

void SyncStateRepository::updateBootstrapState(const QString& accountId) const
{
    SyncStatesCompanion changes;
    changes.bootstrapState = SyncBootstrapState::ready;
    update(accountId, changes);
}

void SyncStateRepository::ensureRow(const QString& accountId) const
{
    // Inserts only when missing, with both times set to now and every other column at its default.
    if (getByAccountId(accountId))
        return;
    const qint64 now = m_context.nowMs();
    SyncStatesTable::insert(m_context.connection(),
                            SyncStatesCompanion::insert(accountId, now, now));
}

void SyncStateRepository::update(const QString& accountId, SyncStatesCompanion changes) const
{
    // Without this, an update for an account that has no row would match nothing and the change
    // would be lost.
    ensureRow(accountId);
    changes.updatedAt = m_context.nowMs();
    SyncStatesTable::update(m_context.connection(), changes, u"account_id = ?"_s, accountId);
}

} // namespace vellora
