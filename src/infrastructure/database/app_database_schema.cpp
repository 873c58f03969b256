/*
 * Builds the library's schema from the program's own table declarations. A static registry of
 * table schemas, in creation order, feeds the set of library tables, the cascade-delete write
 * rules and the CREATE TABLE statements. Index declarations come in two groups. Content indexes
 * are always created. Sync indexes each carry a guard table, and for one index a guard column,
 * that an older file must already have before the index is made. The unique default-project index
 * also carries a repair statement that a caller runs before creating it. indexNames lists both
 * groups, content first.
 */
#include "infrastructure/database/app_database_schema.h"

#include "infrastructure/database/tables/acknowledged_delete_barriers_table.h"
#include "infrastructure/database/tables/attachment_cleanup_jobs_table.h"
#include "infrastructure/database/tables/attachment_local_caches_table.h"
#include "infrastructure/database/tables/attachment_transfer_jobs_table.h"
#include "infrastructure/database/tables/attachments_table.h"
#include "infrastructure/database/tables/conflict_fork_jobs_table.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialog_tags_table.h"
#include "infrastructure/database/tables/dialog_versions_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/database/tables/full_text_tables.h"
#include "infrastructure/database/tables/library_sync_bindings_table.h"
#include "infrastructure/database/tables/local_library_operation_locks_table.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/database/tables/sync_local_counters_table.h"
#include "infrastructure/database/tables/sync_states_table.h"
#include "infrastructure/database/tables/tags_table.h"

