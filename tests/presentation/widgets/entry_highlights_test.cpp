/*
 * Checks the functions that turn search state into per-entry highlight lists. entryHighlights
 * reads the find bar's service, searchHighlightEntryHighlights reads the full-text search, and
 * resolvedEntryHighlights picks between the two. The fixture indexes one project, task and dialog
 * and gives both services the same title, prompt and composer text. Full-text search runs only
 * when searchFor sets the query, advances the manual clock past the debounce and runs the queued
 * work. A highlight's first flag marks the active match, and the second marks a range carried
 * through an edit.
 */
#include "presentation/widgets/entry_highlights.h"

#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/repositories/search_library_test_support.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using QuickSearch = WorkspaceQuickSearchService;

// One open task whose title, prompt and composer both searches see.
class EntryHighlightsTest : public test::SearchLibraryTest
{
protected:
    EntryHighlightsTest()
    {
        addProject(u"p1"_s, u"Work"_s);
        addTask(u"c1"_s, u"p1"_s, title);
        addDialog(u"d1"_s, u"c1"_s, prompt);
        indexAll();
        // The runner is owned by the search service, and the raw pointer is kept so tests can run
        // its queued work by hand.
        auto owned = std::make_unique<test::ManualSearchRunner>(*database, db());
        runner = owned.get();
        search = std::make_unique<WorkspaceSearchService>(std::move(owned), clock);
        searchHighlights = std::make_unique<WorkspaceSearchHighlightService>(*search, quickSearch);
        searchHighlights->updateWorkspaceScope(
            {u"c1"_s, title, QString(), {{u"d1"_s, prompt}}, composer, true});
        quickSearch.updateWorkspaceScope({u"c1"_s, title, {{u"d1"_s, prompt}}, composer, true});
    }

    ~EntryHighlightsTest() override
    {
        // The highlights service, then the search service with its runner, are torn down before
        // the quick-search member and the base class's database.
        searchHighlights.reset();
        search.reset();
    }

    void searchFor(const QString& query)
    {
        search->queryController().setText(query);
        // Advancing by exactly the debounce lets the query start; runAll then finishes it
        // synchronously.
        clock.advance(WorkspaceSearchService::debounceMs);
        runner->runAll();
    }
    void find(const QString& query)
    {
        quickSearch.queryController().setText(query);
        // Opening the find bar makes its matches count; the tests below rely on it being open.
        quickSearch.open();
    }

    // Every find-bar highlight of the three texts, in the order title, prompt, composer.
    QList<TextMatchHighlight> allFindHighlights() const
    {
        return entryHighlights(quickSearch, QuickSearch::conversationTitleEntryId(u"c1"_s)) +
               entryHighlights(quickSearch, QuickSearch::dialogTextEntryId(u"d1"_s)) +
               entryHighlights(quickSearch, composerId);
    }

    const QString title = u"Login work"_s;
    const QString prompt = u"Fix the login flow"_s;
    const QString composer = u"type login here"_s;
    const QString composerId = QuickSearch::composerEntryId(u"c1"_s);
    test::ManualClock clock;
    test::ManualSearchRunner* runner = nullptr;
    std::unique_ptr<WorkspaceSearchService> search;
    QuickSearch quickSearch;
    std::unique_ptr<WorkspaceSearchHighlightService> searchHighlights;
};

TEST_F(EntryHighlightsTest, TheCurrentFindMatchIsTheOnlyActiveOne)
{
    find(u"login"_s);
    // "login" matches once each in "Login work" at 0..5, "Fix the login flow" at 8..13 and "type
    // login here" at 5..10.
    ASSERT_EQ(quickSearch.matches().size(), 3);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const WorkspaceQuickSearchMatch current = *quickSearch.currentMatch();
        const QList<TextMatchHighlight> currentEntry =
            entryHighlights(quickSearch, current.entryId);
        ASSERT_EQ(currentEntry.size(), 1);
        // The current match shows as active but not as carried through an edit.
        EXPECT_EQ(currentEntry.first(), (TextMatchHighlight{current.range, true, false}));
        const QList<TextMatchHighlight> all = allFindHighlights();
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [](const TextMatchHighlight& h) { return h.isActive; }),
                  1);
        // Stepping through all three matches checks every entry in turn as the current one.
        quickSearch.nextMatch();
    }
    // The prompt's range stays 8..13 and is active exactly when the current match is in the
    // prompt.
    EXPECT_EQ(entryHighlights(quickSearch, QuickSearch::dialogTextEntryId(u"d1"_s)),
              (QList<TextMatchHighlight>{{{8, 13},
                                          quickSearch.currentMatch()->entryId ==
                                              QuickSearch::dialogTextEntryId(u"d1"_s)}}));
    // An entry the scope does not hold gets no highlights rather than an error.
    EXPECT_TRUE(entryHighlights(quickSearch, QuickSearch::dialogTextEntryId(u"none"_s)).isEmpty());
}

TEST_F(EntryHighlightsTest, RangesCarriedThroughAnEditStayMarked)
{
    find(u"login"_s);
    // The composer's match is made current so its range is the one tracked through the edit.
    while (quickSearch.currentMatch()->entryId != composerId)
        quickSearch.nextMatch();
    // Inserting X inside "login" at index 7 stretches the range from 5..10 to 5..11 and marks it
    // as carried.
    quickSearch.trackComposerTextEdit(u"type loXgin here"_s, u"c1"_s);
    EXPECT_EQ(entryHighlights(quickSearch, composerId),
              (QList<TextMatchHighlight>{{{5, 11}, true, true}}));

    quickSearch.close();
    searchFor(u"login"_s);
    const QString edited = u"type loYgin here"_s;
    // The full-text service tracks the same kind of edit and marks the range, but never as active.
    searchHighlights->trackComposerTextEdit(edited, u"c1"_s);
    EXPECT_EQ(searchHighlightEntryHighlights(*searchHighlights, composerId, edited),
              (QList<TextMatchHighlight>{{{5, 11}, false, true}}));
}

TEST_F(EntryHighlightsTest, SearchRangesAreNeverActive)
{
    searchFor(u"login"_s);
    EXPECT_EQ(searchHighlightEntryHighlights(*searchHighlights, composerId, composer),
              (QList<TextMatchHighlight>{{{5, 10}}}));
    EXPECT_EQ(searchHighlightEntryHighlights(*searchHighlights,
                                             QuickSearch::conversationTitleEntryId(u"c1"_s), title),
              (QList<TextMatchHighlight>{{{0, 5}}}));
}

TEST_F(EntryHighlightsTest, TheFindBarWinsWhileItIsVisible)
{
    searchFor(u"login"_s);
    const QString dialogId = QuickSearch::dialogTextEntryId(u"d1"_s);
    EXPECT_EQ(resolvedEntryHighlights(dialogId, quickSearch, *searchHighlights, prompt),
              (QList<TextMatchHighlight>{{{8, 13}}}));

    find(u"flow"_s);
    EXPECT_EQ(resolvedEntryHighlights(dialogId, quickSearch, *searchHighlights, prompt),
              (QList<TextMatchHighlight>{{{14, 18}, true}}));
    EXPECT_TRUE(
        resolvedEntryHighlights(composerId, quickSearch, *searchHighlights, composer).isEmpty())
        << "no full-text ranges show through the find bar";

    quickSearch.close();
    // After closing the find bar, the full-text ranges show again.
    EXPECT_EQ(resolvedEntryHighlights(dialogId, quickSearch, *searchHighlights, prompt),
              (QList<TextMatchHighlight>{{{8, 13}}}));
}

} // namespace
} // namespace vellora
