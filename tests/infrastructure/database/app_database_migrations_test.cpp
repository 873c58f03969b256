/*
 * Tests the upgrade of SQLite library files from older schema versions (1, 5, 8, 12 and 15) to
 * version 16. Each test runs a fixture script, sometimes followed by an extra script, into a fresh
 * file through writeFixture. It then opens the file with AppDatabase, and the upgrade happens
 * during that open. expectCurrentSchema checks the shape every upgraded file must have: the
 * columns of each table in the registry, the index names, the order of the full-text columns, the
 * absence of triggers, and the integrity and foreign-key checks. Each test then checks data kept
 * or backfilled, and the failure cases cover an interrupted upgrade and a file newer than the
 * program.
 */
#include "infrastructure/database/app_database_migrations.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/table/table_schema.h"
#include "infrastructure/database/tables/full_text_tables.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/sync_local_counters_table.h"

#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using ::testing::UnorderedElementsAreArray;

namespace vellora {
namespace {

QString fixtureScript(const QString& name)
{
    // The fixture directory comes from the VELLORA_MIGRATION_FIXTURES macro. A missing file
    // throws, so it fails the test instead of running an empty script.
    QFile file(QStringLiteral(VELLORA_MIGRATION_FIXTURES) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

std::vector<QString> names(sql::Connection& connection, const QString& sql)
{
    // Collects the first column of every result row as a string.
    return connection.select(sql, [](const sql::Statement& row) { return row.get<QString>(0); });
}

std::vector<QString> columnsOf(sql::Connection& connection, const QString& table)
{
    return names(connection, u"SELECT name FROM pragma_table_info('"_s + table + u"');"_s);
}

class AppDatabaseMigrationTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(u"data.sqlite"_s); }

    // Writes an older library from a fixture, then runs `extra` on it (variations of one test),
    // in one transaction: the same file as a commit per statement, without a sync for each.
    void writeFixture(const QString& name, const QString& extra = {})
    {
        sql::Connection connection(path());
        connection.transaction([&] {
            connection.executeScript(fixtureScript(name));
            // An empty extra script is skipped, so most tests run only the fixture.
            if (!extra.isEmpty())
                connection.executeScript(extra);
        });
    }

    void open()
    {
        // waitForOpen blocks until the open, including the upgrade, has finished. An exception
        // thrown during the upgrade surfaces here, which is what the failure tests rely on with
        // EXPECT_THROW(open(), ...).
        m_database = std::make_unique<AppDatabase>(path(), m_clock);
        m_database->waitForOpen();
    }

    // Destroying the database releases the file, so that a raw Connection can inspect it or a
    // later open can start again.
    void close() { m_database.reset(); }

    sql::Connection& db() { return m_database->connection(); }

    template<typename T>
    T value(const QString& sql)
    {
        // When T is itself an optional, a NULL column comes back as nullopt, while a query that
        // finds no row still throws.
        const std::optional<T> result = db().selectValue<T>(sql);
        if (!result)
            throw std::runtime_error("no row for " + sql.toStdString());
        return *result;
    }

    QString conversationText(const QString& column, const QString& id)
    {
        // The id is placed inside single quotes in the SQL text, so it must not contain a quote.
        return value<QString>(u"SELECT "_s + column + u" FROM conversations WHERE id = '"_s + id +
                              u"';"_s);
    }

    std::optional<qint64> conversationNumber(const QString& column, const QString& id)
    {
        // The result is optional so that NULL columns such as completed_at can be compared with
        // std::nullopt.
        return value<std::optional<qint64>>(u"SELECT "_s + column +
                                            u" FROM conversations WHERE id = '"_s + id + u"';"_s);
    }

    // What every upgraded file must look like, whatever version it came from.
    void expectCurrentSchema()
    {
        EXPECT_EQ(value<int>(u"PRAGMA user_version;"_s), 16);
        // Columns are compared as sets, so their order in the file may differ from the declared
        // order.
        for (const table::TableSchema* table : registryTables()) {
            SCOPED_TRACE(table->name.toStdString());
            std::vector<QString> declared;
            for (const table::ColumnInfo& column : table->columns)
                declared.push_back(column.name);
            EXPECT_THAT(columnsOf(db(), table->name), UnorderedElementsAreArray(declared));
        }
        const QStringList indexes = indexNames();
        // Automatic indexes for PRIMARY KEY and UNIQUE constraints have NULL sql in sqlite_master,
        // so only explicitly created indexes are compared.
        EXPECT_THAT(names(db(), u"SELECT name FROM sqlite_master WHERE type = 'index' "
                                u"AND sql IS NOT NULL;"_s),
                    UnorderedElementsAreArray(indexes.cbegin(), indexes.cend()));
        // The full-text columns are checked in order, because ElementsAre is ordered.
        EXPECT_THAT(columnsOf(db(), u"dialog_fts"_s),
                    ::testing::ElementsAre(u"dialog_id"_s, u"conversation_id"_s, u"body"_s,
                                           u"tags"_s, u"conversation_title"_s, u"project_name"_s));
        EXPECT_THAT(columnsOf(db(), u"snippet_fts"_s),
                    ::testing::ElementsAre(u"snippet_id"_s, u"title"_s, u"content"_s));
        EXPECT_TRUE(
            names(db(), u"SELECT name FROM sqlite_master WHERE type = 'trigger';"_s).empty());
        // integrity_check returns the single row "ok" when the file is sound. foreign_key_check
        // returns one row per violation, so an empty result means there are none.
        EXPECT_EQ(value<QString>(u"PRAGMA integrity_check;"_s), u"ok"_s);
        EXPECT_TRUE(
            db().select(u"PRAGMA foreign_key_check;"_s, [](const sql::Statement&) { return 0; })
                .empty());
    }

    // Members are destroyed in reverse order, so the database closes before the temporary
    // directory is removed.
    test::ManualClock m_clock;
    test::TempDir m_dir;
    std::unique_ptr<AppDatabase> m_database;
};

TEST_F(AppDatabaseMigrationTest, VersionOneGetsEveryColumnAndItsBackfills)
{
    writeFixture(u"schema_v1.sql"_s);
    open();
    expectCurrentSchema();

    struct Task
    {
        const char* id;
        const char* status;
        const char* derivedTitle;
        QString preview;
        qint64 dialogCount;
        qint64 openDialogCount;
        std::optional<qint64> completedAt;
    };
    // The string is the ten letters a to j repeated to 160 characters, and it is the expected
    // preview of c_executing.
    QString cut;
    for (int i = 0; i < 160; ++i)
        cut += QChar(u'a' + i % 10);
    // Each row lists the values the version 1 backfill must produce. For example, c_empty has no
    // dialogs, so it gets "Untitled conversation", an empty preview and both counts at 0. c_done
    // gets a completed_at of 777.
    const Task tasks[] = {
        {"c_executing", "EXECUTING", "Executing wins", cut, 2, 0, std::nullopt},
        {"c_open", "OPEN", "Open over draft", u"a.png, b.pdf"_s, 2, 1, std::nullopt},
        {"c_done", "DONE", "Done over rejected", u"done"_s, 2, 0, 777},
        {"c_empty", "OPEN", "Untitled conversation", QString(), 0, 0, std::nullopt},
        {"c_other", "WAITING", "Untitled conversation", u"draft"_s, 2, 0, std::nullopt},
        {"c_two_open", "OPEN", "Two open", u"one"_s, 2, 2, std::nullopt},
        {"c_tie", "OPEN", "Latest of equal rank", u"newer"_s, 2, 1, std::nullopt},
        {"c_all_done", "DONE", "All done", u"y"_s, 2, 0, 700},
    };
    for (const Task& task : tasks) {
        SCOPED_TRACE(task.id);
        const QString id = QString::fromLatin1(task.id);
        EXPECT_EQ(conversationText(u"status"_s, id), QString::fromLatin1(task.status));
        EXPECT_EQ(conversationText(u"derived_title"_s, id), QString::fromLatin1(task.derivedTitle));
        EXPECT_EQ(conversationText(u"preview_text"_s, id), task.preview);
        EXPECT_EQ(conversationNumber(u"dialog_count"_s, id), task.dialogCount);
        EXPECT_EQ(conversationNumber(u"open_dialog_count"_s, id), task.openDialogCount);
        EXPECT_EQ(conversationNumber(u"completed_at"_s, id), task.completedAt);
        // Every upgraded conversation gets priority 3 and NULL task notes, whatever its status.
        EXPECT_EQ(conversationNumber(u"priority"_s, id), 3);
        EXPECT_EQ(conversationNumber(u"task_notes"_s, id), std::nullopt);
    }

    // Added columns take their defaults; every row of the old file is still there.
    EXPECT_EQ(value<qint64>(u"SELECT include_in_new_prompts FROM snippets WHERE id = 's_1';"_s), 0);
    EXPECT_EQ(value<qint64>(u"SELECT usage_count FROM snippets WHERE id = 's_1';"_s), 4);
    EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM attachments WHERE source_type IS NULL;"_s), 2);
    EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM dialogs;"_s), 14);
    EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM dialog_tags;"_s), 1);
    EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM dialog_versions;"_s), 1);
    EXPECT_EQ(value<QString>(u"SELECT name FROM projects WHERE id = 'p_work';"_s), u"Work"_s);
    // An empty outbox starts its counter at 0.
    EXPECT_EQ(value<qint64>(u"SELECT last_issued_value FROM sync_local_counters WHERE "
                            u"counter_name = 'pending_mutations_local_enqueue_seq';"_s),
              0);
}

TEST_F(AppDatabaseMigrationTest, VersionFiveRunsOnlyTheLaterSteps)
{
    writeFixture(u"schema_v5.sql"_s);
    open();
    expectCurrentSchema();

    // The status backfill belongs to version 1 files: a stored status stays.
    EXPECT_EQ(conversationText(u"status"_s, u"c_kept"_s), u"EXECUTING"_s);
    EXPECT_EQ(conversationNumber(u"completed_at"_s, u"c_kept"_s), std::nullopt);
    EXPECT_EQ(conversationText(u"task_notes"_s, u"c_done"_s), u"notes"_s);
    EXPECT_EQ(conversationNumber(u"priority"_s, u"c_done"_s), 5);
    EXPECT_EQ(conversationText(u"preview_text"_s, u"c_done"_s), u"Write the summary"_s);
    EXPECT_EQ(conversationNumber(u"completed_at"_s, u"c_done"_s), 260);
    // MATCH queries show that the full-text tables from version 5 are still searchable after the
    // upgrade.
    EXPECT_EQ(
        value<QString>(u"SELECT dialog_id FROM dialog_fts WHERE dialog_fts MATCH 'summary';"_s),
        u"d_1"_s);
    EXPECT_EQ(value<QString>(u"SELECT snippet_id FROM snippet_fts WHERE snippet_fts MATCH "
                             u"'thanks';"_s),
              u"s_1"_s);
    // Unlike the version 1 file, where the added column takes its default of 0, this file's stored
    // 1 is kept.
    EXPECT_EQ(value<qint64>(u"SELECT include_in_new_prompts FROM snippets WHERE id = 's_1';"_s), 1);
}

TEST_F(AppDatabaseMigrationTest, VersionEightGetsTheSyncTablesAndKeepsItsSummaries)
{
    writeFixture(u"schema_v8.sql"_s);
    open();
    expectCurrentSchema();

    // The stored summary columns survive unchanged, a preview of "kept preview" and a count of 7,
    // rather than being recomputed.
    EXPECT_EQ(conversationText(u"preview_text"_s, u"c_1"_s), u"kept preview"_s);
    EXPECT_EQ(conversationNumber(u"dialog_count"_s, u"c_1"_s), 7);
    // A column added after version 8 starts as NULL.
    EXPECT_EQ(conversationNumber(u"conflict_group_id"_s, u"c_1"_s), std::nullopt);
    EXPECT_EQ(value<QString>(u"SELECT source_type FROM attachments WHERE id = 'a_1';"_s),
              u"upload"_s);
}

TEST_F(AppDatabaseMigrationTest, VersionTwelveGetsTheContentTablesItNeverHad)
{
    writeFixture(u"schema_v12.sql"_s);
    open();
    expectCurrentSchema();

    // Every table the program queries works, not only the ones the steps name.
    db().executeScript(u"INSERT INTO tags VALUES ('t_1', 'Idea', 'idea', NULL, 1, 1);"
                       u"INSERT INTO dialog_tags VALUES ('d_1', 't_1', 1);"
                       u"INSERT INTO dialog_versions VALUES ('v_1', 'd_1', 1, 'x', NULL, 'r', 1, "
                       u"NULL);"
                       u"INSERT INTO snippets (id, title, content, created_at, updated_at) VALUES "
                       u"('s_1', 'A', 'B', 1, 1);"
                       u"INSERT INTO attachments VALUES ('a_1', 'd_1', 'f.txt', NULL, NULL, 1, "
                       u"'attachments/f.txt', NULL, 1, 1);"_s);
    EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM dialog_tags;"_s), 1);

    // The sync state, counters and binding stored in the version 12 file keep their values.
    EXPECT_EQ(value<qint64>(u"SELECT last_applied_commit_id FROM sync_state;"_s), 42);
    EXPECT_EQ(value<std::optional<QString>>(u"SELECT sync_generation_id FROM sync_state;"_s),
              std::nullopt);
    EXPECT_EQ(conversationText(u"conflict_reason"_s, u"c_copy"_s), u"stale_row_version"_s);
    EXPECT_EQ(value<qint64>(u"SELECT last_issued_value FROM sync_local_counters;"_s), 9);
    EXPECT_EQ(value<QString>(u"SELECT account_id FROM library_sync_binding;"_s), u"acct"_s);
}

TEST_F(AppDatabaseMigrationTest, VersionFifteenRebuildsProjectsWithTheirRows)
{
    writeFixture(u"schema_v15.sql"_s);
    open();
    expectCurrentSchema();

    struct Row
    {
        QString id, name;
        qint64 isDefault, createdAt;
        std::optional<qint64> archivedAt;
    };
    // The built-in no-project row is excluded, and the remaining two rows come back sorted by id.
    const auto rows = db().select(
        u"SELECT id, name, is_default_no_project, created_at, archived_at FROM projects "
        u"WHERE id <> 'project_no_project' ORDER BY id;"_s,
        [](const sql::Statement& row) {
            return Row{row.get<QString>(0), row.get<QString>(1), row.get<qint64>(2),
                       row.get<qint64>(3), row.get<std::optional<qint64>>(4)};
        });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, u"p_old"_s);
    EXPECT_EQ(rows[0].archivedAt, 40);
    EXPECT_EQ(rows[0].createdAt, 30);
    EXPECT_EQ(rows[1].name, u"Work"_s);
    EXPECT_EQ(rows[1].isDefault, 0);
    // The total includes project_no_project.
    EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM projects;"_s), 3);

