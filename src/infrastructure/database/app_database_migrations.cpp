#include "infrastructure/database/app_database_migrations.h"

#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/table/table_schema.h"
#include "infrastructure/database/tables/acknowledged_delete_barriers_table.h"
#include "infrastructure/database/tables/attachment_cleanup_jobs_table.h"
#include "infrastructure/database/tables/attachment_local_caches_table.h"
#include "infrastructure/database/tables/attachment_transfer_jobs_table.h"
#include "infrastructure/database/tables/attachments_table.h"
#include "infrastructure/database/tables/conflict_fork_jobs_table.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"
#include "infrastructure/database/tables/conversations_table.h"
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

namespace vellora {
namespace {

using sql::Connection;
using sql::TableId;
using table::TableSchema;

// The sync_local_counters row whose last_issued_value is kept at or above every local_enqueue_seq
// found in pending_mutations.
const QString outboxCounterName = QStringLiteral("pending_mutations_local_enqueue_seq");

// Matches tables only, not indexes or views. A missing count reads as 0, so the table counts as
// absent.
bool tableExists(Connection& connection, TableId table)
{
    return connection
               .selectValue<qint64>(QStringLiteral("SELECT count(*) AS count FROM sqlite_master "
                                                   "WHERE type = 'table' AND name = ?1;"),
                                    table.name())
               .value_or(0) > 0;
}

// table_info gives one row per column, with the column name in field 1. An unknown table gives no
// rows, so the answer is false.
bool tableHasColumn(Connection& connection, TableId table, const QString& column)
{
    // Table names here are the program's own; the pragma takes no parameter.
    const std::vector<QString> columns = connection.select(
        QStringLiteral("PRAGMA table_info(") + table.name() + QStringLiteral(");"),
        [](const sql::Statement& row) { return row.get<QString>(1); });
    return std::find(columns.cbegin(), columns.cend(), column) != columns.cend();
}

void addColumnIfMissing(Connection& connection, const TableSchema& table, const QString& column)
{
    if (tableHasColumn(connection, table.id, column))
        return;
    // The column must be declared in the program's schema for the table, whose definition supplies
    // the ADD COLUMN text. An undeclared name is a programming error, hence logic_error rather
    // than a database error.
    const table::ColumnInfo* info = table.column(column);
    if (info == nullptr)
        throw std::logic_error("no column " + column.toStdString() + " in " +
                               table.name.toStdString());
    // ADD COLUMN appends the column to every existing row. SQLite's limits on added columns (no
    // PRIMARY KEY or UNIQUE, a constant default when NOT NULL) apply to the definition.
    connection.executeScript(QStringLiteral("ALTER TABLE ") + table.name +
                             QStringLiteral(" ADD COLUMN ") + info->definition() + u';');
}

void addColumnsIfMissing(Connection& connection, const TableSchema& table,
                         const QStringList& columns)
{
    for (const QString& column : columns)
        addColumnIfMissing(connection, table, column);
}

void createTableIfMissing(Connection& connection, const TableSchema& table)
{
    // The table is made from the program's current definition, so a table created by an old step
    // already has every column later steps would add.
    if (!tableExists(connection, table.id))
        connection.executeScript(table.createStatement());
}

void runAll(Connection& connection, const QStringList& statements)
{
    for (const QString& statement : statements)
        connection.executeScript(statement);
}

bool indexExists(Connection& connection, const QString& name)
{
    return connection
               .selectValue<qint64>(QStringLiteral("SELECT count(*) FROM sqlite_master "
                                                   "WHERE type = 'index' AND name = ?1;"),
                                    name)
               .value_or(0) > 0;
}

// A unique index that an older file lacks may meet rows that break it; those are repaired first.
void createIndex(Connection& connection, const IndexDeclaration& index)
{
    // The repair runs only while the index is missing. Once the index exists, rows can no longer
    // break it, so a later run skips the repair.
    if (!index.repair.isEmpty() && !indexExists(connection, index.name))
        connection.executeScript(index.repair);
    connection.executeScript(index.statement());
}

// The full-text rows of every visible prompt and live snippet, as the search keeps them, for a
// full-text table an upgrade has just made: without them nothing older could be found until it
// was edited again.
void fillDialogFullText(Connection& connection)
{
    // Tags are joined with spaces, with '' when a prompt has none, and a missing title becomes ''.
    // Only prompts of unarchived tasks are taken, and only when none of the prompt, its task or
    // its project is pending deletion.
    struct Entry
    {
        QString dialogId, conversationId, body, tags, title, projectName;
    };
    const std::vector<Entry> entries = connection.select(
        QStringLiteral(
            "SELECT d.id, d.conversation_id, d.draft_text, COALESCE((SELECT GROUP_CONCAT(t.name, "
            "' ') FROM dialog_tags dt JOIN tags t ON t.id = dt.tag_id WHERE dt.dialog_id = d.id), "
            "''), COALESCE(c.title, ''), p.name FROM dialogs d"
            " JOIN conversations c ON c.id = d.conversation_id"
            " JOIN projects p ON p.id = c.project_id"
            " WHERE c.archived_at IS NULL"
            " AND NOT EXISTS (SELECT 1 FROM entity_sync_meta dm WHERE dm.entity_type = 'dialog'"
            " AND dm.entity_id = d.id AND dm.pending_delete = 1)"
            " AND NOT EXISTS (SELECT 1 FROM entity_sync_meta cm WHERE cm.entity_type = "
            "'conversation' AND cm.entity_id = d.conversation_id AND cm.pending_delete = 1)"
            " AND NOT EXISTS (SELECT 1 FROM entity_sync_meta pm WHERE pm.entity_type = 'project'"
            " AND pm.entity_id = c.project_id AND pm.pending_delete = 1);"),
        [](const sql::Statement& row) {
            return Entry{row.text(0), row.text(1), row.text(2),
                         row.text(3), row.text(4), row.text(5)};
        });
    for (const Entry& entry : entries) {
        // The rowid is the free slot that the table's row map gives the dialog id. Only the body
        // is normalised as search text; tags, title and project name are stored as read.
        connection.execute(QStringLiteral("INSERT INTO dialog_fts (rowid, dialog_id, "
                                          "conversation_id, body, tags, conversation_title, "
                                          "project_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7);"),
                           {}, DialogFtsTable::rows.freeSlot(connection, entry.dialogId),
                           entry.dialogId, entry.conversationId,
                           TextNormalizer::normalizeSearchText(entry.body), entry.tags, entry.title,
                           entry.projectName);
    }
}

void fillSnippetFullText(Connection& connection)
{
    struct Entry
    {
        QString id, title, content;
    };
    // Archived snippets get no full-text row.
    const std::vector<Entry> entries = connection.select(
        QStringLiteral("SELECT id, title, content FROM snippets WHERE archived_at IS NULL;"),
        [](const sql::Statement& row) {
            return Entry{row.text(0), row.text(1), row.text(2)};
        });
    for (const Entry& entry : entries) {
        // As with prompts, only the content is normalised; the title is stored as read.
        connection.execute(QStringLiteral("INSERT INTO snippet_fts (rowid, snippet_id, title, "
                                          "content) VALUES (?1, ?2, ?3, ?4);"),
                           {}, SnippetFtsTable::rows.freeSlot(connection, entry.id), entry.id,
                           entry.title, TextNormalizer::normalizeSearchText(entry.content));
    }
}

// Each sync index only where what it indexes exists in the file.
void createSyncIndexes(Connection& connection)
{
    for (const SyncIndex& index : syncIndexes()) {
        // A sync index whose table or column is still missing is skipped here; the final
        // createMissingSchemaObjects of an upgrade runs after every step has added them.
        if (!tableExists(connection, index.requiredTable))
            continue;
        if (!index.requiredColumn.isEmpty() &&
            !tableHasColumn(connection, index.requiredTable, index.requiredColumn)) {
            continue;
        }
        createIndex(connection, index.index);
    }
}

// A task takes the status of its most advanced prompt, the most recently updated among equals.
void backfillStatus(Connection& connection)
{
    // Without prompts to look at, any task with no status gets 'OPEN' and set statuses stay.
    if (!tableExists(connection, DialogsTable::tableId)) {
        connection.executeScript(
            QStringLiteral("UPDATE conversations SET status = COALESCE(status, 'OPEN');"));
        return;
    }
    const auto rank = [](const QString& status, int value) {
        return QStringLiteral(" WHEN '%1' THEN %2").arg(status).arg(value);
    };
    // Ranks run executing 0, open 1 (and any unknown status), draft 2, done 3, rejected 4, and the
    // lowest rank wins. Example: prompts DRAFT and EXECUTING give EXECUTING; two OPEN prompts give
    // the more recently updated one's status. A task without prompts keeps its status, or gets
    // 'OPEN' when it has none.
    const QString rankOfStatus = QStringLiteral("CASE d.status") + rank(DialogStatus::draft, 2) +
                                 rank(DialogStatus::open, 1) + rank(DialogStatus::executing, 0) +
                                 rank(DialogStatus::done, 3) + rank(DialogStatus::rejected, 4) +
                                 QStringLiteral(" ELSE 1 END");
    connection.executeScript(
        QStringLiteral("UPDATE conversations SET status = COALESCE("
                       "(SELECT d.status FROM dialogs d WHERE d.conversation_id = conversations.id"
                       " ORDER BY ") +
        rankOfStatus + QStringLiteral(" ASC, d.updated_at DESC LIMIT 1), status, 'OPEN');"));
}

void backfillSummary(Connection& connection)
{
    // A non-empty title is kept as the derived title; a null or empty one gives 'Untitled
    // conversation'.
    const QString derivedTitle =
        QStringLiteral("derived_title = CASE WHEN title IS NOT NULL AND title <> '' THEN title"
                       " ELSE 'Untitled conversation' END");
    // Without a prompt table every task gets an empty preview and zero counts.
    if (!tableExists(connection, DialogsTable::tableId)) {
        connection.executeScript(QStringLiteral("UPDATE conversations SET ") + derivedTitle +
                                 QStringLiteral(", preview_text = '', dialog_count = 0,"
                                                " open_dialog_count = 0;"));
        return;
    }
    // The attachment names are joined with ", " and cut to 160 characters; without an attachments
    // table this part is ''.
    const QString attachmentNames =
        tableExists(connection, AttachmentsTable::tableId)
            ? QStringLiteral("COALESCE((SELECT substr(group_concat(a.original_filename, ', '),"
                             " 1, 160) FROM attachments a WHERE a.dialog_id = d.id), '')")
            : QStringLiteral("''");
    // The preview comes from the most recently updated prompt: the first 160 characters of its
    // trimmed draft, or its attachment names when the draft is blank. A task without prompts gets
    // ''. dialog_count counts every prompt; open_dialog_count counts only status 'OPEN'.
    connection.executeScript(
        QStringLiteral("UPDATE conversations SET ") + derivedTitle +
        QStringLiteral(", preview_text = COALESCE((SELECT CASE"
                       " WHEN substr(trim(d.draft_text), 1, 160) <> ''"
                       " THEN substr(trim(d.draft_text), 1, 160) ELSE ") +
        attachmentNames +
        QStringLiteral(" END FROM dialogs d WHERE d.conversation_id = conversations.id"
                       " ORDER BY d.updated_at DESC LIMIT 1), ''),"
                       " dialog_count = (SELECT count(*) FROM dialogs d"
                       " WHERE d.conversation_id = conversations.id),"
                       " open_dialog_count = (SELECT count(*) FROM dialogs d"
                       " WHERE d.conversation_id = conversations.id AND d.status = 'OPEN');"));
}

void backfillCompletionTime(Connection& connection)
{
    // The subquery yields a time only when every prompt of the task is DONE: the latest
    // completed_at, or updated_at where that is null. If any prompt is not DONE, or there are
    // none, it is NULL and the COALESCE moves on. The trailing ", " makes the whole expression
    // COALESCE(subquery, last_activity_at, updated_at).
    const QString latestPromptCompletion =
        tableExists(connection, DialogsTable::tableId)
            ? QStringLiteral(
                  "(SELECT max(COALESCE(d.completed_at, d.updated_at)) FROM dialogs d"
                  " WHERE d.conversation_id = conversations.id AND d.status = 'DONE'"
                  " AND NOT EXISTS (SELECT 1 FROM dialogs o"
                  " WHERE o.conversation_id = conversations.id AND o.status <> 'DONE')), ")
            : QString();
    // Only DONE tasks get a completion time; every other task's completed_at is set to NULL. The
    // status that step 2 filled is what this reads.
    connection.executeScript(
        QStringLiteral("UPDATE conversations SET completed_at = CASE WHEN status = 'DONE'"
                       " THEN COALESCE(") +
        latestPromptCompletion + QStringLiteral("last_activity_at, updated_at) ELSE NULL END;"));
}

// The outbox counter must not lie below any number the outbox already handed out.
void initialiseOutboxCounter(Connection& connection, qint64 now)
{
    // Without both tables there is nothing to compare or nowhere to write, so the step does
    // nothing.
    if (!tableExists(connection, PendingMutationsTable::tableId) ||
        !tableExists(connection, SyncLocalCountersTable::tableId)) {
        return;
    }
    // An empty outbox gives 0. Example: max seq 42 with a stored value of 30 raises it to 42; a
    // stored 50 stays; no row inserts 42.
    const qint64 maxSeq =
        connection
            .selectValue<qint64>(QStringLiteral("SELECT COALESCE(max(local_enqueue_seq), 0) AS "
                                                "max_seq FROM pending_mutations;"))
            .value_or(0);
    const std::optional<qint64> issued = connection.selectValue<qint64>(
        QStringLiteral("SELECT last_issued_value FROM sync_local_counters "
                       "WHERE counter_name = ?1 LIMIT 1;"),
        outboxCounterName);
    if (!issued) {
        connection.execute(QStringLiteral("INSERT INTO sync_local_counters "
                                          "(counter_name, last_issued_value, updated_at) "
                                          "VALUES (?1, ?2, ?3);"),
                           {}, outboxCounterName, maxSeq, now);
    } else if (*issued < maxSeq) {
        connection.execute(QStringLiteral("UPDATE sync_local_counters SET last_issued_value = ?2,"
                                          " updated_at = ?3 WHERE counter_name = ?1;"),
                           {}, outboxCounterName, maxSeq, now);
    }
}

// Gives `projects` its current definition and keeps its rows. Foreign keys stay unenforced while
// the table is briefly gone; the legacy rename keeps the references of the task table pointing
// at "projects" instead of following the temporary name.
void rebuildProjects(Connection& connection)
{
    // Both settings are read first so that restoreSettings can put back exactly what was found.
    const bool foreignKeys =
        connection.selectValue<int>(QStringLiteral("PRAGMA foreign_keys;")).value_or(0) != 0;
    const bool legacyAlterTable =
        connection.selectValue<int>(QStringLiteral("PRAGMA legacy_alter_table;")).value_or(0) != 0;
    // SQLite ignores a change to foreign_keys inside a transaction, so it is switched off before
    // the transaction starts.
    if (foreignKeys)
        connection.executeScript(QStringLiteral("PRAGMA foreign_keys = OFF;"));

    const TableSchema& schema = ProjectsTable::schema();
    const QString copyTable = QStringLiteral("tmp_for_copy_") + schema.name;
    // The copy lists the columns of the current definition, so the old projects table must already
    // have each of them.
    const QString columns = schema.columnNames().join(QStringLiteral(", "));
    // Both settings belong to the connection, not to the transaction: put back what was found
    // whether or not the rebuild went through.
    const auto restoreSettings = [&] {
        if (!legacyAlterTable)
            connection.executeScript(QStringLiteral("PRAGMA legacy_alter_table = 0;"));
        if (foreignKeys)
            connection.executeScript(QStringLiteral("PRAGMA foreign_keys = ON;"));
    };
    try {
        connection.transaction([&] {
            // A copy table left behind by an earlier attempt is dropped so that the mustNotExist
            // creation can succeed.
            connection.executeScript(QStringLiteral("DROP TABLE IF EXISTS ") + copyTable + u';');
            connection.executeScript(
                schema.createStatementAs(copyTable, table::CreateMode::mustNotExist));
            connection.executeScript(QStringLiteral("INSERT INTO ") + copyTable +
                                     QStringLiteral(" (") + columns + QStringLiteral(") SELECT ") +
                                     columns + QStringLiteral(" FROM projects;"));
            connection.executeScript(QStringLiteral("DROP TABLE projects;"));
            // The legacy rename is turned on only around the rename and off again inside the
            // transaction. If the transaction fails between the two, restoreSettings turns it off.
            if (!legacyAlterTable)
                connection.executeScript(QStringLiteral("PRAGMA legacy_alter_table = 1;"));
            connection.executeScript(QStringLiteral("ALTER TABLE ") + copyTable +
                                     QStringLiteral(" RENAME TO projects;"));
            if (!legacyAlterTable)
                connection.executeScript(QStringLiteral("PRAGMA legacy_alter_table = 0;"));
            // From the program's own statement: the file can come from an imported backup, so
            // SQL text read out of it is not run again.
            createIndex(connection, projectsSingleDefaultIndex());
        });
    } catch (...) {
        // An error while restoring settings is swallowed so that the rebuild's exception is the
        // one rethrown.
        try {
            restoreSettings();
        } catch (...) {
            // The rebuild's own error is the one to report.
        }
        throw;
    }
    // On success the settings are put back after the commit, when foreign_keys can change again.
    restoreSettings();
}

} // namespace

// Tables come first, then content indexes, then sync indexes that need those tables, then
// full-text tables. Each full-text table is filled only when it was just created, so an existing
// one never gets its rows twice.
void createMissingSchemaObjects(Connection& connection)
{
    runAll(connection, createTableStatements());
    for (const IndexDeclaration& index : contentIndexes())
        createIndex(connection, index);
    createSyncIndexes(connection);
    if (!tableExists(connection, DialogFtsTable::tableId)) {
        connection.executeScript(DialogFtsTable::createStatement());
        fillDialogFullText(connection);
    }
    if (!tableExists(connection, SnippetFtsTable::tableId)) {
        connection.executeScript(SnippetFtsTable::createStatement());
        fillSnippetFullText(connection);
    }
}

void upgradeAppDatabase(Connection& connection, int from, int to, const Clock& clock)
{
    const TableSchema& conversations = ConversationsTable::schema();
    // A file newer than this program fails before any step changes it.
    if (from > to) {
        throw NewerDatabaseVersionError(
            QStringLiteral("The local database was written by a newer version of Vellora "
                           "(schema version %1; this version reads up to %2) and cannot be "
                           "opened.")
                .arg(from)
                .arg(to)
                .toStdString());
    }

    // Every step whose number is above the file's version runs, in order: a file at version 1
    // passes through every step from 2 to 16.
    if (from < 2) {
        addColumnIfMissing(connection, conversations, QStringLiteral("status"));
        // The backfill runs after the column exists and fills it from the prompts.
        backfillStatus(connection);
    }
    if (from < 3)
        addColumnIfMissing(connection, conversations, QStringLiteral("task_notes"));
    if (from < 4)
        addColumnIfMissing(connection, conversations, QStringLiteral("priority"));
    // A missing snippets or attachments table is skipped here and created whole, with these
    // columns, at the end.
    if (from < 5 && tableExists(connection, SnippetsTable::tableId)) {
        addColumnsIfMissing(
            connection, SnippetsTable::schema(),
            {QStringLiteral("include_in_new_prompts"), QStringLiteral("include_order")});
    }
    if (from < 6 && tableExists(connection, AttachmentsTable::tableId))
        addColumnIfMissing(connection, AttachmentsTable::schema(), QStringLiteral("source_type"));
    if (from < 7 && tableExists(connection, conversations.id)) {
        addColumnsIfMissing(connection, conversations,
                            {QStringLiteral("derived_title"), QStringLiteral("preview_text"),
                             QStringLiteral("dialog_count"), QStringLiteral("open_dialog_count")});
        // The summary is backfilled right after its four columns are added, from the prompts and
        // attachments present now.
        backfillSummary(connection);
    }
    if (from < 8 && tableExists(connection, conversations.id)) {
        addColumnIfMissing(connection, conversations, QStringLiteral("completed_at"));
        // Reads the status column that step 2 added and filled.
        backfillCompletionTime(connection);
    }
    if (from < 9) {
        // Sync tables that an older file lacks are created whole from their current definitions,
        // which leaves nothing to add in later steps.
        for (const TableSchema* table :
             {&PendingMutationsTable::schema(), &SyncStatesTable::schema(),
              &EntitySyncMetasTable::schema(), &AcknowledgedDeleteBarriersTable::schema(),
              &AttachmentLocalCachesTable::schema(), &AttachmentTransferJobsTable::schema(),
              &ConflictStagingEntriesTable::schema(), &ConflictForkJobsTable::schema()}) {
            createTableIfMissing(connection, *table);
        }
    }
    if (from < 10) {
        createTableIfMissing(connection, SyncLocalCountersTable::schema());
        // The counter is set only after its table exists, and it reads the outbox made in step 9.
        initialiseOutboxCounter(connection, clock.nowMs());
    }
    if (from < 11)
        createTableIfMissing(connection, LibrarySyncBindingsTable::schema());
    if (from < 12) {
        if (tableExists(connection, conversations.id)) {
            addColumnsIfMissing(connection, conversations,
                                {QStringLiteral("conflict_group_id"),
                                 QStringLiteral("conflict_origin_conversation_id"),
                                 QStringLiteral("conflict_source_device_id"),
                                 QStringLiteral("conflict_source_device_name"),
                                 QStringLiteral("conflict_created_at"),
                                 QStringLiteral("conflict_reason")});
        }
        createTableIfMissing(connection, ConflictForkJobsTable::schema());
    }
    if (from < 13) {
        const TableSchema& syncState = SyncStatesTable::schema();
        // An existing sync state table gets the column; a missing one is created already holding
        // it.
        if (tableExists(connection, syncState.id))
            addColumnIfMissing(connection, syncState, QStringLiteral("sync_generation_id"));
        else
            createTableIfMissing(connection, syncState);
    }
    if (from < 14)
        createTableIfMissing(connection, AcknowledgedDeleteBarriersTable::schema());
    if (from < 15)
        createTableIfMissing(connection, LocalLibraryOperationLocksTable::schema());
    if (from < 16) {
        // Unlike most steps this one has no tableExists guard: the rebuild reads and drops an
        // existing projects table.
        rebuildProjects(connection);
        createTableIfMissing(connection, AttachmentCleanupJobsTable::schema());
    }
    // Steps never create a table an older schema lacked unless it is a sync table; whatever else
    // is missing (content tables, their indexes, the full-text tables) would leave every later
    // query on it failing. This also makes the sync indexes of every step above, once, after the
    // last table and column they need exists.
    createMissingSchemaObjects(connection);
}

} // namespace vellora
