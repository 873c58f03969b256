#pragma once

#include "infrastructure/database/sql/database.h"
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

#include <QList>
#include <QObject>
#include <QString>

namespace vellora {

// The database of one library (as a rule data.sqlite in the library root): twenty tables of
// content and sync bookkeeping, two full-text tables and their indexes, at schema version 16.
//
// The constructor returns at once and starts the open on a background thread: the file is
// prepared (older encrypted files converted), created or upgraded, and then, on every open,
// the pragmas are set, the triggers of an older schema dropped and the default project
// rewritten. Statements wait for that. Every connection runs with foreign keys enforced — the
// opening one included, so a schema step that must not trip them (a table rebuild) turns them
// off itself, outside its transaction.
class AppDatabase : public sql::Database
{
    Q_OBJECT

public:
    static constexpr int currentSchemaVersion = 16;

    explicit AppDatabase(const QString& path, QObject* parent = nullptr);
    ~AppDatabase() override;

    const ProjectsTable& projects() const { return m_projects; }
    const ConversationsTable& conversations() const { return m_conversations; }
    const DialogsTable& dialogs() const { return m_dialogs; }
    const DialogVersionsTable& dialogVersions() const { return m_dialogVersions; }
    const TagsTable& tags() const { return m_tags; }
    const DialogTagsTable& dialogTags() const { return m_dialogTags; }
    const SnippetsTable& snippets() const { return m_snippets; }
    const AttachmentsTable& attachments() const { return m_attachments; }
    const PendingMutationsTable& pendingMutations() const { return m_pendingMutations; }
    const SyncStatesTable& syncStates() const { return m_syncStates; }
    const EntitySyncMetasTable& entitySyncMetas() const { return m_entitySyncMetas; }
    const AcknowledgedDeleteBarriersTable& acknowledgedDeleteBarriers() const
    {
        return m_acknowledgedDeleteBarriers;
    }
    const LibrarySyncBindingsTable& librarySyncBindings() const { return m_librarySyncBindings; }
    const AttachmentLocalCachesTable& attachmentLocalCaches() const
    {
        return m_attachmentLocalCaches;
    }
    const AttachmentTransferJobsTable& attachmentTransferJobs() const
    {
        return m_attachmentTransferJobs;
    }
    const ConflictStagingEntriesTable& conflictStagingEntries() const
    {
        return m_conflictStagingEntries;
    }
    const SyncLocalCountersTable& syncLocalCounters() const { return m_syncLocalCounters; }
    const ConflictForkJobsTable& conflictForkJobs() const { return m_conflictForkJobs; }
    const LocalLibraryOperationLocksTable& localLibraryOperationLocks() const
    {
        return m_localLibraryOperationLocks;
    }
    const AttachmentCleanupJobsTable& attachmentCleanupJobs() const
    {
        return m_attachmentCleanupJobs;
    }

    // Moves everything in the write-ahead log into the database file and empties the log
    // (before a backup snapshot, during a backup import, before a restart). Waits for the open.
    void checkpoint();

    // A delete on a table whose rows others reference with ON DELETE CASCADE is also reported
    // as a delete on those tables, so that their watchers re-run.
    static QList<sql::WritePropagation> writePropagationRules();

    // The schema steps, run on the opening connection (public for tests and tools).
    static void createSchema(sql::Connection& connection);
    static void prepareForUse(sql::Connection& connection);

private:
    static void seedDefaultProject(sql::Connection& connection);

    ProjectsTable m_projects;
    ConversationsTable m_conversations;
    DialogsTable m_dialogs;
    DialogVersionsTable m_dialogVersions;
    TagsTable m_tags;
    DialogTagsTable m_dialogTags;
    SnippetsTable m_snippets;
    AttachmentsTable m_attachments;
    PendingMutationsTable m_pendingMutations;
    SyncStatesTable m_syncStates;
    EntitySyncMetasTable m_entitySyncMetas;
    AcknowledgedDeleteBarriersTable m_acknowledgedDeleteBarriers;
    LibrarySyncBindingsTable m_librarySyncBindings;
    AttachmentLocalCachesTable m_attachmentLocalCaches;
    AttachmentTransferJobsTable m_attachmentTransferJobs;
    ConflictStagingEntriesTable m_conflictStagingEntries;
    SyncLocalCountersTable m_syncLocalCounters;
    ConflictForkJobsTable m_conflictForkJobs;
    LocalLibraryOperationLocksTable m_localLibraryOperationLocks;
    AttachmentCleanupJobsTable m_attachmentCleanupJobs;
};

} // namespace vellora
