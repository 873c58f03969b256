/*
 * Tests of the application database's life cycle and schema. A fresh open of a missing file builds
 * the current schema with its tables, indexes, full-text tables and default project. Later opens
 * rewrite that project, drop leftover triggers and restore WAL mode without rerunning the create
 * or upgrade steps. Other tests cover the background open that statements wait for, emptying the
 * write-ahead log, cascade rules that match the file's foreign keys, and change notices that name
 * the rows their writes named. The schema tests at the end need no open database.
 */
#include "app_database_test_support.h"

#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/table/table_schema.h"

#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::AppDatabaseTest;

// Starts every test from a missing file, so the database under test is the one the open itself
// created; reopen lets a test see what a later open does to that file.
class AppDatabaseLifecycleTest : public AppDatabaseTest
{
protected:
    AppDatabaseLifecycleTest()
        : AppDatabaseTest(Start::missingFile)
    {}

    // A plain connection to the library file, as another program would open it.
    std::unique_ptr<sql::Connection> rawConnection()
    {
        // The connection is separate from the fixture's database, so scripts run here skip every
        // opening step; tests close the fixture's database before using it where locks or the
        // journal mode matter.
        return std::make_unique<sql::Connection>(path());
    }

    // Collects column 0 of each row as text, in the order the query returns them; a query with no
    // rows gives an empty list.
    QStringList names(sql::Connection& connection, const QString& sql)
    {
        QStringList result;
        for (const QString& name :
             connection.select(sql, [](const sql::Statement& row) { return row.text(0); }))
            result.append(name);
        return result;
    }

    Project defaultProject()
    {
        // The result is dereferenced without a check, because the tests rely on the open having
        // written this row.
        return *ProjectsTable::selectFirst(db(), u"id = ?"_s, u"project_no_project"_s);
    }

    void reopen()
    {
        // Closing first releases the old connection and its signal spy before a new AppDatabase
        // runs its opening steps on the same path.
        closeDatabase();
        openDatabase();
    }
};

