/*
 * Tests the pure content layer of sidebar search. It checks mark stripping, and how
 * SearchResultsContent::resolve combines dialog and snippet hits with optional task summaries,
 * settings and a status filter. It also checks the find-in-view scope built from that content, the
 * row list and row extents of SearchResultsRows, and how switchSidebarSearchMode swaps the task
 * list's filter and grouping. Small builders make summaries and hits whose own fields differ from
 * the summaries', so each expectation shows which source a tile used.
 */
#include "presentation/screens/workspace_search/search_results_content.h"
#include "presentation/screens/workspace_search/search_results_rows.h"
#include "presentation/screens/workspace_search/sidebar_search_mode.h"

#include "application/services/search_runner.h"
#include "application/services/workspace_search_service.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"

#include "support/manual_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(StripSearchMarksTest, RemovesOnlyTheSearchMarks)
{
    // Only the exact lowercase tags without spaces are removed. Other markup and entities pass
    // through unchanged, and so do uppercase or spaced variants. The second case leaves nothing at
    // all.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"fix the <mark>login</mark> flow"_s, u"fix the login flow"_s},
        {u"<mark><mark></mark>"_s, QString()},
        {u"<script>alert(1)</script>"_s, u"<script>alert(1)</script>"_s},
        {u"<img src=x onerror=y>"_s, u"<img src=x onerror=y>"_s},
        {u"&amp; &lt;mark&gt;"_s, u"&amp; &lt;mark&gt;"_s},
        {u"<MARK>case</Mark>"_s, u"<MARK>case</Mark>"_s},
        {u"<mark >spaced</mark >"_s, u"<mark >spaced</mark >"_s},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(stripSearchMarks(text).toStdString(), expected.toStdString());
}

ConversationSummary summary(const QString& id, const QString& projectId, const QString& title,
                            const QString& status = u"OPEN"_s)
{
    ConversationSummary task;
    task.id = id;
    task.projectId = projectId;
    // The project name is derived from the id so that a tile shows "Project p2" when it uses the
    // summary and "Hit project" when it uses the hit.
    task.projectName = u"Project "_s + projectId;
    task.derivedTitle = title;
    task.status = status;
    task.lastActivityAt = 10;
    return task;
}

DialogSearchResult hit(const std::optional<QString>& dialogId, const QString& taskId)
{
    // The hit's own title, status, project name and marked preview are fixed, so that tests can
    // tell hit fields from summary fields.
    return {dialogId,   taskId,           u"Hit title"_s,
            u"DRAFT"_s, u"Hit project"_s, u"the <mark>login</mark> step"_s};
}

QStringList titlesOf(const SearchResultsContent& content)
{
    QStringList titles;
    // Entries also hold headers and snippet entries; only dialog entries are turned into
    // "title@project" strings.
    for (const WorkspaceSearchResultsEntry& entry : content.entries)
        if (const auto* dialog = std::get_if<WorkspaceSearchResultsDialogEntry>(&entry)) {
            const WorkspaceSearchDialogTileData tile = content.tileOf(*dialog);
            titles.append(tile.title + u'@' + tile.projectName);
        }
    return titles;
}

class SearchResultsContentTest : public ::testing::Test
{
protected:
    // The third hit has no dialog id, and its task "gone" is absent from the summaries.
    const QList<DialogSearchResult> hits{hit(u"d1"_s, u"c1"_s), hit(u"d2"_s, u"c2"_s),
                                         hit(std::nullopt, u"gone"_s)};
    const QList<SnippetSearchResult> snippets{{u"s1"_s, u"Checklist"_s, u"<mark>login</mark>"_s}};
    const std::vector<ConversationSummary> summaries{summary(u"c1"_s, u"p1"_s, u"Auth"_s),
                                                     summary(u"c2"_s, u"p2"_s, u"Docs"_s)};
};

TEST_F(SearchResultsContentTest, HitsShowTheirOwnFieldsUntilTheTasksAreKnown)
{
    // Without summaries nothing can be matched to a task, so all three hits stay and show their
    // own fields.
    const SearchResultsContent before = SearchResultsContent::resolve(
        {}, ConversationStatusFilter::all(), hits, snippets, std::nullopt);
    EXPECT_EQ(titlesOf(before), (QStringList{u"Hit title@Hit project"_s, u"Hit title@Hit project"_s,
                                             u"Hit title@Hit project"_s}));
    EXPECT_TRUE(before.showProjectNames);

    const SearchResultsContent after = SearchResultsContent::resolve(
        {}, ConversationStatusFilter::all(), hits, snippets, summaries);
    // Once summaries are known, the hit whose task "gone" has no summary is dropped, so 3 hits
    // become 2.
    EXPECT_EQ(after.dialogCount, 2) << "the hit of a task that is not visible goes";
    EXPECT_EQ(titlesOf(after).size(), 2);

    SearchResultsSettings oneProject;
    oneProject.projectFilterId = u"p2"_s;
    const SearchResultsContent filtered = SearchResultsContent::resolve(
        oneProject, ConversationStatusFilter::all(), hits, snippets, summaries);
    EXPECT_EQ(titlesOf(filtered), QStringList{u"Docs@Project p2"_s});
    // Filtering to a single project hides project names and keeps only c2's hit, titled from its
    // summary.
    EXPECT_FALSE(filtered.showProjectNames);
}

