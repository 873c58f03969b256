/*
 * Checks that the notepad's order of search hits matches the sidebar's order under the same
 * settings. Six tasks in two projects and nine dialog hits go both to
 * notepadOrderedSearchConversationIds and to SearchResultsContent::resolve. sidebarOrder reduces
 * the sidebar's entries to task ids, keeping each id at its first appearance, so the two lists can
 * be compared directly. The hits repeat some tasks and name one task the records lack, so every
 * case also checks that ids are unique and that the unknown one is dropped.
 */
#include "presentation/notepad/notepad_search_order.h"

#include "presentation/screens/workspace_search/search_results_content.h"

#include <gtest/gtest.h>

#include <variant>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Builds a record whose createdAt and updatedAt equal lastActivityAt, so no timestamp can order
// the tasks differently from the others.
ConversationListOrderRecord task(const QString& id, const QString& status, int priority,
                                 bool pinned, qint64 lastActivityAt)
{
    ConversationListOrderRecord record;
    record.id = id;
    // Only task "w" belongs to p2, which makes it the single task filed under the second project
    // name.
    record.projectId = id == u"w"_s ? u"p2"_s : u"p1"_s;
    record.status = status;
    record.derivedTitle = u"Task "_s + id;
    record.priority = priority;
    record.pinned = pinned;
    record.lastActivityAt = lastActivityAt;
    record.createdAt = lastActivityAt;
    record.updatedAt = lastActivityAt;
    return record;
}

// The title repeats the task's derived title, so a hit and its task read alike in any output.
DialogSearchResult hit(const QString& dialogId, const QString& conversationId)
{
    DialogSearchResult result;
    result.dialogId = dialogId;
    result.conversationId = conversationId;
    result.conversationTitle = u"Task "_s + conversationId;
    return result;
}

// Tasks of every status, priority and pin, in the repository's order; the hits name some tasks
// twice, in an order of their own, and one task the list does not know.
class NotepadSearchOrderTest : public ::testing::Test
{
protected:
    // Statuses, priorities, pins and activity times differ, so that each grouping mode gives its
    // own order. c and e are the pinned tasks.
    const std::vector<ConversationListOrderRecord> records = {
        task(u"a"_s, u"OPEN"_s, 3, false, 500), task(u"b"_s, u"DONE"_s, 1, false, 900),
        task(u"c"_s, u"OPEN"_s, 5, true, 100),  task(u"d"_s, u"EXECUTING"_s, 2, false, 700),
        task(u"w"_s, u"OPEN"_s, 1, false, 800), task(u"e"_s, u"DONE"_s, 4, true, 300),
    };
    const QHash<QString, QString> names = {{u"p1"_s, u"Inbox"_s}, {u"p2"_s, u"Website"_s}};
    // a and e are each hit twice, and "gone" has no record. Hit order differs from record order,
    // so the result cannot just copy either one.
    const QList<DialogSearchResult> hits = {
        hit(u"d1"_s, u"e"_s), hit(u"d2"_s, u"a"_s), hit(u"d3"_s, u"gone"_s),
        hit(u"d4"_s, u"b"_s), hit(u"d5"_s, u"a"_s), hit(u"d6"_s, u"d"_s),
        hit(u"d7"_s, u"c"_s), hit(u"d8"_s, u"w"_s), hit(u"d9"_s, u"e"_s),
    };

    // The task ids of the sidebar's result entries, first appearance first.
    QStringList sidebarOrder(const SearchResultsSettings& settings,
                             const ConversationStatusFilter& filter) const
    {
        // Summaries are built through conversationSummaryOf, as the notepad builds them.
        // QHash::value gives an empty QString for a project it does not know.
        std::vector<ConversationSummary> summaries;
        for (const ConversationListOrderRecord& record : records)
            summaries.push_back(conversationSummaryOf(record, names.value(record.projectId)));
        const SearchResultsContent content =
            SearchResultsContent::resolve(settings, filter, hits, {}, summaries);
        QStringList ids;
        for (const WorkspaceSearchResultsEntry& entry : content.entries) {
            // Only dialog entries name a task. Any other alternative of the entry variant is
            // passed over.
            if (const auto* dialog = std::get_if<WorkspaceSearchResultsDialogEntry>(&entry)) {
                const QString& id = content.resultOf(*dialog).conversationId;
                // A task hit twice yields two dialog entries, so only its first one sets its
                // place.
                if (!ids.contains(id))
                    ids.append(id);
            }
        }
        return ids;
    }
};

