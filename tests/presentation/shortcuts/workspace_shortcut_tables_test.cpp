/*
 * Checks each shortcut table builder against a hand-written table of expected bindings, row by row
 * in builder order: the id, the key chords, the action that invoking the binding reaches, the
 * guide metadata and the predicates that gate the binding. The fixture builds every callback
 * record through the recorder helpers. Each action then logs its name to the recorder, and each
 * predicate answers from a flag the test can flip by name. expectTable invokes each binding and
 * reads back the log. expectPredicatesGate flips one predicate at a time and compares the disabled
 * ids and guide-hidden ids with the table's enabledBy and guideVisibleBy columns. A last test
 * blanks one record field at a time and expects every builder that takes the record to throw
 * std::invalid_argument.
 */
#include "shortcut_callback_recorder.h"

#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;

// Bit flags meant to be combined with |; for example WithAlt | WithShift is 3, which sets both alt
// and shift in ctrlOrMeta.
enum ExtraModifiers
{
    NoExtra = 0,
    WithShift = 1,
    WithAlt = 2,
};

// The chord with Control, then with Meta, as every table binding but one names its keys.
QList<KeyCombination> ctrlOrMeta(Qt::Key key, int extra = NoExtra)
{
    // extra is read as a bit set, so a value of 3 gives shift and alt both true, and NoExtra gives
    // a plain Control chord and a plain Meta chord.
    const bool shift = extra & WithShift;
    const bool alt = extra & WithAlt;
    // The Control chord comes first. expectTable compares the whole list in order, and disabledIds
    // presses only a binding's first activator.
    return {{.trigger = key, .control = true, .shift = shift, .alt = alt},
            {.trigger = key, .shift = shift, .alt = alt, .meta = true}};
}

// One expected binding. Rows sit in the same order as the builder's output, and the trailing
// fields have defaults, so most rows give only six values.
struct ExpectedBinding
{
    const char* id;
    QList<KeyCombination> keys;
    // The one name the recorder must log when the binding is invoked.
    const char* action;
    // The predicate whose flip disables the binding; null: always enabled.
    const char* enabledBy;
    // Null: no guide metadata.
    const char* section;
    // Guide label; it is read only when section is set.
    const char* label;
    // Null: the binding's own id.
    const char* guideId = nullptr;
    // The predicate that hides it from the guide; null: listed whenever it has metadata.
    const char* guideVisibleBy = nullptr;
    // Matches Backspace whatever modifiers are held.
    bool anyBackspace = false;
};

// The predicates of the task-level (C) and the prompt-level (P) bindings.
const char* const C = "canUseConversationShortcuts";
const char* const P = "canUsePromptShortcuts";

// Both global bindings also carry their own guide predicate, so each one can leave the guide
// without being disabled.
const ExpectedBinding globalTable[] = {
    {"global.toggleNotepadMode", ctrlOrMeta(Qt::Key_A, WithShift), "toggleNotepadMode",
     "canToggleNotepadMode", "Modes", "Notepad mode", nullptr, "isNotepadModeGuideVisible"},
    {"global.toggleNotepadTaskBarPlacement", ctrlOrMeta(Qt::Key_A, WithAlt | WithShift),
     "toggleTaskBarPlacement", "canToggleTaskBarPlacement", "Modes", "Move task bar left / top",
     nullptr, "isTaskBarPlacementGuideVisible"},
};

