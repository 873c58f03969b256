#include "presentation/screens/workspace_search/sidebar_search_results_view.h"

#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/search_library_test_support.h"
#include "presentation/screens/workspace_sidebar/conversation_status_separator.h"
#include "presentation/theme/app_theme_catalog.h"

#include "support/future_wait.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The results view over a real library and the three real services; searches run when the test
// says so.
class SearchResultsViewTest : public test::SearchLibraryTest
{
protected:
    void SetUp() override
    {
        addProject(u"p1"_s, u"Work"_s);
        addProject(u"p2"_s, u"Home"_s);
        addTask(u"c1"_s, u"p1"_s, u"Auth"_s);
        addTask(u"c2"_s, u"p1"_s, u"Docs"_s);
        addTask(u"c3"_s, u"p2"_s, u"Garden"_s);
        addDialog(u"d1"_s, u"c1"_s, u"Fix the login <script>alert(1)</script> flow"_s);
        addDialog(u"d2"_s, u"c2"_s, u"Write the login page &amp; tests"_s);
        addDialog(u"d3"_s, u"c3"_s, u"Water the login plants"_s);
        indexAll();
        addSnippet(u"s1"_s, u"Login checklist"_s, u"steps to login"_s);
        addSnippet(u"s2"_s, u"Login template"_s, u"a login form"_s);
        makeView();
    }

    void TearDown() override
    {
        view.reset();
        highlights.reset();
        quickSearch.reset();
        search.reset();
    }

    void makeView()
    {
        auto owned = std::make_unique<test::ManualSearchRunner>(*database, db());
        runner = owned.get();
        search = std::make_unique<WorkspaceSearchService>(std::move(owned), clock);
        // As the program's sidebar search runs.
        search->setDialogPreviewsOnDemand(true);
        quickSearch = std::make_unique<WorkspaceQuickSearchService>();
        highlights = std::make_unique<WorkspaceSearchHighlightService>(*search, *quickSearch);
        view =
            std::make_unique<SidebarSearchResultsView>(*search, *highlights, *quickSearch, clock);
        view->setTheme(AppThemeCatalog::of(AppThemeId::vibing).theme);
        view->resize(320, 600);
        view->show();
        QObject::connect(view.get(), &SidebarSearchResultsView::quickSearchScopeResolved,
                         quickSearch.get(), [this](const WorkspaceQuickSearchSidebarScope& scope) {
                             reportedScope = scope;
                             quickSearch->updateSidebarScope(scope);
                         });
    }

    void loadSummaries() { view->setSummaries(ConversationRepository::readSummaries(db())); }

    // Hits shown when the settings or the summaries change are organised again on the worker.
    void settle()
    {
        runner->runAll();
        test::drainEvents();
    }

    void searchFor(const QString& text)
    {
        search->queryController().setText(text);
        clock.advance(WorkspaceSearchService::debounceMs);
        runner->runAll();
        test::drainEvents();
    }

    // The texts of the built rows, top to bottom: headings, tiles and separators.
    QStringList shownRows() const
    {
        QStringList shown;
        for (int row = 0; row < view->rows().count(); ++row) {
            QWidget* widget = view->list().rowWidget(row);
            if (!widget)
                continue;
            if (auto* tile = qobject_cast<SearchTile*>(widget)) {
                const SearchTileInputs& inputs = tile->inputs();
                shown.append(inputs.title + u" [" + inputs.trailingLabel + u"] " + inputs.preview);
            } else if (auto* status = widget->findChild<ConversationStatusSeparator*>()) {
                shown.append(u"status:"_s + status->separator().status +
                             (status->separator().isCollapsed ? u" collapsed"_s : u""_s));
            } else {
                shown.append(widget->accessibleName());
            }
        }
        return shown;
    }

    std::unique_ptr<WorkspaceSearchService> search;
    test::ManualSearchRunner* runner = nullptr;
    std::unique_ptr<WorkspaceQuickSearchService> quickSearch;
    std::unique_ptr<WorkspaceSearchHighlightService> highlights;
    std::unique_ptr<SidebarSearchResultsView> view;
    WorkspaceQuickSearchSidebarScope reportedScope;
};