    // The current definition: the flag's CHECK and the one-default index hold.
    EXPECT_THROW(db().executeScript(u"INSERT INTO projects VALUES ('p_x', 'X', 'x', 2, 1, 1, "
                                    u"NULL);"_s),
                 sql::SqlError);
    EXPECT_THROW(db().executeScript(u"INSERT INTO projects VALUES ('p_y', 'Y', 'y', 1, 1, 1, "
                                    u"NULL);"_s),
                 sql::SqlError);
    // The tasks still reference projects, and the reference is enforced.
    EXPECT_THROW(db().executeScript(u"INSERT INTO conversations (id, project_id, created_at, "
                                    u"updated_at, last_activity_at) VALUES ('c_x', 'nope', 1, 1, "
                                    u"1);"_s),
                 sql::SqlError);
    // Deleting a project that conversations still point to is refused as well.
    EXPECT_THROW(db().executeScript(u"DELETE FROM projects WHERE id = 'p_old';"_s), sql::SqlError);
}

TEST_F(AppDatabaseMigrationTest, SecondDefaultProjectIsRepairedInsteadOfLockingTheLibraryOut)
{
    // An older program left two flagged rows and no index to stop them.
    writeFixture(u"schema_v15.sql"_s, u"DROP INDEX projects_single_default_idx;"
                                      u"UPDATE projects SET is_default_no_project = 1 "
                                      u"WHERE id IN ('project_no_project', 'p_work');"_s);
    open();
    // Passing the schema check here also shows that the dropped one-default index exists again.
    expectCurrentSchema();

    const auto flags = db().select(
        u"SELECT id, is_default_no_project, name FROM projects ORDER BY id;"_s,
        [](const sql::Statement& row) {
            return std::tuple(row.get<QString>(0), row.get<qint64>(1), row.get<QString>(2));
        });
    ASSERT_EQ(flags.size(), 3u); // nothing deleted
    // The repair clears the flag on p_work and keeps it on project_no_project, with names
    // unchanged.
    EXPECT_EQ(flags[0], std::tuple(u"p_old"_s, qint64{0}, u"Old"_s));
    EXPECT_EQ(flags[1], std::tuple(u"p_work"_s, qint64{0}, u"Work"_s));
    EXPECT_EQ(flags[2], std::tuple(u"project_no_project"_s, qint64{1}, u"[No project]"_s));
    // The conversation in p_work still points to it after the repair.
    EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM conversations WHERE project_id = 'p_work';"_s),
              1);
}

