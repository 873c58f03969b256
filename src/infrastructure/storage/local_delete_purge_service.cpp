/*
 * Removes projects, conversations, dialogs and attachments from the local database after their
 * deletion is confirmed. It also drops their sync bookkeeping, fork jobs, search-index entries and
 * tags left unused. Attachment files are never deleted inside the transaction. Their paths are
 * instead recorded as attachment_cleanup_jobs rows, and cleanupAttachmentFiles works through those
 * rows after the commit, retrying failures on later calls. The InCurrentTransaction methods
 * require the caller's transaction and return a LocalDeletePurgeResult, which callers can merge.
 * The public wrappers open the transaction themselves and run the cleanup afterwards. Id lists are
 * bound in chunks of idChunkSize placeholders.
 */
#include "infrastructure/storage/local_delete_purge_service.h"

#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/attachment_cleanup_jobs_table.h"
#include "infrastructure/database/tables/attachments_table.h"
#include "infrastructure/database/tables/conflict_fork_jobs_table.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/tags_table.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/sql_lists.h"
#include "infrastructure/storage/app_storage_exception.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// For example, with a chunk size of N, 2N+1 ids give chunks of N, N and 1. An empty list gives no
// chunks, so the callers issue no statement at all.
QList<QStringList> idChunks(const QStringList& ids)
{
    QList<QStringList> chunks;
    for (qsizetype start = 0; start < ids.size(); start += LocalDeletePurgeService::idChunkSize)
        chunks.append(ids.mid(start, LocalDeletePurgeService::idChunkSize));
    return chunks;
}

// Binds `leading` values, then the chunk's ids `repeat` times.
void bindPurgeChunk(sql::Statement& statement, const QStringList& leading, const QStringList& chunk,
                    int repeat = 1)
{
    // Positions are 1-based. For example, leading {"dialog"}, chunk {a,b} and repeat 2 bind
    // 1=dialog, 2=a, 3=b, 4=a, 5=b.
    int position = 0;
    for (const QString& value : leading)
        statement.bind(++position, value);
    for (int round = 0; round < repeat; ++round)
        for (const QString& id : chunk)
            statement.bind(++position, id);
}

// sqlBeforeList must end with "IN (", and the closing parenthesis is added here. Results are
// concatenated in chunk order.
QStringList selectTextsForChunks(sql::Connection& connection, const QString& sqlBeforeList,
                                 const QStringList& ids)
{
    QStringList values;
    for (const QStringList& chunk : idChunks(ids)) {
        sql::Statement statement =
            connection.prepare(sqlBeforeList + sql_lists::placeholders(chunk.size()) + u')');
        bindPurgeChunk(statement, {}, chunk);
        while (statement.step())
            values.append(statement.text(0));
    }
    return values;
}

void appendNewReferences(QList<SyncEntityReference>& references, SyncEntityType type,
                         const QStringList& ids)
{
    for (const QString& id : ids)
        references.append({type, id});
}

// A path the path gateway refuses is refused at every later attempt as well: it is logged once
// and counts as deleted, so its job is done instead of failing forever.
void deleteStoredFileUnlessRefused(const AttachmentStorageService& storage, const QString& dialogId,
                                   const QString& storagePath)
{
    try {
        storage.deleteStoredFile(storagePath);
    } catch (const StoragePathOutsideRootError& error) {
        AppLogger::instance().warning(u"attachment cleanup skipped a path outside the library"_s,
                                      LogCategory::sync,
                                      {{u"dialogId"_s, dialogId}, {u"storagePath"_s, storagePath}},
                                      QString::fromUtf8(error.what()));
    }
}

} // namespace

// A dialog whose path list is empty does not count.
bool LocalDeletePurgeResult::hasAttachmentCleanup() const
{
    for (const QStringList& paths : attachmentPathsByDialogId)
        if (!paths.isEmpty())
            return true;
    return false;
}

LocalDeletePurgeResult LocalDeletePurgeResult::merge(const LocalDeletePurgeResult& other) const
{
    // When neither side has paths or entities, an empty result is returned. This also drops any
    // dialog keys that hold empty lists.
    if (!hasAttachmentCleanup() && !other.hasAttachmentCleanup() && purgedEntities.isEmpty() &&
        other.purgedEntities.isEmpty())
        return {};
    LocalDeletePurgeResult merged = *this;
    // Paths of a dialog present on both sides are concatenated as they are. Entity references keep
    // this result's order, followed by those of other that are new.
    for (auto it = other.attachmentPathsByDialogId.cbegin();
         it != other.attachmentPathsByDialogId.cend(); ++it)
        merged.attachmentPathsByDialogId[it.key()] += it.value();
    for (const SyncEntityReference& reference : other.purgedEntities)
        if (!merged.purgedEntities.contains(reference))
            merged.purgedEntities.append(reference);
    return merged;
}