// Each case sets the same grouping, separator and filter choices on both sides. The notepad takes
// grouping from the quick-action view state and gets the separator flags as separate arguments.
TEST_F(NotepadSearchOrderTest, TheSameSettingsGiveTheSidebarsOrder)
{
    struct Case
    {
        bool statusGrouping;
        bool priorityGrouping;
        bool statusSeparators;
        bool prioritySeparators;
        ConversationStatusFilter filter;
    };
    const ConversationStatusFilter openOnly =
        ConversationStatusFilter::selected(QStringList{u"OPEN"_s});
    // In order: no grouping, status grouping only, priority grouping only, both groupings, both
    // groupings without separators, and status grouping with only OPEN tasks let through.
    const Case cases[] = {
        {false, false, true, true, ConversationStatusFilter::all()},
        {true, false, true, true, ConversationStatusFilter::all()},
        {false, true, true, true, ConversationStatusFilter::all()},
        {true, true, true, true, ConversationStatusFilter::all()},
        {true, true, false, false, ConversationStatusFilter::all()},
        {true, false, true, true, openOnly},
    };
    for (const Case& c : cases) {
        WorkspaceSidebarQuickActionModeViewState settings;
        settings.isStatusGroupingEnabled = c.statusGrouping;
        settings.isPriorityGroupingEnabled = c.priorityGrouping;
        // The aggregate's fields run records, project names, hits, status filter, view state,
        // status separators, priority separators.
        const QStringList notepad = notepadOrderedSearchConversationIds(
            {records, names, hits, c.filter, settings, c.statusSeparators, c.prioritySeparators});
        SearchResultsSettings sidebar;
        sidebar.isStatusGroupingEnabled = c.statusGrouping;
        sidebar.isPriorityGroupingEnabled = c.priorityGrouping;
        sidebar.showStatusSeparators = c.statusSeparators;
        sidebar.showPrioritySeparators = c.prioritySeparators;
        // The streamed flags identify the failing case in the test output.
        EXPECT_EQ(notepad, sidebarOrder(sidebar, c.filter))
            << c.statusGrouping << c.priorityGrouping << c.statusSeparators;
        // The "gone" hit has no record, so it must never reach the notepad's list.
        EXPECT_FALSE(notepad.contains(u"gone"_s));
        // The list and its set have the same size only if no id repeats.
        EXPECT_EQ(notepad.size(), QSet<QString>(notepad.begin(), notepad.end()).size());
    }
}

// The hit tasks are e, a, b, d, c and w. The pinned tasks c (100) and e (300) go first, latest
// first, giving e, c. The rest follow by activity: b 900, w 800, d 700, a 500.
TEST_F(NotepadSearchOrderTest, WithoutGroupingPinnedTasksComeFirstThenTheLatest)
{
    const QStringList order = notepadOrderedSearchConversationIds(
        {records, names, hits, ConversationStatusFilter::all(), {}, true, true});
    EXPECT_EQ(order, (QStringList{u"e"_s, u"c"_s, u"b"_s, u"w"_s, u"d"_s, u"a"_s}));
}

// records[4] is task "w" in p2. A project missing from the names gives an empty projectName
// instead of a failure.
TEST_F(NotepadSearchOrderTest, TheSummaryCarriesTheProjectNameAndTheTitleAsRawTitle)
{
    const ConversationSummary known = conversationSummaryOf(records[4], names.value(u"p2"_s));
    EXPECT_EQ(known.projectName, u"Website"_s);
    EXPECT_EQ(known.rawTitle, u"Task w"_s);
    EXPECT_EQ(conversationSummaryOf(records[4], names.value(u"missing"_s)).projectName, QString());
}

} // namespace
} // namespace vellora
