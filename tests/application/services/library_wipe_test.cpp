/*
 * Checks the two wipe services over a real database and a storage folder in the temporary
 * directory. LocalWholeDatabaseWipeService empties the content and sync tables, deletes stored
 * attachment files and seeds the default project again; with `true` it keeps the session.
 * LocalSyncAccountDataWipeService clears only the sync tables, reports their row counts, signs out
 * and forgets the device id. Both share LocalLibraryWipeCollaborators, whose destructive-operation
 * guard refuses while a restore-reset marker or lock is active. Further tests cover rollback of a
 * failing transaction and cleanup jobs for files that cannot be deleted.
 */
#include "application/services/local_library_wipe_services.h"

#include "application/services/library_operation_coordinator.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_library_destructive_operation_guard.h"
#include "application/services/sync_database_worker.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "library_binding_test_support.h"

#include "support/lockable_attachment_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::awaitResult;
using test::waitForFinished;

using test::LockableAttachmentStorage;

// Every table here is expected empty after either wipe; the account wipe's result holds one count
// per table in this same order, e.g. the third count, 2, is the two entity_sync_meta rows.
const QStringList syncTables = {u"pending_mutations"_s,        u"sync_state"_s,
                                u"entity_sync_meta"_s,         u"acknowledged_delete_barriers"_s,
                                u"library_sync_binding"_s,     u"attachment_local_cache"_s,
                                u"attachment_transfer_jobs"_s, u"conflict_staging"_s,
                                u"conflict_fork_jobs"_s,       u"sync_local_counters"_s};
// Emptied only by the whole wipe; projects are checked apart because one default project must
// remain.
const QStringList contentTables = {u"dialog_fts"_s,      u"snippet_fts"_s, u"dialogs"_s,
                                   u"dialog_versions"_s, u"dialog_tags"_s, u"attachments"_s,
                                   u"conversations"_s,   u"tags"_s,        u"snippets"_s};

class LibraryWipeTest : public test::LibraryBindingTest
{
protected:
    LibraryWipeTest()
    {
        // The binding starts loaded, and a stored device id is set so tests can see whether a wipe
        // forgets it.
        waitForFinished(binding.restore());
        preferences.setString(SharedPreferencesSyncDeviceIdProvider::preferenceKey, u"device-9"_s);
    }
    // The destructor body runs before any member is destroyed, so the worker stops while the
    // services built around it still exist.
    ~LibraryWipeTest() override { worker.stop(); }

    void run(const QString& sql) { database->connection().executeScript(sql); }
    qint64 count(const QString& table)
    {
        // count(*) always yields one row, so the value is present.
        return *database->connection().selectValue<qint64>(u"SELECT count(*) FROM "_s + table);
    }