// Rows whose enabledBy is null must stay enabled under every flip. The mobile back row is the only
// one here where a single predicate both disables the binding and hides it from the guide.
const ExpectedBinding mainViewTable[] = {
    {"main.quickSearch", ctrlOrMeta(Qt::Key_F), "openQuickSearch", nullptr, "Search & Views",
     "Quick search"},
    {"main.navigatePreviousConversation", ctrlOrMeta(Qt::Key_Left, WithAlt),
     "navigateToPreviousConversation", nullptr, "List & Filters", "Previous task"},
    {"main.navigateNextConversation", ctrlOrMeta(Qt::Key_Right, WithAlt),
     "navigateToNextConversation", nullptr, "List & Filters", "Next task"},
    {"main.newTask", ctrlOrMeta(Qt::Key_N), "openNewTask", nullptr, "List & Filters", "New task"},
    {"main.projectMenu", ctrlOrMeta(Qt::Key_P), "toggleProjectMenu", nullptr, "List & Filters",
     "Project menu"},
    {"main.pinConversation", ctrlOrMeta(Qt::Key_B, WithShift), "togglePinConversation", C, "Task",
     "Pin task"},
    {"main.previousProject", ctrlOrMeta(Qt::Key_P, WithShift), "selectPreviousProject", nullptr,
     "List & Filters", "Previous project"},
    {"main.focusSidebarSearch", ctrlOrMeta(Qt::Key_L), "focusTaskSearch", nullptr, "Search & Views",
     "Sidebar search"},
    {"main.toggleDesktopLeftPane", ctrlOrMeta(Qt::Key_Minus, WithAlt),
     "toggleDesktopLeftPaneCollapsed", "canToggleDesktopLeftPane", "Search & Views",
     "Toggle left pane"},
    {"main.mobileBackToConversationList", ctrlOrMeta(Qt::Key_Backspace, WithAlt),
     "returnToMobileConversationList", "canUseMobileBackShortcut", "Search & Views",
     "Back to task list", nullptr, "canUseMobileBackShortcut"},
    {"main.openNavigationDrawer", ctrlOrMeta(Qt::Key_U), "openNavigationDrawer", nullptr,
     "Search & Views", "Menu"},
    {"main.openTagSearch", ctrlOrMeta(Qt::Key_T, WithShift), "openTagSearch", nullptr,
     "Search & Views", "Tag search"},
    {"main.selectConversationBelow", ctrlOrMeta(Qt::Key_Down, WithAlt | WithShift),
     "selectConversationBelow", nullptr, "List & Filters", "Next task in list"},
    {"main.selectConversationAbove", ctrlOrMeta(Qt::Key_Up, WithAlt | WithShift),
     "selectConversationAbove", nullptr, "List & Filters", "Previous task in list"},
    {"main.openStatusFilterMenu", ctrlOrMeta(Qt::Key_1), "openStatusFilterMenu", nullptr,
     "List & Filters", "Status filter"},
    {"main.toggleStatusGrouping", ctrlOrMeta(Qt::Key_2), "toggleStatusGrouping", nullptr,
     "List & Filters", "Status groups"},
    {"main.togglePriorityGrouping", ctrlOrMeta(Qt::Key_3), "togglePriorityGrouping", nullptr,
     "List & Filters", "Priority groups"},
    {"main.togglePriorityNumbers", ctrlOrMeta(Qt::Key_4), "togglePriorityNumbers", nullptr,
     "List & Filters", "Priority numbers"},
    {"main.openKanbanBoard", ctrlOrMeta(Qt::Key_5), "openKanbanBoard", nullptr, "Search & Views",
     "Kanban board"},
    {"main.copyInitialSnippets", ctrlOrMeta(Qt::Key_6), "copyInitialSnippets", nullptr,
     "List & Filters", "Copy initial snippets"},
    {"main.openThemeMenu", ctrlOrMeta(Qt::Key_0, WithShift), "openThemeMenu", nullptr,
     "Search & Views", "Theme menu"},
    {"main.openBackgroundImageMenu", ctrlOrMeta(Qt::Key_9, WithShift), "openBackgroundImageMenu",
     nullptr, "Search & Views", "Background menu"},
    {"main.toggleComposerExpanded", ctrlOrMeta(Qt::Key_W), "toggleComposerExpanded", C, "Task",
     "Expand composer"},
    {"main.toggleComposerMinimized", ctrlOrMeta(Qt::Key_W, WithShift), "toggleComposerMinimized", C,
     "Task", "Minimize composer"},
    {"main.startNewPrompt", ctrlOrMeta(Qt::Key_N, WithShift), "startNewPrompt", C, "Task",
     "New prompt"},
    {"main.openConversationContextMenu", ctrlOrMeta(Qt::Key_O), "openConversationContextMenu", C,
     "Task", "Task menu"},
    {"main.renameConversation", ctrlOrMeta(Qt::Key_R), "renameConversation", C, "Task",
     "Rename task"},
    {"main.openMarkAllPromptsOrChangeStatusMenu", ctrlOrMeta(Qt::Key_K),
     "openMarkAllPromptsOrChangeStatusMenu", C, "Task", "Mark prompts / status"},
    {"main.openChangeStatusMenu", ctrlOrMeta(Qt::Key_K, WithShift), "openChangeStatusMenu", C,
     "Task", "Change task status"},
    {"main.openPriorityMenu", ctrlOrMeta(Qt::Key_J), "openPriorityMenu", C, "Task", "Priority"},
    {"main.openConversationTaskNotes", ctrlOrMeta(Qt::Key_I), "openConversationTaskNotes", C,
     "Task", "Task notes"},
    {"main.copyPrimary", ctrlOrMeta(Qt::Key_C, WithShift), "copyPrimary", P, "Prompt",
     "Copy prompt"},
    {"main.openCopyTargetMenu", ctrlOrMeta(Qt::Key_C, WithAlt | WithShift), "openCopyTargetMenu", P,
     "Prompt", "Copy target"},
    {"main.openVersionHistory", ctrlOrMeta(Qt::Key_V, WithShift), "openVersionHistory", P, "Prompt",
     "Version history"},
    {"main.openTagEditor", ctrlOrMeta(Qt::Key_T), "openTagEditor", P, "Prompt", "Tag editor"},
    {"main.openSnippetLibrary", ctrlOrMeta(Qt::Key_Y), "openSnippetLibrary", P, "Prompt",
     "Snippet library"},
    {"main.saveVersion", ctrlOrMeta(Qt::Key_S), "saveVersion", P, "Prompt", "Save version"},
    {"main.attachFiles", ctrlOrMeta(Qt::Key_G), "attachFiles", P, "Prompt", "Attach files"},
    {"main.attachPhoto", ctrlOrMeta(Qt::Key_G, WithShift), "attachPhoto", P, "Prompt",
     "Attach photo"},
    {"main.openDialogReorderMenu", ctrlOrMeta(Qt::Key_R, WithShift), "openDialogReorderMenu", P,
     "Prompt", "Reorder prompts"},
};

