/*
 * Keeps conflict-fork jobs keyed by a dedupe key. ensurePendingJob returns the job already stored
 * for a key, or inserts a pending one and reads it back. markCompleted records the forked
 * conversation and sets the completed status on the job with that key.
 */
#include "infrastructure/repositories/conflict_fork_job_repository.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conflict_fork_jobs_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

ConflictForkJobRepository::ConflictForkJobRepository(StoreContext context)
    : m_context(context)
{}

std::optional<ConflictForkJob>
ConflictForkJobRepository::getByDedupeKey(const QString& dedupeKey) const
{
    return ConflictForkJobsTable::selectFirst(m_context.connection(), u"dedupe_key = ?"_s,
                                              dedupeKey);
}

ConflictForkJob
ConflictForkJobRepository::ensurePendingJob(const ConflictForkJobRequest& request) const
{
    // An existing job is returned whatever its status, even completed, and the rest of the request
    // is ignored.
    if (auto existing = getByDedupeKey(request.dedupeKey))
        return *existing;
    // The same time is passed twice, for both timestamp arguments, so a new job starts with equal
    // values.
    const qint64 now = m_context.nowMs();
    ConflictForkJobsCompanion row = ConflictForkJobsCompanion::insert(
        request.dedupeKey, request.accountId, request.originalConversationId,
        request.sourceDeviceId, request.conflictKind, now, now);
    row.sourceDeviceName = request.sourceDeviceName;
    row.remoteRowVersion = request.remoteRowVersion;
    row.remoteCommitId = request.remoteCommitId;
    row.status = ConflictForkJobStatus::pending;
    ConflictForkJobsTable::insert(m_context.connection(), row);
    // The row is read back so the caller gets the job as the table holds it, not the companion
    // that was built here.
    return *getByDedupeKey(request.dedupeKey);
}

void ConflictForkJobRepository::markCompleted(const QString& dedupeKey,
                                              const QString& forkedConversationId) const
{
    // Only forkedConversationId, status and updatedAt are set. The prior status is not checked,
    // and a key with no row matches nothing.
    ConflictForkJobsCompanion changes;
    changes.forkedConversationId = std::optional<QString>(forkedConversationId);
    changes.status = ConflictForkJobStatus::completed;
    changes.updatedAt = m_context.nowMs();
    ConflictForkJobsTable::update(m_context.connection(), changes, u"dedupe_key = ?"_s, dedupeKey);
}

} // namespace vellora
