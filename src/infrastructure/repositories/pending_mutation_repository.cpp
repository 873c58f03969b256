/*
 * Keeps the outbox of pending mutations in the pending_mutations table and moves entries through
 * their statuses. Entries are enqueued with a sequence from a counter row and claimed in sequence
 * order for sending, which sets processing and raises the attempt count. They are then completed
 * and deleted, retried, released, failed, requeued or dropped. An entry naming
 * dependency_mutation_id stays blocked, unclaimable, until that entry completes or is dropped.
 * Rows whose enumeration columns cannot be mapped are collected as unreadable, and the claim and
 * unblock paths mark them failed.
 */
#include "infrastructure/repositories/pending_mutation_repository.h"

#include "core/logging/app_logger.h"
#include "core/utils/json_payload.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/sync_local_counters_table.h"
#include "infrastructure/repositories/sql_lists.h"

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Ready means no dependency, and either queued or retry-scheduled with the retry time reached (any
// time when the first parameter, the ignore flag, is true), or processing with updated_at at or
// before the stale cutoff, a claim whose lease ran out. Parameters bind in order: ignore flag,
// now, cutoff, limit.
const QString readyWhere = u"dependency_mutation_id IS NULL"
                           u" AND ((status IN ('queued', 'retryScheduled')"
                           u"       AND (? OR retry_after_at IS NULL OR retry_after_at <= ?))"
                           u"      OR (status = 'processing' AND updated_at <= ?))"
                           u" ORDER BY local_enqueue_seq ASC LIMIT ?"_s;

// Dependents of one entry in a given status, oldest first; every caller here passes blocked.
const QString dependentsWhere =
    u"dependency_mutation_id = ? AND status = ? ORDER BY local_enqueue_seq ASC"_s;

// One summary row over the entries that have not failed. An aggregate without GROUP BY returns
// exactly one row even on an empty table, which readActivity relies on when it dereferences.
// COALESCE turns empty sums into 0, while MAX and MIN stay NULL and are read as empty optionals.
const QString activitySql =
    u"SELECT COUNT(*) AS pending_count,"
    u" MAX(local_enqueue_seq) AS highest_local_enqueue_seq,"
    u" COALESCE(SUM(CASE WHEN status = 'queued' AND dependency_mutation_id IS NULL"
    u" THEN 1 ELSE 0 END), 0) AS unblocked_queued_count,"
    u" COALESCE(SUM(CASE WHEN status = 'retryScheduled' AND dependency_mutation_id IS NULL"
    u" THEN 1 ELSE 0 END), 0) AS unblocked_retry_scheduled_count,"
    u" COALESCE(SUM(CASE WHEN status = 'retryScheduled' AND dependency_mutation_id IS NULL"
    u" AND retry_after_at IS NULL THEN 1 ELSE 0 END), 0)"
    u" AS unblocked_retry_without_retry_after_count,"
    u" MIN(CASE WHEN status = 'retryScheduled' AND dependency_mutation_id IS NULL"
    u" THEN retry_after_at END) AS earliest_retry_after_at,"
    u" COALESCE(SUM(CASE WHEN status = 'processing' AND dependency_mutation_id IS NULL"
    u" THEN 1 ELSE 0 END), 0) AS unblocked_processing_count,"
    u" MIN(CASE WHEN status = 'processing' AND dependency_mutation_id IS NULL"
    u" THEN updated_at END) AS earliest_processing_updated_at"
    u" FROM pending_mutations"
    u" WHERE status IN ('queued', 'retryScheduled', 'processing', 'blocked')"_s;

// Counts every entry that has not failed, blocked ones included.
const QString pendingCountSql =
    u"SELECT COUNT(client_mutation_id) FROM pending_mutations"
    u" WHERE status IN ('queued', 'retryScheduled', 'processing', 'blocked')"_s;

const QString failedCountSql =
    u"SELECT COUNT(client_mutation_id) FROM pending_mutations WHERE status = 'failed'"_s;

// Newest failure first; entries failed in the same millisecond are ordered by later enqueue first.
const QString failedEntriesSql =
    u"SELECT client_mutation_id, entity_type, entity_id, operation, last_error_code,"
    u" last_error_message, updated_at FROM pending_mutations WHERE status = 'failed'"
    u" ORDER BY updated_at DESC, local_enqueue_seq DESC"_s;

// Read as an optional of an optional: no row means no failed entry with that id, while a row
// holding NULL means a failed entry with no dependency.
const QString failedDependencySql = u"SELECT dependency_mutation_id FROM pending_mutations"
                                    u" WHERE client_mutation_id = ? AND status = 'failed'"_s;

// The earliest moment worth waking for. An unblocked retry-scheduled entry wakes at its retry
// time, or now when it has none; an unblocked processing entry wakes when its lease ends. Example:
// a retry due at 5000 and a claim made at 1000 with a 30000 lease give 5000. Queued entries are
// not counted, and with no rows MIN yields NULL.
const QString wakeUpSql = u"SELECT MIN(wake_at) FROM ("
                          u" SELECT COALESCE(retry_after_at, ?1) AS wake_at FROM pending_mutations"
                          u"  WHERE status = ?2 AND dependency_mutation_id IS NULL"
                          u" UNION ALL"
                          u" SELECT updated_at + ?3 AS wake_at FROM pending_mutations"
                          u"  WHERE status = ?4 AND dependency_mutation_id IS NULL)"_s;

// The increment happens inside the statement, so the value read back right after is the one just
// issued.
const QString bumpCounterSql =
    u"UPDATE sync_local_counters SET last_issued_value = last_issued_value + 1, updated_at = ?"
    u" WHERE counter_name = ?"_s;

PendingOutboxActivitySignal readActivity(sql::Connection& connection)
{
    return *connection.selectFirst(activitySql, [](const sql::Statement& row) {
        return PendingOutboxActivitySignal{
            .pendingCount = row.get<int>(0),
            .highestLocalEnqueueSeq = row.get<std::optional<qint64>>(1),
            .unblockedQueuedCount = row.get<int>(2),
            .unblockedRetryScheduledCount = row.get<int>(3),
            .unblockedRetryWithoutRetryAfterCount = row.get<int>(4),
            .earliestRetryAfterAt = row.get<std::optional<qint64>>(5),
            .unblockedProcessingCount = row.get<int>(6),
            .earliestProcessingUpdatedAt = row.get<std::optional<qint64>>(7),
        };
    });
}

// A NULL or missing value counts as zero.
int readCount(sql::Connection& connection, const QString& sqlText)
{
    return connection.selectValue<int>(sqlText).value_or(0);
}

// A watch's failure is the owner's to log: the stream keeps its last good value.
template<typename T>
std::unique_ptr<sql::WatchedQuery<T>> watchOutbox(AppDatabase& database, QObject* parent,
                                                  const QString& what,
                                                  std::function<T(sql::Connection&)> query)
{
    // The query is rerun whenever pending_mutations changes; a failed run is logged under the
    // given label.
    auto watch = std::make_unique<sql::WatchedQuery<T>>(
        database, sql::TableSet{PendingMutationsTable::tableId}, std::move(query), parent);
    QObject::connect(watch.get(), &sql::WatchedQueryBase::failed, watch.get(),
                     [what](const QString& message) {
                         AppLogger::instance().warning(what + u" could not be read",
                                                       LogCategory::sync, {}, message);
                     });
    return watch;
}

// Position of client_mutation_id in the rows of table::selectStatement (declared order).
constexpr int idColumn = 0;

// Sets status and time only, and clears retry_after_at so a retry time set earlier does not
// outlive the new status; other columns stay unless the caller sets them.
PendingMutationsCompanion statusChange(PendingMutationStatus status, qint64 now)
{
    PendingMutationsCompanion changes;
    changes.status = status;
    changes.retryAfterAt = std::optional<qint64>();
    changes.updatedAt = now;
    return changes;
}

} // namespace