    // Two projects (one archived), tasks, prompts with a version, a tag and a stored file each,
    // snippets (one archived), full-text rows and one row in each sync bookkeeping table.
    void fillLibrary()
    {
        // The archived project, conversation and snippet (archived_at 5) show that the wipe also
        // removes archived rows.
        run(u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at, archived_at)"
            u" VALUES ('p1', 'Work', 'work', 1, 1, NULL), ('p2', 'Old', 'old', 1, 1, 5);"
            u"INSERT INTO conversations (id, project_id, created_at, updated_at, last_activity_at,"
            u" archived_at) VALUES ('c1', 'p1', 1, 1, 1, NULL), ('c2', 'p2', 1, 1, 1, 5);"
            u"INSERT INTO dialogs (id, conversation_id, created_at, updated_at)"
            u" VALUES ('d1', 'c1', 1, 1), ('d2', 'c2', 1, 1);"
            u"INSERT INTO dialog_versions (id, dialog_id, version_number, text, reason, created_at)"
            u" VALUES ('v1', 'd1', 1, 'x', 'manual', 1);"
            u"INSERT INTO tags (id, name, normalized_name, created_at, updated_at)"
            u" VALUES ('t1', 'Tag', 'tag', 1, 1);"
            u"INSERT INTO dialog_tags (dialog_id, tag_id, created_at) VALUES ('d1', 't1', 1);"
            u"INSERT INTO snippets (id, title, content, created_at, updated_at, archived_at)"
            u" VALUES ('s1', 'a', 'b', 1, 1, NULL), ('s2', 'c', 'd', 1, 1, 5);"
            u"INSERT INTO dialog_fts (dialog_id, conversation_id, body) VALUES ('d1', 'c1', 'x');"
            u"INSERT INTO snippet_fts (snippet_id, title, content) VALUES ('s1', 'a', 'b');"_s);
        // Two files in different folders, one per dialog, so deletion is checked for both the
        // active and the archived dialog.
        addStoredFile(u"a1"_s, u"d1"_s, u"attachments/aa/aa_one.png"_s);
        addStoredFile(u"a2"_s, u"d2"_s, u"attachments/bb/bb_two.pdf"_s);
        // One row per sync table, except two in entity_sync_meta; the binding row comes from
        // bindTo() below.
        run(u"INSERT INTO pending_mutations (client_mutation_id, entity_type, entity_id, operation,"
            u" changed_fields_json, local_enqueue_seq, created_at, updated_at)"
            u" VALUES ('m1', 'dialog', 'd1', 'update', '{}', 1, 1, 1);"
            u"INSERT INTO sync_state (account_id, created_at, updated_at) VALUES ('acc-A', 1, 1);"
            u"INSERT INTO entity_sync_meta (entity_type, entity_id, updated_at)"
            u" VALUES ('dialog', 'd1', 1), ('project', 'p1', 1);"
            u"INSERT INTO acknowledged_delete_barriers (account_id, entity_type, entity_id,"
            u" deletion_root_entity_type, deletion_root_entity_id, acknowledged_at)"
            u" VALUES ('acc-A', 'dialog', 'dx', 'dialog', 'dx', 1);"
            u"INSERT INTO attachment_local_cache (attachment_id, created_at, updated_at)"
            u" VALUES ('a1', 1, 1);"
            u"INSERT INTO attachment_transfer_jobs (id, attachment_id, direction, created_at,"
            u" updated_at) VALUES ('j1', 'a1', 'upload', 1, 1);"
            u"INSERT INTO conflict_staging (id, entity_type, entity_id, conflict_kind,"
            u" remote_snapshot_json, detected_at) VALUES ('x1', 'dialog', 'd1', 'staleWrite', '{}',"
            u" 1);"
            u"INSERT INTO conflict_fork_jobs (dedupe_key, account_id, original_conversation_id,"
            u" source_device_id, conflict_kind, created_at, updated_at)"
            u" VALUES ('f1', 'acc-A', 'c1', 'dev', 'staleWrite', 1, 1);"
            u"INSERT INTO sync_local_counters (counter_name, last_issued_value, updated_at)"
            u" VALUES ('pending_mutations_local_enqueue_seq', 1, 1);"_s);
        bindTo(u"acc-A"_s);
        // recheck() makes the controller read the row just written, so it is bound before a wipe
        // and can be seen to turn unbound afterwards.
        waitForFinished(binding.recheck());
    }

    void addStoredFile(const QString& id, const QString& dialogId, const QString& storedPath)
    {
        // The ids and paths passed in contain no quotes, so plain substitution into the SQL is
        // enough here.
        run(u"INSERT INTO attachments (id, dialog_id, original_filename, file_size_bytes,"
            u" storage_path, created_at, updated_at) VALUES ('%1', '%2', 'f', 1, '%3', 1, 1)"_s.arg(
                id, dialogId, storedPath));
        // A one-byte file at the resolved path gives the tests something whose deletion can be
        // observed.
        const QString path = layout.resolveStoragePath(storedPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT in a void helper stops only this helper, not the test calling it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    bool storedFileExists(const QString& storedPath) const
    {
        return QFile::exists(layout.resolveStoragePath(storedPath));
    }

    // Every row of every table but the lock and the clean-up jobs, as text.
    QString snapshot()
    {
        // Row counts of every table plus each project's id, creation time and default flag, so a
        // refused or rolled-back wipe must leave the text identical, reseeded project included.
        QString text;
        for (const QString& table : syncTables + contentTables + QStringList{u"projects"_s})
            text += table + u"="_s + QString::number(count(table)) + u";"_s;
        text += *database->connection().selectValue<QString>(
            u"SELECT group_concat(id || ':' || created_at || ':' || is_default_no_project)"
            u" FROM projects"_s);
        return text;
    }

    void expectOnlyTheDefaultProject()
    {
        for (const QString& table : contentTables)
            EXPECT_EQ(count(table), 0) << table.toStdString();
        // Exactly one project must be left, the default one, with both timestamps equal to the
        // clock at wipe time; the tests advance the clock so these differ from the filled rows' 1.
        const auto rows = database->connection().select(
            u"SELECT id, name, normalized_name, is_default_no_project, created_at, updated_at,"
            u" archived_at IS NULL FROM projects"_s,
            [](const sql::Statement& row) {
                return std::tuple(row.get<QString>(0), row.get<QString>(1), row.get<QString>(2),
                                  row.get<bool>(3), row.get<qint64>(4), row.get<qint64>(5),
                                  row.get<bool>(6));
            });
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], std::tuple(u"project_no_project"_s, u"[No project]"_s, u"[no project]"_s,
                                      true, clock.nowMs(), clock.nowMs(), true));
    }

    // Takes the restore-reset lock for acc-A inside a transaction, the state in which the guard
    // refuses every wipe.
    void holdLock()
    {
        database->connection().transaction([&] {
            LocalLibraryOperationLockRepository(context())
                .acquireRestoreResetLockInCurrentTransaction(u"acc-A"_s, 1, u"owner"_s);
        });
    }

    // The stored device id, which the fixture's provider keeps beside its fixed one.
    std::optional<QString> deviceId()
    {
        return preferences.string(SharedPreferencesSyncDeviceIdProvider::preferenceKey);
    }

    // A folder of its own inside the temporary one: the restore marker lives beside the root.
    AppStorageLayout layout{dir.filePath(u"library"_s)};
    // Setting `failing` makes file deletion fail, as used by the last test.
    LockableAttachmentStorage attachments{ids, layout};
    LibrarySyncBindingController binding{repository, session, clock};
    SyncDatabaseWorker worker{*database, clock};
    // Members are initialized in declaration order, so everything the collaborators refer to is
    // built before them.
    LibraryOperationCoordinator operations;
    LocalRestoreResetMarkerStore markers{layout};
    LocalLibraryDestructiveOperationGuard guard{markers,
                                                LocalLibraryOperationLockRepository(context())};
    LocalLibraryWipeCollaborators collaborators{worker,    session,    binding,
                                                deviceIds, operations, guard};
    LocalWholeDatabaseWipeService wholeWipe{collaborators, attachments};
    LocalSyncAccountDataWipeService accountWipe{collaborators};
};