LocalDeletePurgeService::LocalDeletePurgeService(StoreContext context,
                                                 const AttachmentStorageService& storage,
                                                 ConversationSummaryRefresh refreshSummary)
    : m_context(context)
    , m_storage(storage)
    , m_refreshSummary(std::move(refreshSummary))
{}

LocalDeletePurgeService::~LocalDeletePurgeService() = default;

SearchRepository LocalDeletePurgeService::searchIndex() const
{
    // Made per use: the scope builds this service before its database has opened (or failed to).
    return SearchRepository(m_context.connection());
}

// The files are cleaned only after the transaction commits. If the transaction throws, no cleanup
// runs. The cleanup also retries jobs left by earlier calls.
void LocalDeletePurgeService::purgeConfirmedProjectSubtree(const QString& projectId)
{
    m_context.connection().transaction(
        [&] { purgeConfirmedProjectSubtreeInCurrentTransaction(projectId); });
    cleanupAttachmentFiles();
}

void LocalDeletePurgeService::purgeConfirmedConversationSubtree(const QString& conversationId)
{
    m_context.connection().transaction(
        [&] { purgeConfirmedConversationSubtreeInCurrentTransaction(conversationId); });
    cleanupAttachmentFiles();
}

void LocalDeletePurgeService::purgeConfirmedDialog(const QString& dialogId)
{
    m_context.connection().transaction([&] { purgeConfirmedDialogInCurrentTransaction(dialogId); });
    cleanupAttachmentFiles();
}

LocalDeletePurgeResult
LocalDeletePurgeService::purgeConfirmedConversationSubtreeInCurrentTransaction(
    const QString& conversationId, const QSet<SyncEntityReference>& awaitingServerDelete)
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("purgeConfirmedConversationSubtreeInCurrentTransaction");

    // Dialogs, files and tags are collected before any row is deleted, because the same queries
    // would find nothing afterwards.
    const QStringList dialogIds = dialogIdsOfConversations({conversationId});
    const QMap<QString, QStringList> files = attachmentPathsOfDialogs(dialogIds);
    const QStringList tagIds = tagIdsOfDialogs(dialogIds);
    scheduleAttachmentCleanupJobs(files);
    searchIndex().removeConversationDialogsFromIndex(conversationId);
    // References in awaitingServerDelete keep their outbox and sync-meta rows. Their
    // conflict-staging rows are removed regardless.
    removeSyncRowsOf(SyncEntityType::conversation, {conversationId}, awaitingServerDelete);
    removeForkJobsOf({conversationId});
    // A conversation without dialogs skips the dialog sync clean-up.
    if (!dialogIds.isEmpty())
        removeSyncRowsOf(SyncEntityType::dialog, dialogIds, awaitingServerDelete);
    connection.execute(u"DELETE FROM dialogs WHERE conversation_id = ?"_s,
                       {sql::deletedFrom(DialogsTable::tableId)}, conversationId);
    connection.execute(u"DELETE FROM conversations WHERE id = ?"_s,
                       {sql::deletedFrom(ConversationsTable::tableId)}, conversationId);
    // Runs after the dialogs are gone. Only tags that no dialog_tags row still references are
    // removed.
    deleteUnusedTags(tagIds);

    // Lists the conversation first, then each of its dialogs.
    LocalDeletePurgeResult result{files, {{SyncEntityType::conversation, conversationId}}};
    appendNewReferences(result.purgedEntities, SyncEntityType::dialog, dialogIds);
    return result;
}

