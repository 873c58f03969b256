/*
 * Shared fixture for the database tests. Each test gets a temporary directory with data.sqlite in
 * it, an AppDatabase opened on that file with a manual clock, and a QSignalSpy on its
 * tablesChanged signal. The constructor either copies in a new library file or leaves the path
 * missing, then opens the file and waits for the open. closeDatabase and openDatabase let a test
 * reopen the same file, and drainChanges merges the recorded table sets.
 */
#pragma once

#include "infrastructure/database/app_database.h"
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

#include "support/manual_clock.h"
#include "support/new_library_file.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QSet>
#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace vellora::test {

// A fresh library database in a temporary directory, open and with its notifications recorded.
class AppDatabaseTest : public ::testing::Test
{
protected:
    enum class Start
    {
        // A copy of a new library file (putNewLibraryFile), opened.
        newLibrary,
        // A missing file, which the open makes: for tests of making it.
        missingFile,
    };

    // Start::newLibrary is the default; with missingFile the path stays empty until the open
    // creates the file.
    explicit AppDatabaseTest(Start start = Start::newLibrary)
    {
        if (start == Start::newLibrary)
            putNewLibraryFile(path());
        openDatabase();
    }

    // The path depends only on dir, so every reopen targets the same file.
    QString path() const { return dir.filePath(QStringLiteral("data.sqlite")); }

    void openDatabase()
    {
        // The spy is attached before waitForOpen, so notifications sent while the open finishes
        // are recorded too.
        database = std::make_unique<AppDatabase>(path(), clock);
        changes = std::make_unique<QSignalSpy>(database.get(), &sql::Database::tablesChanged);
        database->waitForOpen();
    }

    void closeDatabase()
    {
        // The spy goes first, because it watches the database that is destroyed next.
        changes.reset();
        database.reset();
    }

    sql::Connection& db() { return database->connection(); }

    qint64 count(const QString& table)
    {
        // The table name is concatenated into the SQL text, so callers pass fixed table names
        // only.
        return *db().selectValue<qint64>(QStringLiteral("SELECT count(*) FROM ") + table);
    }

    // The tables of every notification since the last call, merged.
    sql::TableSet drainChanges()
    {
        // Delivers queued notifications to the spy before it is read. Each record's first argument
        // is a TableSet, and clearing the spy means the next call sees only later changes.
        QCoreApplication::processEvents();
        sql::TableSet tables;
        for (const QList<QVariant>& arguments : std::as_const(*changes))
            tables.unite(arguments.at(0).value<sql::TableSet>());
        changes->clear();
        return tables;
    }

    // A project, a task in it and a prompt in that, ids p1, c1, d1.
    void insertPromptChain()
    {
        using namespace Qt::StringLiterals;
        // The order matters: each row references the one inserted before it, and foreign keys are
        // enforced.
        ProjectsTable::insert(db(), ProjectsCompanion::insert(u"p1"_s, u"Work"_s, u"work"_s, 1, 1));
        ConversationsTable::insert(db(), ConversationsCompanion::insert(u"c1"_s, u"p1"_s, 1, 1, 1));
        DialogsTable::insert(db(), DialogsCompanion::insert(u"d1"_s, u"c1"_s, 1, 1));
    }

    // Members are destroyed in reverse order, so the spy and the database go before the directory
    // and the clock they use.
    ManualClock clock;
    TempDir dir;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<QSignalSpy> changes;
};

} // namespace vellora::test