TEST_F(LibraryWipeTest, WipeKeepingTheSessionLeavesOnlyTheDefaultProject)
{
    signIn(test::accountA);
    fillLibrary();
    // Makes the reseeded project's timestamps distinguishable from the filled rows.
    clock.advance(5000);

    // With `true` the session survives; no cleanup jobs remain because every file was deleted.
    waitForFinished(wholeWipe.wipe(true));

    expectOnlyTheDefaultProject();
    for (const QString& table : syncTables)
        EXPECT_EQ(count(table), 0) << table.toStdString();
    EXPECT_FALSE(storedFileExists(u"attachments/aa/aa_one.png"_s));
    EXPECT_FALSE(storedFileExists(u"attachments/bb/bb_two.pdf"_s));
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 0);
    EXPECT_EQ(session.status(), AuthSessionStatus::authenticated);
    EXPECT_EQ(deviceId(), u"device-9"_s);
    EXPECT_EQ(binding.status(), LibrarySyncBindingStatus::unbound);
}

TEST_F(LibraryWipeTest, WipeOfAnEmptyLibraryStillSeedsTheDefaultProject)
{
    // Even with no project at all beforehand, the wipe still leaves exactly the default one.
    run(u"DELETE FROM projects"_s);
    clock.advance(42);
    waitForFinished(wholeWipe.wipe(true));
    expectOnlyTheDefaultProject();
}

