/*
 * Tests the service that turns the settled workspace search into highlight ranges on shown texts
 * and gives way to the find bar while that bar is open. The fixture indexes one project, task and
 * prompt. It drives WorkspaceSearchService with a manual clock and a manual runner, so a search
 * runs only after the debounce time is advanced and runAll is called. The highlight scope's title,
 * notes, prompt and composer all contain "login". A QSignalSpy counts the changed notifications.
 */
#include "application/services/workspace_search_highlight_service.h"

#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/repositories/search_library_test_support.h"
#include "manual_search_runner.h"
#include "support/manual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Highlights = WorkspaceSearchHighlightService;

QList<TextRange> rangesOf(const QList<WorkspaceSearchHighlightEntryMatch>& matches)
{
    QList<TextRange> ranges;
    for (const WorkspaceSearchHighlightEntryMatch& match : matches)
        ranges.append(match.range);
    return ranges;
}

class SearchHighlightTest : public test::SearchLibraryTest
{
protected:
    SearchHighlightTest()
    {
        addProject(u"p1"_s, u"Work"_s);
        addTask(u"c1"_s, u"p1"_s, u"Login work"_s);
        addDialog(u"d1"_s, u"c1"_s, u"Fix the login flow"_s);
        indexAll();
        // The runner is owned by the search service; the fixture keeps a raw pointer to it so it
        // can run queued searches by hand.
        auto owned = std::make_unique<test::ManualSearchRunner>(*database, db());
        runner = owned.get();
        search = std::make_unique<WorkspaceSearchService>(std::move(owned), clock);
        highlights = std::make_unique<Highlights>(*search, quickSearch);
        notifications = std::make_unique<QSignalSpy>(highlights.get(), &Highlights::changed);
        highlights->updateWorkspaceScope({u"c1"_s,
                                          u"Login work"_s,
                                          u"notes on login"_s,
                                          {{u"d1"_s, u"Fix the login flow"_s}},
                                          u"type login here"_s,
                                          true});
    }

    ~SearchHighlightTest() override
    {
        highlights.reset();
        search.reset();
    }

    void searchFor(const QString& query)
    {
        search->queryController().setText(query);
        settle();
    }

    // Advancing the clock by the debounce time queues the search, and runAll runs it; results
    // exist only after both steps.
    void settle()
    {
        clock.advance(WorkspaceSearchService::debounceMs);
        runner->runAll();
    }

    // Ranges on the open task's composer for the given shown text.
    QList<TextRange> composerRanges(const QString& text)
    {
        return rangesOf(highlights->entryMatches(u"composer:c1"_s, text));
    }

    test::ManualClock clock;
    test::ManualSearchRunner* runner = nullptr;
    std::unique_ptr<WorkspaceSearchService> search;
    WorkspaceQuickSearchService quickSearch;
    std::unique_ptr<Highlights> highlights;
    std::unique_ptr<QSignalSpy> notifications;
};

TEST_F(SearchHighlightTest, RangesComeWithASettledSearchAndGoWithTheQuery)
{
    // No query yet, so there are no ranges.
    EXPECT_TRUE(composerRanges(u"type login here"_s).isEmpty());
    searchFor(u"login"_s);
    // "login" sits at [5,10) in the composer; in "Login work" the match ignores case, giving
    // [0,5).
    EXPECT_EQ(composerRanges(u"type login here"_s), (QList<TextRange>{{5, 10}}));
    EXPECT_EQ(rangesOf(highlights->entryMatches(u"conversation-title:c1"_s, u"Login work"_s)),
              (QList<TextRange>{{0, 5}}));
    EXPECT_EQ(rangesOf(highlights->entryMatches(u"workspace-search-conversation-notes:c1"_s,
                                                u"notes on login"_s)),
              (QList<TextRange>{{9, 14}}));
    EXPECT_EQ(rangesOf(highlights->entryMatches(u"dialog-text:d1"_s, u"Fix the login flow"_s)),
              (QList<TextRange>{{8, 13}}));

    // A keystroke drops them at once; they return when its search has settled.
    notifications->clear();
    search->queryController().setText(u"login "_s);
    search->queryController().setText(u"login f"_s);
    // Two keystrokes produce a single notification, the one that drops the ranges.
    EXPECT_EQ(notifications->count(), 1);
    EXPECT_TRUE(composerRanges(u"type login here"_s).isEmpty());
    clock.advance(WorkspaceSearchService::debounceMs);
    EXPECT_TRUE(composerRanges(u"type login here"_s).isEmpty()); // still searching
    runner->runAll();
    // "login f" highlights each word: the "F" of "Fix" at [0,1), "login" at [8,13) and the "f" of
    // "flow" at [14,15).
    EXPECT_EQ(rangesOf(highlights->entryMatches(u"dialog-text:d1"_s, u"Fix the login flow"_s)),
              (QList<TextRange>{{0, 1}, {8, 13}, {14, 15}}));
}