TEST_F(SearchResultsViewTest, ShowsGroupedHitsUnderHeadingsWithThePromptTextLiteral)
{
    loadSummaries();
    searchFor(u"login"_s);
    ASSERT_EQ(view->state(), SidebarSearchResultsView::State::results);
    const QStringList shown = shownRows();
    ASSERT_EQ(shown.size(), 7) << shown.join(u"\n"_s).toStdString();
    EXPECT_EQ(shown[0], u"Tasks 3 found"_s);
    EXPECT_EQ(shown[4], u"Snippets 2 found"_s);
    EXPECT_TRUE(shown.contains(u"Auth [Work] Fix the login <script>alert(1)</script> flow"_s))
        << shown.join(u"\n"_s).toStdString();
    EXPECT_TRUE(shown.contains(u"Docs [Work] Write the login page &amp; tests"_s));
    EXPECT_TRUE(shown.contains(u"Login checklist [Insert] steps to login"_s));
    for (const QString& row : shown)
        EXPECT_FALSE(row.contains(u"<mark>"_s) || row.contains(u"</mark>"_s)) << row.toStdString();

    // The 8 px between the sections exists only because both show.
    const auto& rows = view->rows().rows();
    const auto snippetsHeader =
        std::find_if(rows.begin(), rows.end(), [](const SearchResultsRow& row) {
            return row.kind == SearchResultsRowKind::snippetsHeader;
        });
    ASSERT_NE(snippetsHeader, rows.end());
    EXPECT_EQ(view->list().extentOfChild(int(snippetsHeader - rows.begin()) - 1), 8);

    // One project: no project names, and the other project's hit goes.
    view->setSettings({.projectFilterId = u"p1"_s});
    settle();
    const QStringList oneProject = shownRows();
    EXPECT_EQ(oneProject[0], u"Tasks 2 found"_s);
    EXPECT_TRUE(oneProject.contains(u"Auth [] Fix the login <script>alert(1)</script> flow"_s));
}