LocalDeletePurgeResult LocalDeletePurgeService::purgeConfirmedProjectSubtreeInCurrentTransaction(
    const QString& projectId, const QSet<SyncEntityReference>& awaitingServerDelete)
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("purgeConfirmedProjectSubtreeInCurrentTransaction");

    const auto conversationRows = connection.select(
        u"SELECT id FROM conversations WHERE project_id = ?"_s,
        [](const sql::Statement& row) { return row.text(0); }, projectId);
    const QStringList conversationIds(conversationRows.begin(), conversationRows.end());
    const QStringList dialogIds = dialogIdsOfConversations(conversationIds);
    const QMap<QString, QStringList> files = attachmentPathsOfDialogs(dialogIds);
    const QStringList tagIds = tagIdsOfDialogs(dialogIds);
    scheduleAttachmentCleanupJobs(files);
    for (const QString& conversationId : conversationIds)
        searchIndex().removeConversationDialogsFromIndex(conversationId);
    // The project's own rows are removed without the awaiting set being passed.
    removeSyncRowsOf(SyncEntityType::project, {projectId});
    if (!conversationIds.isEmpty()) {
        removeSyncRowsOf(SyncEntityType::conversation, conversationIds, awaitingServerDelete);
        removeForkJobsOf(conversationIds);
    }
    if (!dialogIds.isEmpty())
        removeSyncRowsOf(SyncEntityType::dialog, dialogIds, awaitingServerDelete);
    // The dialogs are deleted before their conversations and the project.
    for (const QStringList& chunk : idChunks(conversationIds)) {
        connection.executeBound(
            u"DELETE FROM dialogs WHERE conversation_id IN ("_s +
                sql_lists::placeholders(chunk.size()) + u')',
            {sql::deletedFrom(DialogsTable::tableId)},
            [&](sql::Statement& statement) { bindPurgeChunk(statement, {}, chunk); });
    }
    connection.execute(u"DELETE FROM conversations WHERE project_id = ?"_s,
                       {sql::deletedFrom(ConversationsTable::tableId)}, projectId);
    connection.execute(u"DELETE FROM projects WHERE id = ?"_s,
                       {sql::deletedFrom(ProjectsTable::tableId)}, projectId);
    deleteUnusedTags(tagIds);

    LocalDeletePurgeResult result{files, {{SyncEntityType::project, projectId}}};
    appendNewReferences(result.purgedEntities, SyncEntityType::conversation, conversationIds);
    appendNewReferences(result.purgedEntities, SyncEntityType::dialog, dialogIds);
    return result;
}

LocalDeletePurgeResult
LocalDeletePurgeService::purgeConfirmedDialogInCurrentTransaction(const QString& dialogId)
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("purgeConfirmedDialogInCurrentTransaction");

    // The conversation is looked up before the delete, because afterwards the dialog row no longer
    // exists.
    const std::optional<QString> conversationId = connection.selectValue<QString>(
        u"SELECT conversation_id FROM dialogs WHERE id = ?"_s, dialogId);
    const QMap<QString, QStringList> files = attachmentPathsOfDialogs({dialogId});
    const QStringList tagIds = tagIdsOfDialogs({dialogId});
    scheduleAttachmentCleanupJobs(files);
    removeSyncRowsOf(SyncEntityType::dialog, {dialogId});
    connection.execute(u"DELETE FROM dialogs WHERE id = ?"_s,
                       {sql::deletedFrom(DialogsTable::tableId)}, dialogId);
    // Runs after the delete, so the index reflects that the row is gone.
    searchIndex().syncDialogIndex(dialogId);
    // When the dialog does not exist, conversationId is empty and no summary is refreshed.
    if (conversationId && m_refreshSummary)
        m_refreshSummary(*conversationId);
    deleteUnusedTags(tagIds);
    return LocalDeletePurgeResult{files, {{SyncEntityType::dialog, dialogId}}};
}

void LocalDeletePurgeService::purgeLocalAttachment(const QString& attachmentId)
{
    m_context.connection().transaction([&] {
        sql::Connection& connection = m_context.connection();
        const auto row = connection.selectFirst(
            u"SELECT dialog_id, storage_path FROM attachments WHERE id = ?"_s,
            [](const sql::Statement& result) {
                return std::pair{result.text(0), result.text(1)};
            },
            attachmentId);
        // An unknown id changes nothing, but the cleanup below still retries older jobs.
        if (!row)
            return;
        scheduleAttachmentCleanupJobs({{row->first, {row->second}}});
        connection.execute(u"DELETE FROM attachments WHERE id = ?"_s,
                           {sql::deletedFrom(AttachmentsTable::tableId)}, attachmentId);
    });
    cleanupAttachmentFiles();
}