PendingMutationRepository::PendingMutationRepository(StoreContext context)
    : m_context(context)
{}

// Rows are mapped one by one so a bad row does not stop the read. A mapping failure keeps the id
// from column 0 and the error text, and the caller decides whether to give those entries up.
// Arguments bind in the order of the where clause's placeholders.
template<typename... Args>
PendingMutationRepository::ReadEntries
PendingMutationRepository::readEntries(const QString& where, const Args&... args) const
{
    sql::Statement statement = m_context.connection().prepare(
        table::selectStatement(PendingMutationsTable::schema(), where));
    statement.bindAll(args...);
    ReadEntries entries;
    while (statement.step()) {
        try {
            entries.readable.push_back(PendingMutationsTable::map(statement));
        } catch (const std::invalid_argument& error) {
            // An unknown name in an enumeration column (the mapping's only read error here).
            entries.unreadable.push_back(
                {statement.get<QString>(idColumn), QString::fromUtf8(error.what())});
        }
    }
    return entries;
}

// Marking failed updates only status, time and error columns by id, so it works even though the
// row cannot be mapped; failed entries then drop out of the ready and dependents queries.
void PendingMutationRepository::giveUp(const std::vector<UnreadableEntry>& entries) const
{
    for (const UnreadableEntry& entry : entries) {
        const QString message = u"The outbox entry cannot be read: "_s + entry.reason;
        AppLogger::instance().warning(u"unreadable outbox entry failed"_s, LogCategory::sync,
                                      {{u"clientMutationId"_s, entry.clientMutationId}}, message);
        markFailed(entry.clientMutationId, unreadableEntryCode, message);
    }
}

