/*
 * Checks that a restore-reset killed outright at any step boundary is finished by the next run.
 * For each boundary the fixture builds a fresh library and fake sync service, starts the child
 * program that raises SIGKILL on reaching that boundary, and then runs the pending restore-reset
 * in this process. Afterwards it checks that the marker files and the lock are gone, that the sync
 * state is ready, that the last baseline sent every entity exactly once, and that the library's
 * rows and attachment file match what was there before the kill.
 */
#include "application/services/restore_reset_run.h"
#include "domain/models/restore_reset_marker.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "support/fake_sync_service.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::RestoreResetRunSetup;
using Json = nlohmann::ordered_json;

// The marker and the run context carry the same account, so the run takes the marker as its own.
const QString resetAccount = u"acc"_s;

// A library of 1 project, 30 tasks with 4 prompts each and 9 snippets (160 entities, two
// baseline chunks), one stored attachment file, and a restore-reset pending for the account.
class RestoreResetCrashTest : public ::testing::Test
{
protected:
    // A fresh library and sync service.
    void prepare()
    {
        // prepare runs once per boundary; assigning new pointers destroys the previous directory
        // and server, so each boundary starts from an empty library.
        temp = std::make_unique<test::TempDir>();
        layout = AppStorageLayout(temp->filePath(u"library"_s));
        server = std::make_unique<test::FakeSyncService>();
        // The file holds 7 bytes, matching file_size_bytes 7 in the attachments row inserted
        // below.
        QDir().mkpath(layout.attachmentsDirectoryPath() + u"/aa"_s);
        QFile file(layout.attachmentsDirectoryPath() + u"/aa/aa_one.png"_s);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture");
        file.close();
        // The database lives only in this scope, so it is closed before the child opens the same
        // file.
        test::ManualClock clock;
        AppDatabase database(layout.databaseFilePath(), clock);
        database.waitForOpen();
        // All rows go into one script: 1 project, 30 conversations, 120 dialogs and 9 snippets
        // make the 160 entities; the attachment row is not among them.
        QString sql = u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
                      u" VALUES ('p1', 'Work', 'work', 1, 1);"_s;
        for (int task = 0; task < 30; ++task) {
            // %1 fills every placeholder, so task 7 gives conversation c7 with all three times 7.
            sql += u"INSERT INTO conversations (id, project_id, created_at, updated_at,"
                   u" last_activity_at) VALUES ('c%1', 'p1', %1, %1, %1);"_s.arg(task);
            for (int prompt = 0; prompt < 4; ++prompt)
                sql += u"INSERT INTO dialogs (id, conversation_id, draft_text, created_at,"
                       u" updated_at) VALUES ('c%1-d%2', 'c%1', 'text', 1, 1);"_s.arg(task)
                           .arg(prompt);
        }
        for (int snippet = 0; snippet < 9; ++snippet)
            sql += u"INSERT INTO snippets (id, title, content, created_at, updated_at)"
                   u" VALUES ('s%1', 't', 'c', %1, %1);"_s.arg(snippet);
        sql += u"INSERT INTO attachments (id, dialog_id, original_filename, file_size_bytes,"
               u" storage_path, created_at, updated_at) VALUES ('a1', 'c0-d0', 'one.png', 7,"
               u" 'attachments/aa/aa_one.png', 1, 1);"_s;
        database.connection().executeScript(sql);
        // The content snapshot is taken before the marker exists and before any run, as the
        // reference for after the restart.
        content = contentDump(database.connection());

        RestoreResetMarker marker;
        marker.restoreResetRequired = true;
        marker.clientRestoreId = u"restore-1"_s;
        marker.phase = RestoreResetMarker::localReplacedBackendResetRequired;
        // The expected counts match the rows just inserted; the next run compares local counts
        // against them.
        marker.expectedCounts = {
            {u"projects"_s, 1}, {u"conversations"_s, 30}, {u"dialogs"_s, 120}, {u"snippets"_s, 9}};
        marker.accountId = resetAccount;
        LocalRestoreResetMarkerStore(layout).write(marker);
    }

    // Builds one '|'-separated string from each table's concatenated rows, so a lost or changed
    // row, path or draft text changes the dump. An empty table gives NULL, which value_or turns
    // into an empty string.
    static QString contentDump(sql::Connection& connection)
    {
        QString dump;
        for (const QString& query :
             {u"SELECT group_concat(id || name, ',') FROM projects"_s,
              u"SELECT group_concat(id || project_id || updated_at, ',') FROM conversations"_s,
              u"SELECT group_concat(id || draft_text || updated_at, ',') FROM dialogs"_s,
              u"SELECT group_concat(id || title, ',') FROM snippets"_s,
              u"SELECT group_concat(id || storage_path, ',') FROM attachments"_s})
            dump += connection.selectValue<QString>(query).value_or(QString()) + u'|';
        return dump;
    }

    RestoreResetRunSetup runSetup() const
    {
        // The account, device and device name the child and the in-process run both use.
        return {layout,
                server->stateUri(),
                server->restoreResetStartUri(),
                {resetAccount, u"device-1"_s, u"Child"_s}};
    }

