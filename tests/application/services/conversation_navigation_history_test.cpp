#include "application/services/conversation_navigation_history.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

struct NavigationCase
{
    const char* name;
    QStringList registered;
    QStringList entries;
    int index;
};

class ConversationNavigationHistoryTest : public testing::TestWithParam<NavigationCase>
{};

TEST_P(ConversationNavigationHistoryTest, RegisteringMovesOrAppendsLikeABrowserHistory)
{
    ConversationNavigationHistory history;
    for (const QString& id : GetParam().registered)
        history.registerSelection(id);
    EXPECT_EQ(history.entries(), GetParam().entries);
    EXPECT_EQ(history.index(), GetParam().index);
}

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

} // namespace
} // namespace vellora