// The payload is validated before the counter is touched, so a bad payload issues no sequence
// number. An entry with a dependency starts blocked and cannot be claimed until it is released.
// The stored row is read back so the caller gets the database's values.
PendingMutation PendingMutationRepository::enqueueMutationInCurrentTransaction(
    const NewPendingMutation& mutation) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("enqueueMutationInCurrentTransaction");
    validateJsonPayload(mutation.changedFieldsJson, changedFieldsLabel);

    const qint64 now = m_context.nowMs();
    const qint64 sequence = issueNextEnqueueSeq();
    PendingMutationsCompanion optional;
    optional.accountId = mutation.accountId;
    optional.deviceId = mutation.deviceId;
    optional.baseRowVersion = mutation.baseRowVersion;
    optional.dependencyMutationId = mutation.dependencyMutationId;
    optional.status = mutation.dependencyMutationId ? PendingMutationStatus::blocked
                                                    : PendingMutationStatus::queued;
    optional.attemptCount = 0;
    PendingMutationsTable::insert(connection, PendingMutationsCompanion::insert(
                                                  mutation.clientMutationId, mutation.entityType,
                                                  mutation.entityId, mutation.operation,
                                                  mutation.changedFieldsJson, sequence, now, now,
                                                  std::move(optional)));
    return *getById(mutation.clientMutationId);
}

// The first call creates the counter at 0 (insert-or-ignore leaves an existing row alone) and then
// bumps it, so the first value issued is 1 and each later call issues the next integer. Called
// from the enqueue transaction, the bump rolls back with the entry.
qint64 PendingMutationRepository::issueNextEnqueueSeq() const
{
    sql::Connection& connection = m_context.connection();
    const qint64 now = m_context.nowMs();
    const QString name = enqueueCounterName;
    SyncLocalCountersTable::insert(connection, SyncLocalCountersCompanion::insert(name, 0, now),
                                   table::InsertMode::InsertOrIgnore);
    connection.execute(bumpCounterSql, {sql::updatedIn(SyncLocalCountersTable::tableId)}, now,
                       name);
    return SyncLocalCountersTable::selectFirst(connection, u"counter_name = ? LIMIT 1"_s, name)
        ->lastIssuedValue;
}

