#include "infrastructure/repositories/search_repository.h"

#include "infrastructure/repositories/tag_repository.h"
#include "repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

struct DialogFtsRow
{
    QString dialogId, conversationId, body, tags, conversationTitle, projectName;
    bool operator==(const DialogFtsRow&) const = default;
};

class SearchIndexTest : public test::RepositoryTest
{
public:
    // For the cases' change functions.
    using AppDatabaseTest::db;
    using RepositoryTest::markPendingDelete;

protected:
    SearchIndexTest()
    {
        addProject(u"p1"_s, u"Work"_s);
        addTask(u"c1"_s, u"p1"_s);
        DialogsCompanion body;
        body.draftText = u"\r\n  line one\r\nline two  \n"_s;
        addDialog(u"d1"_s, u"c1"_s, body);
        addDialog(u"d2"_s, u"c1"_s);
    }

    std::vector<DialogFtsRow> dialogRows()
    {
        return db().select(u"SELECT dialog_id, conversation_id, body, tags, conversation_title,"
                           u" project_name FROM dialog_fts ORDER BY dialog_id"_s,
                           [](const sql::Statement& row) {
                               return DialogFtsRow{row.text(0), row.text(1), row.text(2),
                                                   row.text(3), row.text(4), row.text(5)};
                           });
    }

    SearchRepository search{*database};
};

TEST_F(SearchIndexTest, PromptRowIsACopyOfItsCurrentTexts)
{
    TagRepository(*database, idGenerator, clock).replaceDialogTags(u"d1"_s, {u"x||y"_s, u"Idea"_s});
    search.syncDialogIndex(u"d1"_s);
    ASSERT_EQ(dialogRows().size(), 1u);
    const DialogFtsRow row = dialogRows().front();
    EXPECT_EQ(row.body, u"line one\nline two"_s);
    EXPECT_EQ(row.conversationTitle, u""_s); // a null title, not the display default
    EXPECT_EQ(row.projectName, u"Work"_s);
    EXPECT_EQ(row.conversationId, u"c1"_s);
    QStringList tagWords = row.tags.split(u' ');
    tagWords.sort();
    EXPECT_EQ(tagWords, (QStringList{u"Idea"_s, u"x||y"_s}));

    // A refresh replaces the row rather than adding one.
    db().execute(u"UPDATE conversations SET title = 'Plan' WHERE id = 'c1'"_s, {});
    search.syncDialogIndex(u"d1"_s);
    ASSERT_EQ(dialogRows().size(), 1u);
    EXPECT_EQ(dialogRows().front().conversationTitle, u"Plan"_s);
    EXPECT_EQ(dialogRows().front().tags.isEmpty(), false);
}

TEST_F(SearchIndexTest, HiddenOrMissingPromptLosesItsRow)
{
    struct Case
    {
        const char* name;
        std::function<void(SearchIndexTest&)> hide;
    };
    const Case cases[] = {
        {"prompt deleted",
         [](auto& t) {
             t.db().execute(u"DELETE FROM dialogs WHERE id = 'd1'"_s, {});
         }},
        {"prompt pending delete",
         [](auto& t) {
             t.markPendingDelete(SyncEntityType::dialog, u"d1"_s);
         }},
        {"task archived",
         [](auto& t) {
             t.db().execute(u"UPDATE conversations SET archived_at = 1"_s, {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            db().transaction([&] {
                search.syncDialogIndex(u"d1"_s);
                search.syncDialogIndex(u"d2"_s);
                EXPECT_EQ(dialogRows().size(), 2u);
                c.hide(*this);
                search.syncDialogIndex(u"d1"_s);
                ASSERT_EQ(dialogRows().size(), 1u);
                EXPECT_EQ(dialogRows().front().dialogId, u"d2"_s);
                throw std::runtime_error("rollback");
            });
        } catch (const std::runtime_error&) {
        }
    }
}

TEST_F(SearchIndexTest, RemovingATaskDropsAllItsPromptRows)
{
    addTask(u"c2"_s, u"p1"_s);
    addDialog(u"d3"_s, u"c2"_s);
    for (const QString& id : {u"d1"_s, u"d2"_s, u"d3"_s})
        search.syncDialogIndex(id);
    const sql::TableSet before = drainChanges();
    EXPECT_TRUE(before.contains(DialogFtsTable::tableId));

    search.removeConversationDialogsFromIndex(u"c1"_s);
    ASSERT_EQ(dialogRows().size(), 1u);
    EXPECT_EQ(dialogRows().front().dialogId, u"d3"_s);
    EXPECT_TRUE(drainChanges().contains(DialogFtsTable::tableId));
}

TEST_F(SearchIndexTest, SnippetRowFollowsTheSnippet)
{
    auto snippetRow = [&] {
        return db().selectFirst(u"SELECT title, content FROM snippet_fts WHERE snippet_id = 's1'"_s,
                                [](const sql::Statement& row) {
                                    return std::pair{row.text(0), row.text(1)};
                                });
    };
    SnippetsTable::insert(
        db(), SnippetsCompanion::insert(u"s1"_s, u" Greeting "_s, u"\r\nHello\r\n"_s, 1, 1));
    search.syncSnippetIndex(u"s1"_s);
    search.syncSnippetIndex(u"s1"_s);
    EXPECT_EQ(count(u"snippet_fts"_s), 1);
    EXPECT_EQ(snippetRow(), (std::pair{u" Greeting "_s, u"Hello"_s}));

    db().execute(u"UPDATE snippets SET archived_at = 5"_s, {});
    search.syncSnippetIndex(u"s1"_s);
    EXPECT_FALSE(snippetRow().has_value());

    db().execute(u"UPDATE snippets SET archived_at = NULL"_s, {});
    search.syncSnippetIndex(u"s1"_s);
    EXPECT_TRUE(snippetRow().has_value());
    db().execute(u"DELETE FROM snippets"_s, {});
    search.syncSnippetIndex(u"s1"_s);
    EXPECT_EQ(count(u"snippet_fts"_s), 0);
}

} // namespace
} // namespace vellora