TEST_F(AppDatabaseLifecycleTest, NewFileHasTheCurrentSchemaAndTheDefaultProject)
{
    // A fresh open leaves schema version 16, WAL journaling and enforced foreign keys on the
    // connection.
    EXPECT_EQ(db().selectValue<int>(u"PRAGMA user_version"_s), 16);
    EXPECT_EQ(db().selectValue<QString>(u"PRAGMA journal_mode"_s), u"wal"_s);
    EXPECT_EQ(db().selectValue<int>(u"PRAGMA foreign_keys"_s), 1);

    // Ordering by rowid gives creation order, which must match the registry order.
    const QStringList tables =
        names(db(), u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"_s);
    QStringList registry;
    for (const table::TableSchema* schema : registryTables())
        registry.append(schema->name);
    // The registry holds 20 tables, from projects to attachment_cleanup_jobs, and they are created
    // first. So the first 20 file tables equal the registry, and every later table belongs to one
    // of the two full-text tables.
    ASSERT_EQ(registry.size(), 20);
    EXPECT_EQ(registry.first(), u"projects"_s);
    EXPECT_EQ(registry.last(), u"attachment_cleanup_jobs"_s);
    EXPECT_EQ(tables.mid(0, 20), registry);
    for (const QString& rest : tables.mid(20)) {
        EXPECT_TRUE(rest.startsWith(u"dialog_fts"_s) || rest.startsWith(u"snippet_fts"_s))
            << qPrintable(rest);
    }

    // SQLite's automatic indexes for key constraints are left out, leaving the 17 declared ones;
    // both lists are sorted because neither order is fixed.
    QStringList indexes = names(db(), u"SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                      u"name NOT LIKE 'sqlite_autoindex_%'"_s);
    indexes.sort();
    QStringList expected = indexNames();
    ASSERT_EQ(expected.size(), 17);
    expected.sort();
    EXPECT_EQ(indexes, expected);

    // The full-text column order is fixed, with the id columns before the text columns.
    EXPECT_EQ(names(db(), u"SELECT name FROM pragma_table_info('dialog_fts')"_s),
              (QStringList{u"dialog_id"_s, u"conversation_id"_s, u"body"_s, u"tags"_s,
                           u"conversation_title"_s, u"project_name"_s}));
    EXPECT_EQ(names(db(), u"SELECT name FROM pragma_table_info('snippet_fts')"_s),
              (QStringList{u"snippet_id"_s, u"title"_s, u"content"_s}));
    EXPECT_TRUE(names(db(), u"SELECT name FROM sqlite_master WHERE type = 'trigger'"_s).isEmpty());

    // The default project is the only project, with equal created and updated times and no archive
    // time.
    const std::vector<Project> projects = ProjectsTable::select(db());
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects.at(0).id, u"project_no_project"_s);
    EXPECT_EQ(projects.at(0).name, u"[No project]"_s);
    EXPECT_EQ(projects.at(0).normalizedName, u"[no project]"_s);
    EXPECT_TRUE(projects.at(0).isDefaultNoProject);
    EXPECT_EQ(projects.at(0).archivedAt, std::nullopt);
    EXPECT_EQ(projects.at(0).createdAt, projects.at(0).updatedAt);
}

TEST_F(AppDatabaseLifecycleTest, FullTextIdColumnsAreStoredButNotSearched)
{
    // One row whose id columns hold 'zebra' and whose body holds 'apple'. MATCH finds the body
    // word but not the id word, so the ids are stored without being indexed for search.
    db().execute(
        u"INSERT INTO dialog_fts (dialog_id, conversation_id, body, tags, "
        u"conversation_title, project_name) VALUES ('zebra', 'zebra', 'apple', '', '', '')"_s,
        {});
    const auto hits = [this](const QString& query) {
        return *db().selectValue<int>(u"SELECT count(*) FROM dialog_fts WHERE dialog_fts MATCH ?"_s,
                                      query);
    };
    EXPECT_EQ(hits(u"apple"_s), 1);
    EXPECT_EQ(hits(u"zebra"_s), 0);
}

TEST_F(AppDatabaseLifecycleTest, EveryOpenRewritesTheDefaultProjectButKeepsItsArchiveTime)
{
    // Changes every field of the default project, the only row, then advances the clock so that a
    // rewrite shows in the times.
    db().execute(u"UPDATE projects SET name = 'Renamed', normalized_name = 'renamed', "
                 u"created_at = 1, updated_at = 2, archived_at = 77"_s,
                 {});
    clock.advance(5000);
    reopen();

    const Project project = defaultProject();
    EXPECT_EQ(project.name, u"[No project]"_s);
    EXPECT_EQ(project.normalizedName, u"[no project]"_s);
    // Both times equal the clock after the advance, so the open replaced them; archived_at alone
    // keeps its value of 77.
    EXPECT_EQ(project.createdAt, clock.nowMs());
    EXPECT_EQ(project.createdAt, project.updatedAt);
    EXPECT_EQ(project.archivedAt, 77);
}

TEST_F(AppDatabaseLifecycleTest, ReopeningACurrentFileRunsNoSchemaStepButTheOpeningSteps)
{
    // Gone indexes show whether the create or upgrade steps ran again: both would restore them.
    db().executeScript(u"DROP INDEX dialog_tags_tag_id_dialog_id_idx;"
                       u"DROP INDEX attachment_cleanup_jobs_created_idx;"_s);
    // The fixture's database is closed so the raw connection alone holds the file while it adds
    // triggers and leaves WAL mode.
    closeDatabase();
    {
        auto raw = rawConnection();
        // Three triggers on dialogs, one for each of insert, update and delete; the reopen is
        // expected to drop all three.
        for (const QString& event : {u"insert"_s, u"update"_s, u"delete"_s}) {
            raw->executeScript(u"CREATE TRIGGER dialogs_sync_conversation_status_after_"_s + event +
                               u" AFTER " + event.toUpper() + u" ON dialogs BEGIN SELECT 1; END;");
        }
        // Leaving WAL lets the test see the reopen switch the journal mode back.
        raw->executeScript(u"PRAGMA journal_mode = DELETE;"_s);
        EXPECT_EQ(names(*raw, u"SELECT name FROM sqlite_master WHERE type = 'trigger'"_s).size(),
                  3);
    }
    reopen();

    EXPECT_TRUE(names(db(), u"SELECT name FROM sqlite_master WHERE type = 'trigger'"_s).isEmpty());
    const QStringList indexes =
        names(db(), u"SELECT name FROM sqlite_master WHERE type = 'index'"_s);
    // The dropped indexes stay dropped, so neither the create steps nor the upgrade steps ran. The
    // triggers, the journal mode and the default project were still handled.
    EXPECT_FALSE(indexes.contains(u"dialog_tags_tag_id_dialog_id_idx"_s));
    EXPECT_FALSE(indexes.contains(u"attachment_cleanup_jobs_created_idx"_s));
    EXPECT_EQ(db().selectValue<int>(u"PRAGMA user_version"_s), 16);
    EXPECT_EQ(db().selectValue<QString>(u"PRAGMA journal_mode"_s), u"wal"_s);
    EXPECT_EQ(count(u"projects"_s), 1);
}

TEST_F(AppDatabaseLifecycleTest, TheOpenRunsInTheBackgroundAndStatementsWaitForIt)
{
    // The blocker leaves WAL mode so that its exclusive transaction locks every other connection
    // out of the file, the background open's included.
    closeDatabase();
    auto blocker = rawConnection();
    blocker->executeScript(u"PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE;"_s);

    // The constructor returns although the lock holds the open up, on its own thread.
    AppDatabase second(path(), clock);
    // isOpen stays false while the background open waits on the lock.
    EXPECT_FALSE(second.isOpen());

    blocker->executeScript(u"ROLLBACK;"_s);
    blocker.reset();
    // Once the lock is gone, connection() waits for the open to finish, so the count sees the
    // default project and isOpen then reports true.
    EXPECT_EQ(*second.connection().selectValue<int>(u"SELECT count(*) FROM projects"_s), 1);
    EXPECT_TRUE(second.isOpen());
}

TEST_F(AppDatabaseLifecycleTest, CheckpointEmptiesTheWriteAheadLog)
{
    // Twenty committed inserts leave pages in the write-ahead log file.
    for (int i = 0; i < 20; ++i)
        TagsTable::insert(db(), TagsCompanion::insert(QString::number(i), u"t"_s,
                                                      u"t"_s + QString::number(i), 1, 1));
    // A fresh QFileInfo each time: one object would keep its first answer cached.
    const QString wal = path() + u"-wal";
    ASSERT_GT(QFileInfo(wal).size(), 0);

    // After the checkpoint the log file is zero bytes long, and all twenty rows are still
    // readable.
    database->checkpoint();

    EXPECT_EQ(QFileInfo(wal).size(), 0);
    EXPECT_EQ(count(u"tags"_s), 20);
}

TEST_F(AppDatabaseLifecycleTest, EachCascadingReferenceOfTheFileReportsDeletesToItsTable)
{
    // What the file itself says: every ON DELETE CASCADE among the foreign keys of every table.
    std::vector<std::string> cascades;
    // Reads each registry table's foreign keys from the file and records every ON DELETE CASCADE
    // as "referenced -> referencing".
    for (const table::TableSchema* schema : registryTables()) {
        const auto onDelete = db().select(
            u"SELECT \"table\", on_delete FROM pragma_foreign_key_list(?1)"_s,
            [](const sql::Statement& row) {
                return std::pair(row.get<QString>(0), row.get<QString>(1));
            },
            schema->name);
        for (const auto& [referenced, action] : onDelete) {
            if (action == u"CASCADE"_s)
                cascades.push_back(QString(referenced + u" -> " + schema->name).toStdString());
        }
    }

    std::vector<std::string> rules;
    // Every declared propagation rule must be a delete rule, and it is written in the same "source
    // -> target" form.
    for (const sql::WritePropagation& rule : cascadeWritePropagation()) {
        EXPECT_EQ(rule.kind, sql::UpdateKind::Delete);
        rules.push_back(std::string(rule.source.sqlName()) + " -> " +
                        std::string(rule.target.sqlName()));
    }
    // The declared rules and the file's cascades must match regardless of order, six in all.
    EXPECT_THAT(rules, ::testing::UnorderedElementsAreArray(cascades));
    EXPECT_EQ(rules.size(), 6u);
    // The tables that a write to dialogs reaches through the rules must equal
    // tablesOf<DialogsTable>().
    EXPECT_EQ(
        sql::propagatedTables({sql::updatedIn(DialogsTable::tableId)}, cascadeWritePropagation()),
        sql::tablesOf<DialogsTable>());
}

// A commit names the rows it wrote when every write of a table says which rows those are, so
// that a list can re-read them alone; any write that cannot say leaves the table unnamed.
TEST_F(AppDatabaseLifecycleTest, CommitsNameTheRowsTheirWritesNamed)
{
    ProjectsTable::insert(db(), ProjectsCompanion::insert(u"p1"_s, u"P"_s, u"p"_s, 1, 1));
    for (const char* id : {"c1", "c2"})
        ConversationsTable::insert(
            db(), ConversationsCompanion::insert(QString::fromLatin1(id), u"p1"_s, 1, 1, 1));
    DialogsTable::insert(db(), DialogsCompanion::insert(u"d1"_s, u"c1"_s, 1, 1));
    QCoreApplication::processEvents(); // the set-up's own notices
    std::vector<sql::ChangeNotice> notices;
    // Connected after the set-up, so notices holds only what each case writes.
    QObject::connect(database.get(), &sql::Database::changed, database.get(),
                     [&](const sql::ChangeNotice& notice) { notices.push_back(notice); });
    ConversationsCompanion title;
    title.title = u"T"_s;
    const auto conversations = ConversationsTable::tableId;
    const auto metas = EntitySyncMetasTable::tableId;

    // Each case pairs a write with the table its single notice must touch and the row keys the
    // notice must name; nullopt means the table is touched but its rows are unnamed.
    struct Case
    {
        const char* name;
        std::function<void()> write;
        sql::TableId table;
        std::optional<sql::RowKeys> rows;
    };
    // The cases run in order on shared rows: c3 exists only after the insert case, and the last
    // case deletes c1 after the cascade case has deleted d1.
    const Case cases[] = {
        {"update by key", [&] { ConversationsTable::update(db(), title, u"id = ?"_s, u"c1"_s); },
         conversations, sql::RowKeys{u"c1"_s}},
        {"update by another condition",
         [&] { ConversationsTable::update(db(), title, u"project_id = ?"_s, u"p1"_s); },
         conversations, std::nullopt},
        {"key written into the condition",
         [&] { ConversationsTable::update(db(), title, u"id = 'c1'"_s); }, conversations,
         std::nullopt},
        {"insert",
         [&] {
             ConversationsTable::insert(db(),
                                        ConversationsCompanion::insert(u"c3"_s, u"p1"_s, 1, 1, 1));
         },
         conversations, sql::RowKeys{u"c3"_s}},
        {"two writes of one transaction",
         [&] {
             db().transaction([&] {
                 ConversationsTable::update(db(), title, u"id = ?"_s, u"c1"_s);
                 ConversationsTable::update(db(), title, u"id = ?"_s, u"c2"_s);
             });
         },
         conversations, sql::RowKeys{u"c1"_s, u"c2"_s}},
        {"a named and an unnamed write",
         [&] {
             db().transaction([&] {
                 ConversationsTable::update(db(), title, u"id = ?"_s, u"c1"_s);
                 db().execute(u"UPDATE conversations SET priority = 2"_s,
                              {sql::updatedIn(conversations)});
             });
         },
         conversations, std::nullopt},
        {"a custom statement naming its rows",
         [&] {
             db().execute(u"UPDATE conversations SET priority = 3 WHERE id = ?"_s,
                          {sql::updatedIn(conversations, sql::RowKeys{u"c2"_s})}, u"c2"_s);
         },
         conversations, sql::RowKeys{u"c2"_s}},
        {"a composite key",
         [&] {
             // A composite key is named as one row key built from both key values, the entity type
             // first and then the id.
             EntitySyncMetasTable::insertOnConflictUpdate(
                 db(), EntitySyncMetasCompanion::insert(SyncEntityType::conversation, u"c1"_s, 1));
         },
         metas, sql::RowKeys{sql::rowKey({u"conversation"_s, u"c1"_s})}},
        {"a cascade", [&] { DialogsTable::deleteWhere(db(), u"id = ?"_s, u"d1"_s); },
         DialogVersionsTable::tableId, std::nullopt},
        {"the deleted row itself",
         [&] { ConversationsTable::deleteWhere(db(), u"id = ?"_s, u"c1"_s); }, conversations,
         sql::RowKeys{u"c1"_s}},
    };
    // processEvents delivers the queued notice, and each write must yield exactly one notice, the
    // two-write transactions included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        c.write();
        QCoreApplication::processEvents();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices.front().touches(c.table));
        EXPECT_EQ(notices.front().rowsOf(c.table), c.rows);
    }
}