TEST_F(SearchResultsViewTest, HitsShowTheirOwnFieldsUntilTheSummariesArrive)
{
    db().execute(u"UPDATE conversations SET pinned = 1 WHERE id = 'c1'"_s, {});
    searchFor(u"login"_s);
    const SearchTileInputs before =
        view->tileInputsFor(*view->rows().rowOfRevealId(u"workspace-search-dialog:dialog:d1"_s));
    EXPECT_FALSE(before.isPinned);
    EXPECT_FALSE(before.activity.has_value());
    SearchTile* tile = view->tileFor(u"workspace-search-dialog:dialog:d1"_s);
    ASSERT_NE(tile, nullptr);
    QSignalSpy menus(view.get(), &SidebarSearchResultsView::conversationMenuRequested);
    QTest::mouseClick(tile, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(menus.count(), 0) << "no task menu before the task is known";

    db().execute(u"UPDATE conversations SET archived_at = 5 WHERE id = 'c3'"_s, {});
    loadSummaries();
    settle();
    const SearchTileInputs after =
        view->tileInputsFor(*view->rows().rowOfRevealId(u"workspace-search-dialog:dialog:d1"_s));
    EXPECT_TRUE(after.isPinned);
    ASSERT_TRUE(after.activity.has_value());
    EXPECT_FALSE(view->rows().rowOfRevealId(u"workspace-search-dialog:dialog:d3"_s))
        << "the hit of a task that is not visible goes";
    tile = view->tileFor(u"workspace-search-dialog:dialog:d1"_s);
    QTest::mouseClick(tile, Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.front().front().value<ConversationSummary>().id, u"c1"_s);
}

TEST_F(SearchResultsViewTest, ARunningSearchOrAnErrorReplacesEverything)
{
    loadSummaries();
    quickSearch->open();
    searchFor(u"login"_s);
    EXPECT_FALSE(reportedScope.resultEntries.isEmpty());

    search->queryController().setText(u"login plants"_s);
    test::drainEvents();
    EXPECT_EQ(view->state(), SidebarSearchResultsView::State::spinner)
        << "older results do not show under a running search";
    EXPECT_EQ(reportedScope, WorkspaceQuickSearchSidebarScope{});

    search->toggleRegexMode();
    search->queryController().setText(u"(login"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    runner->runAll();
    test::drainEvents();
    EXPECT_EQ(view->state(), SidebarSearchResultsView::State::error);
    EXPECT_EQ(view->shownMessage(), u"Invalid regular expression"_s);
    EXPECT_EQ(reportedScope, WorkspaceQuickSearchSidebarScope{});

    search->toggleRegexMode();
    searchFor(u"nothingmatches"_s);
    EXPECT_EQ(view->state(), SidebarSearchResultsView::State::noMatches);
    EXPECT_EQ(view->shownMessage(), u"No matches"_s);
}

TEST_F(SearchResultsViewTest, ACollapsedGroupKeepsItsSeparatorAndTheFilterCanLeaveNoMatches)
{
    db().execute(u"UPDATE conversations SET status = 'DONE' WHERE id = 'c2'"_s, {});
    loadSummaries();
    QSignalSpy toggles(view.get(), &SidebarSearchResultsView::statusGroupToggled);
    view->setSettings({.isStatusGroupingEnabled = true, .collapsedStatuses = {u"DONE"_s}});
    searchFor(u"login"_s);
    const QStringList shown = shownRows();
    EXPECT_TRUE(shown.contains(u"status:DONE collapsed"_s)) << shown.join(u"\n"_s).toStdString();
    EXPECT_FALSE(view->rows().rowOfRevealId(u"workspace-search-dialog:dialog:d2"_s));
    EXPECT_EQ(shown[0], u"Tasks 3 found"_s) << "a collapsed hit still counts";

    for (auto* separator : view->findChildren<ConversationStatusSeparator*>())
        if (separator->separator().status == u"DONE"_s && separator->isVisible())
            QTest::mouseClick(separator, Qt::LeftButton);
    ASSERT_EQ(toggles.count(), 1);
    EXPECT_EQ(toggles.front().front().toString(), u"DONE"_s);

    search->setConversationStatusFilter(
        ConversationStatusFilter::selected(QStringList{u"REJECTED"_s}));
    searchFor(u"steps"_s);
    EXPECT_EQ(view->state(), SidebarSearchResultsView::State::results) << "the snippet still shows";
    searchFor(u"plants"_s);
    EXPECT_EQ(view->state(), SidebarSearchResultsView::State::noMatches);
}

TEST_F(SearchResultsViewTest, TilesAreKeyedAndReportedOnlyWhileTheFindBarIsOpen)
{
    loadSummaries();
    searchFor(u"login"_s);
    EXPECT_EQ(reportedScope, WorkspaceQuickSearchSidebarScope{});
    SearchTile* tile = view->tileFor(u"workspace-search-dialog:dialog:d1"_s);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->objectName(), QString());

    quickSearch->open();
    test::drainEvents();
    EXPECT_EQ(reportedScope.resultEntries.size(), 2 * (3 + 2));
    tile = view->tileFor(u"workspace-search-dialog:dialog:d1"_s);
    EXPECT_EQ(tile->objectName(), u"workspace-search-dialog:dialog:d1"_s);

    quickSearch->queryController().setText(u"plants"_s);
    test::drainEvents();
    SearchTile* garden = view->tileFor(u"workspace-search-dialog:dialog:d3"_s);
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->inputs().previewHighlights.size(), 1) << "the find bar's match paints";

    quickSearch->close();
    test::drainEvents();
    EXPECT_EQ(reportedScope, WorkspaceQuickSearchSidebarScope{});
    EXPECT_EQ(view->tileFor(u"workspace-search-dialog:dialog:d1"_s)->objectName(), QString());
}

