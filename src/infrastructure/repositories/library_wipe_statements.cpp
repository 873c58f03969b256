/*
 * Gives the table-emptying steps of library wipes and restores, plus the reseeding of the default
 * project. Each step first calls requireTransaction under its own name and so runs only as part of
 * a caller's transaction; every emptying goes through one helper that issues a DELETE FROM for the
 * whole table. Only the bookkeeping wipe keeps the per-table counts the helper returns.
 */
#include "infrastructure/repositories/library_wipe_statements.h"

#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/acknowledged_delete_barriers_table.h"
#include "infrastructure/database/tables/attachment_local_caches_table.h"
#include "infrastructure/database/tables/attachment_transfer_jobs_table.h"
#include "infrastructure/database/tables/conflict_fork_jobs_table.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/database/tables/full_text_tables.h"
#include "infrastructure/database/tables/library_sync_bindings_table.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/database/tables/sync_local_counters_table.h"
#include "infrastructure/database/tables/sync_states_table.h"
#include "infrastructure/database/tables/tags_table.h"
#include "infrastructure/repositories/store_context.h"

using namespace Qt::StringLiterals;

namespace vellora::library_wipe {
namespace {

// Deletes every row of one table and returns execute's result, which the bookkeeping wipe stores
// as the deleted count; the table is also handed to execute through sql::deletedFrom.
int deleteAll(const StoreContext& context, sql::TableId table)
{
    return context.connection().execute(u"DELETE FROM "_s + table.name() + u";"_s,
                                        {sql::deletedFrom(table)});
}

} // namespace

LocalSyncAccountDataWipeResult
deleteSyncBookkeepingInCurrentTransaction(const StoreContext& context)
{
    context.connection().requireTransaction("deleteSyncBookkeepingInCurrentTransaction");
    LocalSyncAccountDataWipeResult result;
    // Each count lands in its own result field, so a table added here needs a field there, which
    // the defaulted == then compares too.
    result.pendingMutationsDeleted = deleteAll(context, PendingMutationsTable::tableId);
    result.syncStatesDeleted = deleteAll(context, SyncStatesTable::tableId);
    result.entitySyncMetasDeleted = deleteAll(context, EntitySyncMetasTable::tableId);
    result.acknowledgedDeleteBarriersDeleted =
        deleteAll(context, AcknowledgedDeleteBarriersTable::tableId);
    result.librarySyncBindingsDeleted = deleteAll(context, LibrarySyncBindingsTable::tableId);
    result.attachmentLocalCachesDeleted = deleteAll(context, AttachmentLocalCachesTable::tableId);
    result.attachmentTransferJobsDeleted = deleteAll(context, AttachmentTransferJobsTable::tableId);
    result.conflictStagingEntriesDeleted = deleteAll(context, ConflictStagingEntriesTable::tableId);
    result.conflictForkJobsDeleted = deleteAll(context, ConflictForkJobsTable::tableId);
    result.syncLocalCountersDeleted = deleteAll(context, SyncLocalCountersTable::tableId);
    return result;
}

void deleteSyncWorkForRestoreInCurrentTransaction(const StoreContext& context)
{
    context.connection().requireTransaction("deleteSyncWorkForRestoreInCurrentTransaction");
    // The bookkeeping wipe's list minus the sync state and binding tables; the counts deleteAll
    // returns are dropped.
    for (const sql::TableId table :
         {PendingMutationsTable::tableId, EntitySyncMetasTable::tableId,
          AcknowledgedDeleteBarriersTable::tableId, AttachmentLocalCachesTable::tableId,
          AttachmentTransferJobsTable::tableId, ConflictStagingEntriesTable::tableId,
          ConflictForkJobsTable::tableId, SyncLocalCountersTable::tableId})
        deleteAll(context, table);
}

void deleteContentInCurrentTransaction(const StoreContext& context)
{
    context.connection().requireTransaction("deleteContentInCurrentTransaction");
    // The list order is the delete order: a table whose rows point at a later table's rows must
    // stay ahead of it.
    for (const sql::TableId table :
         {DialogFtsTable::tableId, SnippetFtsTable::tableId, DialogsTable::tableId,
          ConversationsTable::tableId, TagsTable::tableId, SnippetsTable::tableId,
          ProjectsTable::tableId})
        deleteAll(context, table);
}

void seedDefaultProjectInCurrentTransaction(const StoreContext& context)
{
    context.connection().requireTransaction("seedDefaultProjectInCurrentTransaction");
    // Created and updated times are both this one clock reading, and the normalized name comes
    // from the tag normalizer applied to the display name.
    const QString name = u"[No project]"_s;
    const qint64 now = context.nowMs();
    // InsertOrReplace lets the seed run whether or not a default row is still there, replacing a
    // row with the same id instead of failing on it.
    ProjectsTable::insert(context.connection(),
                          ProjectsCompanion::insert(defaultProjectRowId(), name,
                                                    TextNormalizer::normalizeTagName(name), now,
                                                    now, {.isDefaultNoProject = true}),
                          table::InsertMode::InsertOrReplace);
}

} // namespace vellora::library_wipe
