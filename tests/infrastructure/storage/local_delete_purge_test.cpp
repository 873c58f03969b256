/*
 * Tests the local purge service, which removes a project, task or prompt subtree along with every
 * row that hangs off it, then deletes the attachment files in a second step. Each test builds rows
 * through the fixture helpers on the shared test database. It then runs a purge, either inside a
 * transaction through the InCurrentTransaction variants, which return a LocalDeletePurgeResult, or
 * through the standalone variants, which also remove the files. Finally it checks the tables and
 * the file system. Inside a transaction only attachment_cleanup_jobs rows are written; files go
 * when cleanupAttachmentFiles or cleanupPendingAttachmentFiles runs afterwards.
 */
#include "infrastructure/storage/local_delete_purge_service.h"

#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/repositories/repository_test_support.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/storage/app_storage_exception.h"

#include "support/lockable_attachment_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::LockableAttachmentStorage;

// The layout is rooted in the fixture's temp dir, and the purge service's refresh callback appends
// each conversation id to m_refreshed, so tests can check which tasks were refreshed and how
// often.
class LocalDeletePurgeTest : public test::RepositoryTest
{
protected:
    // Members are initialised in declaration order, so m_layout is built before the storage and
    // the purge service that are constructed from it.
    LocalDeletePurgeTest()
        : m_layout(dir.path())
        , m_storage(idGenerator, m_layout)
        , m_purge(StoreContext(*database, clock), m_storage,
                  [this](const QString& conversationId) { m_refreshed << conversationId; })
    {}

    // Project p1 with task c1 (prompts d1, d2) and task c2 (prompt d3). Tag "shared" is on d1
    // and d3, tag "only" on d2; d1 and d2 carry one file each; c1, d1, d2 and d3 have outbox
    // entries, c1 sync metadata, d2 a staged conflict, c1 two fork jobs.
    void buildLibrary()
    {
        addProject(u"p1"_s);
        addTask(u"c1"_s, u"p1"_s);
        addTask(u"c2"_s, u"p1"_s);
        addDialog(u"d1"_s, u"c1"_s);
        addDialog(u"d2"_s, u"c1"_s);
        addDialog(u"d3"_s, u"c2"_s);
        // A version row for d1, which must vanish with its prompt when c1 is purged.
        run(u"INSERT INTO dialog_versions (id, dialog_id, version_number, text, reason, created_at)"
            u" VALUES ('v1', 'd1', 1, 'x', 'manual', 1)"_s);
        addTag(u"shared"_s, {u"d1"_s, u"d3"_s});
        addTag(u"only"_s, {u"d2"_s});
        addAttachment(u"a1"_s, u"d1"_s, u"attachments/aa/aa_one.png"_s);
        addAttachment(u"a2"_s, u"d2"_s, u"attachments/bb/bb_two.pdf"_s);
        // Numbers the outbox rows: %1 appears twice, so the first row gets id m1 and enqueue
        // sequence 1, the second m2 and 2, and so on up to m4.
        int sequence = 0;
        for (const auto& [type, id] : {std::pair{u"conversation"_s, u"c1"_s},
                                       {u"dialog"_s, u"d1"_s},
                                       {u"dialog"_s, u"d2"_s},
                                       {u"dialog"_s, u"d3"_s}})
            run(u"INSERT INTO pending_mutations (client_mutation_id, entity_type, entity_id,"
                u" operation, changed_fields_json, local_enqueue_seq, created_at, updated_at)"
                u" VALUES ('m%1', '%2', '%3', 'update', '{}', %1, 1, 1)"_s.arg(++sequence)
                    .arg(type, id));
        // Gives c1 the sync metadata row whose removal the first test checks through
        // entity_sync_meta.
        markPendingDelete(SyncEntityType::conversation, u"c1"_s, false);
        run(u"INSERT INTO conflict_staging (id, entity_type, entity_id, conflict_kind,"
            u" remote_snapshot_json, detected_at) VALUES ('s1', 'dialog', 'd2', 'staleWrite', '{}', 1)"_s);
        // f1 names c1 as the original, f2 names it as the fork, and f3 names neither, so after
        // purging c1 only f3 may remain, proving both columns are matched.
        for (const auto& [key, original, forked] : {std::tuple{u"f1"_s, u"c1"_s, u"x"_s},
                                                    {u"f2"_s, u"y"_s, u"c1"_s},
                                                    {u"f3"_s, u"y"_s, u"z"_s}})
            run(u"INSERT INTO conflict_fork_jobs (dedupe_key, account_id, original_conversation_id,"
                u" forked_conversation_id, source_device_id, conflict_kind, created_at, updated_at)"
                u" VALUES ('%1', 'acc', '%2', '%3', 'dev', 'staleWrite', 1, 1)"_s.arg(key, original,
                                                                                      forked));
        // Indexes every prompt into dialog_fts so that tests can check that the purge also drops
        // search entries.
        SearchRepository search(*database);
        for (const QString& id : {u"d1"_s, u"d2"_s, u"d3"_s})
            search.syncDialogIndex(id);
    }