// The error columns are always cleared. An unset dependency setting leaves dependency and status
// untouched, and one set to an id blocks the entry on it. One set to none clears dependency and
// retry time and queues the entry, unless the new operation needs a base row version the row
// lacks; then it is stored failed with the missing-dependency-base code.
void PendingMutationRepository::updateMutationPayloadInCurrentTransaction(
    const QString& clientMutationId, PendingMutationOperation operation,
    const QString& changedFieldsJson, const DependencySetting& dependency) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("updateMutationPayloadInCurrentTransaction");
    validateJsonPayload(changedFieldsJson, changedFieldsLabel);

    PendingMutationsCompanion changes;
    changes.operation = operation;
    changes.changedFieldsJson = changedFieldsJson;
    changes.updatedAt = m_context.nowMs();
    changes.lastErrorCode = std::optional<QString>();
    changes.lastErrorMessage = std::optional<QString>();
    if (dependency) {
        changes.dependencyMutationId = *dependency;
        if (*dependency) {
            changes.status = PendingMutationStatus::blocked;
        } else {
            // Read before the update so the check sees the stored base row version.
            const auto existing = getById(clientMutationId);
            changes.retryAfterAt = std::optional<qint64>();
            if (existing && requiresBaseRowVersion(operation) && !existing->baseRowVersion) {
                changes.status = PendingMutationStatus::failed;
                changes.lastErrorCode = missingDependencyBaseCode;
                changes.lastErrorMessage = missingDependencyBaseMessage;
            } else {
                changes.status = PendingMutationStatus::queued;
            }
        }
    }
    PendingMutationsTable::update(connection, changes, u"client_mutation_id = ?"_s,
                                  clientMutationId);
}

std::optional<PendingMutation>
PendingMutationRepository::getById(const QString& clientMutationId) const
{
    return PendingMutationsTable::selectFirst(m_context.connection(), u"client_mutation_id = ?"_s,
                                              clientMutationId);
}

// Oldest first; rows that cannot be mapped are left out here without being given up.
std::vector<PendingMutation> PendingMutationRepository::listForEntity(SyncEntityType entityType,
                                                                      const QString& entityId) const
{
    return readEntries(u"entity_type = ? AND entity_id = ? ORDER BY local_enqueue_seq ASC"_s,
                       toStorageName(entityType), entityId)
        .readable;
}

// The newest create that has not failed, searched from the end of the oldest-first list.
std::optional<QString> PendingMutationRepository::pendingCreateOf(SyncEntityType entityType,
                                                                  const QString& entityId) const
{
    const std::vector<PendingMutation> entries = listForEntity(entityType, entityId);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->operation == PendingMutationOperation::create &&
            it->status != PendingMutationStatus::failed)
            return it->clientMutationId;
    }
    return std::nullopt;
}

// Lists, by id, the conversations in this project that have a non-failed update whose fields set
// projectId to this project; json_valid keeps rows with malformed fields out. A sent move is left
// out once the known row version passed its base: base 4 with known 6 is dropped, base 6 with
// known 6 stays. A missing metadata row counts as version 0. ?1 is bound once and used twice.
std::vector<QString>
PendingMutationRepository::tasksWithUnconfirmedMoveInto(const QString& projectId) const
{
    // A sent move whose base row version the server has since passed with a change of this
    // device (pulled back while the move waited for its answer) has been taken: nothing else of
    // this device could reach the server before it.
    return m_context.connection().select(
        u"SELECT DISTINCT c.id FROM conversations c JOIN pending_mutations p"
        u" ON p.entity_type = 'conversation' AND p.entity_id = c.id"
        u" LEFT JOIN entity_sync_meta m ON m.entity_type = 'conversation' AND m.entity_id = c.id"
        u" WHERE c.project_id = ?1 AND p.operation = 'update' AND p.status <> 'failed'"
        u" AND json_valid(p.changed_fields_json)"
        u" AND json_extract(p.changed_fields_json, '$.projectId') = ?1"
        u" AND NOT (p.attempt_count > 0 AND p.base_row_version IS NOT NULL"
        u"  AND COALESCE(m.last_known_server_row_version, 0) > p.base_row_version)"
        u" ORDER BY c.id"_s,
        [](const sql::Statement& row) { return row.text(0); }, projectId);
}