namespace vellora {

using namespace Qt::StringLiterals;

const std::vector<const table::TableSchema*>& registryTables()
{
    // Function-local static, so the list is built once, on the first call, and later calls return
    // the same vector. Each entry points at the object a table's schema() returns. The order here
    // is the order createTableStatements emits and cascadeWritePropagation scans.
    static const std::vector<const table::TableSchema*> tables{
        &ProjectsTable::schema(),
        &ConversationsTable::schema(),
        &DialogsTable::schema(),
        &DialogVersionsTable::schema(),
        &TagsTable::schema(),
        &DialogTagsTable::schema(),
        &SnippetsTable::schema(),
        &AttachmentsTable::schema(),
        &PendingMutationsTable::schema(),
        &SyncStatesTable::schema(),
        &EntitySyncMetasTable::schema(),
        &AcknowledgedDeleteBarriersTable::schema(),
        &LibrarySyncBindingsTable::schema(),
        &AttachmentLocalCachesTable::schema(),
        &AttachmentTransferJobsTable::schema(),
        &ConflictStagingEntriesTable::schema(),
        &SyncLocalCountersTable::schema(),
        &ConflictForkJobsTable::schema(),
        &LocalLibraryOperationLocksTable::schema(),
        &AttachmentCleanupJobsTable::schema(),
    };
    return tables;
}

sql::TableSet libraryTables()
{
    // The two full-text tables are not in the registry, so their ids are added here by hand; the
    // loop then adds all twenty registry ids.
    sql::TableSet tables{DialogFtsTable::tableId, SnippetFtsTable::tableId};
    for (const table::TableSchema* schema : registryTables())
        tables.insert(schema->id);
    return tables;
}

QList<sql::WritePropagation> cascadeWritePropagation()
{
    QList<sql::WritePropagation> rules;
    for (const table::TableSchema* schema : registryTables()) {
        for (const table::ColumnInfo& column : schema->columns) {
            // A column of table B that references table A with cascadeOnDelete yields the rule {A,
            // B, Delete}. Columns without a reference, or whose reference does not cascade, yield
            // nothing.
            if (column.reference && column.reference->cascadeOnDelete)
                rules.append({column.reference->table, schema->id, sql::UpdateKind::Delete});
        }
    }
    return rules;
}

QStringList createTableStatements()
{
    QStringList statements;
    for (const table::TableSchema* schema : registryTables())
        statements.append(schema->createStatement());
    return statements;
}

QString IndexDeclaration::statement() const
{
    // The space between name and target is added here, so target starts with "ON". For example, a
    // unique declaration gives "CREATE UNIQUE INDEX IF NOT EXISTS n ON t (c);". The repair
    // statement is not part of this text; the caller runs it separately.
    return (unique ? u"CREATE UNIQUE INDEX IF NOT EXISTS "_s : u"CREATE INDEX IF NOT EXISTS "_s) +
           name + u' ' + target + u';';
}

QString defaultProjectRowId()
{
    // This literal is spliced unescaped into the repair SQL of projectsSingleDefaultIndex, so it
    // must contain no single quote.
    return u"project_no_project"_s;
}

// The partial index covers only rows whose flag is 1, so uniqueness allows at most one flagged
// row. The repair clears the flag on every flagged row whose id is not the default id. If two
// other rows carry the flag and the default row does not, both are cleared and no row stays
// flagged.
IndexDeclaration projectsSingleDefaultIndex()
{
    // Only the default project keeps the flag; every other flagged row becomes an ordinary
    // project, nothing is deleted.
    return {u"projects_single_default_idx"_s,
            u"ON projects (is_default_no_project) WHERE is_default_no_project = 1"_s, true,
            u"UPDATE projects SET is_default_no_project = 0 WHERE is_default_no_project = 1 "
            u"AND id <> '"_s +
                defaultProjectRowId() + u"';"};
}

QList<IndexDeclaration> contentIndexes()
{
    // These entries give only name and target, so unique stays false and repair stays empty. Only
    // the last entry is unique.
    return {
        {u"conversations_project_id_last_activity_idx"_s,
         u"ON conversations (project_id, last_activity_at DESC)"_s},
        {u"dialogs_conversation_id_sort_order_idx"_s,
         u"ON dialogs (conversation_id, sort_order)"_s},
        {u"dialogs_conversation_id_status_idx"_s, u"ON dialogs (conversation_id, status)"_s},
        {u"dialog_versions_dialog_id_version_number_idx"_s,
         u"ON dialog_versions (dialog_id, version_number DESC)"_s},
        {u"attachments_dialog_id_idx"_s, u"ON attachments (dialog_id)"_s},
        {u"dialog_tags_tag_id_dialog_id_idx"_s, u"ON dialog_tags (tag_id, dialog_id)"_s},
        projectsSingleDefaultIndex(),
    };
}

QList<SyncIndex> syncIndexes()
{
    // An empty second field means the table alone is enough. The conflict-pack index also needs
    // conflict_group_id because its expression reads that column. COALESCE puts a conversation
    // with no group under its own id.
    return {
        {PendingMutationsTable::tableId,
         {},
         {u"pending_mutations_status_retry_seq_idx"_s,
          u"ON pending_mutations (status, retry_after_at, local_enqueue_seq)"_s}},
        {PendingMutationsTable::tableId,
         {},
         {u"pending_mutations_entity_seq_idx"_s,
          u"ON pending_mutations (entity_type, entity_id, local_enqueue_seq)"_s}},
        {AttachmentTransferJobsTable::tableId,
         {},
         {u"attachment_transfer_jobs_status_retry_idx"_s,
          u"ON attachment_transfer_jobs (status, retry_after_at, created_at)"_s}},
        {AttachmentTransferJobsTable::tableId,
         {},
         {u"attachment_transfer_jobs_attachment_status_idx"_s,
          u"ON attachment_transfer_jobs (attachment_id, status)"_s}},
        {ConflictStagingEntriesTable::tableId,
         {},
         {u"conflict_staging_resolved_detected_idx"_s,
          u"ON conflict_staging (resolved_at, detected_at)"_s}},
        {EntitySyncMetasTable::tableId,
         {},
         {u"entity_sync_meta_dirty_updated_idx"_s, u"ON entity_sync_meta (dirty, updated_at)"_s}},
        {AcknowledgedDeleteBarriersTable::tableId,
         {},
         {u"acknowledged_delete_barriers_root_idx"_s,
          u"ON acknowledged_delete_barriers (account_id, deletion_root_entity_type, "
          u"deletion_root_entity_id)"_s}},
        {ConversationsTable::tableId,
         u"conflict_group_id"_s,
         {u"conversations_conflict_pack_idx"_s,
          u"ON conversations (COALESCE(conflict_group_id, id), archived_at)"_s}},
        {ConflictForkJobsTable::tableId,
         {},
         {u"conflict_fork_jobs_original_idx"_s,
          u"ON conflict_fork_jobs (account_id, original_conversation_id, status)"_s}},
        {AttachmentCleanupJobsTable::tableId,
         {},
         {u"attachment_cleanup_jobs_created_idx"_s, u"ON attachment_cleanup_jobs (created_at)"_s}},
    };
}

QStringList indexNames()
{
    QStringList names;
    // Content names come first and sync names second, matching the order in which each list is
    // declared.
    for (const IndexDeclaration& index : contentIndexes())
        names.append(index.name);
    for (const SyncIndex& index : syncIndexes())
        names.append(index.index.name);
    return names;
}

} // namespace vellora