    // Runs the restore-reset in a child that kills itself at the step's occurrence; false when
    // the child was not killed.
    bool killedAt(const std::string& step, int occurrence)
    {
        // The arguments go in the order the child reads them: library root, state url, start url,
        // account, device, step, occurrence.
        const RestoreResetRunSetup setup = runSetup();
        QProcess child;
        // The child's stderr, where it prints its failure text, is shown in the test's output.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VELLORA_RESTORE_RESET_CHILD),
                    {setup.layout.appRootPath(), setup.stateUri.toString(),
                     setup.startUri.toString(), setup.context.accountId, setup.context.deviceId,
                     QString::fromStdString(step), QString::number(occurrence)});
        // Waits up to 120 seconds; a child still running then fails the check.
        EXPECT_TRUE(child.waitForFinished(120'000));
        // A process ended by a signal is reported as CrashExit; exits 0 and 1 are normal, meaning
        // the child never reached the chosen occurrence.
        return child.exitStatus() == QProcess::CrashExit;
    }

    // The baseline the server received after the last start of a restore: every entity once.
    std::set<std::string> lastBaseline() const
    {
        // Each "/start" request clears what was gathered, so only the baseline of the last restore
        // attempt counts, not one cut short by the kill.
        std::set<std::string> entities;
        size_t mutations = 0;
        for (const auto& request : server->requests()) {
            if (request.rawPath.ends_with("/start")) {
                entities.clear();
                mutations = 0;
            }
            if (!request.rawPath.ends_with("/baseline"))
                continue;
            const Json body = Json::parse(request.body);
            for (const Json& mutation : body["mutations"]) {
                entities.insert(mutation["entityId"].get<std::string>());
                ++mutations;
            }
        }
        // Equal counts mean no entity was sent twice within that attempt.
        EXPECT_EQ(mutations, entities.size());
        return entities;
    }

    std::unique_ptr<test::TempDir> temp;
    // An empty root until prepare sets the real one.
    AppStorageLayout layout{QString()};
    std::unique_ptr<test::FakeSyncService> server;
    QString content;
};

TEST_F(RestoreResetCrashTest, AKillAtAnyStepIsFinishedByTheNextRun)
{
    // "chunk-recorded" appears twice because the 160 entities go up in two baseline chunks, and
    // the kill can fall after either.
    const std::pair<std::string, int> boundaries[] = {
        {"locked", 1},
        {"backend-reset-started", 1},
        {"bookkeeping-reset", 1},
        {"baseline-uploading", 1},
        {"chunk-recorded", 1},
        {"chunk-recorded", 2},
        {"restore-completed", 1},
        {"locally-completed", 1},
    };
    for (const auto& [step, occurrence] : boundaries) {
        // Names the boundary in every failure reported inside this iteration.
        SCOPED_TRACE(step + " #" + std::to_string(occurrence));
        prepare();
        // Stops here if the child ended on its own, since every later check assumes a run left
        // half done.
        ASSERT_TRUE(killedAt(step, occurrence));
        const LocalRestoreResetMarkerStore markers(layout);
        // The restore is still pending after the kill, which is what the next run picks up.
        EXPECT_TRUE(QFile::exists(markers.markerPath()));

        // The next start's run, in this process: only a run that is killed needs a process of
        // its own, and each start of a sanitized child costs about two seconds of CPU.
        ASSERT_EQ(test::runPendingRestoreReset(runSetup(), {}), "no failure");

        EXPECT_FALSE(QFile::exists(markers.markerPath()));
        EXPECT_FALSE(QFile::exists(markers.temporaryPath()));
        // The finishing run's baseline, taken from the last start, holds all 160 entities.
        EXPECT_EQ(lastBaseline().size(), 160u);
        test::ManualClock clock;
        AppDatabase database(layout.databaseFilePath(), clock);
        database.waitForOpen();
        sql::Connection& db = database.connection();
        EXPECT_EQ(db.selectValue<QString>(u"PRAGMA integrity_check"_s), u"ok"_s);
        // The lock the killed run took is released.
        EXPECT_EQ(db.selectValue<qint64>(u"SELECT count(*) FROM local_library_operation_locks"_s),
                  0);
        // The fake service hands out generation gen-2 for the restore, and the state ends ready.
        EXPECT_EQ(db.selectValue<QString>(
                      u"SELECT bootstrap_state || ' ' || sync_generation_id FROM sync_state"_s),
                  u"ready gen-2"_s);
        // One sync-metadata row per uploaded entity.
        EXPECT_EQ(db.selectValue<qint64>(u"SELECT count(*) FROM entity_sync_meta"_s), 160);
        // Rows are unchanged from before the kill, so neither the killed run nor the finishing one
        // rewrote the library.
        EXPECT_EQ(contentDump(db), content);
        QFile file(layout.attachmentsDirectoryPath() + u"/aa/aa_one.png"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "picture");
        file.close();
    }
}

} // namespace
} // namespace vellora
