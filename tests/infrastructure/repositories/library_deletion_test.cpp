/*
 * Checks that purging a project leaves no row anywhere that names a purged id and no broken
 * foreign key. The project has two tasks with two prompts each, and every row attached to them. A
 * second project's prompt and the tag it shares must survive. rowsMentioning compares every column
 * of every scanned table with each id, so it catches leftovers that no single repository would
 * look for. The purge runs in one transaction in this order: prompts, the tasks' index rows,
 * outbox and metadata rows, tasks, the project, and finally tags left unused.
 */
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/tag_repository.h"
#include "repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class LibraryDeletionTest : public test::RepositoryTest
{
protected:
    // Every row of every table (full-text tables included) in which one of `ids` appears in
    // any column.
    QStringList rowsMentioning(const QStringList& ids)
    {
        QStringList found;
        // Skips SQLite's own tables and any name matching '%_fts_%'. Every other table is scanned
        // in full.
        const auto tables =
            db().select(u"SELECT name FROM sqlite_master WHERE type = 'table'"
                        u" AND name NOT LIKE 'sqlite_%' AND name NOT LIKE '%_fts_%'"_s,
                        [](const sql::Statement& row) { return row.text(0); });
        for (const QString& table : tables) {
            const auto columns = db().select(
                u"SELECT name FROM pragma_table_info(?)"_s,
                [](const sql::Statement& row) { return row.text(0); }, table);
            for (const QString& column : columns) {
                for (const QString& id : ids) {
                    // Table and column names cannot be bound, so they are quoted into the SQL text
                    // while the id is bound. This runs one count per table, column and id.
                    const qint64 hits = *db().selectValue<qint64>(
                        u"SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?"_s.arg(table, column), id);
                    if (hits > 0)
                        found.append(table + u'.' + column + u'=' + id);
                }
            }
        }
        return found;
    }

    ProjectRepository projects{*database, idGenerator, clock};
    ConversationRepository conversations{*database, idGenerator, clock};
    DialogRepository dialogs{*database};
    DialogVersionRepository versions{*database};
    TagRepository tags{*database, idGenerator, clock};
    SearchRepository search{*database};
};

TEST_F(LibraryDeletionTest, DeletingAProjectWithEverythingInItLeavesNoOrphanRow)
{
    const QString project = projects.createProject(u"Doomed"_s);
    const QString keptProject = projects.createProject(u"Kept"_s);
    const QString kept = conversations.createConversation(keptProject, 3);
    addDialog(u"keptPrompt"_s, kept);
    // The shared tag also links this surviving prompt, so pruning must keep it.
    tags.replaceDialogTags(u"keptPrompt"_s, {u"shared"_s});

    // doomed gathers every id the purge must remove: the project, 2 tasks, 4 prompts, 4 versions
    // and 4 attachments, 15 in all.
    QStringList doomed{project};
    for (int t = 0; t < 2; ++t) {
        const QString task = conversations.createConversation(project, 3);
        doomed.append(task);
        for (int d = 0; d < 2; ++d) {
            const QString prompt = task + u"-d"_s + QString::number(d);
            doomed.append(prompt);
            addDialog(prompt, task);
            versions.insert(DialogVersionsCompanion::insert(prompt + u"-v1"_s, prompt, 1, u"text"_s,
                                                            u"MANUAL"_s, 1));
            doomed.append(prompt + u"-v1"_s);
            // Each prompt links the shared tag plus one tag of its own; the own tags are the ones
            // pruning should remove.
            tags.replaceDialogTags(prompt, {u"shared"_s, u"only-" + prompt});
            AttachmentsTable::insert(
                db(), AttachmentsCompanion::insert(prompt + u"-a"_s, prompt, u"f.png"_s, 1,
                                                   u"attachments/"_s + prompt, 1, 1));
            doomed.append(prompt + u"-a"_s);
            search.syncDialogIndex(prompt);
        }
    }
    // Tag ids are read before the purge, because deleting the prompts removes the links that lead
    // to them.
    const QSet<QString> doomedTags = tags.tagIdsForDialogIds(doomed);
    // Guards the final check: the ids must be found before the purge for an empty result
    // afterwards to mean anything.
    ASSERT_FALSE(rowsMentioning(doomed).isEmpty());

    // The purge of a project the server never saw: prompts (their versions, links and
    // attachments go with them), the tasks' index rows, outbox and metadata, tasks, project.
    db().transaction([&] {
        for (const QString& task : conversations.listConversationIdsForProject(project)) {
            for (const Dialog& prompt : dialogs.listDialogsForConversation(task))
                dialogs.deleteById(prompt.id);
            search.removeConversationDialogsFromIndex(task);
        }
        // Outbox and metadata rows are removed by entity id for every collected id, whatever kind
        // of entity it is.
        for (const QString& id : std::as_const(doomed)) {
            db().execute(u"DELETE FROM pending_mutations WHERE entity_id = ?"_s,
                         {sql::deletedFrom(PendingMutationsTable::tableId)}, id);
            db().execute(u"DELETE FROM entity_sync_meta WHERE entity_id = ?"_s,
                         {sql::deletedFrom(EntitySyncMetasTable::tableId)}, id);
        }
        db().execute(u"DELETE FROM conversations WHERE project_id = ?"_s,
                     {sql::deletedFrom(ConversationsTable::tableId)}, project);
        db().execute(u"DELETE FROM projects WHERE id = ?"_s,
                     {sql::deletedFrom(ProjectsTable::tableId)}, project);
        tags.pruneOrphanedTags(doomedTags.values());
    });

    EXPECT_EQ(rowsMentioning(doomed), QStringList());
    // foreign_key_check returns one row per violation, so an empty list means there are none.
    EXPECT_EQ(db().select(u"PRAGMA foreign_key_check"_s,
                          [](const sql::Statement& row) { return row.text(0); }),
              std::vector<QString>());
    // What the other project uses stays, the shared tag included.
    EXPECT_EQ(dialogs.listDialogsForConversation(kept).size(), 1u);
    EXPECT_EQ(tags.dialogTagsForDialog(u"keptPrompt"_s).size(), 1u);
    // Of the five tags, only "shared" is left.
    EXPECT_EQ(count(u"tags"_s), 1);
}

} // namespace
} // namespace vellora