TEST_F(SearchResultsViewTest, ATapOpensTheHitOrInsertsTheSnippet)
{
    loadSummaries();
    searchFor(u"login"_s);
    QSignalSpy dialogs(view.get(), &SidebarSearchResultsView::dialogResultSelected);
    QSignalSpy snippets(view.get(), &SidebarSearchResultsView::snippetResultSelected);
    QTest::mouseClick(view->tileFor(u"workspace-search-dialog:dialog:d2"_s), Qt::LeftButton, {},
                      QPoint(20, 20));
    QTest::mouseClick(view->tileFor(u"workspace-search-snippet:snippet:s2"_s), Qt::LeftButton, {},
                      QPoint(20, 20));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.front().front().value<DialogSearchResult>().dialogId, u"d2"_s);
    ASSERT_EQ(snippets.count(), 1);
    EXPECT_EQ(snippets.front().front().value<SnippetSearchResult>().snippetId, u"s2"_s);
}

TEST(SearchTileTest, ACardIsExactlyAsTallAsMeasured)
{
    SearchTileInputs inputs;
    inputs.theme = AppThemeCatalog::of(AppThemeId::vibing).theme;
    inputs.title = u"A title long enough to be cut by its ellipsis at a narrow width"_s;
    const QString longPreview =
        u"a preview that runs on well past two lines at this width, so that its last shown "
        u"line ends in an ellipsis while its height stays that of two lines exactly"_s;
    const SearchTileMetrics metrics = SearchTileMetrics::of(inputs.theme.textTheme);
    struct Shape
    {
        const char* name;
        QString preview;
        QString label;
        std::optional<SearchTileActivity> activity;
        bool pinned;
    };
    const std::vector<Shape> shapes = {
        {"long preview, label and activity", longPreview, u"Project"_s,
         SearchTileActivity{1, 5, true}, true},
        {"one-line preview, label only", u"short"_s, u"Insert"_s, std::nullopt, false},
        {"empty preview, nothing beside the title", QString(), QString(), std::nullopt, false},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        inputs.preview = shape.preview;
        inputs.trailingLabel = shape.label;
        inputs.activity = shape.activity;
        inputs.isPinned = shape.pinned;
        inputs.status = u"OPEN"_s;
        for (const qreal width : {180.0, 260.0, 420.0}) {
            const SearchTileLayout painted(inputs, width, metrics);
            EXPECT_EQ(metrics.extent(inputs, width), painted.height) << width;
            EXPECT_LE(painted.previewText->lineCount(), 2);
        }
    }
    inputs.preview = longPreview;
    EXPECT_TRUE(SearchTileLayout(inputs, 180, metrics).previewText->didExceedMaxLines());
}

class ManyResultsViewTest : public SearchResultsViewTest
{
protected:
    void SetUp() override
    {
        addProject(u"p1"_s, u"Work"_s);
        for (int index = 0; index < 500; ++index) {
            const QString number = QString::number(index);
            addTask(u"c"_s + number, u"p1"_s, u"Task "_s + number, std::nullopt, index);
            addDialog(u"d"_s + number, u"c"_s + number, u"common needle "_s + number, index);
        }
        indexAll();
        makeView();
    }
};

TEST_F(ManyResultsViewTest, OnlyTheHitsOnTheFirstScreensAreLaidOutUntilTheEventLoopTurns)
{
    loadSummaries();
    searchFor(u"needle"_s);
    ASSERT_EQ(view->content().dialogCount, 500);
    ExactExtentListView& list = view->list();
    const int rowCount = view->rows().count();
    // Cards are at least 40 high: two 600-pixel screens hold no more than 30 rows.
    EXPECT_LE(list.measuredChildCount(), 32);
    const QStringList first = shownRows();
    ASSERT_GE(first.size(), 2);
    EXPECT_EQ(first[0], u"Tasks 500 found"_s);
    const qreal partialRange = list.maxScrollOffset();

    // The rest arrives with the event loop: the same rows, the exact range.
    clock.advance(0);
    EXPECT_EQ(list.measuredChildCount(), rowCount);
    EXPECT_EQ(shownRows(), first);
    EXPECT_GT(list.maxScrollOffset(), 10 * partialRange);
    EXPECT_DOUBLE_EQ(list.maxScrollOffset(), list.totalExtent() +
                                                 2 * SidebarSearchResultsView::listPadding -
                                                 list.viewport()->height());
}