TEST_F(AppDatabaseMigrationTest, UpgradeThatMakesTheFullTextTablesFillsThemFromTheRows)
{
    // Besides dropping both full-text tables, the script adds two tags on d_1 and an archived task
    // with a dialog. It also adds an untitled task whose draft has padding and CRLF, plus one live
    // and one archived snippet.
    writeFixture(u"schema_v8.sql"_s,
                 u"DROP TABLE dialog_fts; DROP TABLE snippet_fts;"
                 u"INSERT INTO tags (id, name, normalized_name, created_at, updated_at) VALUES "
                 u"('t_1', 'Urgent', 'urgent', 1, 1), ('t_2', 'Later', 'later', 1, 1);"
                 u"INSERT INTO dialog_tags (dialog_id, tag_id, created_at) VALUES "
                 u"('d_1', 't_1', 1), ('d_1', 't_2', 1);"
                 u"INSERT INTO conversations (id, project_id, title, created_at, updated_at, "
                 u"last_activity_at, archived_at) VALUES ('c_gone', 'p_work', NULL, 1, 1, 1, 5),"
                 u"('c_untitled', 'p_old', NULL, 1, 1, 1, NULL);"
                 u"INSERT INTO dialogs (id, conversation_id, draft_text, created_at, updated_at) "
                 u"VALUES ('d_archived', 'c_gone', 'hidden words', 1, 1),"
                 u"('d_crlf', 'c_untitled', '  first\r\nsecond  ', 1, 1);"
                 u"INSERT INTO snippets (id, title, content, created_at, updated_at, archived_at) "
                 u"VALUES ('s_live', 'Greeting', ' hello\r\nthere ', 1, 1, NULL),"
                 u"('s_archived', 'Old greeting', 'hello again', 1, 1, 9);"_s);
    open();
    expectCurrentSchema();

    struct Entry
    {
        QString dialogId, conversationId, body, tags, title, project;
        bool operator==(const Entry&) const = default;
    };
    const auto dialogRows = db().select(
        u"SELECT dialog_id, conversation_id, body, tags, conversation_title, project_name "
        u"FROM dialog_fts ORDER BY dialog_id;"_s,
        [](const sql::Statement& row) {
            return Entry{row.text(0), row.text(1), row.text(2),
                         row.text(3), row.text(4), row.text(5)};
        });
    ASSERT_EQ(dialogRows.size(), 2u); // the prompt of the archived task is not searchable
    // The tags are joined by spaces, and the title column holds the stored summary with the
    // project name beside it.
    EXPECT_TRUE((dialogRows[0] == Entry{u"d_1"_s, u"c_1"_s, u"current text"_s, u"Urgent Later"_s,
                                        u"Stored summary"_s, u"Work"_s}));
    // The text "  first\r\nsecond  " is trimmed and its CRLF becomes LF. An untitled task without
    // tags gets empty strings.
    EXPECT_TRUE((dialogRows[1] ==
                 Entry{u"d_crlf"_s, u"c_untitled"_s, u"first\nsecond"_s, {}, {}, u"Old"_s}));
    EXPECT_EQ(
        value<QString>(u"SELECT dialog_id FROM dialog_fts WHERE dialog_fts MATCH 'urgent';"_s),
        u"d_1"_s);

    // Only the live snippet is indexed, and its content is trimmed and its line endings normalized
    // the same way.
    EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM snippet_fts;"_s), 1);
    EXPECT_EQ(value<QString>(u"SELECT content FROM snippet_fts WHERE snippet_fts MATCH "
                             u"'hello';"_s),
              u"hello\nthere"_s);
    // Each row in a slot of its id, where a refresh looks for it first.
    for (const QString& table : {u"dialog_fts"_s, u"snippet_fts"_s}) {
        // No row may sit below FullTextRowSlots::keyedFrom, in either full-text table.
        EXPECT_EQ(value<qint64>(u"SELECT count(*) FROM "_s + table + u" WHERE rowid < "_s +
                                QString::number(FullTextRowSlots::keyedFrom)),
                  0)
            << table.toStdString();
    }
}

