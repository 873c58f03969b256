/*
 * Checks that a manual sync run which reloads a bound library from the cloud can be killed at any
 * of its step boundaries, and that the next run still leaves the library holding exactly the
 * cloud's content. CloudReloadWorld builds a fresh temporary library, its local rows and
 * attachment file, and a fake sync service holding the cloud's rows. runChild starts the child
 * program on that library, optionally naming the step and occurrence at which it kills itself.
 * Each window kills one run, lets a second one finish, then opens the database and checks its
 * rows, sync state, binding, cleanup jobs, attachment file, reset marker and first safety backup.
 */
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "infrastructure/storage/zip_archive.h"
#include "support/fake_sync_service.h"
#include "support/manual_clock.h"
#include "support/signed_in_account_replies.h"
#include "support/sync_service_rows.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

const QString account = u"acc"_s;
// These counts give 1 + 60 × (1 + 3) + 20 = 261 cloud rows, which is more than one 200-row page,
// so the reload reaches "page-requested" a second time; cloudIds and the sync state check rely on
// the same counts.
constexpr int cloudTasks = 60;
constexpr int promptsPerTask = 3;
constexpr int cloudSnippets = 20;
// One project, the tasks, their prompts and the snippets: two pull pages of 200.
constexpr int cloudCommits = 1 + cloudTasks * (1 + promptsPerTask) + cloudSnippets;

// A library bound to the signed-in account at generation "gen-0", with a project, a task, a
// prompt with a stored attachment file and a snippet; a cloud at generation "gen-7" with other
// content. Each test kills a first manual sync run (which reloads the library from the cloud) at
// one step and lets a second one finish.
class CloudReloadWorld
{
public:
    CloudReloadWorld()
    {
        // The project id "cp" is the parent named by every task row put below.
        server.putRow("project", "cp", 1, test::projectRowFields("Cloud"));
        for (int task = 0; task < cloudTasks; ++task) {
            const std::string id = "ct" + std::to_string(task);
            // Task ids run ct0 to ct59, and each task's prompts are its id plus -d0 to -d2;
            // cloudIds rebuilds ids of the same form.
            server.putRow("conversation", id, 1, test::taskRowFields("Task", "cp"));
            for (int prompt = 0; prompt < promptsPerTask; ++prompt)
                server.putRow("dialog", id + "-d" + std::to_string(prompt), 1,
                              test::promptRowFields(id, "from the cloud", prompt));
        }
        for (int snippet = 0; snippet < cloudSnippets; ++snippet)
            server.putRow("snippet", "cs" + std::to_string(snippet), 1,
                          {{"includeInNewPrompts", false},
                           {"title", "Snippet"},
                           {"content", "cloud"},
                           {"createdAt", 1},
                           {"updatedAt", 1}});
        // The account calls share the host: a fresh token on refresh, the legal terms accepted.
        server.setReplyHook([](const test::FakeSyncService::Request& request, const auto& serve) {
            // The state endpoint always reports cloud data at gen-7, so it never matches the
            // library's recorded gen-0.
            if (request.rawPath.ends_with("/state"))
                return test::FakeSyncService::Reply{200, test::stateReplyWithCloudData("gen-7")};
            // Account requests are answered for device "device-1", the device id the child keeps
            // in its stored session; any other request falls through to the fake service's own
            // serving.
            if (std::optional<test::FakeSyncService::Reply> reply =
                    test::signedInAccountReply(request, "device-1"))
                return *reply;
            return serve();
        });

        // The file is written at the path that the attachment row's storage_path names
        // (attachments/aa/aa_old.png); its 11 bytes, "old picture", match the row's
        // file_size_bytes.
        QDir().mkpath(layout.attachmentsDirectoryPath() + u"/aa"_s);
        QFile file(oldAttachment);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old picture");
        file.close();
        test::ManualClock clock;
        AppDatabase database(layout.databaseFilePath(), clock);
        database.waitForOpen();
        database.connection().executeScript(
            u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
            u" VALUES ('p-old', 'Old work', 'old work', 1, 1);"
            u"INSERT INTO conversations (id, project_id, created_at, updated_at, last_activity_at)"
            u" VALUES ('c-old', 'p-old', 1, 1, 1);"
            u"INSERT INTO dialogs (id, conversation_id, draft_text, created_at, updated_at)"
            u" VALUES ('d-old', 'c-old', 'mine', 1, 1);"
            u"INSERT INTO snippets (id, title, content, created_at, updated_at)"
            u" VALUES ('s-old', 't', 'mine', 1, 1);"
            u"INSERT INTO attachments (id, dialog_id, original_filename, file_size_bytes,"
            u" storage_path, created_at, updated_at) VALUES ('a-old', 'd-old', 'old.png', 11,"
            u" 'attachments/aa/aa_old.png', 1, 1);"_s);
        const StoreContext context(database, clock);
        LibrarySyncBindingRepository(context).upsertBinding(account, std::nullopt, 1,
                                                            u"me@example.org"_s, u"user-1"_s);
        // A ready bootstrap state at gen-0 makes this a fully synced library at a generation older
        // than the cloud's gen-7.
        SyncStateRepository(context).upsertSyncState(account, SyncBootstrapState::ready,
                                                     std::optional<QString>(u"gen-0"_s));
    }

