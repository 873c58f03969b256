/*
 * Widget tests for the workspace's empty conversation state and the shared Panel. The empty state
 * shows a badge, title and message chosen by its variant. It lays out a centred column inside its
 * geometry and adds shortcut hints only for the no-selection variant. Each empty state that is
 * laid out is themed first with the same catalog theme. The panel test checks the padding around
 * its child and the shadow sibling that follows the panel's geometry, visibility and lifetime.
 */
#include "presentation/shortcuts/workspace_shortcut_guide_row.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/panel.h"
#include "presentation/widgets/workspace_conversation_empty_state.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Variant = WorkspaceConversationEmptyStateVariant;

// One fixed catalog theme, so the texts and sizes checked below do not depend on which theme is
// active.
const AppThemeData& emptyStateTheme()
{
    return AppThemeCatalog::of(AppThemeId::lumen).theme;
}

TEST(WorkspaceConversationEmptyStateTest, EachVariantSaysWhatThePaneIsWaitingFor)
{
    struct Case
    {
        Variant variant;
        QString badge;
        QString title;
        QString message;
    };
    const Case cases[] = {
        {Variant::noSelection, u"Workspace"_s, u"Select a task"_s,
         u"Choose a task from the sidebar or create a new one to start drafting"_s},
        {Variant::emptyConversation, u"No prompts yet"_s, u"A clear space for your next prompt"_s,
         u"Sketch an idea, frame a task, or begin a new line of thinking whenever you are ready."_s},
    };
    for (const Case& c : cases) {
        // Each variant is built fresh and themed before its texts are read.
        WorkspaceConversationEmptyState state(c.variant);
        state.setTheme(emptyStateTheme());
        EXPECT_EQ(state.badgeLabel(), c.badge);
        EXPECT_EQ(state.title(), c.title);
        EXPECT_EQ(state.message(), c.message);
    }
    // Switching the variant of a shown state changes every text.
    WorkspaceConversationEmptyState state(Variant::noSelection);
    state.setVariant(Variant::emptyConversation);
    EXPECT_EQ(state.title(), cases[1].title);
    EXPECT_EQ(state.badgeLabel(), cases[1].badge);
}

TEST(WorkspaceConversationEmptyStateTest, NoHeightShowsNothingAndAShortPaneClipsTheColumn)
{
    QWidget pane;
    auto* state = new WorkspaceConversationEmptyState(Variant::emptyConversation, &pane);
    state->setTheme(emptyStateTheme());
    pane.show();

    // A zero height hides the content rather than laying out a column with no room.
    state->setGeometry(0, 0, 600, 0);
    EXPECT_FALSE(state->isContentShown());

    state->setGeometry(0, 0, 600, 500);
    EXPECT_TRUE(state->isContentShown());
    // Takes the state's first direct child widget as the column.
    const QWidget* column = state->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(column, nullptr);
    EXPECT_LE(column->width(), WorkspaceConversationEmptyState::maxColumnWidth);
    // At a width of 600 the column is centred horizontally: x = (600 − column width) / 2.
    EXPECT_EQ(column->x(), (600 - column->width()) / 2);
    // Centred while it fits.
    EXPECT_NEAR(column->y() + column->height() / 2.0, 250, 1);

    // Shorter than its column: drawn from the top and cut by the state's edge, never moved up.
    state->setGeometry(0, 0, 600, 40);
    EXPECT_TRUE(state->isContentShown());
    // At 40 px the column keeps its own height and stays at y = 0, so its lower part falls outside
    // the state.
    EXPECT_EQ(column->y(), 0);
    EXPECT_GT(column->height(), 40);
}

TEST(WorkspaceConversationEmptyStateTest, ShortcutHintsShowOnlyWithoutASelection)
{
    WorkspaceConversationEmptyState state(Variant::noSelection);
    state.setTheme(emptyStateTheme());
    state.resize(600, 500);
    state.show();
    const WorkspaceShortcutGuideGroup* hints = state.shortcutHints();
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->isVisibleTo(&state));
    // The size hint is taken while the hints are visible, for comparison once they are hidden.
    const QSize withHints = state.sizeHint();

    state.setVariant(Variant::emptyConversation);
    EXPECT_FALSE(hints->isVisibleTo(&state));
    // The hints sit 18 px under the message and leave no space behind when not shown.
    EXPECT_EQ(withHints.height() - state.sizeHint().height(),
              18 + hints->heightForWidth(withHints.width()));

    state.setVariant(Variant::noSelection);
    EXPECT_TRUE(hints->isVisibleTo(&state));
    // Switching back restores exactly the first size hint, so hiding and showing the hints leaves
    // no residue.
    EXPECT_EQ(state.sizeHint(), withHints);
}

TEST(PanelTest, TheChildSitsInsideThePaddingAndTheShadowOutsideThePanel)
{
    QWidget window;
    window.resize(400, 300);
    auto* child = new QWidget;
    // Padding of 10 on every side of the child.
    auto* panel = new Panel(child, QMargins(10, 10, 10, 10), &window);
    panel->setTheme(emptyStateTheme());
    panel->setGeometry(40, 40, 200, 100);
    window.show();

    // 200 × 100 minus 10 on each side leaves the child at (10, 10) with a size of 180 × 80.
    EXPECT_EQ(child->geometry(), QRect(10, 10, 180, 80));
    EXPECT_EQ(panel->size(), QSize(200, 100));
    // The shadow is drawn by a sibling just under the panel, reaching beyond its box.
    const QList<QWidget*> siblings = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The window's only direct children are the panel and its shadow, so whichever one is not the
    // panel is the shadow.
    ASSERT_EQ(siblings.size(), 2);
    QWidget* shadow = siblings.first() == panel ? siblings.last() : siblings.first();
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_TRUE(shadow->geometry().contains(panel->geometry()));
    EXPECT_GT(shadow->geometry().bottom(), panel->geometry().bottom());
    // Stacked under the panel (children run from the bottom up), and clicks pass through it.
    EXPECT_LT(window.children().indexOf(shadow), window.children().indexOf(panel));
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));

    // It follows the panel and goes with it.
    panel->move(60, 70);
    EXPECT_TRUE(shadow->geometry().contains(panel->geometry()));
    panel->hide();
    EXPECT_FALSE(shadow->isVisible());
    // Deleting the panel removes the shadow too, leaving the window with no direct children.
    delete panel;
    EXPECT_TRUE(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

} // namespace
} // namespace vellora