TEST_F(AppDatabaseMigrationTest, OutboxCounterIsNeverBelowTheHighestNumberIssued)
{
    // The outbox holds sequence numbers 3, 41 and 17, so the highest issued is 41.
    const QString outbox = PendingMutationsTable::schema().createStatement() +
                           u"INSERT INTO pending_mutations (client_mutation_id, entity_type, "
                           u"entity_id, operation, changed_fields_json, local_enqueue_seq, "
                           u"created_at, updated_at) VALUES "
                           u"('m1', 'tag', 't', 'create', '{}', 3, 1, 1), "
                           u"('m2', 'tag', 't', 'update', '{}', 41, 1, 1), "
                           u"('m3', 'tag', 't', 'update', '{}', 17, 1, 1);"_s;
    // Builds the counter table with one row at the given value and an updated_at of 5.
    const auto counterAt = [](int value) -> QString {
        return SyncLocalCountersTable::schema().createStatement() +
               u"INSERT INTO sync_local_counters VALUES "
               u"('pending_mutations_local_enqueue_seq', %1, 5);"_s.arg(value);
    };
    struct Case
    {
        const char* name;
        QString setup;
        qint64 expected;
        bool touched;
    };
    // The cases are: no counter row, which is created at 41; a counter ahead at 50, which is kept
    // untouched; a counter behind at 30, which is raised to 41; and an empty outbox, which gives
    // 0.
    const Case cases[] = {
        {"no counter row", outbox, 41, true},
        {"counter ahead", outbox + counterAt(50), 50, false},
        {"counter behind", outbox + counterAt(30), 41, true},
        {"empty outbox", PendingMutationsTable::schema().createStatement(), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file and its -wal and -shm sidecars gives each case a fresh file.
        for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s})
            QFile::remove(path() + suffix);
        // The setup builds the outbox tables by hand and then stamps the file as version 9.
        writeFixture(u"schema_v8.sql"_s, c.setup + u"PRAGMA user_version = 9;"_s);
        // Advancing the clock makes a touched row's updated_at differ from 5 and from the time of
        // the previous case.
        m_clock.advance(1000);
        open();
        const auto counter = db().selectFirst(
            u"SELECT last_issued_value, updated_at FROM sync_local_counters WHERE counter_name "
            u"= 'pending_mutations_local_enqueue_seq';"_s,
            [](const sql::Statement& row) {
                return std::pair(row.get<qint64>(0), row.get<qint64>(1));
            });
        ASSERT_TRUE(counter.has_value());
        EXPECT_EQ(counter->first, c.expected);
        // A counter the upgrade wrote carries the clock's current time, and the untouched one
        // keeps 5.
        if (c.touched)
            EXPECT_EQ(counter->second, m_clock.nowMs());
        else
            EXPECT_EQ(counter->second, 5);
        // Closing releases the file, so the next case can delete it.
        close();
    }
}

