/*
 * Checks two things. First, the sidebar quick-search scope is built from the conversation list:
 * cards follow list order, and entries without a cached card are left out. Second, the reporter
 * gathers the scopes reported within one frame and hands over only the last of them once posted
 * events are delivered. Its receiver is skipped only when a frame repeats what was last handed
 * over, or what `assumeReported` recorded.
 */
#include "presentation/screens/workspace_sidebar/sidebar_quick_search_scope.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Only id, title and preview vary between cards; the second field is the same "p" for all of them.
ConversationSidebarScopeCard card(const QString& id, const QString& title, const QString& preview)
{
    return {id, u"p"_s, title, preview};
}

TEST(SidebarQuickSearchScope, CardsFollowTheListAndShowPreviewsOnlyWithDescriptions)
{
    // The pinned entry has no status, and the separator carries no conversation id. "uncached" has
    // no card below, so it cannot appear in the scope.
    const ConversationListEntries entries{
        ConversationIdListEntry{u"pinned"_s, std::nullopt},
        ConversationStatusSeparatorEntry{u"OPEN"_s, 2, false},
        ConversationIdListEntry{u"b"_s, u"OPEN"_s},
        ConversationIdListEntry{u"uncached"_s, u"OPEN"_s},
        ConversationIdListEntry{u"a"_s, u"OPEN"_s},
    };
    // The database's order differs from the list's.
    const QHash<QString, ConversationSidebarScopeCard> cards{
        {u"a"_s, card(u"a"_s, u"Alpha"_s, u"  first\n\nwords  "_s)},
        {u"b"_s, card(u"b"_s, u"Beta"_s, QString())},
        {u"pinned"_s, card(u"pinned"_s, u"Pinned"_s, u"kept"_s)},
        {u"hidden"_s, card(u"hidden"_s, u"Collapsed away"_s, QString())},
    };

    // List order is pinned, b, a. "hidden" is missing because the list never names it. The preview
    // "  first\n\nwords  " comes out trimmed, with its inner whitespace run collapsed to one
    // space: "first words".
    const QList<WorkspaceQuickSearchConversationCardScope> withDescriptions{
        {u"pinned"_s, u"Pinned"_s, u"kept"_s},
        {u"b"_s, u"Beta"_s, QString()},
        {u"a"_s, u"Alpha"_s, u"first words"_s}};
    EXPECT_EQ(sidebarQuickSearchCardScope(entries, cards, true).cards, withDescriptions);

    const WorkspaceQuickSearchSidebarScope plain =
        sidebarQuickSearchCardScope(entries, cards, false);
    ASSERT_EQ(plain.cards.size(), 3);
    for (const auto& shown : plain.cards)
        EXPECT_TRUE(shown.preview.isEmpty()) << shown.conversationId.toStdString();
    // Without descriptions, the three cards keep their list order but lose every preview, and the
    // scope carries no result entries.
    EXPECT_TRUE(plain.resultEntries.isEmpty());
}

class SidebarQuickSearchScopeReporterTest : public ::testing::Test
{
protected:
    // The reporter hands over only when posted events are delivered, so this call marks the end of
    // a frame.
    static void endFrame() { QCoreApplication::sendPostedEvents(); }

    // One card with id "a" and the given title, no preview, and no result entries; scopes
    // differing only in title compare unequal.
    static WorkspaceQuickSearchSidebarScope scopeOf(const QString& title)
    {
        return {{{u"a"_s, title, QString()}}, {}};
    }

    QList<WorkspaceQuickSearchSidebarScope> handedOver;
    // Records each handover in order, so tests can count them and compare the last.
    SidebarQuickSearchScopeReporter reporter{[this](const WorkspaceQuickSearchSidebarScope& scope) {
        handedOver.append(scope);
    }};
};

TEST_F(SidebarQuickSearchScopeReporterTest, ABurstWithinOneFrameHandsOverOnlyTheLastScope)
{
    for (int change = 1; change <= 5; ++change)
        reporter.report(scopeOf(u"Title %1"_s.arg(change)));
    EXPECT_TRUE(handedOver.isEmpty()) << "nothing before the frame ends";

    endFrame();

    // Five reports in one frame become a single handover of the fifth.
    EXPECT_EQ(handedOver, QList{scopeOf(u"Title 5"_s)});
}

TEST_F(SidebarQuickSearchScopeReporterTest, TheEmptyScopeGoesOutOnceThenOnlyChanges)
{
    reporter.report({});
    endFrame();
    reporter.report({});
    endFrame();
    // The first empty scope is handed over even though it is the default value. The identical
    // second report is not.
    EXPECT_EQ(handedOver, QList{WorkspaceQuickSearchSidebarScope()});

    // A change and its undo within one frame leave the receiver as it was.
    reporter.report(scopeOf(u"A"_s));
    reporter.report({});
    endFrame();
    // The A-then-empty burst still produces one handover, of the empty scope, so the receiver ends
    // where it was.
    EXPECT_EQ(handedOver.size(), 2);
    EXPECT_EQ(handedOver.last(), WorkspaceQuickSearchSidebarScope());
}

TEST_F(SidebarQuickSearchScopeReporterTest, AScopeClearedElsewhereIsNotHandedOverAgain)
{
    reporter.report(scopeOf(u"A"_s));
    endFrame();
    // Marks the empty scope as already held by the receiver, without handing it over. The empty
    // report that follows is then skipped, and A counts as a change again.
    reporter.assumeReported({});

    reporter.report({});
    endFrame();
    reporter.report(scopeOf(u"A"_s));
    endFrame();

    // A goes out twice, with no empty scope between the two handovers.
    EXPECT_EQ(handedOver, (QList{scopeOf(u"A"_s), scopeOf(u"A"_s)}));
}

} // namespace
} // namespace vellora