// kanban.back is disabled by the search field gaining focus (its predicate turning true).
const ExpectedBinding kanbanTable[] = {
    {"kanban.back",
     {{.trigger = Qt::Key_Backspace}},
     "closeBoard",
     "isSearchFieldFocused",
     "Board",
     "Back to main view",
     nullptr,
     nullptr,
     true},
    {"kanban.focusSearchField", ctrlOrMeta(Qt::Key_L), "focusSearchField", nullptr, "Board",
     "Search board"},
    {"kanban.toggleGroupingMode", ctrlOrMeta(Qt::Key_1), "toggleGroupingMode", nullptr, "Board",
     "Grouping mode"},
    {"kanban.toggleOrderMode", ctrlOrMeta(Qt::Key_2), "toggleOrderMode", nullptr, "Board",
     "Order mode"},
    {"kanban.openStatusFilterMenu", ctrlOrMeta(Qt::Key_3), "toggleStatusFilterMenu", nullptr,
     "Filters & Projects", "Status filter"},
    {"kanban.focusSearchFieldSecondary", ctrlOrMeta(Qt::Key_4), "focusSearchField", nullptr,
     "Board", "Search board", "kanban.focusSearchField"},
    {"kanban.openProjectMenu", ctrlOrMeta(Qt::Key_5), "toggleProjectMenu", nullptr,
     "Filters & Projects", "Project menu"},
    {"kanban.previousProject", ctrlOrMeta(Qt::Key_P, WithShift), "selectPreviousProject", nullptr,
     "Filters & Projects", "Previous project"},
    {"kanban.expandAllGroups", ctrlOrMeta(Qt::Key_W), "expandAllGroups", nullptr, "Board",
     "Expand groups"},
    {"kanban.collapseAllGroups", ctrlOrMeta(Qt::Key_W, WithShift), "collapseAllGroups", nullptr,
     "Board", "Collapse groups"},
};

// Three main-view bindings built again with the same ids, keys, actions and predicates but a null
// section. They must therefore carry no guide metadata and no guide predicate, and they are built
// from the same mainView record.
const ExpectedBinding composerOverrideTable[] = {
    {"main.openMarkAllPromptsOrChangeStatusMenu", ctrlOrMeta(Qt::Key_K),
     "openMarkAllPromptsOrChangeStatusMenu", C, nullptr, nullptr},
    {"main.openChangeStatusMenu", ctrlOrMeta(Qt::Key_K, WithShift), "openChangeStatusMenu", C,
     nullptr, nullptr},
    {"main.mobileBackToConversationList", ctrlOrMeta(Qt::Key_Backspace, WithAlt),
     "returnToMobileConversationList", "canUseMobileBackShortcut", nullptr, nullptr},
};

