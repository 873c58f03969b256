/*
 * Checks the visibility rule's SQL conditions directly and through every repository read that uses
 * them. In the first test each case runs inside a transaction that is undone by a thrown
 * exception, so every case starts from the same fixture, and the task and prompt ids the
 * conditions admit are compared with what the case expects. The second test opens streams from
 * ConversationRepository, DialogRepository and TagRepository, marks p1 pending delete and checks
 * that each loses c1, d1 and the tag. It also checks that indexing d1 adds nothing to dialog_fts
 * and that reads by id still find the rows.
 */
#include "infrastructure/repositories/visibility_rule.h"

#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/tag_repository.h"
#include "repository_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class VisibilityRuleTest : public test::RepositoryTest
{
public:
    // For the cases' change functions.
    using AppDatabaseTest::db;
    using RepositoryTest::markPendingDelete;

protected:
    // Project p1 with task c1 holding prompt d1 (tagged "idea"); project p2 with task c2 and
    // prompt d2 stays visible throughout, so that every case also shows what is not hidden.
    VisibilityRuleTest()
    {
        addProject(u"p1"_s);
        addProject(u"p2"_s);
        addTask(u"c1"_s, u"p1"_s);
        addTask(u"c2"_s, u"p2"_s);
        addDialog(u"d1"_s, u"c1"_s);
        addDialog(u"d2"_s, u"c2"_s);
        tags.replaceDialogTags(u"d1"_s, {u"idea"_s});
    }

    QStringList visibleTaskIds(const QString& condition)
    {
        // The condition is pasted into the SQL, so it must refer to the conversation as alias c.
        const auto ids = db().select(u"SELECT c.id FROM conversations c WHERE "_s + condition +
                                         u" ORDER BY c.id"_s,
                                     [](const sql::Statement& row) { return row.text(0); });
        return {ids.begin(), ids.end()};
    }

    QStringList visibleDialogIds()
    {
        // The join gives visibleDialog the prompt's task under alias c, so a hidden task or
        // project can hide the prompt.
        const auto ids = db().select(u"SELECT d.id FROM dialogs d JOIN conversations c"
                                     u" ON c.id = d.conversation_id WHERE "_s +
                                         visibility::visibleDialog() + u" ORDER BY d.id"_s,
                                     [](const sql::Statement& row) { return row.text(0); });
        return {ids.begin(), ids.end()};
    }

    TagRepository tags{*database, idGenerator, clock};
};