TEST_F(SearchResultsContentTest, TheFindInViewScopeListsPromptThenSnippetTexts)
{
    const SearchResultsContent content = SearchResultsContent::resolve(
        {}, ConversationStatusFilter::all(), hits, snippets, std::nullopt);
    const WorkspaceQuickSearchSidebarScope scope = content.quickSearchSidebarScope();
    EXPECT_TRUE(scope.cards.isEmpty());
    QStringList described;
    for (const WorkspaceQuickSearchSidebarResultEntryScope& entry : scope.resultEntries)
        described.append(entry.entryId + u" > "_s + entry.sidebarResultRevealId + u" | "_s +
                         entry.text + u" | "_s + entry.conversationId.value_or(u"-"_s));
    // Each dialog hit yields a title entry and then a preview entry; both reveal the same tile.
    // When the dialog id is missing the ids use "conversation:" with the task id. Preview texts
    // have their marks stripped, and snippet entries have no conversation id, shown here as "-".
    // Summaries are absent here, so "gone" is still listed.
    EXPECT_EQ(
        described.join(u"\n"_s).toStdString(),
        QStringList(
            {
                u"workspace-search-dialog-title:dialog:d1 > workspace-search-dialog:dialog:d1 | "
                u"Hit title | c1"_s,
                u"workspace-search-dialog-preview:dialog:d1 > workspace-search-dialog:dialog:d1 | "
                u"the login step | c1"_s,
                u"workspace-search-dialog-title:dialog:d2 > workspace-search-dialog:dialog:d2 | "
                u"Hit title | c2"_s,
                u"workspace-search-dialog-preview:dialog:d2 > workspace-search-dialog:dialog:d2 | "
                u"the login step | c2"_s,
                u"workspace-search-dialog-title:conversation:gone > "
                u"workspace-search-dialog:conversation:gone | Hit title | gone"_s,
                u"workspace-search-dialog-preview:conversation:gone > "
                u"workspace-search-dialog:conversation:gone | the login step | gone"_s,
                u"workspace-search-snippet-title:snippet:s1 > "
                u"workspace-search-snippet:snippet:s1 | Checklist | -"_s,
                u"workspace-search-snippet-preview:snippet:s1 > "
                u"workspace-search-snippet:snippet:s1 | login | -"_s,
            })
            .join(u"\n"_s)
            .toStdString());
    // Entry 1 is d1's preview, which points find-in-view at the card's preview.
    EXPECT_EQ(scope.resultEntries[1].target, WorkspaceQuickSearchTarget::conversationCardPreview);
}

QString describeRows(const SearchResultsRows& rows)
{
    static const QHash<SearchResultsRowKind, QString> names{
        {SearchResultsRowKind::tasksHeader, u"Tasks"_s},
        {SearchResultsRowKind::snippetsHeader, u"Snippets"_s},
        {SearchResultsRowKind::dialogTile, u"prompt"_s},
        {SearchResultsRowKind::snippetTile, u"snippet"_s},
        {SearchResultsRowKind::statusSeparator, u"status"_s},
        {SearchResultsRowKind::prioritySeparator, u"priority"_s},
        {SearchResultsRowKind::doneDaySeparator, u"day"_s},
    };
    QStringList described;
    for (const SearchResultsRow& row : rows.rows())
        described.append(row.kind == SearchResultsRowKind::space ? QString::number(row.space)
                                                                 : names.value(row.kind));
    return described.join(u' ');
}

TEST_F(SearchResultsContentTest, RowsHoldHeadingsAndTheGapBetweenSectionsOnlyWhenBothShow)
{
    const auto rowsFor = [&](const QList<DialogSearchResult>& dialogHits,
                             const QList<SnippetSearchResult>& snippetHits) {
        return SearchResultsRows(
            std::make_shared<const SearchResultsContent>(SearchResultsContent::resolve(
                {}, ConversationStatusFilter::all(), dialogHits, snippetHits, summaries)));
    };
    // Traced row by row: 0 Tasks, 1 a gap of 6, 2 d1, 3 d2 ("gone" is dropped), 4 a gap of 8, 5
    // Snippets, 6 a gap of 6 and 7 s1. The gap of 8 appears only when both sections show.
    EXPECT_EQ(describeRows(rowsFor(hits, snippets)),
              u"Tasks 6 prompt prompt 8 Snippets 6 snippet"_s);
    EXPECT_EQ(describeRows(rowsFor(hits, {})), u"Tasks 6 prompt prompt"_s);
    EXPECT_EQ(describeRows(rowsFor({}, snippets)), u"Snippets 6 snippet"_s);
    // When every dialog hit is dropped for lack of a task, the section disappears, heading and
    // all.
    EXPECT_EQ(describeRows(rowsFor({hit(u"x"_s, u"gone"_s)}, {})), QString())
        << "hits all dropped: no heading";

    const SearchResultsRows both = rowsFor(hits, snippets);
    // The row numbers follow the trace above: d2 is row 3, and s1 is row 7 in both directions.
    EXPECT_EQ(both.rowOfRevealId(u"workspace-search-dialog:dialog:d2"_s), 3);
    EXPECT_EQ(both.rowOfRevealId(u"workspace-search-snippet:snippet:s1"_s), 7);
    EXPECT_EQ(both.revealIdOfRow(7), u"workspace-search-snippet:snippet:s1"_s);
    EXPECT_EQ(both.rowOfRevealId(u"workspace-search-dialog:dialog:nope"_s), std::nullopt);
}