// Each of the entity's entries is listed, and its blocked dependents are released, before the rows
// are deleted, because afterwards the dropped ids can no longer be listed. Released entries become
// queued with dependency and retry time cleared.
void PendingMutationRepository::deleteMutationsForEntityInCurrentTransaction(
    SyncEntityType entityType, const QString& entityId) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("deleteMutationsForEntityInCurrentTransaction");
    // Work of another entity held back behind a dropped entry (a prompt's create behind its
    // task's create, a task's move behind its new project's create) waits for nothing any more
    // and goes out on its own; left blocked, it would never leave the outbox. Only a change
    // without the row version it must be sent on stays: nothing can give it one now.
    const qint64 now = m_context.nowMs();
    for (const PendingMutation& dropped : listForEntity(entityType, entityId)) {
        for (const PendingMutation& waiting : listDependents(dropped.clientMutationId)) {
            if (requiresBaseRowVersion(waiting.operation) && !waiting.baseRowVersion)
                continue;
            PendingMutationsCompanion changes = statusChange(PendingMutationStatus::queued, now);
            changes.dependencyMutationId = std::optional<QString>();
            PendingMutationsTable::update(connection, changes, u"client_mutation_id = ?"_s,
                                          waiting.clientMutationId);
        }
    }
    PendingMutationsTable::deleteWhere(connection, u"entity_type = ? AND entity_id = ?"_s,
                                       toStorageName(entityType), entityId);
}

// Needs no transaction; the retry time is cleared along with the status change.
void PendingMutationRepository::markFailed(const QString& clientMutationId,
                                           const QString& errorCode,
                                           const QString& errorMessage) const
{
    PendingMutationsCompanion changes =
        statusChange(PendingMutationStatus::failed, m_context.nowMs());
    changes.lastErrorCode = errorCode;
    changes.lastErrorMessage = errorMessage;
    PendingMutationsTable::update(m_context.connection(), changes, u"client_mutation_id = ?"_s,
                                  clientMutationId);
}

// With no retry time given, the entry waits the default delay from now: now 10000 gives 10000 plus
// outboxDefaultRetryDelayMs. The ready query picks it up once that time has passed.
void PendingMutationRepository::scheduleRetry(const QString& clientMutationId,
                                              const QString& errorCode, const QString& errorMessage,
                                              std::optional<qint64> retryAfterAt) const
{
    const qint64 now = m_context.nowMs();
    PendingMutationsCompanion changes;
    changes.status = PendingMutationStatus::retryScheduled;
    changes.retryAfterAt = retryAfterAt.value_or(now + outboxDefaultRetryDelayMs);
    changes.updatedAt = now;
    changes.lastErrorCode = errorCode;
    changes.lastErrorMessage = errorMessage;
    PendingMutationsTable::update(m_context.connection(), changes, u"client_mutation_id = ?"_s,
                                  clientMutationId);
}

// Only a claim still in effect is released. The update matches processing with the same attempt
// count, so if the entry was reclaimed after a stale lease (count raised) or has moved on, nothing
// changes. The attempt count is not lowered, so the entry still counts as attempted.
void PendingMutationRepository::releaseProcessingClaimInCurrentTransaction(
    const PendingMutation& claimed, const QString& errorCode, const QString& errorMessage,
    qint64 releasedAt) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("releaseProcessingClaimInCurrentTransaction");
    PendingMutationsCompanion changes = statusChange(PendingMutationStatus::queued, releasedAt);
    changes.lastErrorCode = errorCode;
    changes.lastErrorMessage = errorMessage;
    PendingMutationsTable::update(
        connection, changes, u"client_mutation_id = ? AND status = ? AND attempt_count = ?"_s,
        claimed.clientMutationId, toStorageName(PendingMutationStatus::processing),
        claimed.attemptCount);
}

