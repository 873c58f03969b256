#include "app_database_test_support.h"

#include "core/utils/time_utils.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/sql_error.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::AppDatabaseTest;

class AppDatabaseLifecycleTest : public AppDatabaseTest
{
protected:
    // A plain connection to the library file, as another program would open it.
    std::unique_ptr<sql::Connection> rawConnection()
    {
        return std::make_unique<sql::Connection>(path());
    }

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
        return *ProjectsTable::selectFirst(db(), u"id = ?"_s, u"project_no_project"_s);
    }

    void reopen()
    {
        closeDatabase();
        openDatabase();
    }
};

TEST_F(AppDatabaseLifecycleTest, NewFileHasTheCurrentSchemaAndTheDefaultProject)
{
    EXPECT_EQ(db().selectValue<int>(u"PRAGMA user_version"_s), 16);
    EXPECT_EQ(db().selectValue<QString>(u"PRAGMA journal_mode"_s), u"wal"_s);
    EXPECT_EQ(db().selectValue<int>(u"PRAGMA foreign_keys"_s), 1);

    const QStringList tables =
        names(db(), u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"_s);
    const QStringList registry = registryTableNames();
    ASSERT_EQ(registry.size(), 20);
    EXPECT_EQ(registry.first(), u"projects"_s);
    EXPECT_EQ(registry.last(), u"attachment_cleanup_jobs"_s);
    EXPECT_EQ(tables.mid(0, 20), registry);
    for (const QString& rest : tables.mid(20)) {
        EXPECT_TRUE(rest.startsWith(u"dialog_fts"_s) || rest.startsWith(u"snippet_fts"_s))
            << qPrintable(rest);
    }

    QStringList indexes = names(db(), u"SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                      u"name NOT LIKE 'sqlite_autoindex_%'"_s);
    indexes.sort();
    QStringList expected{u"acknowledged_delete_barriers_root_idx"_s,
                         u"attachment_cleanup_jobs_created_idx"_s,
                         u"attachment_transfer_jobs_attachment_status_idx"_s,
                         u"attachment_transfer_jobs_status_retry_idx"_s,
                         u"attachments_dialog_id_idx"_s,
                         u"conflict_fork_jobs_original_idx"_s,
                         u"conflict_staging_resolved_detected_idx"_s,
                         u"conversations_conflict_pack_idx"_s,
                         u"conversations_project_id_last_activity_idx"_s,
                         u"dialog_tags_tag_id_dialog_id_idx"_s,
                         u"dialog_versions_dialog_id_version_number_idx"_s,
                         u"dialogs_conversation_id_sort_order_idx"_s,
                         u"dialogs_conversation_id_status_idx"_s,
                         u"entity_sync_meta_dirty_updated_idx"_s,
                         u"pending_mutations_entity_seq_idx"_s,
                         u"pending_mutations_status_retry_seq_idx"_s,
                         u"projects_single_default_idx"_s};
    expected.sort();
    EXPECT_EQ(indexes, expected);

    EXPECT_EQ(names(db(), u"SELECT name FROM pragma_table_info('dialog_fts')"_s),
              (QStringList{u"dialog_id"_s, u"conversation_id"_s, u"body"_s, u"tags"_s,
                           u"conversation_title"_s, u"project_name"_s}));
    EXPECT_EQ(names(db(), u"SELECT name FROM pragma_table_info('snippet_fts')"_s),
              (QStringList{u"snippet_id"_s, u"title"_s, u"content"_s}));
    EXPECT_TRUE(names(db(), u"SELECT name FROM sqlite_master WHERE type = 'trigger'"_s).isEmpty());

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
    db().execute(u"UPDATE projects SET name = 'Renamed', normalized_name = 'renamed', "
                 u"created_at = 1, updated_at = 2, archived_at = 77"_s,
                 {});
    const qint64 before = nowMs();
    reopen();

    const Project project = defaultProject();
    EXPECT_EQ(project.name, u"[No project]"_s);
    EXPECT_EQ(project.normalizedName, u"[no project]"_s);
    EXPECT_GE(project.createdAt, before);
    EXPECT_EQ(project.createdAt, project.updatedAt);
    EXPECT_EQ(project.archivedAt, 77);
}

TEST_F(AppDatabaseLifecycleTest, ReopeningACurrentFileRunsNoSchemaStepButTheOpeningSteps)
{
    // Gone indexes show whether the create or upgrade steps ran again: both would restore them.
    db().executeScript(u"DROP INDEX dialog_tags_tag_id_dialog_id_idx;"
                       u"DROP INDEX attachment_cleanup_jobs_created_idx;"_s);
    closeDatabase();
    {
        auto raw = rawConnection();
        for (const QString& event : {u"insert"_s, u"update"_s, u"delete"_s}) {
            raw->executeScript(u"CREATE TRIGGER dialogs_sync_conversation_status_after_"_s + event +
                               u" AFTER " + event.toUpper() + u" ON dialogs BEGIN SELECT 1; END;");
        }
        raw->executeScript(u"PRAGMA journal_mode = DELETE;"_s);
        EXPECT_EQ(names(*raw, u"SELECT name FROM sqlite_master WHERE type = 'trigger'"_s).size(),
                  3);
    }
    reopen();

    EXPECT_TRUE(names(db(), u"SELECT name FROM sqlite_master WHERE type = 'trigger'"_s).isEmpty());
    const QStringList indexes =
        names(db(), u"SELECT name FROM sqlite_master WHERE type = 'index'"_s);
    EXPECT_FALSE(indexes.contains(u"dialog_tags_tag_id_dialog_id_idx"_s));
    EXPECT_FALSE(indexes.contains(u"attachment_cleanup_jobs_created_idx"_s));
    EXPECT_EQ(db().selectValue<int>(u"PRAGMA user_version"_s), 16);
    EXPECT_EQ(db().selectValue<QString>(u"PRAGMA journal_mode"_s), u"wal"_s);
    EXPECT_EQ(count(u"projects"_s), 1);
}

TEST_F(AppDatabaseLifecycleTest, TheOpenRunsInTheBackgroundAndStatementsWaitForIt)
{
    closeDatabase();
    auto blocker = rawConnection();
    blocker->executeScript(u"PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE;"_s);

    QElapsedTimer timer;
    timer.start();
    AppDatabase second(path());
    EXPECT_LT(timer.elapsed(), 500);
    QThread::msleep(200);
    EXPECT_FALSE(second.isOpen()); // held up by the lock, on its own thread

    blocker->executeScript(u"ROLLBACK;"_s);
    blocker.reset();
    EXPECT_EQ(*second.connection().selectValue<int>(u"SELECT count(*) FROM projects"_s), 1);
    EXPECT_TRUE(second.isOpen());
}

TEST_F(AppDatabaseLifecycleTest, CheckpointEmptiesTheWriteAheadLog)
{
    for (int i = 0; i < 20; ++i)
        TagsTable::insert(db(), TagsCompanion::insert(QString::number(i), u"t"_s,
                                                      u"t"_s + QString::number(i), 1, 1));
    // A fresh QFileInfo each time: one object would keep its first answer cached.
    const QString wal = path() + u"-wal";
    ASSERT_GT(QFileInfo(wal).size(), 0);

    database->checkpoint();

    EXPECT_EQ(QFileInfo(wal).size(), 0);
    EXPECT_EQ(count(u"tags"_s), 20);
}

TEST_F(AppDatabaseLifecycleTest, DeclaresTheSixCascadeRulesInOrder)
{
    const QList<sql::WritePropagation> rules = AppDatabase::writePropagationRules();
    ASSERT_EQ(rules.size(), 6);
    EXPECT_EQ(rules.at(2).source, u"tags"_s);
    EXPECT_EQ(rules.at(2).target, u"dialog_tags"_s);
    for (const sql::WritePropagation& rule : rules)
        EXPECT_EQ(rule.kind, sql::UpdateKind::Delete);
    EXPECT_EQ(sql::propagatedTables({sql::updatedIn(u"dialogs"_s)}, rules),
              QSet<QString>{u"dialogs"_s});
}

TEST(AppDatabaseSchemaTest, StatementsComeFromTheTableDeclarations)
{
    EXPECT_EQ(createTableStatement(u"dialog_tags"_s),
              u"CREATE TABLE IF NOT EXISTS \"dialog_tags\" (\"dialog_id\" TEXT NOT NULL "
              u"REFERENCES dialogs (id) ON DELETE CASCADE, \"tag_id\" TEXT NOT NULL REFERENCES "
              u"tags (id) ON DELETE CASCADE, \"created_at\" INTEGER NOT NULL, PRIMARY KEY "
              u"(\"dialog_id\", \"tag_id\"));"_s);
    EXPECT_TRUE(createTableStatement(u"dialog_versions"_s)
                    .endsWith(u"UNIQUE (\"dialog_id\", \"version_number\"));"_s));
    EXPECT_EQ(columnDefinition(u"snippets"_s, u"include_in_new_prompts"_s),
              u"\"include_in_new_prompts\" INTEGER NOT NULL DEFAULT 0 CHECK "
              u"(\"include_in_new_prompts\" IN (0, 1))"_s);
    EXPECT_EQ(columnDefinition(u"conversations"_s, u"title"_s), u"\"title\" TEXT NULL"_s);
    EXPECT_EQ(createTableStatements().size(), 20);
    EXPECT_EQ(contentIndexStatements().size(), 7);
    EXPECT_EQ(syncIndexStatements().size(), 10);
    EXPECT_EQ(contentIndexStatements().last(), projectsSingleDefaultIndexStatement());
    EXPECT_THROW(createTableStatement(u"dialog_fts"_s), std::invalid_argument);
    EXPECT_THROW(columnDefinition(u"projects"_s, u"nope"_s), std::invalid_argument);
}

} // namespace
} // namespace vellora