TEST_F(SearchResultsContentTest, RowExtentsAddTheTileGapAndTheSeparatorInsets)
{
    SearchResultsSettings grouped;
    grouped.isStatusGroupingEnabled = true;
    std::vector<ConversationSummary> tasks = summaries;
    // Giving c2 another status makes two status groups, so a second separator with a top inset
    // exists.
    tasks[1].status = u"EXECUTING"_s;
    const SearchResultsRows rows(std::make_shared<const SearchResultsContent>(
        SearchResultsContent::resolve(grouped, ConversationStatusFilter::all(), hits, {}, tasks)));
    ASSERT_EQ(describeRows(rows), u"Tasks 6 status prompt status prompt"_s);
    SearchResultsMeasures measures;
    measures.headerExtent = 20;
    // With a width of 300 every tile measures 30.
    measures.dialogTile = [](const WorkspaceSearchResultsDialogEntry&, qreal width) {
        return width / 10;
    };
    EXPECT_EQ(rows.extentOf(0, 300, measures), 20);
    EXPECT_EQ(rows.extentOf(1, 300, measures), 6);
    // Row 2, the first separator: 22 of its own with no top inset, plus the gap of 6.
    EXPECT_EQ(rows.extentOf(2, 300, measures), 22 + 0 + 6) << "the first entry has no top inset";
    EXPECT_EQ(rows.extentOf(3, 300, measures), 30 + 6) << "the tile's own gap below it";
    // Row 4, a later separator: 22 plus a top inset of 10 plus the gap of 6.
    EXPECT_EQ(rows.extentOf(4, 300, measures), 22 + 10 + 6);
}

// Searches that never run: switching modes must not need one.
class IdleSearchRunner final : public SearchRunner
{
public:
    // The search is dropped, so no result ever arrives and only the mode switch's effects are
    // observed.
    void start(QObject*, Search) override {}
};

TEST(SidebarSearchModeTest, ASearchStartsCleanAndLeavingItRestoresTheTaskListsFilter)
{
    test::ManualClock clock;
    WorkspaceSearchService search(std::make_unique<IdleSearchRunner>(), clock);
    WorkspaceSidebarQuickActionController quickActions;
    const ConversationStatusFilter done =
        ConversationStatusFilter::selected(QStringList{u"DONE"_s});
    // The task list starts with a DONE filter and priority grouping on, so it is visible what
    // entering search resets and leaving brings back.
    quickActions.setCurrentStatusFilter(done);
    quickActions.setCurrentPriorityGroupingEnabled(true);
    search.setConversationStatusFilter(done);

    // Entering search returns true, opens the filter to every status and turns both groupings off.
    EXPECT_TRUE(switchSidebarSearchMode(true, quickActions, search));
    EXPECT_TRUE(search.statusFilter().areAllSelected());
    EXPECT_FALSE(quickActions.isStatusGroupingEnabled());
    EXPECT_FALSE(quickActions.isPriorityGroupingEnabled());
    // Grouping is switched on while in search, so that the re-entry below can show it is cleared
    // again.
    quickActions.setCurrentStatusGroupingEnabled(true);

    EXPECT_TRUE(switchSidebarSearchMode(false, quickActions, search));
    // Leaving restores the DONE filter and priority grouping; status grouping is on afterwards.
    EXPECT_EQ(search.statusFilter(), done);
    EXPECT_TRUE(quickActions.isStatusGroupingEnabled());
    EXPECT_TRUE(quickActions.isPriorityGroupingEnabled());
    // Leaving when already out changes nothing and returns false.
    EXPECT_FALSE(switchSidebarSearchMode(false, quickActions, search));

    EXPECT_TRUE(switchSidebarSearchMode(true, quickActions, search));
    // Re-entering clears the grouping set during the earlier search.
    EXPECT_FALSE(quickActions.isStatusGroupingEnabled()) << "each search starts clean";
}

} // namespace
} // namespace vellora