// Unreadable ready entries are skipped here, not given up.
std::vector<PendingMutation>
PendingMutationRepository::listReadyForProcessing(qint64 now, bool ignoreRetryTime, int limit,
                                                  qint64 staleCutoff) const
{
    return readEntries(readyWhere, ignoreRetryTime, now, staleCutoff, limit).readable;
}

// Also true for a ready entry that cannot be read: the claim that follows gives it up.
bool PendingMutationRepository::hasReadyForProcessing(qint64 now, qint64 staleCutoff) const
{
    // The ignore flag is bound false so retry times are respected, and the limit is 1 because only
    // existence matters.
    return m_context.connection()
        .selectValue<QString>(u"SELECT client_mutation_id FROM pending_mutations WHERE "_s +
                                  readyWhere,
                              false, now, staleCutoff, 1)
        .has_value();
}

// Runs in its own transaction. Each update matches the status and attempt count just read, with
// still no dependency, so an entry changed in between is not claimed and is left out of the
// result. Example: an entry read with attempt count 2 is claimed with 3. The claimed rows are read
// back in claim order, which is enqueue order.
std::vector<PendingMutation>
PendingMutationRepository::claimReadyForProcessing(qint64 now, bool ignoreRetryTime,
                                                   qint64 staleCutoff) const
{
    sql::Connection& connection = m_context.connection();
    return connection.transaction([&] {
        const ReadEntries ready =
            readEntries(readyWhere, ignoreRetryTime, now, staleCutoff, outboxClaimLimit);
        giveUp(ready.unreadable);
        std::vector<QString> claimed;
        for (const PendingMutation& entry : ready.readable) {
            PendingMutationsCompanion changes =
                statusChange(PendingMutationStatus::processing, now);
            changes.attemptCount = entry.attemptCount + 1;
            const int changed = PendingMutationsTable::update(
                connection, changes,
                u"client_mutation_id = ? AND status = ? AND attempt_count = ?"
                u" AND dependency_mutation_id IS NULL"_s,
                entry.clientMutationId, toStorageName(entry.status), entry.attemptCount);
            if (changed == 1)
                claimed.push_back(entry.clientMutationId);
        }
        return selectByIds(claimed);
    });
}

std::vector<PendingMutation>
PendingMutationRepository::selectByIds(const std::vector<QString>& ids) const
{
    // An empty list returns without a query.
    if (ids.empty())
        return {};
    sql::Statement statement = m_context.connection().prepare(table::selectStatement(
        PendingMutationsTable::schema(),
        u"client_mutation_id IN (" + sql_lists::placeholders(qsizetype(ids.size())) + u')'));
    // Placeholders bind from position 1; an id with no row is simply missing from the result.
    int position = 0;
    for (const QString& id : ids)
        statement.bind(++position, id);
    std::vector<PendingMutation> rows;
    while (statement.step())
        rows.push_back(PendingMutationsTable::map(statement));
    // Back into the order the ids were given in.
    std::vector<PendingMutation> ordered;
    ordered.reserve(rows.size());
    for (const QString& id : ids) {
        for (PendingMutation& row : rows) {
            if (row.clientMutationId == id) {
                ordered.push_back(std::move(row));
                break;
            }
        }
    }
    return ordered;
}

// Dependents are released with the row version the server resolved, then the entry itself is
// deleted, both inside the caller's transaction.
void PendingMutationRepository::completeMutationInCurrentTransaction(
    const QString& clientMutationId, std::optional<qint64> resolvedRowVersion) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("completeMutationInCurrentTransaction");
    unblockDependentMutations(clientMutationId, resolvedRowVersion);
    PendingMutationsTable::deleteWhere(connection, u"client_mutation_id = ?"_s, clientMutationId);
}