TEST_F(VisibilityRuleTest, HidesByArchiveAndPendingDeletesOfPromptTaskAndProject)
{
    struct Case
    {
        const char* name;
        std::function<void(VisibilityRuleTest&)> change;
        bool taskVisible;
        bool promptVisible;
    };
    // Project p2, task c2 and prompt d2 are expected in every case; only c1 and d1 vary.
    const Case cases[] = {
        {"nothing changed", [](auto&) {}, true, true},
        {"task archived",
         [](auto& t) {
             t.db().execute(u"UPDATE conversations SET archived_at = 5 WHERE id = 'c1'"_s, {});
         },
         false, false},
        {"task pending delete",
         [](auto& t) { t.markPendingDelete(SyncEntityType::conversation, u"c1"_s); }, false, false},
        {"project pending delete",
         [](auto& t) { t.markPendingDelete(SyncEntityType::project, u"p1"_s); }, false, false},
        {"prompt pending delete",
         [](auto& t) { t.markPendingDelete(SyncEntityType::dialog, u"d1"_s); }, true, false},
        {"metadata rows without the pending-delete flag",
         [](auto& t) {
             // The false argument leaves the pending-delete flag unset, so these rows must hide
             // nothing: the rule tests the flag, not whether a row exists.
             t.markPendingDelete(SyncEntityType::conversation, u"c1"_s, false);
             t.markPendingDelete(SyncEntityType::project, u"p1"_s, false);
             t.markPendingDelete(SyncEntityType::dialog, u"d1"_s, false);
         },
         true, true},
        // A pending delete counts only under its own entity type.
        {"pending deletes of other types under the same ids",
         [](auto& t) {
             t.markPendingDelete(SyncEntityType::project, u"c1"_s);
             t.markPendingDelete(SyncEntityType::snippet, u"p1"_s);
             t.markPendingDelete(SyncEntityType::conversation, u"d1"_s);
             t.markPendingDelete(SyncEntityType::dialog, u"c1"_s);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The checks run inside the transaction, because the throw after them undoes the
            // change; only runtime_error is caught, so any other exception fails the test.
            db().transaction([&] {
                c.change(*this);
                const QStringList expectedTasks =
                    c.taskVisible ? QStringList{u"c1"_s, u"c2"_s} : QStringList{u"c2"_s};
                const QStringList expectedPrompts =
                    c.promptVisible ? QStringList{u"d1"_s, u"d2"_s} : QStringList{u"d2"_s};
                EXPECT_EQ(visibleTaskIds(visibility::visibleConversation()), expectedTasks);
                EXPECT_EQ(visibleDialogIds(), expectedPrompts);
                // Undo the change for the next case.
                throw std::runtime_error("rollback");
            });
        } catch (const std::runtime_error&) {
        }
    }
}

// What every consumer of the rule shows when the project of c1 is pending delete: c1, d1 and
// its tag vanish everywhere; the rows stay for single reads by id.
TEST_F(VisibilityRuleTest, EveryListAndIndexAppliesTheRule)
{
    // All three repositories share the fixture's database.
    ConversationRepository conversations(*database, idGenerator, clock);
    DialogRepository dialogs(*database);
    SearchRepository search(*database);
    auto listOrder = conversations.watchConversationListOrder();
    auto summaries = conversations.watchConversationSummaries();
    auto summary = conversations.watchConversationSummaryById(u"c1"_s);
    auto cards = conversations.watchConversationSidebarScopeCards();
    auto items = dialogs.watchDialogsForConversation(u"c1"_s);
    auto item = dialogs.watchDialogListItemById(u"d1"_s);
    auto scope = dialogs.watchDialogQuickSearchScope(u"c1"_s);
    auto activeTags = tags.watchActiveTags(std::nullopt, {});
    // Only these three streams are spied; the others are read after settle().
    QSignalSpy listOrderEmits(listOrder.get(), &sql::WorkerWatchedQueryBase::resultChanged);
    QSignalSpy summariesEmits(summaries.get(), &sql::WorkerWatchedQueryBase::resultChanged);
    QSignalSpy cardsEmits(cards.get(), &sql::WorkerWatchedQueryBase::resultChanged);
    // The other two may already have emitted during this wait, and waiting on a signal that has
    // already come would time out, hence the checks first.
    ASSERT_TRUE(listOrderEmits.wait());
    if (summariesEmits.isEmpty()) {
        ASSERT_TRUE(summariesEmits.wait());
    }
    if (cardsEmits.isEmpty()) {
        ASSERT_TRUE(cardsEmits.wait());
    }

    auto listOrderIds = [&] {
        QStringList ids;
        for (const auto& record : *listOrder->value())
            ids.append(record.id);
        // Sorted because only which tasks are listed matters here, not their order.
        ids.sort();
        return ids;
    };
    EXPECT_EQ(listOrderIds(), (QStringList{u"c1"_s, u"c2"_s}));
    EXPECT_EQ(summaries->value()->size(), 2u);
    EXPECT_TRUE(summary->value()->has_value());
    EXPECT_EQ(cards->value()->size(), 2u);
    // c1 holds only d1, and "idea" is the only tag.
    EXPECT_EQ(items->value()->size(), 1u);
    EXPECT_TRUE(item->value()->item.has_value());
    EXPECT_EQ(scope->value()->size(), 1u);
    EXPECT_EQ(activeTags->value()->size(), 1u);
    EXPECT_EQ(conversations.latestConversation(u"p1"_s)->id, u"c1"_s);

    // Only the project is marked, so the hiding must reach its task c1 and that task's prompt d1.
    markPendingDelete(SyncEntityType::project, u"p1"_s);
    ASSERT_TRUE(listOrderEmits.wait());
    // A count of 2 means the second emission arrived during the wait above.
    if (summariesEmits.count() < 2) {
        ASSERT_TRUE(summariesEmits.wait());
    }
    if (cardsEmits.count() < 2) {
        ASSERT_TRUE(cardsEmits.wait());
    }
    // Lets the unspied streams (the single summary, the prompt items, the item, the scope and the
    // tags) catch up.
    settle();

    EXPECT_EQ(listOrderIds(), QStringList{u"c2"_s});
    ASSERT_EQ(summaries->value()->size(), 1u);
    EXPECT_EQ(summaries->value()->front().id, u"c2"_s);
    EXPECT_FALSE(summary->value()->has_value());
    ASSERT_EQ(cards->value()->size(), 1u);
    EXPECT_EQ(cards->value()->front().conversationId, u"c2"_s);
    EXPECT_TRUE(items->value()->empty());
    EXPECT_FALSE(item->value()->item.has_value());
    EXPECT_TRUE(scope->value()->empty());
    EXPECT_TRUE(activeTags->value()->empty());
    EXPECT_FALSE(conversations.latestConversation(u"p1"_s).has_value());
    // The visible listing hides d1 while the plain listing still returns it.
    EXPECT_TRUE(dialogs.listVisibleDialogsForConversation(u"c1"_s).empty());
    EXPECT_EQ(dialogs.listDialogsForConversation(u"c1"_s).size(), 1u);

    // Indexing the hidden d1 must leave dialog_fts without rows.
    search.syncDialogIndex(u"d1"_s);
    EXPECT_EQ(count(u"dialog_fts"_s), 0);

    // Hidden is not gone: single reads by id still find the rows.
    EXPECT_TRUE(conversations.getById(u"c1"_s).has_value());
    EXPECT_TRUE(dialogs.getById(u"d1"_s).has_value());
    // Listing ids by project still returns the hidden c1.
    EXPECT_EQ(conversations.listConversationIdsForProject(u"p1"_s), QStringList{u"c1"_s});
}

} // namespace
} // namespace vellora