TEST_F(SearchHighlightTest, ResultLinesAreHighlightedAtTheMarksOrByMatching)
{
    searchFor(u"login"_s);
    // The result key used to form the ids of the dialog result's entries.
    const QString key = u"dialog:d1"_s;
    // The full-text excerpt's marks, on the text without them.
    EXPECT_EQ(rangesOf(highlights->entryMatches(Highlights::dialogResultPreviewEntryId(key),
                                                u"Fix the login flow"_s)),
              (QList<TextRange>{{8, 13}}));
    // A result's title line comes from its task title, so "Login" is marked at [0,5).
    EXPECT_EQ(rangesOf(highlights->entryMatches(Highlights::dialogResultTitleEntryId(key),
                                                u"Login work"_s)),
              (QList<TextRange>{{0, 5}}));

    // The case-sensitive path's excerpt has no marks: the query is matched in it.
    search->toggleCaseSensitiveMode();
    // A mode change needs another settle before results change.
    settle();
    ASSERT_EQ(search->dialogResults().size(), 1);
    EXPECT_FALSE(search->dialogResults().front().preview.contains(u"<mark>"_s));
    // With no marks to use, the stored preview is matched against the query: "login" at [8,13).
    EXPECT_EQ(rangesOf(highlights->entryMatches(Highlights::dialogResultPreviewEntryId(key),
                                                search->dialogResults().front().preview)),
              (QList<TextRange>{{8, 13}}));
    // A text other than the stored one is matched afresh.
    EXPECT_EQ(rangesOf(highlights->entryMatches(Highlights::dialogResultPreviewEntryId(key),
                                                u"login Login"_s)),
              (QList<TextRange>{{0, 5}}));
}

TEST_F(SearchHighlightTest, FailedOrQuotedSearchesHighlightNothing)
{
    // With regex mode on, "log(in" does not compile, so the search ends with an error and nothing
    // is highlighted.
    search->queryController().setText(u"log(in"_s);
    search->toggleRegexMode();
    settle();
    ASSERT_TRUE(search->errorMessage().has_value());
    EXPECT_TRUE(composerRanges(u"type login here"_s).isEmpty());

    search->toggleRegexMode();
    // A quoted query is searched but leaves the composer without ranges.
    search->queryController().setText(u"\"login\""_s);
    settle();
    EXPECT_TRUE(composerRanges(u"type login here"_s).isEmpty());
}

TEST_F(SearchHighlightTest, FindBarTakesOverWhileOpen)
{
    searchFor(u"login"_s);
    notifications->clear();
    // Opening the find bar notifies once and hides the workspace highlights; closing it brings
    // them back without starting a new search.
    quickSearch.open();
    EXPECT_EQ(notifications->count(), 1);
    EXPECT_TRUE(composerRanges(u"type login here"_s).isEmpty());
    quickSearch.close();
    EXPECT_EQ(composerRanges(u"type login here"_s), (QList<TextRange>{{5, 10}}));
    EXPECT_EQ(runner->pendingCount(), 0);
}

