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
#include "infrastructure/database/tables/library_sync_bindings_table.h"
#include "infrastructure/database/tables/local_library_operation_locks_table.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/database/tables/sync_local_counters_table.h"
#include "infrastructure/database/tables/sync_states_table.h"
#include "infrastructure/database/tables/tags_table.h"

#include <stdexcept>
#include <vector>

namespace vellora {

using namespace Qt::StringLiterals;

namespace {

const std::vector<const table::TableSchema*>& registry()
{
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

} // namespace

QStringList registryTableNames()
{
    QStringList names;
    for (const table::TableSchema* schema : registry())
        names.append(schema->name);
    return names;
}

const table::TableSchema& registryTableSchema(const QString& table)
{
    for (const table::TableSchema* schema : registry()) {
        if (schema->name == table)
            return *schema;
    }
    throw std::invalid_argument("not a table of the library database: " + table.toStdString());
}

QString createTableStatement(const QString& table)
{
    return registryTableSchema(table).createStatement();
}

QStringList createTableStatements()
{
    QStringList statements;
    for (const table::TableSchema* schema : registry())
        statements.append(schema->createStatement());
    return statements;
}

QString columnDefinition(const QString& table, const QString& column)
{
    const table::ColumnInfo* info = registryTableSchema(table).column(column);
    if (info == nullptr) {
        throw std::invalid_argument("not a column of " + table.toStdString() + ": " +
                                    column.toStdString());
    }
    return info->definition();
}

QString projectsSingleDefaultIndexStatement()
{
    return u"CREATE UNIQUE INDEX IF NOT EXISTS projects_single_default_idx ON projects "
           u"(is_default_no_project) WHERE is_default_no_project = 1;"_s;
}

QStringList contentIndexStatements()
{
    return {
        u"CREATE INDEX IF NOT EXISTS conversations_project_id_last_activity_idx ON conversations "
        u"(project_id, last_activity_at DESC);"_s,
        u"CREATE INDEX IF NOT EXISTS dialogs_conversation_id_sort_order_idx ON dialogs "
        u"(conversation_id, sort_order);"_s,
        u"CREATE INDEX IF NOT EXISTS dialogs_conversation_id_status_idx ON dialogs "
        u"(conversation_id, status);"_s,
        u"CREATE INDEX IF NOT EXISTS dialog_versions_dialog_id_version_number_idx ON "
        u"dialog_versions (dialog_id, version_number DESC);"_s,
        u"CREATE INDEX IF NOT EXISTS attachments_dialog_id_idx ON attachments (dialog_id);"_s,
        u"CREATE INDEX IF NOT EXISTS dialog_tags_tag_id_dialog_id_idx ON dialog_tags "
        u"(tag_id, dialog_id);"_s,
        projectsSingleDefaultIndexStatement(),
    };
}

QList<SyncIndex> syncIndexes()
{
    return {
        {u"pending_mutations"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS pending_mutations_status_retry_seq_idx ON pending_mutations "
         u"(status, retry_after_at, local_enqueue_seq);"_s},
        {u"pending_mutations"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS pending_mutations_entity_seq_idx ON pending_mutations "
         u"(entity_type, entity_id, local_enqueue_seq);"_s},
        {u"attachment_transfer_jobs"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS attachment_transfer_jobs_status_retry_idx ON "
         u"attachment_transfer_jobs (status, retry_after_at, created_at);"_s},
        {u"attachment_transfer_jobs"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS attachment_transfer_jobs_attachment_status_idx ON "
         u"attachment_transfer_jobs (attachment_id, status);"_s},
        {u"conflict_staging"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS conflict_staging_resolved_detected_idx ON conflict_staging "
         u"(resolved_at, detected_at);"_s},
        {u"entity_sync_meta"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS entity_sync_meta_dirty_updated_idx ON entity_sync_meta "
         u"(dirty, updated_at);"_s},
        {u"acknowledged_delete_barriers"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS acknowledged_delete_barriers_root_idx ON "
         u"acknowledged_delete_barriers (account_id, deletion_root_entity_type, "
         u"deletion_root_entity_id);"_s},
        {u"conversations"_s, u"conflict_group_id"_s,
         u"CREATE INDEX IF NOT EXISTS conversations_conflict_pack_idx ON conversations "
         u"(COALESCE(conflict_group_id, id), archived_at);"_s},
        {u"conflict_fork_jobs"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS conflict_fork_jobs_original_idx ON conflict_fork_jobs "
         u"(account_id, original_conversation_id, status);"_s},
        {u"attachment_cleanup_jobs"_s,
         {},
         u"CREATE INDEX IF NOT EXISTS attachment_cleanup_jobs_created_idx ON "
         u"attachment_cleanup_jobs (created_at);"_s},
    };
}

QStringList syncIndexStatements()
{
    QStringList statements;
    for (const SyncIndex& index : syncIndexes())
        statements.append(index.statement);
    return statements;
}

QStringList fullTextTableStatements()
{
    return {
        u"CREATE VIRTUAL TABLE IF NOT EXISTS dialog_fts USING fts5(dialog_id UNINDEXED, "
        u"conversation_id UNINDEXED, body, tags, conversation_title, project_name);"_s,
        u"CREATE VIRTUAL TABLE IF NOT EXISTS snippet_fts USING fts5(snippet_id UNINDEXED, title, "
        u"content);"_s,
    };
}

} // namespace vellora