// A blocked dependent that needs a base row version it lacks, with none resolved, is failed with
// the missing-dependency-base code. Otherwise it is queued with dependency and errors cleared, and
// a missing base is filled from the resolved version: a parent resolved at 12 gives a waiting
// update base 12. A dependent that already has a base keeps it. Returns the rows updated.
int PendingMutationRepository::unblockDependentMutations(
    const QString& clientMutationId, std::optional<qint64> resolvedRowVersion) const
{
    sql::Connection& connection = m_context.connection();
    const qint64 now = m_context.nowMs();
    const ReadEntries dependents = readEntries(dependentsWhere, clientMutationId,
                                               toStorageName(PendingMutationStatus::blocked));
    giveUp(dependents.unreadable);
    int changed = 0;
    for (const PendingMutation& dependent : dependents.readable) {
        const bool needsBase =
            requiresBaseRowVersion(dependent.operation) && !dependent.baseRowVersion;
        PendingMutationsCompanion changes;
        if (needsBase && !resolvedRowVersion) {
            changes = statusChange(PendingMutationStatus::failed, now);
            changes.lastErrorCode = missingDependencyBaseCode;
            changes.lastErrorMessage = missingDependencyBaseMessage;
        } else {
            changes = statusChange(PendingMutationStatus::queued, now);
            if (needsBase)
                changes.baseRowVersion = resolvedRowVersion;
            changes.dependencyMutationId = std::optional<QString>();
            changes.lastErrorCode = std::optional<QString>();
            changes.lastErrorMessage = std::optional<QString>();
        }
        changed += PendingMutationsTable::update(connection, changes, u"client_mutation_id = ?"_s,
                                                 dependent.clientMutationId);
    }
    return changed;
}

// Only blocked entries count as dependents; a failed entry that still names the id is not
// returned.
std::vector<PendingMutation>
PendingMutationRepository::listDependents(const QString& clientMutationId) const
{
    return readEntries(dependentsWhere, clientMutationId,
                       toStorageName(PendingMutationStatus::blocked))
        .readable;
}

// Raises the base row version of unsent, unblocked, queued guarded entries of one entity, never
// lowers it: base 3 or NULL becomes 5 when rebased to 5, while base 7 stays 7. Entries already
// attempted or waiting on another entry keep theirs.
void PendingMutationRepository::rebaseUnattemptedGuardedMutationsForEntityInCurrentTransaction(
    qint64 newBaseRowVersion, const QString& entityId, SyncEntityType entityType) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("rebaseUnattemptedGuardedMutationsForEntityInCurrentTransaction");
    PendingMutationsCompanion changes;
    changes.baseRowVersion = newBaseRowVersion;
    changes.updatedAt = m_context.nowMs();
    PendingMutationsTable::update(
        connection, changes,
        u"entity_type = ? AND entity_id = ? AND status = 'queued' AND attempt_count = 0"
        u" AND dependency_mutation_id IS NULL"
        u" AND operation IN ('update', 'deleteEntity', 'setDirectConversationStatus')"
        u" AND (base_row_version IS NULL OR base_row_version < ?)"_s,
        toStorageName(entityType), entityId, newBaseRowVersion);
}

// Binds now, the retry status, the claim lease and the processing status as ?1 to ?4. value_or
// flattens the optional row into the optional time, which is empty when nothing is waiting.
std::optional<qint64> PendingMutationRepository::earliestAutoSyncWakeUpAt(qint64 now) const
{
    return m_context.connection()
        .selectFirst(
            wakeUpSql, [](const sql::Statement& row) { return row.get<std::optional<qint64>>(0); },
            now, toStorageName(PendingMutationStatus::retryScheduled), outboxClaimLeaseMs,
            toStorageName(PendingMutationStatus::processing))
        .value_or(std::nullopt);
}