    void run(const QString& statement) { db().executeScript(statement); }

    // The tag id doubles as its name and normalised name.
    void addTag(const QString& id, const QStringList& dialogIds)
    {
        run(u"INSERT INTO tags (id, name, normalized_name, created_at, updated_at)"
            u" VALUES ('%1', '%1', '%1', 1, 1)"_s.arg(id));
        for (const QString& dialogId : dialogIds)
            run(u"INSERT INTO dialog_tags (dialog_id, tag_id, created_at) VALUES ('%1', '%2', 1)"_s
                    .arg(dialogId, id));
    }

    // With withFile false only the row is inserted, which lets tests point extra rows at an
    // existing file or at paths outside the attachments folder.
    void addAttachment(const QString& id, const QString& dialogId, const QString& storedPath,
                       bool withFile = true)
    {
        run(u"INSERT INTO attachments (id, dialog_id, original_filename, file_size_bytes,"
            u" storage_path, created_at, updated_at) VALUES ('%1', '%2', 'f', 1, '%3', 1, 1)"_s.arg(
                id, dialogId, storedPath));
        if (!withFile)
            return;
        // The stored path is relative and resolved against the layout; mkpath creates the
        // two-letter folder first.
        const QString path = m_layout.resolveStoragePath(storedPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT_TRUE in a void helper only returns from the helper, so the calling test keeps
        // running after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Collects the first column of each row as text, in the order the query returns them.
    QStringList ids(const QString& query)
    {
        const auto values =
            db().select(query, [](const sql::Statement& row) { return row.text(0); });
        return QStringList(values.begin(), values.end());
    }
    bool fileExists(const QString& storedPath) const
    {
        return QFileInfo::exists(m_layout.resolveStoragePath(storedPath));
    }

    AppStorageLayout m_layout;
    LockableAttachmentStorage m_storage;
    LocalDeletePurgeService m_purge;
    QStringList m_refreshed;
};

TEST_F(LocalDeletePurgeTest, PurgingATaskRemovesItsWholeSubtreeAndItsFiles)
{
    buildLibrary();
    // The transaction returns whatever the lambda returns, so the purge result can be inspected
    // after commit.
    const LocalDeletePurgeResult result = database->transaction(
        [&] { return m_purge.purgeConfirmedConversationSubtreeInCurrentTransaction(u"c1"_s); });
    // The conversation comes first, followed by its prompts, d1 and d2; c2 and d3 are untouched.
    EXPECT_EQ(result.purgedEntities,
              (QList<SyncEntityReference>{{SyncEntityType::conversation, u"c1"_s},
                                          {SyncEntityType::dialog, u"d1"_s},
                                          {SyncEntityType::dialog, u"d2"_s}}));
    // Paths are grouped by the prompt that owned them, one file each here.
    EXPECT_EQ(result.attachmentPathsByDialogId,
              (QMap<QString, QStringList>{{u"d1"_s, {u"attachments/aa/aa_one.png"_s}},
                                          {u"d2"_s, {u"attachments/bb/bb_two.pdf"_s}}}));
    // Inside the transaction only jobs were written; the files are still there.
    EXPECT_TRUE(fileExists(u"attachments/aa/aa_one.png"_s));
    // One cleanup job per file, written in the same transaction as the deletes.
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 2);

    // Runs outside the transaction, deleting the files and then their jobs.
    m_purge.cleanupAttachmentFiles();
    EXPECT_EQ(ids(u"SELECT id FROM conversations"_s), QStringList{u"c2"_s});
    EXPECT_EQ(ids(u"SELECT id FROM dialogs"_s), QStringList{u"d3"_s});
    EXPECT_EQ(count(u"dialog_versions"_s), 0);
    EXPECT_EQ(count(u"attachments"_s), 0);
    // "only" is gone because its sole prompt d2 was purged; "shared" survives because d3 still
    // carries it.
    EXPECT_EQ(ids(u"SELECT id FROM tags"_s), QStringList{u"shared"_s});
    EXPECT_EQ(ids(u"SELECT dialog_id FROM dialog_tags"_s), QStringList{u"d3"_s});
    // The outbox entries of c1, d1 and d2 are dropped, leaving only d3's.
    EXPECT_EQ(ids(u"SELECT entity_id FROM pending_mutations"_s), QStringList{u"d3"_s});
    EXPECT_EQ(count(u"entity_sync_meta"_s), 0);
    EXPECT_EQ(count(u"conflict_staging"_s), 0);
    EXPECT_EQ(ids(u"SELECT dedupe_key FROM conflict_fork_jobs"_s), QStringList{u"f3"_s});
    EXPECT_EQ(ids(u"SELECT dialog_id FROM dialog_fts"_s), QStringList{u"d3"_s});
    EXPECT_FALSE(fileExists(u"attachments/aa/aa_one.png"_s));
    // The emptied bb folder goes as well, while the attachments root itself must stay.
    EXPECT_FALSE(fileExists(u"attachments/bb"_s));
    EXPECT_TRUE(QFileInfo(m_layout.attachmentsDirectoryPath()).isDir());
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 0);
}