// Each binding in order: id, key combinations, the action it runs, its guide metadata and
// whether it has a guide predicate or an extra matcher.
void expectTable(const WorkspaceShortcutBindings& actual, std::span<const ExpectedBinding> expected,
                 ShortcutCallbackRecorder& recorder)
{
    // ASSERT ends the function on a size mismatch, so actual[i] below stays in range.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const WorkspaceShortcutBinding& binding = actual[i];
        const ExpectedBinding& row = expected[i];
        // Every failure in this iteration is tagged with the row's id.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(binding.id, QString::fromUtf8(row.id));
        EXPECT_EQ(binding.activators, row.keys);
        // Comparing against a one-element vector means the invocation must log exactly the row's
        // action and nothing else.
        binding.invoke();
        EXPECT_EQ(recorder.takeInvoked(), std::vector<std::string>{row.action});
        if (row.section) {
            // guideId falls back to the binding's own id. For example,
            // kanban.focusSearchFieldSecondary must carry metadata whose id is
            // kanban.focusSearchField, so the two share one guide entry.
            const WorkspaceShortcutGuideMetadata metadata{
                QString::fromUtf8(row.guideId ? row.guideId : row.id),
                QString::fromUtf8(row.section), QString::fromUtf8(row.label)};
            EXPECT_EQ(binding.guideMetadata, metadata);
        } else {
            // Rows with a null section, such as every composer override row, must have empty guide
            // metadata.
            EXPECT_FALSE(binding.guideMetadata);
        }
        // Only the presence of the guide predicate is checked here; what it answers is checked in
        // expectPredicatesGate.
        EXPECT_EQ(bool(binding.isGuideVisible), row.guideVisibleBy != nullptr);
        // kanban.back is the only row with anyBackspace set, so it is the only binding allowed an
        // extra matcher.
        EXPECT_EQ(bool(binding.extraMatcher), row.anyBackspace);
    }
}

// The ids of the bindings that the table says the predicate `name` gates.
std::set<QString> idsGatedBy(std::span<const ExpectedBinding> expected, const char* name,
                             const char* ExpectedBinding::*column)
{
    // column is a pointer to member that selects either enabledBy or guideVisibleBy, so one walk
    // serves both checks.
    std::set<QString> ids;
    for (const ExpectedBinding& row : expected) {
        // The null test must come first, because a std::string_view cannot be built from a null
        // pointer.
        if (row.*column && std::string_view(row.*column) == name)
            ids.insert(QString::fromUtf8(row.id));
    }
    return ids;
}

// A binding counts as disabled when it rejects the key-down of its own first chord. For example,
// with canUseConversationShortcuts flipped, main.pinConversation must stop matching Ctrl+Shift+B.
std::set<QString> disabledIds(const WorkspaceShortcutBindings& bindings)
{
    std::set<QString> ids;
    for (const WorkspaceShortcutBinding& binding : bindings) {
        if (!binding.matches(keyDownOf(binding.activators.first())))
            ids.insert(binding.id);
    }
    return ids;
}

// A binding with no guide predicate can never count as hidden.
std::set<QString> guideHiddenIds(const WorkspaceShortcutBindings& bindings)
{
    std::set<QString> ids;
    for (const WorkspaceShortcutBinding& binding : bindings) {
        if (binding.isGuideVisible && !binding.isGuideVisible())
            ids.insert(binding.id);
    }
    return ids;
}

// Flips each predicate of the record alone and checks that exactly the bindings the table names
// go disabled or leave the guide; with every predicate at its usual answer none does.
template<typename Record>
void expectPredicatesGate(const WorkspaceShortcutBindings& bindings,
                          std::span<const ExpectedBinding> expected,
                          const std::vector<CallbackField<Record>>& fields,
                          ShortcutCallbackRecorder& recorder)
{
    // Baseline check: with every flag at its initial answer, nothing may be disabled or hidden.
    EXPECT_EQ(disabledIds(bindings), std::set<QString>{});
    EXPECT_EQ(guideHiddenIds(bindings), std::set<QString>{});
    for (const CallbackField<Record>& field : fields) {
        // Action fields carry no predicate and have nothing to flip.
        if (!field.predicate)
            continue;
        SCOPED_TRACE(field.name);
        // Reset before each flip so that only one predicate differs from its initial answer;
        // otherwise earlier flips would carry over into this check.
        recorder.resetFlags();
        // For example, flipping canUseMobileBackShortcut must both disable
        // main.mobileBackToConversationList and hide it, because both of its columns name that
        // predicate.
        recorder.setFlag(field.name, !field.initially);
        EXPECT_EQ(disabledIds(bindings),
                  idsGatedBy(expected, field.name, &ExpectedBinding::enabledBy));
        EXPECT_EQ(guideHiddenIds(bindings),
                  idsGatedBy(expected, field.name, &ExpectedBinding::guideVisibleBy));
    }
    // The recorder is shared by every block of EachPredicateGatesExactlyItsBindings, so the next
    // block must start from the initial answers.
    recorder.resetFlags();
}

