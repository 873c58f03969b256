/*
 * Checks the pane's plain state pieces with no widgets or database: the composer's size
 * transitions and default height, the scope records built from a shown task for quick search and
 * highlighting, the fallback for a blank title, and that every record kind maps to one
 * conversation view model. Each test builds its values directly and compares whole values by
 * equality, so a new field that is left out of equality would pass unnoticed.
 */
#include "presentation/screens/workspace_pane/composer_size_state.h"
#include "presentation/screens/workspace_pane/conversation_view_model.h"
#include "presentation/screens/workspace_pane/workspace_pane_scopes.h"

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_summary.h"
#include "domain/models/rows/conversation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Walks one ComposerSizeState through every operation and checks the whole triple of isExpanded,
// isInputMinimized and body height after each step: expanding and minimizing exclude each other,
// and a reset gives back the default value.
TEST(ComposerSizeStateTest, OperationsFollowTheirTable)
{
    ComposerSizeState state;
    state.toggleExpanded();
    EXPECT_EQ(state, (ComposerSizeState{true, false, std::nullopt}));
    state.toggleInputMinimized();
    EXPECT_EQ(state, (ComposerSizeState{false, true, std::nullopt}));
    state.toggleExpanded(); // leaves the minimized bar and fills the pane
    EXPECT_EQ(state, (ComposerSizeState{true, false, std::nullopt}));
    // A resize result clears expansion, and its height of 260 becomes the override that the later
    // steps keep.
    state.applyResize({.minimize = false, .bodyHeight = 260});
    EXPECT_EQ(state, (ComposerSizeState{false, false, 260}));
    // A minimizing result with no height leaves the stored 260 in place and only sets the
    // minimized flag.
    state.applyResize({.minimize = true, .bodyHeight = std::nullopt});
    EXPECT_EQ(state, (ComposerSizeState{false, true, 260})) << "a result without height keeps it";
    state.restoreToNormalSizeIfMinimized();
    EXPECT_EQ(state, (ComposerSizeState{false, false, 260}));
    // Expanded but not minimized, so the restore below must leave the state as it is.
    state.toggleExpanded();
    state.restoreToNormalSizeIfMinimized();
    EXPECT_TRUE(state.isExpanded) << "only a minimized composer is restored";
    state.resetToDefaultSize();
    EXPECT_EQ(state, ComposerSizeState{});
}

// The three pane heights fall below, inside and above the bounds: 100 is raised to the floor of
// 140, 2000 is held to the ceiling of 420, and 600 yields its share of 270 with no bound applied.
TEST(ComposerSizeStateTest, DefaultBodyHeightIsAShareOfThePaneWithinBounds)
{
    EXPECT_DOUBLE_EQ(ComposerSizeState::defaultBodyHeight(100), 140);
    EXPECT_DOUBLE_EQ(ComposerSizeState::defaultBodyHeight(600), 270);
    EXPECT_DOUBLE_EQ(ComposerSizeState::defaultBodyHeight(2000), 420);
}