// Builds 450 tasks with two prompts each, 900 in all. Ids are zero-padded to three digits, so task
// 7 is c007 with prompts d007-0 and d007-1.
TEST_F(LocalDeletePurgeTest, PurgingAProjectRemovesItsTasksInChunks)
{
    addProject(u"p1"_s);
    addProject(u"p2"_s);
    addTask(u"keep"_s, u"p2"_s);
    QStringList expectedDialogs;
    // The bulk inserts share one transaction.
    database->transaction([&] {
        for (int task = 0; task < 450; ++task) {
            addTask(u"c%1"_s.arg(task, 3, 10, QChar(u'0')), u"p1"_s);
            for (int prompt = 0; prompt < 2; ++prompt) {
                const QString id = u"d%1-%2"_s.arg(task, 3, 10, QChar(u'0')).arg(prompt);
                addDialog(id, u"c%1"_s.arg(task, 3, 10, QChar(u'0')));
                expectedDialogs << id;
            }
        }
        // The only file sits on the last prompt of the last task, so the file check covers the far
        // end of the subtree.
        addAttachment(u"a1"_s, u"d449-1"_s, u"attachments/cc/cc_last.png"_s);
    });
    // The kept prompt is added after the bulk inserts and lives under p2, so the purge must leave
    // it alone.
    addDialog(u"kept"_s, u"keep"_s);
    // Both prompts carrying tag t belong to p1, so the tag must disappear along with them.
    addTag(u"t"_s, {u"d000-0"_s, u"d449-1"_s});

    m_purge.purgeConfirmedProjectSubtree(u"p1"_s);
    EXPECT_EQ(ids(u"SELECT id FROM projects WHERE id IN ('p1', 'p2')"_s), QStringList{u"p2"_s});
    EXPECT_EQ(ids(u"SELECT id FROM conversations"_s), QStringList{u"keep"_s});
    EXPECT_EQ(ids(u"SELECT id FROM dialogs"_s), QStringList{u"kept"_s});
    EXPECT_EQ(count(u"tags"_s), 0);
    EXPECT_FALSE(fileExists(u"attachments/cc/cc_last.png"_s));

    // Purging p1 a second time finds nothing left: no paths, only the project reference itself.
    const LocalDeletePurgeResult again = database->transaction(
        [&] { return m_purge.purgeConfirmedProjectSubtreeInCurrentTransaction(u"p1"_s); });
    EXPECT_EQ(again, (LocalDeletePurgeResult{{}, {{SyncEntityType::project, u"p1"_s}}}));
    ASSERT_EQ(expectedDialogs.size(), 900);
}

