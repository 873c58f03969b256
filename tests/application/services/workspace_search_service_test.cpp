/*
 * Drives the workspace search service through a manual search runner and a manual clock, so each
 * test decides when the debounce elapses and when, and in which order, each queued search or
 * preview fetch runs. The fixture builds a small library of two dialogs and one snippet, hands the
 * runner to the service while keeping a raw pointer to it, and counts every changed signal. Tests
 * cover the debounce, dropping stale answers, resets on an empty query, exclusive modes, errors,
 * scope and filters, restored state, previews fetched on demand, freeing released hits on the
 * runner, and one run on a real worker thread.
 */
#include "application/services/workspace_search_service.h"

#include "core/utils/text_editing_controller.h"
#include "infrastructure/repositories/search_library_test_support.h"
#include "manual_search_runner.h"
#include "support/manual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Reduces results to their stable keys in order, so tests compare which hits came back and their
// ranking without comparing previews.
QStringList keysOf(const QList<DialogSearchResult>& results)
{
    QStringList keys;
    for (const DialogSearchResult& result : results)
        keys.append(result.stableKey());
    return keys;
}

// Every test starts from the same library: dialog d1 in task c1 and dialog d2 in task c2, both in
// project p1, plus snippet s1.
class WorkspaceSearchServiceTest : public test::SearchLibraryTest
{
protected:
    WorkspaceSearchServiceTest()
    {
        addProject(u"p1"_s, u"Work"_s);
        addTask(u"c1"_s, u"p1"_s, u"Auth"_s);
        addTask(u"c2"_s, u"p1"_s, u"Docs"_s);
        addDialog(u"d1"_s, u"c1"_s, u"Fix the login flow"_s);
        addDialog(u"d2"_s, u"c2"_s, u"Write the logbook"_s);
        indexAll();
        addSnippet(u"s1"_s, u"Login checklist"_s, u"steps"_s);
        // The service takes ownership of the runner; the fixture keeps only a raw pointer, valid
        // while service lives.
        auto owned = std::make_unique<test::ManualSearchRunner>(*database, db());
        runner = owned.get();
        service = std::make_unique<WorkspaceSearchService>(std::move(owned), clock);
        // Counts every changed signal; tests clear it just before the step whose notifications
        // they count.
        notifications =
            std::make_unique<QSignalSpy>(service.get(), &WorkspaceSearchService::changed);
    }

    // Sets the query as a keystroke would; the change only starts the debounce and runs no search
    // itself.
    void type(const QString& text) { service->queryController().setText(text); }

    // Types the query, lets the debounce pass and runs the search it started.
    void searchFor(const QString& text)
    {
        type(text);
        clock.advance(WorkspaceSearchService::debounceMs);
        runner->runAll();
    }

    // Declared before service, so the clock that holds the service's timers is destroyed after it.
    test::ManualClock clock;
    test::ManualSearchRunner* runner = nullptr;
    std::unique_ptr<WorkspaceSearchService> service;
    std::unique_ptr<QSignalSpy> notifications;
};