// Queues every attachment file without deleting any rows. The result therefore lists files but no
// purged entities.
LocalDeletePurgeResult LocalDeletePurgeService::scheduleAllAttachmentCleanupInCurrentTransaction()
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("scheduleAllAttachmentCleanupInCurrentTransaction");
    QMap<QString, QStringList> files;
    sql::Statement statement =
        connection.prepare(u"SELECT dialog_id, storage_path FROM attachments"_s);
    while (statement.step())
        files[statement.text(0)].append(statement.text(1));
    scheduleAttachmentCleanupJobs(files);
    return LocalDeletePurgeResult{files, {}};
}

void LocalDeletePurgeService::cleanupAttachmentFiles()
{
    struct Job
    {
        QString storagePath;
        QString dialogId;
        qint64 attemptCount = 0;
    };
    sql::Connection& connection = m_context.connection();
    // The job list is read once, oldest first, and no transaction wraps the loop.
    const std::vector<Job> jobs = connection.select(
        u"SELECT storage_path, dialog_id, attempt_count FROM attachment_cleanup_jobs"
        u" ORDER BY created_at ASC"_s,
        [](const sql::Statement& row) {
            return Job{row.text(0), row.text(1), row.int64(2)};
        });

    for (const Job& job : jobs) {
        try {
            const bool inUse =
                connection
                    .selectValue<qint64>(
                        u"SELECT 1 FROM attachments WHERE storage_path = ? LIMIT 1"_s,
                        job.storagePath)
                    .has_value();
            // A path that another attachment row still uses is kept on disk, but its job is still
            // removed.
            if (!inUse)
                deleteStoredFileUnlessRefused(m_storage, job.dialogId, job.storagePath);
            connection.execute(u"DELETE FROM attachment_cleanup_jobs WHERE storage_path = ?"_s,
                               {sql::deletedFrom(AttachmentCleanupJobsTable::tableId)},
                               job.storagePath);
        } catch (const std::exception& error) {
            // Counts this failure. If the update below fails, the stored count stays as it was.
            const qint64 attempts = job.attemptCount + 1;
            const qint64 now = m_context.nowMs();
            const QString message = QString::fromUtf8(error.what());
            try {
                connection.execute(
                    u"UPDATE attachment_cleanup_jobs SET attempt_count = ?, updated_at = ?,"
                    u" last_attempt_at = ?, last_error_message = ? WHERE storage_path = ?"_s,
                    {sql::updatedIn(AttachmentCleanupJobsTable::tableId)}, attempts, now, now,
                    message, job.storagePath);
            } catch (const std::exception&) {
                // The job keeps its old count; it is tried again all the same.
            }
            AppLogger::instance().warning(u"confirmed local delete attachment cleanup failed"_s,
                                          LogCategory::sync,
                                          {{u"dialogId"_s, job.dialogId},
                                           {u"storagePath"_s, job.storagePath},
                                           {u"attemptCount"_s, attempts}},
                                          message);
        }
    }
}

void LocalDeletePurgeService::scheduleAttachmentCleanupJobs(
    const QMap<QString, QStringList>& pathsByDialog)
{
    // Also skips reading the clock when there is nothing to queue.
    if (pathsByDialog.isEmpty())
        return;
    const qint64 now = m_context.nowMs();
    sql::Connection& connection = m_context.connection();
    for (auto it = pathsByDialog.cbegin(); it != pathsByDialog.cend(); ++it) {
        // Repeated paths within one dialog are queued once. A path listed under two dialogs is
        // upserted twice, and the later dialog in key order is kept as its owner.
        QStringList seen;
        for (const QString& path : it.value()) {
            if (seen.contains(path))
                continue;
            seen.append(path);
            // An existing job for the path keeps its attempt_count, created_at and last error.
            // Only its dialog and updated_at change.
            connection.execute(
                u"INSERT INTO attachment_cleanup_jobs (storage_path, dialog_id, attempt_count,"
                u" created_at, updated_at, last_attempt_at, last_error_message)"
                u" VALUES (?, ?, 0, ?, ?, NULL, NULL) ON CONFLICT(storage_path) DO UPDATE SET"
                u" dialog_id = excluded.dialog_id, updated_at = excluded.updated_at"_s,
                {sql::insertedInto(AttachmentCleanupJobsTable::tableId),
                 sql::updatedIn(AttachmentCleanupJobsTable::tableId)},
                path, it.key(), now, now);
        }
    }
}