    struct Run
    {
        // -1 when the child was killed.
        int exitCode;
        // The child's trimmed standard output; empty when the child was killed.
        QString path;
    };

    Run runChild(const std::string& step = {}, int occurrence = 0)
    {
        // With the default empty step only these five arguments are passed, so the child runs
        // without killing itself.
        QStringList arguments = {layout.appRootPath(), support, server.pushUri().toString(),
                                 server.pullUri().toString(), account};
        if (!step.empty())
            arguments << QString::fromStdString(step) << QString::number(occurrence);
        QProcess child;
        // The child's standard error is forwarded so its run description shows on failure, while
        // standard output stays captured for the path.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VELLORA_CLOUD_RELOAD_CHILD), arguments);
        // A run that passes 120 seconds only fails this expectation; the result below is still
        // read.
        EXPECT_TRUE(child.waitForFinished(120'000));
        // The child's SIGKILL shows as a crash exit, reported as -1 before any output is read.
        if (child.exitStatus() == QProcess::CrashExit)
            return {-1, {}};
        return {child.exitCode(), QString::fromUtf8(child.readAllStandardOutput()).trimmed()};
    }

    // The ids of every row of a table, in order.
    static QString ids(sql::Connection& db, const QString& table)
    {
        // Ids are joined in id order, and coalesce turns an empty table into '', so an empty table
        // compares equal to QString(); for example, "p-old,project_no_project".
        return db
            .selectValue<QString>(
                u"SELECT coalesce(group_concat(id, ','), '') FROM (SELECT id FROM %1"
                u" ORDER BY id)"_s.arg(table))
            .value_or(QString());
    }

    // What the cloud holds, as the ids ids() gives after a pull of all of it.
    static QString cloudIds(const QString& table)
    {
        QStringList all;
        // The projects list also holds project_no_project besides cp.
        if (table == u"projects"_s)
            all = {u"cp"_s, u"project_no_project"_s};
        // Conversations and dialogs are only appended when the table matches; for other tables the
        // loop adds nothing.
        for (int task = 0; task < cloudTasks; ++task) {
            if (table == u"conversations"_s)
                all << u"ct%1"_s.arg(task);
            for (int prompt = 0; prompt < promptsPerTask && table == u"dialogs"_s; ++prompt)
                all << u"ct%1-d%2"_s.arg(task).arg(prompt);
        }
        for (int snippet = 0; snippet < cloudSnippets && table == u"snippets"_s; ++snippet)
            all << u"cs%1"_s.arg(snippet);
        // The sort matches the query's ORDER BY id for these ASCII ids, so ct10 comes before ct2
        // in both.
        all.sort();
        return all.join(u',');
    }

    // The library as the first safety backup holds it: its database's projects and whether
    // the attachment file went in.
    QString firstSafetyBackup() const
    {
        const QDir folder(QDir(support).filePath(u"Vellora Safety Backups"_s));
        // The archives are sorted by name, so first() is the alphabetically first archive.
        const QStringList archives = folder.entryList({u"*.zip"_s}, QDir::Files, QDir::Name);
        if (archives.isEmpty())
            return u"no safety backup"_s;
        const ZipArchiveReader archive(folder.filePath(archives.first()));
        const QStringList names = archive.entryNames();
        // The database inside the archive is copied into the temporary folder, replacing any
        // earlier copy, and then opened as its own connection.
        const QString snapshot = temp.filePath(u"snapshot.sqlite"_s);
        QFile::remove(snapshot);
        QFile out(snapshot);
        if (!out.open(QIODevice::WriteOnly))
            return u"cannot extract"_s;
        out.write(archive.read(names.indexOf(u"library/data.sqlite"_s)));
        out.close();
        sql::Connection db(snapshot);
        // For the library built above, this gives "p-old,project_no_project d-old a-old +file".
        return ids(db, u"projects"_s) + u" "_s + ids(db, u"dialogs"_s) + u" "_s +
               ids(db, u"attachments"_s) +
               (names.contains(u"library/attachments/aa/aa_old.png"_s) ? u" +file"_s : u""_s);
    }

    // Members are initialised in declaration order, so temp must come before layout and support,
    // which take their paths from it.
    test::TempDir temp;
    AppStorageLayout layout{temp.filePath(u"library"_s)};
    // The support folder is passed to the child; safety backup archives are looked for under it.
    QString support = temp.filePath(u"support"_s);
    QString oldAttachment = layout.attachmentsDirectoryPath() + u"/aa/aa_old.png"_s;
    test::FakeSyncService server;
};

TEST(CloudReloadCrashTest, AReloadKilledAtAnyStepEndsWithTheCloudsLibraryAfterTheNextRun)
{
    const struct
    {
        std::string step;
        int occurrence;
        // What the next run finds and so does: the library untouched and still at the old
        // generation is reloaded again; one emptied and unbound adopts the cloud's generation
        // and pulls; one at the cloud's generation pulls on from its cursor.
        const char* nextRun;
    } windows[] = {
        {"safety-backup", 1, "reloaded"},     {"rows-deleted", 1, "reloaded"},
        {"committed", 1, "adopted"},          {"wiped", 1, "adopted"},
        {"generation-recorded", 1, "pulled"}, {"page-requested", 2, "pulled"},
    };
    // Each window gets a fresh world, so no run sees files or rows left by another window.
    for (const auto& window : windows) {
        SCOPED_TRACE(window.step + " #" + std::to_string(window.occurrence));
        CloudReloadWorld fresh;
        // The first run must be killed; ASSERT_EQ ends the test when it is not.
        ASSERT_EQ(fresh.runChild(window.step, window.occurrence).exitCode, -1);

        const CloudReloadWorld::Run next = fresh.runChild();
        ASSERT_EQ(next.exitCode, 0);
        EXPECT_EQ(next.path, QString::fromLatin1(window.nextRun));

        test::ManualClock clock;
        AppDatabase database(fresh.layout.databaseFilePath(), clock);
        database.waitForOpen();
        sql::Connection& db = database.connection();
        EXPECT_EQ(db.selectValue<QString>(u"PRAGMA integrity_check"_s), u"ok"_s);
        // Each table must equal the cloud's ids exactly, so no local row survived the reload and
        // no cloud row is missing.
        for (const QString& table :
             {u"projects"_s, u"conversations"_s, u"dialogs"_s, u"snippets"_s})
            EXPECT_EQ(CloudReloadWorld::ids(db, table), CloudReloadWorld::cloudIds(table))
                << table.toStdString();
        // The cloud sent no attachments, and a-old must be gone along with the rest of the local
        // rows.
        EXPECT_EQ(CloudReloadWorld::ids(db, u"attachments"_s), QString());
        // The expected string is "acc ready gen-7 261": bound to the account, ready, at the
        // cloud's generation, with every cloud commit applied.
        EXPECT_EQ(db.selectValue<QString>(u"SELECT account_id || ' ' || bootstrap_state || ' ' ||"
                                          u" sync_generation_id || ' ' || last_applied_commit_id"
                                          u" FROM sync_state"_s),
                  u"acc ready gen-7 %1"_s.arg(cloudCommits));
        EXPECT_EQ(db.selectValue<QString>(u"SELECT account_id FROM library_sync_binding"_s),
                  account);
        EXPECT_EQ(db.selectValue<qint64>(u"SELECT count(*) FROM attachment_cleanup_jobs"_s), 0);
        EXPECT_FALSE(QFile::exists(fresh.oldAttachment));
        EXPECT_FALSE(QFile::exists(LocalRestoreResetMarkerStore(fresh.layout).markerPath()));
        // Whichever run made it, the first archive must still hold the library as it was before
        // the reload, attachment file included.
        EXPECT_EQ(fresh.firstSafetyBackup(), u"p-old,project_no_project d-old a-old +file"_s);
    }
}

} // namespace
} // namespace vellora