TEST_F(LocalDeletePurgeTest, PurgesAndCleansUpOnAWorkersConnection)
{
    buildLibrary();
    // The database's own connection refuses other threads: everything must run on the given one.
    database
        ->runOnWorker([&](sql::Connection& connection) {
            // Built on the worker's connection with an empty refresh callback; the transaction
            // below also runs on that connection.
            LocalDeletePurgeService purge(StoreContext(*database, connection, clock), m_storage,
                                          {});
            connection.transaction(
                [&] { purge.purgeConfirmedConversationSubtreeInCurrentTransaction(u"c1"_s); });
            purge.cleanupAttachmentFiles();
        })
        .waitForFinished();
    EXPECT_EQ(ids(u"SELECT id FROM conversations"_s), QStringList{u"c2"_s});
    EXPECT_EQ(ids(u"SELECT dialog_id FROM dialog_fts"_s), QStringList{u"d3"_s});
    EXPECT_FALSE(fileExists(u"attachments/aa/aa_one.png"_s));
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 0);
}

TEST_F(LocalDeletePurgeTest, PurgingAPromptRefreshesItsTask)
{
    buildLibrary();
    // Purging a single prompt refreshes its task, c1, exactly once.
    m_purge.purgeConfirmedDialog(u"d2"_s);
    EXPECT_EQ(m_refreshed, QStringList{u"c1"_s});
    EXPECT_EQ(ids(u"SELECT id FROM dialogs ORDER BY id"_s), (QStringList{u"d1"_s, u"d3"_s}));
    // "only" goes with d2, while "shared" stays on d1 and d3.
    EXPECT_EQ(ids(u"SELECT id FROM tags"_s), QStringList{u"shared"_s});
    EXPECT_EQ(ids(u"SELECT dialog_id FROM dialog_fts ORDER BY dialog_id"_s),
              (QStringList{u"d1"_s, u"d3"_s}));
    EXPECT_EQ(count(u"conflict_staging"_s), 0);
    EXPECT_FALSE(fileExists(u"attachments/bb/bb_two.pdf"_s));
    EXPECT_TRUE(fileExists(u"attachments/aa/aa_one.png"_s));

    // Already gone: a reference and nothing else.
    m_refreshed.clear();
    // A second purge of the already deleted d2 returns just its reference and must not call the
    // refresh callback.
    const LocalDeletePurgeResult gone = database->transaction(
        [&] { return m_purge.purgeConfirmedDialogInCurrentTransaction(u"d2"_s); });
    EXPECT_EQ(gone, (LocalDeletePurgeResult{{}, {{SyncEntityType::dialog, u"d2"_s}}}));
    EXPECT_TRUE(m_refreshed.isEmpty());
}

TEST_F(LocalDeletePurgeTest, InCurrentTransactionOperationsRefuseToRunAlone)
{
    // Both methods throw when no transaction is open.
    EXPECT_ANY_THROW(m_purge.purgeConfirmedDialogInCurrentTransaction(u"d1"_s));
    EXPECT_ANY_THROW(m_purge.scheduleAllAttachmentCleanupInCurrentTransaction());
}

TEST_F(LocalDeletePurgeTest, AFileThatCannotBeDeletedStaysAsAJobAndIsRetriedAtTheNextStart)
{
    buildLibrary();
    // From here on the lockable storage refuses to delete files.
    m_storage.failing = true;
    m_purge.purgeLocalAttachment(u"a1"_s);
    // The row of a1 is removed (only a2's remains), but its file stays behind because deletion
    // failed.
    EXPECT_EQ(count(u"attachments"_s), 1);
    EXPECT_TRUE(fileExists(u"attachments/aa/aa_one.png"_s));
    const auto job = db().selectFirst(
        u"SELECT dialog_id, attempt_count, last_attempt_at, last_error_message"
        u" FROM attachment_cleanup_jobs WHERE storage_path = 'attachments/aa/aa_one.png'"_s,
        [](const sql::Statement& row) {
            return std::tuple{row.text(0), row.int64(1), row.int64(2), row.text(3)};
        });
    // The job keeps the owning prompt, one attempt, the time of that attempt and the storage's
    // error text.
    EXPECT_EQ(job, (std::tuple{u"d1"_s, qint64{1}, clock.nowMs(), u"The file is in use."_s}));

    // Scheduling the same path again keeps its history and takes the new prompt.
    clock.advance(5);
    // A second row for the same path, under d3, exists only while scheduling runs, so the
    // rescheduled job picks up d3 as its prompt.
    database->transaction([&] {
        addAttachment(u"again"_s, u"d3"_s, u"attachments/aa/aa_one.png"_s, false);
        m_purge.scheduleAllAttachmentCleanupInCurrentTransaction();
        run(u"DELETE FROM attachments WHERE id = 'again'"_s);
    });
    // The prompt switches to d3, while the attempt count and the last error are kept.
    EXPECT_EQ(db().selectValue<QString>(u"SELECT dialog_id || ' ' || attempt_count || ' '"
                                        u" || last_error_message FROM attachment_cleanup_jobs"
                                        u" WHERE storage_path = 'attachments/aa/aa_one.png'"_s),
              u"d3 1 The file is in use."_s);

    m_storage.failing = false;
    // With deletion working again, the pending jobs are retried and a1's file is removed.
    m_purge.cleanupPendingAttachmentFiles();
    EXPECT_FALSE(fileExists(u"attachments/aa/aa_one.png"_s));
    // two.pdf was scheduled with everything else but is still in use by a2: kept, job dropped.
    EXPECT_TRUE(fileExists(u"attachments/bb/bb_two.pdf"_s));
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 0);
}