TEST_F(AppDatabaseMigrationTest, FailedUpgradeKeepsTheVersionAndIsFinishedByTheNextOpen)
{
    // A file whose projects lack a column the rebuild copies: every step up to the rebuild runs,
    // then the open fails.
    writeFixture(u"schema_v1.sql"_s, u"ALTER TABLE projects DROP COLUMN archived_at;"_s);
    // The upgrade fails with an SqlError thrown out of the open.
    EXPECT_THROW(open(), sql::SqlError);
    close();
    {
        sql::Connection file(path());
        // The version still reads 1 while the earlier data survives, so the next open starts again
        // from version 1.
        EXPECT_EQ(file.selectValue<int>(u"PRAGMA user_version;"_s), 1);
        EXPECT_EQ(file.selectValue<QString>(
                      u"SELECT status FROM conversations WHERE id = 'c_executing';"_s),
                  u"EXECUTING"_s);
        EXPECT_EQ(file.selectValue<qint64>(u"SELECT count(*) FROM projects;"_s), 2);
        // Putting the column back lets the rebuild copy it on the next open.
        file.executeScript(u"ALTER TABLE projects ADD COLUMN archived_at INTEGER NULL;"_s);
    }

    // This second open completes the upgrade, giving the same values a clean version 1 upgrade
    // gives, such as a count of 2 for c_open and 700 for c_all_done.
    open();

    expectCurrentSchema();
    EXPECT_EQ(conversationText(u"status"_s, u"c_executing"_s), u"EXECUTING"_s);
    EXPECT_EQ(conversationNumber(u"dialog_count"_s, u"c_open"_s), 2);
    EXPECT_EQ(conversationNumber(u"completed_at"_s, u"c_all_done"_s), 700);
}