// A common word's answer is organised on the UI thread: every hit takes its place by index, and
// only the rows built (and measured) make the texts they show, however many hits there are.
TEST_F(ManyResultsViewTest, AnAnswerMakesTheTilesOfTheRowsItShowsOnly)
{
    loadSummaries();
    search->queryController().setText(u"needle"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    // The first screen's answer comes first; the whole answer is the one counted here.
    runner->run();
    test::drainEvents();
    const quint64 before = WorkspaceSearchDialogTileData::madeCount();
    runner->runAll();
    test::drainEvents();
    ASSERT_EQ(view->content().dialogCount, 500);
    const ExactExtentListView& list = view->list();
    int builtTiles = 0;
    for (int row = 0; row < view->rows().count(); ++row)
        builtTiles += qobject_cast<SearchTile*>(list.rowWidget(row)) != nullptr;
    ASSERT_GT(builtTiles, 3);
    // A built row binds a few times (the answer, the highlights): not once per hit.
    EXPECT_LE(WorkspaceSearchDialogTileData::madeCount() - before, quint64(4 * builtTiles))
        << builtTiles << " rows built of 500 hits";

    // Measuring the rest for the scroll range makes none either.
    const quint64 shown = WorkspaceSearchDialogTileData::madeCount();
    clock.advance(0);
    ASSERT_EQ(list.measuredChildCount(), view->rows().count());
    EXPECT_EQ(WorkspaceSearchDialogTileData::madeCount(), shown);
}

// A common word's answer reaches the UI thread organised: the search's worker ties the hits to
// their tasks, orders and groups them and lays out the rows, so applying it costs the UI thread
// no work per hit, and it shows what organising it there shows. Settings changed while the
// search ran are not those it was organised for: it is organised again for the new ones.
TEST_F(ManyResultsViewTest, AnAnswerArrivesOrganisedByTheSearchsWorker)
{
    db().execute(u"UPDATE conversations SET status = 'DONE', completed_at = updated_at "
                 "WHERE CAST(substr(id, 2) AS INTEGER) % 3 = 0"_s,
                 {});
    loadSummaries();
    const std::vector<ConversationSummary> summaries = ConversationRepository::readSummaries(db());
    const SearchResultsSettings grouped{.isStatusGroupingEnabled = true};
    view->setSettings(grouped);
    const auto organisedHere = [&](const SearchResultsSettings& settings) {
        return SearchResultsContent::resolve(settings, ConversationStatusFilter::all(),
                                             search->dialogResults(), search->snippetResults(),
                                             summaries);
    };

    search->queryController().setText(u"needle"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    // The first screen's hits come first; the whole answer is the one looked at here.
    ASSERT_EQ(runner->pendingCount(), 2);
    runner->run();
    const SearchRunner::Apply apply = runner->runOnWorker();
    ASSERT_TRUE(apply);
    const quint64 sorted = workspace_search_results_organizer::keyedRecordsSortedCount();
    const quint64 rows = SearchResultsRows::madeCount();
    apply();
    test::drainEvents();
    ASSERT_EQ(view->content().dialogCount, 500);
    EXPECT_EQ(workspace_search_results_organizer::keyedRecordsSortedCount(), sorted);
    EXPECT_EQ(SearchResultsRows::madeCount(), rows);
    EXPECT_EQ(view->content(), organisedHere(grouped));
    EXPECT_EQ(shownRows().mid(0, 2), (QStringList{u"Tasks 500 found"_s, u"status:OPEN"_s}));
    // A preview that arrives is written into the search's hits; were they shared with the
    // results, the first one would copy every hit on the UI thread.
    EXPECT_NE(view->content().dialogResults.constData(), search->dialogResults().constData());

    search->queryController().setText(u"common"_s);
    clock.advance(WorkspaceSearchService::debounceMs);
    view->setSettings({});
    runner->runAll();
    test::drainEvents();
    ASSERT_EQ(view->content().dialogCount, 500);
    // The previews the rows asked for have arrived in the search's hits meanwhile.
    const SearchResultsContent expected = organisedHere({});
    EXPECT_EQ(view->content().entries, expected.entries);
    EXPECT_EQ(view->content().tasks, expected.tasks);
}

// A common word's first screen shows before the whole answer is ranked: the search first asks
// for the hits of the tasks the list shows first, enough to fill it, with their previews; the
// whole answer then adds the rows below and the counts, and keeps the rows shown as they were.
// A collapsed group at the top leaves no tasks to show first.
TEST_F(ManyResultsViewTest, TheFirstScreenShowsBeforeTheWholeAnswer)
{
    db().execute(u"UPDATE conversations SET status = 'DONE', completed_at = updated_at "
                 "WHERE CAST(substr(id, 2) AS INTEGER) % 3 = 0"_s,
                 {});
    loadSummaries();
    const auto shownTiles = [&] {
        QStringList tiles;
        for (int row = 0; row < view->rows().count(); ++row) {
            if (auto* tile = qobject_cast<SearchTile*>(view->list().rowWidget(row)))
                tiles.append(tile->inputs().title + u": "_s + tile->inputs().preview);
        }
        return tiles;
    };
    struct Case
    {
        const char* name;
        SearchResultsSettings settings;
        bool firstScreen;
    };
    const Case cases[] = {
        {"flat", {}, true},
        {"by status", {.isStatusGroupingEnabled = true}, true},
        {"by priority", {.isPriorityGroupingEnabled = true}, true},
        {"top group collapsed",
         {.isStatusGroupingEnabled = true, .collapsedStatuses = {u"OPEN"_s}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search->clear();
        view->setSettings(c.settings);
        search->queryController().setText(u"needle"_s);
        clock.advance(WorkspaceSearchService::debounceMs);
        ASSERT_EQ(runner->pendingCount(), 2);
        runner->run();
        test::drainEvents();
        if (!c.firstScreen) {
            EXPECT_TRUE(search->isSearchInProgress());
            runner->runAll();
            test::drainEvents();
            EXPECT_EQ(view->content().dialogCount, 500);
            continue;
        }
        ASSERT_EQ(view->state(), SidebarSearchResultsView::State::results);
        EXPECT_FALSE(search->isSearchInProgress());
        EXPECT_FALSE(search->areResultsComplete());
        const QStringList first = shownTiles();
        ASSERT_GE(first.size(), 5);
        // Hits made before the first screen shows: about a screen's worth, not all 500.
        EXPECT_GE(search->dialogResultCount(), first.size());
        EXPECT_LE(search->dialogResultCount(), 2 * first.size());
        for (int index = 0; index < search->dialogResultCount(); ++index)
            EXPECT_FALSE(search->isDialogPreviewPending(index));
        EXPECT_EQ(shownRows().first(), u"Tasks "_s);

        runner->run();
        test::drainEvents();
        EXPECT_TRUE(search->areResultsComplete());
        ASSERT_EQ(view->content().dialogCount, 500);
        EXPECT_EQ(shownRows().first(), u"Tasks 500 found"_s);
        EXPECT_EQ(shownTiles().mid(0, first.size()), first);
        runner->runAll();
    }
}

// A filter or a settings change while a common word's results show organises them again on the
// search's worker: the UI thread sorts no hit, the rows show as they were until the new order
// is in, and then what organising them here would show.
TEST_F(ManyResultsViewTest, AFilterOrSettingsChangeIsOrganisedOnTheWorker)
{
    db().execute(u"UPDATE conversations SET status = 'DONE', completed_at = updated_at "
                 "WHERE CAST(substr(id, 2) AS INTEGER) % 3 = 0"_s,
                 {});
    loadSummaries();
    const std::vector<ConversationSummary> summaries = ConversationRepository::readSummaries(db());
    searchFor(u"needle"_s);
    ASSERT_EQ(view->content().dialogCount, 500);
    const ConversationStatusFilter all = ConversationStatusFilter::all();
    const ConversationStatusFilter open =
        ConversationStatusFilter::selected(QStringList{u"OPEN"_s});
    const SearchResultsSettings grouped{.isStatusGroupingEnabled = true};
    struct Case
    {
        const char* name;
        SearchResultsSettings settings;
        ConversationStatusFilter filter;
    };
    const Case cases[] = {
        {"grouped by status", grouped, all},
        {"open tasks only", grouped, open},
        {"flat again, every task", {}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<WorkspaceSearchResultsEntry> before = view->content().entries;
        const quint64 sorted = workspace_search_results_organizer::keyedRecordsSortedCount();
        view->setSettings(c.settings);
        search->setConversationStatusFilter(c.filter);
        test::drainEvents();
        EXPECT_EQ(workspace_search_results_organizer::keyedRecordsSortedCount(), sorted);
        EXPECT_EQ(view->content().entries, before);

        runner->runAll();
        test::drainEvents();
        const SearchResultsContent expected = SearchResultsContent::resolve(
            c.settings, c.filter, search->dialogResults(), search->snippetResults(), summaries);
        EXPECT_EQ(view->content().entries, expected.entries);
        EXPECT_EQ(view->content().tasks, expected.tasks);
        EXPECT_EQ(view->content().dialogCount, expected.dialogCount);
    }
}

// The results shown go to the worker to be freed when the field is emptied or a new answer
// replaces them: a common word's results hold tens of thousands of hits.
TEST_F(ManyResultsViewTest, TheResultsShownAreFreedOnTheWorker)
{
    loadSummaries();
    for (const QString& next : {u"common"_s, QString()}) {
        SCOPED_TRACE(next.toStdString());
        searchFor(u"needle"_s);
        ASSERT_EQ(view->content().dialogCount, 500);
        runner->freeReleased();
        const SearchResultsContent* shown = &view->content();
        const SearchResultsRows* shownRows = &view->rows();
        searchFor(next);
        ASSERT_NE(&view->content(), shown);
        EXPECT_TRUE(runner->holdsReleased(shown));
        EXPECT_TRUE(runner->holdsReleased(shownRows));
    }
}

// The tasks' summaries are shared by the hits once per set of summaries: the next answers tie
// their hits to them without a copy, until the summaries or the project change.
TEST_F(ManyResultsViewTest, AnswersShareTheTasksMadeOnceForTheSummaries)
{
    loadSummaries();
    searchFor(u"needle"_s);
    ASSERT_EQ(view->content().dialogCount, 500);
    const quint64 first = SearchResultsTasks::madeCount();
    searchFor(u"common"_s);
    searchFor(u"needle"_s);
    ASSERT_EQ(view->content().dialogCount, 500);
    EXPECT_EQ(SearchResultsTasks::madeCount(), first) << "two answers";

    loadSummaries();
    settle();
    EXPECT_EQ(SearchResultsTasks::madeCount(), first + 1) << "new summaries";
    SearchResultsSettings otherProject;
    otherProject.projectFilterId = u"p2"_s;
    view->setSettings(otherProject);
    settle();
    EXPECT_EQ(SearchResultsTasks::madeCount(), first + 2) << "another project";
    EXPECT_FALSE(view->content().hasResults()) << "p2 holds none of the hits' tasks";
}

// A common word's hits show at once without their previews made; the rows shown and the next
// ones ask for theirs, are measured again when they arrive, and show them highlighted. Hits
// no row came near never get one.
TEST_F(ManyResultsViewTest, OnlyTheRowsShownAndTheNextOnesGetTheirPreviews)
{
    loadSummaries();
    searchFor(u"needle"_s);
    // The previews the first screen asked for.
    runner->runAll();
    test::drainEvents();
    ASSERT_EQ(view->content().dialogCount, 500);
    const auto previewsMade = [&] {
        const QList<DialogSearchResult> results = search->dialogResults();
        return std::count_if(results.begin(), results.end(),
                             [](const DialogSearchResult& hit) { return !hit.preview.isEmpty(); });
    };
    ExactExtentListView& list = view->list();
    const SearchTileMetrics metrics =
        SearchTileMetrics::of(AppThemeCatalog::of(AppThemeId::vibing).theme.textTheme);
    const auto checkBuiltTiles = [&] {
        int tiles = 0;
        for (int row = 0; row < view->rows().count(); ++row) {
            auto* tile = qobject_cast<SearchTile*>(list.rowWidget(row));
            if (!tile)
                continue;
            ++tiles;
            const SearchTileInputs& inputs = tile->inputs();
            SCOPED_TRACE(inputs.title.toStdString());
            EXPECT_EQ(inputs.preview, u"common needle "_s + inputs.title.mid(5));
            EXPECT_EQ(inputs.previewHighlights.size(), 1);
            // One line, no longer the two lines it was measured with before.
            EXPECT_NEAR(list.extentOfChild(row),
                        metrics.extent(inputs, list.crossAxisExtent()) + SearchResultsRows::tileGap,
                        1e-6);
        }
        return tiles;
    };
    const int firstTiles = checkBuiltTiles();
    ASSERT_GT(firstTiles, 3);
    const qsizetype firstMade = previewsMade();
    EXPECT_GE(firstMade, firstTiles);
    EXPECT_LE(firstMade, firstTiles + SidebarSearchResultsView::previewLookaheadRows);

    // Measuring the rest for the scroll range makes no preview.
    clock.advance(0);
    runner->runAll();
    test::drainEvents();
    ASSERT_EQ(list.measuredChildCount(), view->rows().count());
    EXPECT_EQ(previewsMade(), firstMade);

    list.jumpTo(list.maxScrollOffset());
    test::drainEvents();
    runner->runAll();
    test::drainEvents();
    EXPECT_GT(checkBuiltTiles(), 3);
    EXPECT_LT(previewsMade(), 2 * firstMade + SidebarSearchResultsView::previewLookaheadRows);
}

TEST_F(ManyResultsViewTest, SteppingThroughFindMatchesBringsEveryRowIntoView)
{
    loadSummaries();
    searchFor(u"needle"_s);
    ASSERT_EQ(view->content().dialogCount, 500);
    quickSearch->open();
    quickSearch->queryController().setText(u"needle"_s);
    // The previews find-in-view searches, made on the search's worker.
    runner->runAll();
    test::drainEvents();
    ExactExtentListView& list = view->list();
    const auto revealCurrent = [&] {
        const std::optional<WorkspaceQuickSearchMatch> match = quickSearch->currentMatch();
        if (!match || !match->sidebarResultRevealId || !view->revealQuickSearchMatch(*match))
            return false;
        clock.advance(SidebarSearchResultsView::revealDurationMs);
        const int row = *view->rows().rowOfRevealId(*match->sidebarResultRevealId);
        const qreal top = list.offsetOfChild(row) - list.scrollOffset();
        const qreal bottom = top + list.extentOfChild(row);
        return top >= -0.5 && bottom <= list.viewport()->height() + 0.5 &&
               view->tileFor(*match->sidebarResultRevealId) != nullptr;
    };
    // Backwards from the first match wraps to the last hit, far below anything built.
    quickSearch->previousMatch();
    EXPECT_TRUE(revealCurrent());
    EXPECT_GT(list.scrollOffset(), 10 * list.viewport()->height());
    // Forwards wraps to the top again and walks every hit down.
    int revealed = 0;
    for (int step = 0; step < 500; ++step) {
        quickSearch->nextMatch();
        if (revealCurrent())
            ++revealed;
    }
    EXPECT_EQ(revealed, 500);
}

} // namespace
} // namespace vellora
