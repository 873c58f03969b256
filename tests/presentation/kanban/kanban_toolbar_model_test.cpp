/*
 * Tests the pure toolbar helpers that need no widgets. These are the layout chosen for a given
 * inner width, and the summary and empty-state texts built from a filter result, a project name
 * and a status filter. The cases give exact inputs and the strings or sizes expected.
 */
#include "core/dialog_status.h"
#include "presentation/kanban/kanban_toolbar_model.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

TEST(KanbanToolbarLayoutTest, TheSearchFieldAndGapsFollowTheInnerWidth)
{
    struct Case
    {
        qreal width;
        bool wide;
        qreal search;
        int spacing;
    };
    // The cases fit a search width of 24% of the inner width, clamped to 200–236 while narrow.
    // From 1180 the toolbar is wide, using 22% clamped to at most 280, and the gap grows from 6 to
    // 8. For example, 900 × 0.24 = 216, and 1400 × 0.22 = 308 is held to 280.
    const Case cases[] = {
        {500, false, 200, 6},   // 120 raised to the minimum
        {833, false, 200, 6},   // 199.92 raised
        {900, false, 216, 6},   // within the range
        {1179, false, 236, 6},  // 282.96 held to the narrow maximum
        {1180, true, 259.6, 8}, // wide from here
        {1400, true, 280, 8},   // 308 held to the wide maximum
    };
    for (const Case& c : cases) {
        const KanbanToolbarLayout layout = KanbanToolbarLayout::forInnerWidth(c.width);
        EXPECT_EQ(layout.wide, c.wide) << c.width;
        EXPECT_DOUBLE_EQ(layout.searchFieldWidth, c.search) << c.width;
        EXPECT_EQ(layout.controlSpacing, c.spacing) << c.width;
    }
}

// One scoped task list: 12 tasks of which 3 match, or as the case says.
ConversationKanbanFilterResult resultOf(int scoped, int matching, const QString& query,
                                        const QStringList& statuses = DialogStatus::all())
{
    // Static, so the pointers pushed below stay valid after the function returns. The scoped and
    // matching lists each take the first n of these 20 default summaries.
    static const std::vector<ConversationSummary> tasks(20);
    ConversationKanbanFilterResult result;
    result.filters.query = query;
    result.filters.statusFilter = ConversationStatusFilter::selected(statuses);
    for (int i = 0; i < scoped; ++i)
        result.scopedConversations.push_back(&tasks[size_t(i)]);
    for (int i = 0; i < matching; ++i)
        result.matchingConversations.push_back(&tasks[size_t(i)]);
    return result;
}

TEST(KanbanBoardTextTest, TheSummaryCountsNamesTheProjectAndTheFilteredStatuses)
{
    struct Case
    {
        ConversationKanbanFilterResult result;
        std::optional<QString> project;
        QString expected;
    };
    // When the query is blank, only the count is shown. With a query, the text reads "Showing m of
    // n". Project and statuses follow after a middle dot, and the statuses are listed in canonical
    // order, so OPEN, DRAFT reads "DRAFT, OPEN".
    const Case cases[] = {
        {resultOf(1, 1, u""_s), std::nullopt, u"1 task"_s},
        {resultOf(0, 0, u""_s), std::nullopt, u"0 tasks"_s},
        // The plural follows the scoped count, not the matching one.
        {resultOf(1, 0, u"zzz"_s), std::nullopt, u"Showing 0 of 1 task"_s},
        // White space alone is no query.
        {resultOf(12, 12, u"   "_s), std::nullopt, u"12 tasks"_s},
        {resultOf(12, 3, u"site"_s, {u"OPEN"_s, u"DRAFT"_s}), u"Website"_s,
         u"Showing 3 of 12 tasks \u00B7 Website \u00B7 DRAFT, OPEN"_s},
        {resultOf(2, 2, u""_s), u"R&D"_s, u"2 tasks \u00B7 R&D"_s},
        {resultOf(5, 5, u""_s, {u"DONE"_s}), std::nullopt, u"5 tasks \u00B7 DONE"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kanban_board_text::summary(c.result, c.project), c.expected)
            << c.expected.toStdString();
}

TEST(KanbanBoardTextTest, StatesNameWhatNarrowsTheBoard)
{
    const auto filterOf = [](const QStringList& statuses) {
        return ConversationStatusFilter::selected(statuses);
    };
    struct Case
    {
        std::optional<QString> project;
        ConversationStatusFilter filter;
        QString expected;
    };
    // The text names the project and the statuses that narrow the board. Only with all projects
    // and all statuses does it fall back to a generic hint.
    const Case cases[] = {
        {u"Website"_s, filterOf({u"DRAFT"_s, u"OPEN"_s}),
         u"Nothing matches Website \u00B7 DRAFT, OPEN."_s},
        {u"Website"_s, ConversationStatusFilter::all(), u"Nothing matches Website."_s},
        {std::nullopt, filterOf({u"DONE"_s}), u"Nothing matches DONE."_s},
        {std::nullopt, ConversationStatusFilter::all(),
         u"Adjust the current filters to reveal more tasks."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kanban_board_text::scopeEmptyBody(c.project, c.filter), c.expected)
            << c.expected.toStdString();

    EXPECT_EQ(kanban_board_text::emptyBody(ConversationKanbanGroupingMode::status),
              u"Once tasks exist, this board will arrange them into status columns and priority "
              u"sections."_s);
    EXPECT_EQ(kanban_board_text::emptyBody(ConversationKanbanGroupingMode::priority),
              u"Once tasks exist, this board will arrange them into priority columns and status "
              u"sections."_s);
    // The query is trimmed before it is quoted in the title.
    EXPECT_EQ(kanban_board_text::queryEmptyTitle(u"  abc  "_s), u"No tasks match \"abc\""_s);
    EXPECT_EQ(kanban_board_text::secondaryGroupingLabel(ConversationKanbanGroupingMode::status),
              u"Priority"_s);
    EXPECT_EQ(kanban_board_text::secondaryGroupingLabel(ConversationKanbanGroupingMode::priority),
              u"Status"_s);
}

} // namespace
} // namespace vellora