// Two prompts feed the scopes, one with a draft and one with only saved text. The quick-search
// scope takes only the prompts listed in quickSearchPrompts, while the highlight scope takes every
// prompt with the text it shows, which is the saved text for the prompt that has no draft.
TEST(WorkspacePaneScopesTest, ScopesCarryWhatThePaneShows)
{
    std::vector<DialogListItem> prompts(2);
    prompts[0].dialog.id = u"a"_s;
    prompts[0].dialog.draftText = u"draft"_s;
    prompts[1].dialog.id = u"b"_s;
    prompts[1].latestSavedText = u"saved"_s;
    const std::vector<DialogQuickSearchScopeItem> found = {{u"a"_s, u"draft"_s}};
    // prompts and quickSearchPrompts are raw pointers to the vectors above, so those vectors must
    // outlive every scope call made from this value.
    WorkspacePaneShownTask shown{.conversationId = u"t"_s,
                                 .title = u"Title"_s,
                                 .notes = u"notes"_s,
                                 .prompts = &prompts,
                                 .quickSearchPrompts = &found,
                                 .composerText = u"typing"_s,
                                 .includesComposer = true};
    const WorkspaceQuickSearchWorkspaceScope quick = quickSearchScopeOf(shown);
    EXPECT_EQ(quick.quickSearchDialogs.size(), 1);
    EXPECT_EQ(quick.composerText, u"typing"_s);
    const WorkspaceSearchHighlightWorkspaceScope highlight = searchHighlightScopeOf(shown);
    ASSERT_EQ(highlight.dialogs.size(), 2);
    EXPECT_EQ(highlight.dialogs.at(1).text, u"saved"_s);
    EXPECT_EQ(highlight.notes, u"notes"_s);
    // A null quick-search list yields no quick-search dialogs instead of failing.
    shown.quickSearchPrompts = nullptr;
    EXPECT_TRUE(quickSearchScopeOf(shown).quickSearchDialogs.isEmpty());
    // A default shown task gives default scopes, the same values the pane reports when no task is
    // open.
    EXPECT_EQ(quickSearchScopeOf(WorkspacePaneShownTask{}), WorkspaceQuickSearchWorkspaceScope{});
    EXPECT_EQ(searchHighlightScopeOf(WorkspacePaneShownTask{}),
              WorkspaceSearchHighlightWorkspaceScope{});
}

// Only a missing or whitespace-only title falls back; a title with text is returned untouched,
// spaces around it included.
TEST(WorkspacePaneScopesTest, BlankTitlesReadUntitledTask)
{
    EXPECT_EQ(paneTitleOf(std::nullopt), u"Untitled task"_s);
    EXPECT_EQ(paneTitleOf(u"   "_s), u"Untitled task"_s);
    EXPECT_EQ(paneTitleOf(u" Plan "_s), u" Plan "_s);
}

// Checks each factory against one expected model. The two list records are filled by one generic
// lambda because they share field names; the Conversation row is filled by hand because it has no
// derivedTitle.
TEST(ConversationViewModelTest, EveryKindOfTaskRecordGivesTheSameModel)
{
    const ConversationViewModel expected{.id = u"t"_s,
                                         .projectId = u"p"_s,
                                         .status = u"DONE"_s,
                                         .title = u"Untitled task"_s,
                                         .taskNotes = QString(),
                                         .lastActivityAt = 42,
                                         .isPinned = true,
                                         .priority = 2,
                                         .dialogCount = 5};
    // The two list records carry the same fields under the same names.
    const auto listRecord = []<typename Record>(Record record) {
        record.id = u"t"_s;
        record.projectId = u"p"_s;
        record.status = u"DONE"_s;
        record.derivedTitle = u"Untitled task"_s;
        record.lastActivityAt = 42;
        record.pinned = true;
        record.priority = 2;
        record.dialogCount = 5;
        return record;
    };
    // derivedTitle is set to the fallback text, so the list records give the same title as a row
    // that has no title.
    EXPECT_EQ(ConversationViewModel::fromSummary(listRecord(ConversationSummary{})), expected);
    EXPECT_EQ(ConversationViewModel::fromListOrderRecord(listRecord(ConversationListOrderRecord{})),
              expected);

    Conversation row;
    row.id = u"t"_s;
    row.projectId = u"p"_s;
    row.status = u"DONE"_s;
    row.lastActivityAt = 42;
    row.pinned = true;
    row.priority = 2;
    row.dialogCount = 5;
    EXPECT_EQ(ConversationViewModel::fromConversation(row), expected)
        << "no title and no notes read as Untitled task and empty notes";
    // Once title and notes are set, fromConversation passes both through unchanged.
    row.title = u"Plan"_s;
    row.taskNotes = u"n"_s;
    EXPECT_EQ(ConversationViewModel::fromConversation(row).title, u"Plan"_s);
    EXPECT_EQ(ConversationViewModel::fromConversation(row).taskNotes, u"n"_s);
}

} // namespace
} // namespace vellora