TEST_F(AppDatabaseMigrationTest, FileOfANewerVersionIsRefusedAndLeftUntouched)
{
    writeFixture(u"schema_v15.sql"_s, u"PRAGMA user_version = 17;"_s);
    // The bytes are taken before the open, so any write the refused open makes would show up in
    // the comparison below.
    const QByteArray before = test::readFileBytes(path());

    try {
        open();
        ADD_FAILURE() << "the newer file opened";
    } catch (const NewerDatabaseVersionError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("newer version"));
    }
    close();

    EXPECT_EQ(test::readFileBytes(path()), before);
    sql::Connection file(path());
    EXPECT_EQ(file.selectValue<int>(u"PRAGMA user_version;"_s), 17);
    // A journal mode of "delete" shows the refused open did not switch the file's journal mode.
    EXPECT_EQ(file.selectValue<QString>(u"PRAGMA journal_mode;"_s), u"delete"_s);
}

TEST(AppDatabaseUpgradeTest, RefusesANewerVersionBeforeChangingAnything)
{
    test::TempDir dir;
    sql::Connection connection(dir.filePath(u"data.sqlite"_s));
    connection.executeScript(u"CREATE TABLE conversations (id TEXT PRIMARY KEY);"_s);

    test::ManualClock clock;
    // The upgrade is called with 17 and 16, the version expectCurrentSchema checks, and must throw
    // before touching the schema.
    EXPECT_THROW(upgradeAppDatabase(connection, 17, 16, clock), NewerDatabaseVersionError);

    EXPECT_THAT(columnsOf(connection, u"conversations"_s), ::testing::ElementsAre(u"id"_s));
    // The two entries are the table and the automatic index of its TEXT PRIMARY KEY, so nothing
    // was added.
    EXPECT_EQ(connection.selectValue<qint64>(u"SELECT count(*) FROM sqlite_master;"_s), 2);
}

} // namespace
} // namespace vellora