PendingOutboxActivitySignal PendingMutationRepository::pendingOutboxActivity() const
{
    return readActivity(m_context.connection());
}

int PendingMutationRepository::countPendingMutations() const
{
    return readCount(m_context.connection(), pendingCountSql);
}

// Entity type and operation are read as plain text rather than mapped, so entries given up as
// unreadable are listed too.
std::vector<FailedPendingMutation> PendingMutationRepository::listFailedEntries() const
{
    return m_context.connection().select(failedEntriesSql, [](const sql::Statement& row) {
        return FailedPendingMutation{
            .clientMutationId = row.get<QString>(0),
            .entityType = row.get<QString>(1),
            .entityId = row.get<QString>(2),
            .operation = row.get<QString>(3),
            .errorCode = row.get<std::optional<QString>>(4),
            .errorMessage = row.get<std::optional<QString>>(5),
            .failedAt = row.get<qint64>(6),
        };
    });
}

// Runs in its own transaction and returns false when no failed entry has this id. If the entry it
// waited on still exists, in any status, it goes back to blocked on it; otherwise the dependency
// is cleared and it is queued. Returns true only when exactly one failed row changed.
bool PendingMutationRepository::requeueFailedEntry(const QString& clientMutationId) const
{
    sql::Connection& connection = m_context.connection();
    return connection.transaction([&] {
        const std::optional<std::optional<QString>> dependency = connection.selectFirst(
            failedDependencySql,
            [](const sql::Statement& row) { return row.get<std::optional<QString>>(0); },
            clientMutationId);
        if (!dependency)
            return false;
        const bool stillWaits =
            *dependency &&
            connection
                .selectValue<int>(u"SELECT 1 FROM pending_mutations WHERE client_mutation_id = ?"_s,
                                  **dependency)
                .has_value();
        PendingMutationsCompanion changes = statusChange(stillWaits ? PendingMutationStatus::blocked
                                                                    : PendingMutationStatus::queued,
                                                         m_context.nowMs());
        if (!stillWaits)
            changes.dependencyMutationId = std::optional<QString>();
        changes.lastErrorCode = std::optional<QString>();
        changes.lastErrorMessage = std::optional<QString>();
        return PendingMutationsTable::update(connection, changes,
                                             u"client_mutation_id = ? AND status = 'failed'"_s,
                                             clientMutationId) == 1;
    });
}

// Only a failed entry can be dropped. Its blocked dependents are then released with no resolved
// row version, so those needing a base they lack become failed and the rest are queued.
bool PendingMutationRepository::dropFailedEntry(const QString& clientMutationId) const
{
    sql::Connection& connection = m_context.connection();
    return connection.transaction([&] {
        if (PendingMutationsTable::deleteWhere(connection,
                                               u"client_mutation_id = ? AND status = 'failed'"_s,
                                               clientMutationId) != 1)
            return false;
        unblockDependentMutations(clientMutationId, std::nullopt);
        return true;
    });
}

int PendingMutationRepository::countFailedMutations() const
{
    return readCount(m_context.connection(), failedCountSql);
}

std::unique_ptr<sql::WatchedQuery<PendingOutboxActivitySignal>>
PendingMutationRepository::watchPendingOutboxActivity(QObject* parent) const
{
    // The free function readActivity serves as the query and runs on the connection the watch
    // passes in.
    return watchOutbox<PendingOutboxActivitySignal>(m_context.database(), parent,
                                                    u"pending outbox activity"_s, &readActivity);
}

std::unique_ptr<sql::WatchedQuery<int>>
PendingMutationRepository::watchPendingOutboxMutationCount(QObject* parent) const
{
    return watchOutbox<int>(
        m_context.database(), parent, u"pending outbox count"_s,
        [](sql::Connection& connection) { return readCount(connection, pendingCountSql); });
}

} // namespace vellora