// The timer restarts at each keystroke: the last is at 200 ms, nothing is queued 179 ms later and
// one search is queued at 180 ms, the debounce this test assumes.
TEST_F(WorkspaceSearchServiceTest, KeystrokesWithinTheDebounceRunOneSearch)
{
    type(u"l"_s);
    clock.advance(100);
    type(u"lo"_s);
    clock.advance(100);
    type(u"log"_s);
    // While the debounce waits, a search counts as in progress but not yet as searching.
    EXPECT_TRUE(service->isSearchInProgress());
    EXPECT_FALSE(service->isSearching());

    clock.advance(179);
    EXPECT_EQ(runner->pendingCount(), 0);
    clock.advance(1);
    ASSERT_EQ(runner->pendingCount(), 1);
    EXPECT_TRUE(service->isSearching());

    runner->run();
    // For "log" both dialogs match, d2 ranked before d1, and the snippet matches too.
    EXPECT_EQ(keysOf(service->dialogResults()), (QStringList{u"dialog:d2"_s, u"dialog:d1"_s}));
    EXPECT_EQ(service->snippetResults().size(), 1);
    EXPECT_FALSE(service->isSearchInProgress());
    EXPECT_TRUE(service->hasCompletedSearch());
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(WorkspaceSearchServiceTest, OnlyTheNewestSearchIsShownWhicheverFinishesFirst)
{
    // Both searches are queued before either runs; run(i) picks the pending search to finish, and
    // index 1 is the newer "logbook" one.
    for (const bool newerFinishesFirst : {true, false}) {
        SCOPED_TRACE(newerFinishesFirst ? "newer first" : "older first");
        service->clear();
        type(u"login"_s);
        clock.advance(WorkspaceSearchService::debounceMs);
        type(u"logbook"_s);
        clock.advance(WorkspaceSearchService::debounceMs);
        ASSERT_EQ(runner->pendingCount(), 2);

        runner->run(newerFinishesFirst ? 1 : 0);
        if (newerFinishesFirst) {
            EXPECT_EQ(keysOf(service->dialogResults()), QStringList{u"dialog:d2"_s});
            EXPECT_FALSE(service->isSearching());
        } else {
            // The older "login" answer is dropped on arrival: results stay empty and the service
            // still waits for the newer one.
            EXPECT_TRUE(service->dialogResults().isEmpty());
            EXPECT_TRUE(service->isSearching());
        }
        runner->run();
        // In either order only the "logbook" answer ends up shown.
        EXPECT_EQ(keysOf(service->dialogResults()), QStringList{u"dialog:d2"_s});
        EXPECT_FALSE(service->isSearching());
    }
}

TEST_F(WorkspaceSearchServiceTest, EmptyingTheFieldResetsModesAndResultsAtOnce)
{
    // Starts from shown results with both modes on; a query of only spaces then counts as empty.
    searchFor(u"login"_s);
    service->toggleWholeWordMode();
    service->toggleCaseSensitiveMode();
    clock.advance(WorkspaceSearchService::debounceMs);
    runner->runAll();
    ASSERT_FALSE(service->dialogResults().isEmpty());

    notifications->clear();
    type(u"  "_s);
    // Emptying acts without waiting for the debounce and sends exactly one notification for all
    // the resets.
    EXPECT_EQ(notifications->count(), 1);
    EXPECT_TRUE(service->dialogResults().isEmpty());
    EXPECT_TRUE(service->snippetResults().isEmpty());
    EXPECT_FALSE(service->isWholeWord());
    EXPECT_FALSE(service->isCaseSensitive());
    EXPECT_FALSE(service->hasCompletedSearch());
    EXPECT_FALSE(service->isSearchInProgress());
    EXPECT_EQ(runner->pendingCount(), 0);
}

TEST_F(WorkspaceSearchServiceTest, ModesNeedAQueryAndExcludeEachOther)
{
    // Without a query both toggles are ignored and notify nothing.
    service->toggleRegexMode();
    service->toggleCaseSensitiveMode();
    EXPECT_FALSE(service->isRegexMode());
    EXPECT_FALSE(service->isCaseSensitive());
    EXPECT_EQ(notifications->count(), 0);

    searchFor(u"login"_s);
    service->toggleWholeWordMode();
    // Turning regex on switches whole word off.
    service->toggleRegexMode();
    EXPECT_TRUE(service->isRegexMode());
    EXPECT_FALSE(service->isWholeWord());
    notifications->clear();
    // While regex is on whole word cannot be turned on, and the refused toggle notifies nothing.
    service->toggleWholeWordMode();
    EXPECT_FALSE(service->isWholeWord());
    EXPECT_EQ(notifications->count(), 0);

    // A restored state asking for both keeps regex and drops whole word.
    service->restoreState(u"log"_s, {.isRegexMode = true, .isWholeWord = true});
    EXPECT_TRUE(service->isRegexMode());
    EXPECT_FALSE(service->isWholeWord());
}

TEST_F(WorkspaceSearchServiceTest, InvalidPatternIsReportedAndAFixedOneSearchesAgain)
{
    searchFor(u"login"_s);
    service->toggleRegexMode();
    // The pattern is checked before anything is queued: an invalid one never reaches the runner,
    // yet counts as a completed search with empty results.
    type(u"log(in"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    EXPECT_EQ(runner->pendingCount(), 0);
    EXPECT_EQ(service->errorMessage(), u"Invalid regular expression"_s);
    EXPECT_TRUE(service->dialogResults().isEmpty());
    EXPECT_TRUE(service->snippetResults().isEmpty());
    EXPECT_TRUE(service->hasCompletedSearch());
    EXPECT_FALSE(service->isSearching());

    type(u"log(in)?"_s);
    // The error stays until the debounce of the corrected pattern elapses and clears as its search
    // starts.
    clock.advance(WorkspaceSearchService::debounceMs - 1);
    EXPECT_EQ(service->errorMessage(), u"Invalid regular expression"_s);
    clock.advance(1);
    EXPECT_EQ(service->errorMessage(), std::nullopt);
    runner->runAll();
    EXPECT_EQ(keysOf(service->dialogResults()).size(), 2);
    EXPECT_TRUE(service->snippetResults().isEmpty()); // never searched in this mode
}

TEST_F(WorkspaceSearchServiceTest, FailedQueryReportsSearchFailed)
{
    for (const bool regexMode : {false, true}) {
        SCOPED_TRACE(regexMode ? "regex" : "token");
        service->clear();
        searchFor(u"login"_s);
        ASSERT_FALSE(service->dialogResults().isEmpty());
        // Each pass starts from shown results, so the check also sees the failure clear them.
        if (regexMode)
            service->toggleRegexMode();
        runner->setConnectionFails(true);
        type(u"logi"_s);
        clock.advance(WorkspaceSearchService::debounceMs);
        runner->runAll();
        runner->setConnectionFails(false);
        EXPECT_EQ(service->errorMessage(), u"Search failed"_s);
        EXPECT_TRUE(service->dialogResults().isEmpty());
        EXPECT_TRUE(service->hasCompletedSearch());
        EXPECT_FALSE(service->isSearching());
    }

    // A statement that fails, too.
    service->clear();
    // Dropping the snippet index makes a statement fail instead of the connection; the dialog hits
    // go too, so one failing part fails the whole search.
    db().executeScript(u"DROP TABLE snippet_fts"_s);
    searchFor(u"login"_s);
    EXPECT_EQ(service->errorMessage(), u"Search failed"_s);
    EXPECT_TRUE(service->dialogResults().isEmpty());
}

TEST_F(WorkspaceSearchServiceTest, ScopeAndFiltersDecideWhatIsSearched)
{
    searchFor(u"log"_s);
    notifications->clear();

    // Same ids in another order: nothing.
    service->configureScope(QStringList{u"c1"_s, u"c2"_s}, true);
    clock.advance(WorkspaceSearchService::debounceMs);
    runner->runAll();
    notifications->clear();
    // Scope ids are trimmed, blanks dropped and order ignored, so this equals the scope already
    // set: no notification, no timer, no search.
    service->configureScope(QStringList{u" c2 "_s, u"c1"_s, u""_s}, true);
    EXPECT_EQ(notifications->count(), 0);
    EXPECT_EQ(runner->pendingCount() + clock.activeTimerCount(), 0);

    // A present, empty scope: no prompt hits, but snippets still searched.
    service->configureScope(QStringList{u" "_s}, true);
    clock.advance(WorkspaceSearchService::debounceMs);
    runner->runAll();
    EXPECT_TRUE(service->dialogResults().isEmpty());
    EXPECT_EQ(service->snippetResults().size(), 1);

    // Snippets off: their hits go at once.
    service->configureScope(std::nullopt, false);
    EXPECT_TRUE(service->snippetResults().isEmpty());
    clock.advance(WorkspaceSearchService::debounceMs);
    runner->runAll();
    EXPECT_EQ(service->dialogResults().size(), 2);
    EXPECT_TRUE(service->snippetResults().isEmpty());

    // A project id that no project has leaves no dialog hits.
    service->setProjectFilter(u"elsewhere"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    runner->runAll();
    EXPECT_TRUE(service->dialogResults().isEmpty());

    // The status filter never runs a search.
    notifications->clear();
    service->setConversationStatusFilter(
        ConversationStatusFilter::selected(QStringList{u"DONE"_s}));
    EXPECT_EQ(notifications->count(), 1);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    EXPECT_TRUE(service->matchesConversationStatusFilter(u"DONE"_s));
    EXPECT_FALSE(service->matchesConversationStatusFilter(u"OPEN"_s));
}

TEST_F(WorkspaceSearchServiceTest, ProjectFilterWithoutQueryIsOnlyStored)
{
    // Without a query the filter is kept and notified but starts no timer; the same value again
    // notifies nothing.
    service->setProjectFilter(u"p1"_s);
    EXPECT_EQ(service->projectFilter(), u"p1"_s);
    EXPECT_EQ(notifications->count(), 1);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    service->setProjectFilter(u"p1"_s);
    EXPECT_EQ(notifications->count(), 1);
}

TEST_F(WorkspaceSearchServiceTest, RestoredSearchRunsAfterTheDebounce)
{
    // Restoring fills the field with the cursor after its last character, 3 for "Fix", and sets
    // the modes; the search still waits for the debounce.
    service->restoreState(u"Fix"_s, {.isCaseSensitive = true, .isWholeWord = true});
    EXPECT_EQ(service->queryController().text(), u"Fix"_s);
    EXPECT_EQ(service->queryController().selectionStart(), 3);
    EXPECT_TRUE(service->isCaseSensitive());
    EXPECT_TRUE(service->isWholeWord());
    EXPECT_EQ(runner->pendingCount(), 0);
    clock.advance(WorkspaceSearchService::debounceMs);
    runner->runAll();
    // Case sensitive and whole word, "Fix" matches only d1.
    EXPECT_EQ(keysOf(service->dialogResults()), QStringList{u"dialog:d1"_s});

    // An empty restored query drops the requested modes, as emptying the field does.
    service->restoreState(u""_s, {.isRegexMode = true, .isCaseSensitive = true});
    EXPECT_FALSE(service->isCaseSensitive());
    EXPECT_FALSE(service->isRegexMode());
    EXPECT_TRUE(service->dialogResults().isEmpty());
    EXPECT_FALSE(service->hasCompletedSearch());
}

// However the query changes or goes, a search already running answers for a query that is no
// longer there: its answer must not land.
TEST_F(WorkspaceSearchServiceTest, RunningSearchIsDroppedByEveryChangeOfTheQuery)
{
    // Each case changes the query while the "login" search is queued; finalKeys is empty where no
    // query remains.
    struct Case
    {
        const char* name;
        std::function<void()> change;
        QStringList finalKeys; // after the new query, if any, has settled
    };
    const Case cases[] = {
        {"restored empty", [this] { service->restoreState(u""_s, {}); }, {}},
        {"restored with another query",
         [this] { service->restoreState(u"logbook"_s, {}); },
         {u"dialog:d2"_s}},
        {"cleared", [this] { service->clear(); }, {}},
        {"emptied by typing", [this] { type(u""_s); }, {}},
        {"typed on", [this] { type(u"logbook"_s); }, {u"dialog:d2"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->clear();
        type(u"login"_s);
        clock.advance(WorkspaceSearchService::debounceMs);
        ASSERT_EQ(runner->pendingCount(), 1);
        ASSERT_TRUE(service->isSearching());

        c.change();
        runner->run(); // the search for "login" finishes only now
        EXPECT_TRUE(service->dialogResults().isEmpty());
        EXPECT_TRUE(service->snippetResults().isEmpty());
        EXPECT_FALSE(service->hasCompletedSearch());
        // With a query left a new search may already be pending, so isSearching is checked only
        // when none remains.
        if (!service->hasQuery()) {
            EXPECT_FALSE(service->isSearching());
        }

        clock.advance(WorkspaceSearchService::debounceMs);
        runner->runAll();
        EXPECT_EQ(keysOf(service->dialogResults()), c.finalKeys);
        EXPECT_EQ(service->hasCompletedSearch(), service->hasQuery());
    }
}

// With previews on demand a search publishes the ranked hits at once and each preview only
// when a view asks for it: asked once, made on the worker, written into the results without a
// change of the whole search.
TEST_F(WorkspaceSearchServiceTest, PreviewsOnDemandArriveForTheHitsAskedFor)
{
    // The repository answer, previews included, is what the on-demand results must grow into.
    const QList<DialogSearchResult> whole = repository.searchDialogs(u"log"_s, {});
    ASSERT_EQ(keysOf(whole), (QStringList{u"dialog:d2"_s, u"dialog:d1"_s}));
    service->setDialogPreviewsOnDemand(true);
    searchFor(u"log"_s);
    ASSERT_EQ(keysOf(service->dialogResults()), keysOf(whole));
    // Hits arrive in the same order with previews pending and empty; snippets come with the search
    // as usual.
    EXPECT_TRUE(service->isDialogPreviewPending(0));
    EXPECT_TRUE(service->isDialogPreviewPending(1));
    EXPECT_TRUE(service->dialogResults()[0].preview.isEmpty());
    EXPECT_EQ(service->snippetResults().size(), 1);

    QSignalSpy arrived(service.get(), &WorkspaceSearchService::dialogPreviewsArrived);
    notifications->clear();
    // One request queues one fetch; a pending index asked again and indices outside 0..1 are
    // ignored.
    service->requestDialogPreviews({1});
    service->requestDialogPreviews({1, -1, 7}); // asked already; out of range
    EXPECT_EQ(runner->pendingCount(), 1);
    // An index asked while a fetch runs is held back rather than queued as a second fetch.
    service->requestDialogPreviews({0}); // waits for the fetch that runs
    EXPECT_EQ(runner->pendingCount(), 1);

    runner->run();
    ASSERT_EQ(arrived.count(), 1);
    // The signal carries the filled indices, and that hit now equals the reference one in full.
    EXPECT_EQ(arrived[0][0].value<QList<int>>(), QList<int>{1});
    EXPECT_EQ(service->dialogResults()[1], whole[1]);
    EXPECT_FALSE(service->isDialogPreviewPending(1));
    EXPECT_TRUE(service->isDialogPreviewPending(0));
    // Finishing a fetch starts the held-back request.
    ASSERT_EQ(runner->pendingCount(), 1); // the waiting one started

    runner->run();
    EXPECT_EQ(service->dialogResults(), whole);
    EXPECT_EQ(arrived.count(), 2);
    EXPECT_EQ(notifications->count(), 0);
    // Indices already filled are not fetched again.
    service->requestDialogPreviews({0, 1});
    EXPECT_EQ(runner->pendingCount(), 0);
}

// A fetch whose hits a newer search replaced writes nothing; the new hits fetch their own.
TEST_F(WorkspaceSearchServiceTest, PreviewsOfOvertakenHitsAreDropped)
{
    service->setDialogPreviewsOnDemand(true);
    searchFor(u"log"_s);
    QSignalSpy arrived(service.get(), &WorkspaceSearchService::dialogPreviewsArrived);
    service->requestDialogPreviews({0});
    ASSERT_EQ(runner->pendingCount(), 1);

    type(u"login"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    // Pending index 1 is the new search, so it lands before the old fetch at index 0.
    runner->run(1); // the new search settles before the old fetch
    ASSERT_EQ(keysOf(service->dialogResults()), QStringList{u"dialog:d1"_s});
    runner->run();
    // The old fetch writes nothing, and hit 0 of the new results still waits for its own preview.
    EXPECT_EQ(arrived.count(), 0);
    EXPECT_TRUE(service->isDialogPreviewPending(0));

    service->requestDialogPreviews({0});
    runner->runAll();
    EXPECT_EQ(arrived.count(), 1);
    EXPECT_EQ(service->dialogResults(), repository.searchDialogs(u"login"_s, {}));
}

// An answer to a common word holds tens of thousands of hits: an answer replaced, emptied away,
// failed away or overtaken before it shows hands its hits to the worker to free.
TEST_F(WorkspaceSearchServiceTest, HitsLetGoAreFreedOnTheWorker)
{
    // The hits of the first answer, as the worker saw them.
    QList<DialogSearchResult> observed;
    // The copy of the first answer's hits shares their data, so isDetached later shows whether
    // every other reference has gone; returning no arrangement is enough here.
    service->setResultsArranger(service.get(), [&](const QList<DialogSearchResult>& dialogs,
                                                   const QList<SnippetSearchResult>&) {
        if (observed.isEmpty())
            observed = dialogs;
        return std::shared_ptr<const SearchResultsArrangement>();
    });
    const auto showLogin = [&] {
        searchFor(u"login"_s);
    };
    struct Case
    {
        const char* name;
        std::function<void()> before;
        std::function<void()> letGo;
    };
    const Case cases[] = {
        {"replaced by a newer answer", showLogin,
         [&] {
             searchFor(u"log"_s);
         }},
        {"the field emptied", showLogin,
         [&] {
             type(QString());
         }},
        {"replaced by a failure", showLogin,
         [&] {
             runner->setConnectionFails(true);
             searchFor(u"log"_s);
             runner->setConnectionFails(false);
         }},
        {"overtaken before it shows",
         [&] {
             type(u"login"_s);
             clock.advance(WorkspaceSearchService::debounceMs);
         },
         [&] {
             // runOnWorker does the search but holds back its apply step; the query changes before
             // apply runs, so the answer lands overtaken.
             const SearchRunner::Apply apply = runner->runOnWorker();
             type(u"logbook"_s);
             apply();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draining pending work and earlier releases first makes observed catch only this pass's
        // first answer.
        service->clear();
        runner->runAll();
        runner->freeReleased();
        observed.clear();
        c.before();
        c.letGo();
        // "login" matches one dialog, so that first answer has one hit.
        ASSERT_EQ(observed.size(), 1);
        EXPECT_NE(keysOf(service->dialogResults()), keysOf(observed));
        // The service has let the hits go, but a reference stays until the runner's freeReleased
        // drops it.
        EXPECT_FALSE(observed.isDetached()) << "freed on this thread";
        runner->freeReleased();
        EXPECT_TRUE(observed.isDetached());
    }
}

TEST_F(WorkspaceSearchServiceTest, SelectionChangesDoNotSearch)
{
    searchFor(u"login"_s);
    notifications->clear();
    // Moving the selection leaves the text as it is, so neither a notification nor a timer
    // follows.
    service->queryController().setSelection(0, 2);
    EXPECT_EQ(notifications->count(), 0);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(WorkspaceSearchServiceTest, DestroyedServiceAppliesNothingOfARunningSearch)
{
    type(u"login"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    ASSERT_EQ(runner->pendingCount(), 1);
    // The runner goes with the service; nothing is left to run, and nothing crashes.
    service.reset();
    SUCCEED();
}

// The real worker: a search runs on its own thread and connection, and its answer arrives on
// this thread.
TEST_F(WorkspaceSearchServiceTest, WorkerRunnerAnswersOnTheServiceThread)
{
    // Uses the worker runner instead of the fixture's manual one; the manual clock still drives
    // the debounce.
    WorkspaceSearchService threaded(std::make_unique<WorkerSearchRunner>(*database), clock);
    QSignalSpy changed(&threaded, &WorkspaceSearchService::changed);
    threaded.queryController().setText(u"login"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    // Each answer arrives as a changed signal on this thread; each wait gives up after ten
    // seconds.
    while (threaded.isSearching())
        ASSERT_TRUE(changed.wait(10'000));
    EXPECT_EQ(keysOf(threaded.dialogResults()), QStringList{u"dialog:d1"_s});
    EXPECT_EQ(threaded.snippetResults().size(), 1);

    // Destroyed with a search under way: it is waited for or dropped, never applied.
    threaded.queryController().setText(u"logbook"_s);
    // The new search is queued and the test ends, destroying the service while that search may
    // still run.
    clock.advance(WorkspaceSearchService::debounceMs);
}

} // namespace
} // namespace vellora