// The expected texts pin the exact quoting, constraint order and NULL/NOT NULL wording that the
// table declarations generate.
TEST(AppDatabaseSchemaTest, StatementsComeFromTheTableDeclarations)
{
    EXPECT_EQ(DialogTagsTable::schema().createStatement(),
              u"CREATE TABLE IF NOT EXISTS \"dialog_tags\" (\"dialog_id\" TEXT NOT NULL "
              u"REFERENCES dialogs (id) ON DELETE CASCADE, \"tag_id\" TEXT NOT NULL REFERENCES "
              u"tags (id) ON DELETE CASCADE, \"created_at\" INTEGER NOT NULL, PRIMARY KEY "
              u"(\"dialog_id\", \"tag_id\"));"_s);
    EXPECT_TRUE(DialogVersionsTable::schema().createStatement().endsWith(
        u"UNIQUE (\"dialog_id\", \"version_number\"));"_s));
    EXPECT_EQ(SnippetsTable::schema().column(u"include_in_new_prompts"_s)->definition(),
              u"\"include_in_new_prompts\" INTEGER NOT NULL DEFAULT 0 CHECK "
              u"(\"include_in_new_prompts\" IN (0, 1))"_s);
    EXPECT_EQ(ConversationsTable::schema().column(u"title"_s)->definition(),
              u"\"title\" TEXT NULL"_s);
    EXPECT_EQ(ConversationsTable::schema().column(u"project_id"_s)->definition(),
              u"\"project_id\" TEXT NOT NULL REFERENCES projects (id)"_s);
    EXPECT_EQ(AcknowledgedDeleteBarriersTable::schema().keys.primaryKey,
              (QStringList{u"account_id"_s, u"entity_type"_s, u"entity_id"_s}));
    // One create statement for each of the 20 registry tables.
    EXPECT_EQ(createTableStatements().size(), 20);
}

TEST(AppDatabaseSchemaTest, EveryUniqueIndexCarriesTheRepairThatLetsAnUpgradeMakeIt)
{
    // The content indexes and the indexes carried by the sync entries are checked together.
    QList<IndexDeclaration> indexes = contentIndexes();
    for (const SyncIndex& index : syncIndexes())
        indexes.append(index.index);
    for (const IndexDeclaration& index : indexes) {
        // Only unique indexes must carry a repair; non-unique ones need none.
        if (index.unique) {
            EXPECT_FALSE(index.repair.isEmpty()) << qPrintable(index.name);
        }
    }
}

} // namespace
} // namespace vellora