TEST_F(SearchHighlightTest, ComposerHighlightsFollowEdits)
{
    searchFor(u"login"_s);
    // Inserting "now " before the hit shifts it from [5,10) to [9,14).
    highlights->trackComposerTextEdit(u"now type login here"_s, u"c1"_s);
    EXPECT_EQ(composerRanges(u"now type login here"_s), (QList<TextRange>{{9, 14}}));
    // The stored scope keeps its old composer: an edit of another task changes nothing.
    notifications->clear();
    highlights->trackComposerTextEdit(u"x"_s, u"c2"_s);
    EXPECT_EQ(notifications->count(), 0);

    // A loaded prompt gets fresh ranges from the settled query: [0,5) and [12,17).
    highlights->appendComposerHighlightsForLoadedDialog(u"login twice login"_s, u"c1"_s, true);
    EXPECT_EQ(composerRanges(u"login twice login"_s), (QList<TextRange>{{0, 5}, {12, 17}}));
}

TEST_F(SearchHighlightTest, WorkspaceScopeChangesRebuildUnlessOnlyTheComposerChanged)
{
    searchFor(u"login"_s);
    notifications->clear();
    // Only the composer differs from the stored scope, so nothing is rebuilt and nothing is
    // notified.
    highlights->updateWorkspaceScope({u"c1"_s,
                                      u"Login work"_s,
                                      u"notes on login"_s,
                                      {{u"d1"_s, u"Fix the login flow"_s}},
                                      u"other"_s,
                                      true});
    EXPECT_EQ(notifications->count(), 0);

    // The title, notes and prompts all change: one notification, and the new title has "login" at
    // [4,9).
    highlights->updateWorkspaceScope({u"c1"_s, u"New login title"_s, u""_s, {}, u"other"_s, true});
    EXPECT_EQ(notifications->count(), 1);
    EXPECT_EQ(rangesOf(highlights->entryMatches(u"conversation-title:c1"_s, u"New login title"_s)),
              (QList<TextRange>{{4, 9}}));

    // Neither clear adds a notification; the count stays at the one from the title change.
    highlights->clearWorkspaceScope();
    highlights->clearWorkspaceScope();
    EXPECT_EQ(notifications->count(), 1);
}

// Texts may hold control characters; moving text between fields or prompts is still a change
// of what is shown, and the views are told.
TEST_F(SearchHighlightTest, ScopeWithTextsRegroupedIsANewScope)
{
    const QChar nul(u'\0');
    const QChar one(u'\x01');
    const QChar two(u'\x02');
    using Scope = WorkspaceSearchHighlightWorkspaceScope;
    struct Case
    {
        const char* name;
        Scope before;
        Scope after;
    };
    const Case cases[] = {
        {"one prompt split in two",
         {u"c1"_s,
          u"T"_s,
          u""_s,
          {{u"d1"_s, u"x"_s + one + u"d2"_s + nul + u"login"_s}},
          u""_s,
          true},
         {u"c1"_s, u"T"_s, u""_s, {{u"d1"_s, u"x"_s}, {u"d2"_s, u"login"_s}}, u""_s, true}},
        {"split, with another composer text",
         {u"c1"_s,
          u"T"_s,
          u""_s,
          {{u"d1"_s, u"x"_s + one + u"d2"_s + nul + u"login"_s}},
          u"a"_s,
          true},
         {u"c1"_s, u"T"_s, u""_s, {{u"d1"_s, u"x"_s}, {u"d2"_s, u"login"_s}}, u"b"_s, true}},
        {"title into notes",
         {u"c1"_s, u"T"_s + two + u"login"_s, u""_s, {}, u""_s, true},
         {u"c1"_s, u"T"_s, u"login"_s + two, {}, u""_s, true}},
    };
    // For each case the older scope is set, the spy is cleared and the newer scope is set; exactly
    // one notification must follow, including in the case whose composer also changes.
    searchFor(u"login"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        highlights->updateWorkspaceScope(c.before);
        notifications->clear();
        highlights->updateWorkspaceScope(c.after);
        EXPECT_EQ(notifications->count(), 1);
    }
}

} // namespace
} // namespace vellora
