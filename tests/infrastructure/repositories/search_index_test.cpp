/*
 * Checks how the search repository keeps its full-text tables, dialog_fts and snippet_fts, in step
 * with the library rows they copy. The fixture seeds one project, one task and two prompts through
 * the shared repository helpers and indexes nothing. Each test then calls syncDialogIndex,
 * syncSnippetIndex or removeConversationDialogsFromIndex and reads the full-text tables back with
 * plain SQL. Raw rows written at chosen rowids check that a refresh finds and replaces the one row
 * of an id among the slots FullTextRowSlots gives it. A progress-handler counter checks that a
 * refresh costs no more in a crowded table.
 */
#include "infrastructure/repositories/search_repository.h"

#include "infrastructure/repositories/tag_repository.h"
#include "repository_test_support.h"

#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/tables/full_text_tables.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// One dialog_fts row as read back, compared whole through the defaulted equality.
struct DialogFtsRow
{
    QString dialogId, conversationId, body, tags, conversationTitle, projectName;
    bool operator==(const DialogFtsRow&) const = default;
};

// The using-declarations make db and markPendingDelete public, so the case lambdas below, which
// receive a SearchIndexTest& from outside the class, can call them.
class SearchIndexTest : public test::RepositoryTest
{
public:
    // For the cases' change functions.
    using AppDatabaseTest::db;
    using RepositoryTest::markPendingDelete;

protected:
    // d1 gets a draft with leading CRLF and spaces, an inner CRLF and trailing spaces so the tests
    // can see how the index normalizes a body; d2 has no draft text. Nothing is indexed until a
    // test syncs.
    SearchIndexTest()
    {
        addProject(u"p1"_s, u"Work"_s);
        addTask(u"c1"_s, u"p1"_s);
        DialogsCompanion body;
        // PromptRowIsACopyOfItsCurrentTexts expects this to be indexed as "line one\nline two":
        // trimmed at both ends, with CRLF turned into LF.
        body.draftText = u"\r\n  line one\r\nline two  \n"_s;
        addDialog(u"d1"_s, u"c1"_s, body);
        addDialog(u"d2"_s, u"c1"_s);
    }

    // Ordered by dialog_id so a test can rely on d1 coming before d2.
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
    // The tag "x||y" checks that punctuation in a tag name reaches the index unchanged. Tags are
    // set before the first sync, so that sync already sees them.
    TagRepository(*database, idGenerator, clock).replaceDialogTags(u"d1"_s, {u"x||y"_s, u"Idea"_s});
    search.syncDialogIndex(u"d1"_s);
    ASSERT_EQ(dialogRows().size(), 1u);
    const DialogFtsRow row = dialogRows().front();
    EXPECT_EQ(row.body, u"line one\nline two"_s);
    EXPECT_EQ(row.conversationTitle, u""_s); // a null title, not the display default
    EXPECT_EQ(row.projectName, u"Work"_s);
    EXPECT_EQ(row.conversationId, u"c1"_s);
    // The tags column holds the names joined by spaces in an order the test leaves open, so the
    // words are sorted before comparing.
    QStringList tagWords = row.tags.split(u' ');
    tagWords.sort();
    EXPECT_EQ(tagWords, (QStringList{u"Idea"_s, u"x||y"_s}));

    // A refresh replaces the row rather than adding one.
    db().execute(u"UPDATE conversations SET title = 'Plan' WHERE id = 'c1'"_s, {});
    // The title is changed with plain SQL, so only this second sync can carry "Plan" into the row.
    // The count of one shows the row was replaced, not added to.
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
    // Each case hides d1 in a different way: the row is deleted, its sync record is marked pending
    // delete, or its task is archived (the update touches every task, and c1 is the only one).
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
            // Every case runs in a transaction that is ended by throwing, so the writes roll back
            // and the next case starts again from the fixture as built.
            db().transaction([&] {
                search.syncDialogIndex(u"d1"_s);
                search.syncDialogIndex(u"d2"_s);
                EXPECT_EQ(dialogRows().size(), 2u);
                c.hide(*this);
                // Re-syncing d1 after it was hidden must remove its row and leave d2's row alone.
                search.syncDialogIndex(u"d1"_s);
                ASSERT_EQ(dialogRows().size(), 1u);
                EXPECT_EQ(dialogRows().front().dialogId, u"d2"_s);
                // Caught just below; this throw exists only to roll the transaction back.
                throw std::runtime_error("rollback");
            });
        } catch (const std::runtime_error&) {
        }
    }
}