TEST_F(LibraryWipeTest, FullWipeAlsoSignsOutAndForgetsTheDevice)
{
    signIn(test::accountA);
    fillLibrary();

    // Without the argument, the whole wipe also signs out and removes the stored device id.
    waitForFinished(wholeWipe.wipe());

    expectOnlyTheDefaultProject();
    for (const QString& table : syncTables)
        EXPECT_EQ(count(table), 0) << table.toStdString();
    EXPECT_EQ(session.status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(deviceId(), std::nullopt);
}

TEST_F(LibraryWipeTest, AccountDataWipeCountsTheRowsOfEachTableAndKeepsTheContent)
{
    signIn(test::accountA);
    fillLibrary();

    const LocalSyncAccountDataWipeResult result = awaitResult(accountWipe.wipe());

    // One count per entry of syncTables, in that order, with 2 for the two entity_sync_meta rows.
    EXPECT_EQ(result, (LocalSyncAccountDataWipeResult{1, 1, 2, 1, 1, 1, 1, 1, 1, 1}));
    for (const QString& table : syncTables)
        EXPECT_EQ(count(table), 0) << table.toStdString();
    EXPECT_EQ(count(u"dialogs"_s), 2);
    EXPECT_EQ(count(u"attachments"_s), 2);
    EXPECT_TRUE(storedFileExists(u"attachments/aa/aa_one.png"_s));
    EXPECT_EQ(session.status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(deviceId(), std::nullopt);
    EXPECT_EQ(binding.status(), LibrarySyncBindingStatus::unbound);
}

TEST_F(LibraryWipeTest, AccountDataWipeWithoutSyncRowsCountsZerosAndStillSignsOut)
{
    signIn(test::accountA);
    // A library with no sync rows gives all-zero counts, yet the sign-out and the device id
    // removal still happen.
    EXPECT_EQ(awaitResult(accountWipe.wipe()), LocalSyncAccountDataWipeResult{});
    EXPECT_EQ(session.status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(deviceId(), std::nullopt);
}

TEST_F(LibraryWipeTest, GuardRefusesWhileARestoreResetIsPendingOrTheLibraryIsLocked)
{
    fillLibrary();
    const QString before = snapshot();
    struct Case
    {
        std::optional<QString> phase; // of a marker that requires a restore-reset
        bool required;
        const char* refusal; // nullptr: the guard passes
    };
    // A marker refuses only when it requires a restore-reset and its phase is still active; a
    // marker not requiring one, a COMPLETED or FAILED phase, or no marker at all passes.
    const Case cases[] = {
        {u"BASELINE_UPLOADING"_s, true,
         "Whole local library wipe is blocked while restore/reset phase BASELINE_UPLOADING is "
         "active."},
        {u"IMPORT_STARTED"_s, true,
         "Whole local library wipe is blocked while restore/reset phase IMPORT_STARTED is "
         "active."},
        {u"BASELINE_UPLOADING"_s, false, nullptr},
        {u"COMPLETED"_s, true, nullptr},
        {u"FAILED"_s, true, nullptr},
        {std::nullopt, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase.value_or(u"no marker"_s).toStdString());
        // Each case starts from no marker, so a previous case's marker cannot decide this one.
        markers.clear();
        if (c.phase) {
            RestoreResetMarker marker;
            marker.restoreResetRequired = c.required;
            marker.clientRestoreId = u"c-1"_s;
            marker.phase = *c.phase;
            markers.write(marker);
        }
        if (c.refusal) {
            // Refusals go through a real wipe and must leave the snapshot unchanged; passing cases
            // ask the guard directly, so the library stays filled for the next case.
            EXPECT_EQ(test::failureText(wholeWipe.wipe(true)), c.refusal);
            EXPECT_EQ(snapshot(), before);
        } else {
            EXPECT_NO_THROW(guard.assertCanReplaceLocalLibrary(u"Whole local library wipe"_s));
        }
    }

    markers.clear();
    signIn(test::accountA);
    holdLock();
    EXPECT_EQ(test::failureText(accountWipe.wipe()),
              "local library writes are blocked while restore_reset is active.");
    // Both services refuse with the lock's message, and the session stays authenticated, so the
    // account wipe signs out only after passing the guard.
    EXPECT_EQ(test::failureText(wholeWipe.wipe(true)),
              "local library writes are blocked while restore_reset is active.");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(session.status(), AuthSessionStatus::authenticated);
}

TEST_F(LibraryWipeTest, AFailingTransactionLeavesEveryRow)
{
    fillLibrary();
    clock.advance(5000);
    const QString before = snapshot();
    // The trigger aborts the delete of snippets inside the wipe's transaction, so the whole wipe
    // fails.
    run(u"CREATE TRIGGER refuse_snippet_delete BEFORE DELETE ON snippets"
        u" BEGIN SELECT RAISE(ABORT, 'snippets are held'); END;"_s);

    EXPECT_NE(test::failureText(wholeWipe.wipe(true)), "no failure");

    EXPECT_EQ(snapshot(), before);
    // No cleanup jobs and the file still present: a failed transaction leaves the stored files
    // untouched.
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 0);
    EXPECT_TRUE(storedFileExists(u"attachments/aa/aa_one.png"_s));

    // The queue moves on: the next wipe runs.
    run(u"DROP TRIGGER refuse_snippet_delete"_s);
    // A failed wipe does not block the queue; the next wipe runs and completes.
    waitForFinished(wholeWipe.wipe(true));
    expectOnlyTheDefaultProject();
}

TEST_F(LibraryWipeTest, AFailingAccountDataWipeKeepsEveryRowButNotTheSession)
{
    signIn(test::accountA);
    fillLibrary();
    const QString before = snapshot();
    run(u"CREATE TRIGGER refuse_counter_delete BEFORE DELETE ON sync_local_counters"
        u" BEGIN SELECT RAISE(ABORT, 'counters are held'); END;"_s);

    EXPECT_NE(test::failureText(accountWipe.wipe()), "no failure");

    // The last table of the transaction refused: the earlier deletes are rolled back too.
    EXPECT_EQ(snapshot(), before);
    // The sign-out and the device id removal still happen even though the delete transaction
    // failed.
    EXPECT_EQ(session.status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(deviceId(), std::nullopt);
}

TEST_F(LibraryWipeTest, AFileThatCannotBeDeletedKeepsItsJobAndTheWipeCompletes)
{
    fillLibrary();
    attachments.failing = true;
    // A file that cannot be deleted does not fail the wipe; the rows are still removed.
    waitForFinished(wholeWipe.wipe(true));
    expectOnlyTheDefaultProject();
    const auto jobs = database->connection().select(
        u"SELECT storage_path, attempt_count, last_error_message FROM attachment_cleanup_jobs"
        u" ORDER BY storage_path"_s,
        [](const sql::Statement& row) {
            return std::tuple(row.get<QString>(0), row.get<qint64>(1),
                              row.get<std::optional<QString>>(2));
        });
    ASSERT_EQ(jobs.size(), 2u);
    // Ordered by path, so the first job is aa_one.png, with one attempt and the storage's error
    // message, and the file itself is still on disk.
    EXPECT_EQ(jobs[0], std::tuple(u"attachments/aa/aa_one.png"_s, qint64(1),
                                  std::optional(u"The file is in use."_s)));
    EXPECT_TRUE(storedFileExists(u"attachments/aa/aa_one.png"_s));
}

} // namespace
} // namespace vellora