// Members are initialised in declaration order, so recorder has to stay first: all three records
// are built from it.
class WorkspaceShortcutTablesTest : public ::testing::Test
{
protected:
    ShortcutCallbackRecorder recorder;
    const GlobalViewShortcutCallbacks global = recordedCallbacks(recorder, globalCallbackFields());
    const MainViewShortcutCallbacks mainView =
        recordedCallbacks(recorder, mainViewCallbackFields());
    const KanbanViewShortcutCallbacks kanban = recordedCallbacks(recorder, kanbanCallbackFields());
};

TEST_F(WorkspaceShortcutTablesTest, GlobalTableNamesItsKeysActionsAndGuideRows)
{
    expectTable(buildGlobalViewShortcutBindings(global), globalTable, recorder);
}

TEST_F(WorkspaceShortcutTablesTest, MainViewTableNamesItsKeysActionsAndGuideRows)
{
    expectTable(buildMainViewShortcutBindings(mainView), mainViewTable, recorder);
}

TEST_F(WorkspaceShortcutTablesTest, KanbanTableNamesItsKeysActionsAndGuideRows)
{
    expectTable(buildKanbanViewShortcutBindings(kanban), kanbanTable, recorder);
}

TEST_F(WorkspaceShortcutTablesTest, ComposerOverrideTableHasNoGuideRows)
{
    // Built from the same record as the main view table, so the override bindings reach the same
    // recorded actions.
    expectTable(buildComposerOverrideShortcutBindings(mainView), composerOverrideTable, recorder);
}

TEST_F(WorkspaceShortcutTablesTest, EachPredicateGatesExactlyItsBindings)
{
    {
        SCOPED_TRACE("global");
        expectPredicatesGate(buildGlobalViewShortcutBindings(global), globalTable,
                             globalCallbackFields(), recorder);
    }
    {
        SCOPED_TRACE("main view");
        expectPredicatesGate(buildMainViewShortcutBindings(mainView), mainViewTable,
                             mainViewCallbackFields(), recorder);
    }
    {
        SCOPED_TRACE("kanban");
        expectPredicatesGate(buildKanbanViewShortcutBindings(kanban), kanbanTable,
                             kanbanCallbackFields(), recorder);
    }
    {
        SCOPED_TRACE("composer override");
        // The override table gets the full main-view field list. Every predicate it does not name,
        // such as canToggleDesktopLeftPane, must leave all three of its bindings enabled.
        expectPredicatesGate(buildComposerOverrideShortcutBindings(mainView), composerOverrideTable,
                             mainViewCallbackFields(), recorder);
    }
}

// A record with any one field left empty is refused, by every builder that takes it.
template<typename Record, typename Builder>
void expectEachEmptyFieldRefused(const Record& complete,
                                 const std::vector<CallbackField<Record>>& fields, Builder build)
{
    // The complete record must build first, so that each later throw can be blamed on the one
    // field that was blanked.
    EXPECT_NO_THROW(build(complete));
    for (const CallbackField<Record>& field : fields) {
        SCOPED_TRACE(field.name);
        // A fresh copy for each field, so exactly one field is empty at a time.
        Record missing = complete;
        // Each field entry names either an action or a predicate member; whichever one is set gets
        // nulled.
        if (field.action)
            missing.*field.action = nullptr;
        else
            missing.*field.predicate = nullptr;
        EXPECT_THROW(build(missing), std::invalid_argument);
    }
}

TEST_F(WorkspaceShortcutTablesTest, BuildersRefuseARecordWithAnEmptyField)
{
    expectEachEmptyFieldRefused(global, globalCallbackFields(), buildGlobalViewShortcutBindings);
    expectEachEmptyFieldRefused(mainView, mainViewCallbackFields(), buildMainViewShortcutBindings);
    expectEachEmptyFieldRefused(mainView, mainViewCallbackFields(),
                                buildComposerOverrideShortcutBindings);
    expectEachEmptyFieldRefused(kanban, kanbanCallbackFields(), buildKanbanViewShortcutBindings);
}

} // namespace
} // namespace vellora