TEST_F(SearchIndexTest, RemovingATaskDropsAllItsPromptRows)
{
    // A second task with its own prompt, so the removal can be seen to spare rows of other tasks.
    addTask(u"c2"_s, u"p1"_s);
    addDialog(u"d3"_s, u"c2"_s);
    for (const QString& id : {u"d1"_s, u"d2"_s, u"d3"_s})
        search.syncDialogIndex(id);
    // Draining here empties the change reports the syncs made, so the check at the end sees only
    // what the removal reported. `before` also shows that syncing reports dialog_fts as changed.
    const sql::TableSet before = drainChanges();
    EXPECT_TRUE(before.contains(DialogFtsTable::tableId));

    // Drops d1's and d2's rows, the rows of c1, and leaves d3, which belongs to c2.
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
    // The title has surrounding spaces and the content has surrounding CRLFs: the index keeps the
    // title as given and stores the content trimmed.
    SnippetsTable::insert(
        db(), SnippetsCompanion::insert(u"s1"_s, u" Greeting "_s, u"\r\nHello\r\n"_s, 1, 1));
    search.syncSnippetIndex(u"s1"_s);
    // A second sync of an unchanged snippet must leave one row, not two.
    search.syncSnippetIndex(u"s1"_s);
    EXPECT_EQ(count(u"snippet_fts"_s), 1);
    EXPECT_EQ(snippetRow(), (std::pair{u" Greeting "_s, u"Hello"_s}));

    // Archiving removes the row, clearing archived_at brings it back, and deleting the snippet
    // removes it for good.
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

// Raw full-text rows at chosen rowids, as earlier versions or other ids left them.
void putSnippetRow(sql::Connection& db, qint64 rowid, const QString& id)
{
    // Writes straight into snippet_fts at an explicit rowid, without the repository, so a test can
    // place rows where it likes.
    db.execute(
        u"INSERT INTO snippet_fts (rowid, snippet_id, title, content) VALUES (?, ?, 't', 'c')"_s,
        {}, rowid, id);
}

// Rowids holding rows of the given id, in ascending order.
std::vector<std::int64_t> snippetRowids(sql::Connection& db, const QString& id)
{
    return db.select(
        u"SELECT rowid FROM snippet_fts WHERE snippet_id = ? ORDER BY rowid"_s,
        [](const sql::Statement& row) { return row.int64(0); }, id);
}

TEST_F(SearchIndexTest, ARefreshReplacesTheRowWhereverItLives)
{
    SnippetsTable::insert(db(), SnippetsCompanion::insert(u"s1"_s, u"Title"_s, u"Body"_s, 1, 1));
    // The first rowid reserved for s1. The expectations below show that the refresh tries s1's
    // slots in order from here and skips those that other ids hold.
    const qint64 first = FullTextRowSlots::firstSlot(u"s1"_s);

    // A row an earlier version wrote, beside another snippet's, and two rows of other ids in
    // the first two slots of s1.
    putSnippetRow(db(), 7, u"s1"_s);
    // The row at 8 belongs to another id and sits beside s1's row at 7.
    putSnippetRow(db(), 8, u"old"_s);
    putSnippetRow(db(), first, u"x1"_s);
    putSnippetRow(db(), first + 1, u"x2"_s);
    // The first sync must remove the stray row at 7 and, with first and first + 1 taken, write at
    // first + 2. The second sync must find that row and replace it in place.
    search.syncSnippetIndex(u"s1"_s);
    search.syncSnippetIndex(u"s1"_s);
    EXPECT_EQ(snippetRowids(db(), u"s1"_s), std::vector<std::int64_t>{first + 2});
    // Rows of other ids are never removed by a refresh of s1, wherever they lie.
    for (const QString& other : {u"old"_s, u"x1"_s, u"x2"_s})
        EXPECT_EQ(snippetRowids(db(), other).size(), 1u) << other.toStdString();

    db().execute(u"UPDATE snippets SET archived_at = 5"_s, {});
    search.syncSnippetIndex(u"s1"_s);
    EXPECT_TRUE(snippetRowids(db(), u"s1"_s).empty());
    // Three rows remain after archiving s1: those of old, x1 and x2.
    EXPECT_EQ(count(u"snippet_fts"_s), 3);

    // With every slot held by others the refresh fails and its transaction keeps the old row.
    db().execute(u"UPDATE snippets SET archived_at = NULL"_s, {});
    // Brings s1 back at first + 2; the loop then fills every later slot up to first + slotCount -
    // 1 with other ids.
    search.syncSnippetIndex(u"s1"_s);
    for (qint64 slot = first + 3; slot < first + FullTextRowSlots::slotCount; ++slot)
        putSnippetRow(db(), slot, u"x"_s + QString::number(slot - first));
    // s1's row at first + 2 is swapped for another id's row, so all of s1's slots are now taken,
    // and s1 gets a row at rowid 9, outside its slots.
    db().execute(u"DELETE FROM snippet_fts WHERE rowid = ?"_s, {}, first + 2);
    putSnippetRow(db(), first + 2, u"x2b"_s);
    putSnippetRow(db(), 9, u"s1"_s);
    // With no slot free the sync throws SqlError, and rolling back its transaction restores the
    // row at 9 that the refresh had removed.
    EXPECT_THROW(db().transaction([&] { search.syncSnippetIndex(u"s1"_s); }), sql::SqlError);
    EXPECT_EQ(snippetRowids(db(), u"s1"_s), std::vector<std::int64_t>{9});
}

// SQLite's virtual machine steps while `work` runs, nested statements (FTS5's own) included.
qint64 stepsOf(sql::Connection& db, const std::function<void()>& work)
{
    // Counts every call of the progress handler while `work` runs.
    qint64 steps = 0;
    // With an interval of 1 the handler runs every virtual machine instruction; returning 0 lets
    // the statement go on, where a nonzero return would interrupt it.
    sqlite3_progress_handler(
        db.handle(), 1,
        [](void* counter) {
            ++*static_cast<qint64*>(counter);
            return 0;
        },
        &steps);
    work();
    // Removing the handler stops the counting and means nothing keeps a pointer to the local
    // `steps` once the function returns.
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    return steps;
}

// A refresh finds the old row by its rowid: it reads as much in a table of a thousand rows as
// in a table of three, where reading every row's id would read them all.
TEST_F(SearchIndexTest, ARefreshReadsAsMuchWhateverTheTableHolds)
{
    // Before the baseline snippet_fts holds one row (s1) and dialog_fts holds two (d1, d2).
    SnippetsTable::insert(db(), SnippetsCompanion::insert(u"s1"_s, u"Title"_s, u"Body"_s, 1, 1));
    search.syncSnippetIndex(u"s1"_s);
    search.syncDialogIndex(u"d1"_s);
    search.syncDialogIndex(u"d2"_s);
    // One refresh in each table; both the small and the large runs measure exactly this.
    const auto refreshBoth = [&] {
        search.syncSnippetIndex(u"s1"_s);
        search.syncDialogIndex(u"d1"_s);
    };
    const qint64 small = stepsOf(db(), refreshBoth);

    // A thousand more rows in each table, each at the first slot of its own id, written in one
    // transaction.
    db().transaction([&] {
        for (int i = 0; i < 1000; ++i) {
            const QString id = u"other-"_s + QString::number(i);
            putSnippetRow(db(), FullTextRowSlots::firstSlot(id), id);
            db().execute(
                u"INSERT INTO dialog_fts (rowid, dialog_id, conversation_id, body, tags,"
                u" conversation_title, project_name) VALUES (?, ?, 'c9', 'b', '', '', 'p')"_s,
                {}, FullTextRowSlots::firstSlot(id), id);
        }
    });
    const qint64 large = stepsOf(db(), refreshBoth);
    // Twice the baseline is the limit: a refresh that read every row would take far more than that
    // in a table holding 1003 rows.
    EXPECT_LT(large, small * 2) << "steps with 3 rows: " << small << ", with 1003: " << large;
    // Even with the crowded table, s1 still has exactly one row after the refresh.
    EXPECT_EQ(snippetRowids(db(), u"s1"_s).size(), 1u);
}

} // namespace
} // namespace vellora