TEST_F(LocalDeletePurgeTest, AFileStillReferencedByAnotherAttachmentIsKept)
{
    buildLibrary();
    // The copy shares a1's path, so purging d1 must neither delete the file nor leave a job for
    // it.
    addAttachment(u"copy"_s, u"d3"_s, u"attachments/aa/aa_one.png"_s, false);
    m_purge.purgeConfirmedDialog(u"d1"_s);
    EXPECT_TRUE(fileExists(u"attachments/aa/aa_one.png"_s));
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 0);
}

TEST_F(LocalDeletePurgeTest, RowsPointingOutsideTheAttachmentsFolderDeleteNothing)
{
    buildLibrary();
    test::TempDir outside;
    QFile victim(outside.filePath(u"victim"_s));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();
    // Four rows aim outside the attachments folder: an absolute path, a file URI, the database
    // file relative to the root, and the parent-climbing path below.
    addAttachment(u"abs"_s, u"d3"_s, victim.fileName(), false);
    addAttachment(u"uri"_s, u"d3"_s, u"file://"_s + victim.fileName(), false);
    addAttachment(u"db"_s, u"d3"_s, u"data.sqlite"_s, false);
    // Climbs out of the library root: refused by the path gateway at every attempt, so its job
    // is done at the first one instead of failing forever.
    addAttachment(u"up"_s, u"d3"_s, u"../"_s + QFileInfo(outside.path()).fileName() + u"/victim"_s,
                  false);
    // Purging d3 must keep the outside file and the database file, and must leave no jobs behind.
    m_purge.purgeConfirmedDialog(u"d3"_s);
    EXPECT_TRUE(QFileInfo::exists(victim.fileName()));
    EXPECT_TRUE(QFileInfo::exists(m_layout.databaseFilePath()));
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 0);
}

TEST(LocalDeletePurgeResultTest, MergeKeepsOrderAndDropsRepeatedReferences)
{
    const SyncEntityReference c1{SyncEntityType::conversation, u"c1"_s};
    const SyncEntityReference d1{SyncEntityType::dialog, u"d1"_s};
    const SyncEntityReference d2{SyncEntityType::dialog, u"d2"_s};
    // first and second both list d1, with different paths and a repeated reference.
    const LocalDeletePurgeResult first{{{u"d1"_s, {u"a"_s}}}, {c1, d1}};
    const LocalDeletePurgeResult second{{{u"d1"_s, {u"b"_s}}, {u"d2"_s, {u"c"_s}}}, {d1, d2}};
    // Paths for the same prompt are concatenated in order (a then b); references keep first-seen
    // order and the second d1 is skipped.
    EXPECT_EQ(
        first.merge(second),
        (LocalDeletePurgeResult{{{u"d1"_s, {u"a"_s, u"b"_s}}, {u"d2"_s, {u"c"_s}}}, {c1, d1, d2}}));
    const LocalDeletePurgeResult emptyPaths{{{u"d1"_s, {}}}, {}};
    // A prompt with an empty path list is dropped by merge, so the result equals the default one.
    EXPECT_EQ(emptyPaths.merge({}), LocalDeletePurgeResult{});
    // hasAttachmentCleanup is false when no prompt holds any path, even if a key exists.
    EXPECT_FALSE(emptyPaths.hasAttachmentCleanup());
    EXPECT_TRUE(first.hasAttachmentCleanup());
}

} // namespace
} // namespace vellora
