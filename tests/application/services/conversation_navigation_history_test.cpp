/*
 * Tests ConversationNavigationHistory, a browser-like list of conversation ids with a current
 * index. A run of registerSelection calls must leave the expected entries and index, and clear
 * must reset both. neighbour must step from the current index in the given direction, passing over
 * ids the predicate rejects and removing them from the list. The neighbour cases first build A B C
 * D E, then reselect D and C so that C is current with entries on both sides.
 */
#include "application/services/conversation_navigation_history.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

// One run of selections and the history it must leave; an index of -1 means no entry is current,
// as in the Empty case.
struct NavigationCase
{
    const char* name;
    QStringList registered;
    QStringList entries;
    int index;
};

class ConversationNavigationHistoryTest : public testing::TestWithParam<NavigationCase>
{};

// An id already listed moves the index onto it without changing the list: A B C B stays three
// entries at index 1. A new id after moving back drops everything past the index, so A B C B D
// ends as A B D.
TEST_P(ConversationNavigationHistoryTest, RegisteringMovesOrAppendsLikeABrowserHistory)
{
    ConversationNavigationHistory history;
    for (const QString& id : GetParam().registered)
        history.registerSelection(id);
    EXPECT_EQ(history.entries(), GetParam().entries);
    EXPECT_EQ(history.index(), GetParam().index);
}

// The name field becomes the test name suffix, so each must be a valid identifier and unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversationNavigationHistoryTest,
    testing::Values(
        NavigationCase{"Appends", {"A", "B", "C"}, {"A", "B", "C"}, 2},
        NavigationCase{"BackThenForward", {"A", "B", "C", "B", "C"}, {"A", "B", "C"}, 2},
        NavigationCase{"BackOneStep", {"A", "B", "C", "B"}, {"A", "B", "C"}, 1},
        NavigationCase{"NewEntryCutsTheForwardPart", {"A", "B", "C", "B", "D"}, {"A", "B", "D"}, 2},
        NavigationCase{"SameTwiceKeepsOne", {"A", "A"}, {"A"}, 0},
        NavigationCase{"PreviousEntryMovesBack", {"A", "B", "A"}, {"A", "B"}, 0},
        NavigationCase{"EmptyIdIsIgnored", {"", "A", ""}, {"A"}, 0},
        NavigationCase{"Empty", {}, {}, -1}),
    [](const testing::TestParamInfo<NavigationCase>& param) { return param.param.name; });

// clear must drop the entries as well as the index, or registering A again would find the old A
// and B still listed.
TEST(ConversationNavigationHistoryClearTest, ClearStartsOver)
{
    ConversationNavigationHistory history;
    history.registerSelection(QStringLiteral("A"));
    history.registerSelection(QStringLiteral("B"));
    history.clear();
    EXPECT_EQ(history.index(), -1);
    history.registerSelection(QStringLiteral("A"));
    EXPECT_EQ(history.entries(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(history.index(), 0);
}

// step is passed to neighbour as the direction, -1 back and 1 forward; deleted lists the ids the
// predicate rejects.
struct NeighbourCase
{
    const char* name;
    int step;
    QStringList deleted;
    std::optional<QString> found;
    QStringList entriesAfter;
    int indexAfter;
};

class ConversationNavigationNeighbourTest : public testing::TestWithParam<NeighbourCase>
{};

// History A B C D E with C current; deleted tasks are passed over and forgotten.
TEST_P(ConversationNavigationNeighbourTest, SkipsAndDropsDeletedTasks)
{
    ConversationNavigationHistory history;
    for (const char* id : {"A", "B", "C", "D", "E"})
        history.registerSelection(QString::fromLatin1(id));
    ASSERT_EQ(history.entries(), (QStringList{"A", "B", "C", "D", "E"}));
    // Reselecting listed ids only moves the index, so D and E stay ahead of C.
    history.registerSelection(QStringLiteral("D"));
    history.registerSelection(QStringLiteral("C"));
    ASSERT_EQ(history.index(), 2);

    const NeighbourCase& c = GetParam();
    const auto found =
        history.neighbour(c.step, [&c](const QString& id) { return !c.deleted.contains(id); });
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(history.entries(), c.entriesAfter);
    EXPECT_EQ(history.index(), c.indexAfter);
    // The found id is still listed, so registering it must leave the entries unchanged.
    if (found) {
        // Selecting what was found moves the position onto it.
        history.registerSelection(*found);
        EXPECT_EQ(history.entries().at(history.index()), *found);
        EXPECT_EQ(history.entries(), c.entriesAfter);
    }
}

// Removing entries behind the index shifts it: in BackOverADeletedTask, B goes and C's index drops
// from 2 to 1. Entries removed ahead leave it at 2, as in ForwardAllDeleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversationNavigationNeighbourTest,
    testing::Values(
        NeighbourCase{"BackNothingDeleted", -1, {}, "B", {"A", "B", "C", "D", "E"}, 2},
        NeighbourCase{"BackOverADeletedTask", -1, {"B"}, "A", {"A", "C", "D", "E"}, 1},
        NeighbourCase{"BackAllDeleted", -1, {"A", "B"}, std::nullopt, {"C", "D", "E"}, 0},
        NeighbourCase{"ForwardOverADeletedTask", 1, {"D"}, "E", {"A", "B", "C", "E"}, 2},
        NeighbourCase{"ForwardAllDeleted", 1, {"D", "E"}, std::nullopt, {"A", "B", "C"}, 2}),
    [](const testing::TestParamInfo<NeighbourCase>& param) { return param.param.name; });

// With no current entry there is nothing to step from in either direction.
TEST(ConversationNavigationNeighbourEmptyTest, AnEmptyHistoryHasNoNeighbour)
{
    ConversationNavigationHistory history;
    EXPECT_EQ(history.neighbour(-1, [](const QString&) { return true; }), std::nullopt);
    EXPECT_EQ(history.neighbour(1, [](const QString&) { return true; }), std::nullopt);
}

} // namespace
} // namespace vellora