QStringList LocalDeletePurgeService::dialogIdsOfConversations(const QStringList& conversationIds)
{
    return selectTextsForChunks(m_context.connection(),
                                u"SELECT id FROM dialogs WHERE conversation_id IN ("_s,
                                conversationIds);
}

// Paths are grouped by dialog, and only dialogs that have attachments get a key.
QMap<QString, QStringList>
LocalDeletePurgeService::attachmentPathsOfDialogs(const QStringList& dialogIds)
{
    QMap<QString, QStringList> files;
    for (const QStringList& chunk : idChunks(dialogIds)) {
        sql::Statement statement = m_context.connection().prepare(
            u"SELECT dialog_id, storage_path FROM attachments WHERE dialog_id IN ("_s +
            sql_lists::placeholders(chunk.size()) + u')');
        bindPurgeChunk(statement, {}, chunk);
        while (statement.step())
            files[statement.text(0)].append(statement.text(1));
    }
    return files;
}

QStringList LocalDeletePurgeService::tagIdsOfDialogs(const QStringList& dialogIds)
{
    // DISTINCT applies within each chunk only, so a tag shared by dialogs in different chunks can
    // appear more than once.
    return selectTextsForChunks(m_context.connection(),
                                u"SELECT DISTINCT tag_id FROM dialog_tags WHERE dialog_id IN ("_s,
                                dialogIds);
}

void LocalDeletePurgeService::removeSyncRowsOf(
    SyncEntityType type, const QStringList& ids,
    const QSet<SyncEntityReference>& awaitingServerDelete)
{
    const QString typeName = toStorageName(type);
    sql::Connection& connection = m_context.connection();
    const auto deleteInChunks = [&](const QString& sqlBeforeList, const QStringList& chunkedIds,
                                    sql::TableId table) {
        for (const QStringList& chunk : idChunks(chunkedIds)) {
            connection.executeBound(sqlBeforeList + sql_lists::placeholders(chunk.size()) + u')',
                                    {sql::deletedFrom(table)}, [&](sql::Statement& statement) {
                                        bindPurgeChunk(statement, {typeName}, chunk);
                                    });
        }
    };
    // Ids in the awaiting set are left out of the outbox and sync-meta deletes. If that leaves the
    // list empty, those two statements are not issued.
    QStringList outboxIds;
    for (const QString& id : ids)
        if (!awaitingServerDelete.contains({type, id}))
            outboxIds.append(id);
    deleteInChunks(u"DELETE FROM pending_mutations WHERE entity_type = ? AND entity_id IN ("_s,
                   outboxIds, PendingMutationsTable::tableId);
    deleteInChunks(u"DELETE FROM entity_sync_meta WHERE entity_type = ? AND entity_id IN ("_s,
                   outboxIds, EntitySyncMetasTable::tableId);
    // The entity type is bound first, then the chunk's ids.
    deleteInChunks(u"DELETE FROM conflict_staging WHERE entity_type = ? AND entity_id IN ("_s, ids,
                   ConflictStagingEntriesTable::tableId);
}

void LocalDeletePurgeService::removeForkJobsOf(const QStringList& conversationIds)
{
    for (const QStringList& chunk : idChunks(conversationIds)) {
        // The same list appears twice in the SQL, so each chunk is bound twice. For example,
        // {c1,c2} binds c1, c2, c1, c2.
        const QString list = sql_lists::placeholders(chunk.size());
        m_context.connection().executeBound(
            u"DELETE FROM conflict_fork_jobs WHERE original_conversation_id IN ("_s + list +
                u") OR forked_conversation_id IN ("_s + list + u')',
            {sql::deletedFrom(ConflictForkJobsTable::tableId)},
            [&](sql::Statement& statement) { bindPurgeChunk(statement, {}, chunk, 2); });
    }
}

void LocalDeletePurgeService::deleteUnusedTags(const QStringList& tagIds)
{
    for (const QStringList& chunk : idChunks(tagIds)) {
        // A tag that is still attached to any remaining dialog is kept.
        m_context.connection().executeBound(
            u"DELETE FROM tags WHERE id IN ("_s + sql_lists::placeholders(chunk.size()) +
                u") AND NOT EXISTS (SELECT 1 FROM dialog_tags dt WHERE dt.tag_id = tags.id)"_s,
            {sql::deletedFrom(TagsTable::tableId)},
            [&](sql::Statement& statement) { bindPurgeChunk(statement, {}, chunk); });
    }
}

} // namespace vellora
