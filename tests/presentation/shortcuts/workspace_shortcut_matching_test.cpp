/*
 * Tests how handleWorkspaceShortcutBindings matches a key event against an ordered binding list
 * and runs at most one action. A table of MatchCase rows drives events through the real main-view,
 * kanban and composer-override lists built on a ShortcutCallbackRecorder, flipping named predicate
 * flags before dispatch. Hand-made bindings then fix the dispatch rules: the earlier match wins, a
 * disabled binding passes its chord on, an empty list ignores everything, and extraMatcher fires
 * only on key-downs of enabled bindings. The last tests cover the key helpers used to build
 * activators and labels.
 */
#include "shortcut_callback_recorder.h"

#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;

// Selects which real binding list a table row is dispatched against.
enum class List
{
    mainView,
    kanban,
    composerOverride,
};

// Short aliases, so that table rows read like the chords they press.
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Meta = Qt::MetaModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers Keypad = Qt::KeypadModifier;

struct MatchCase
{
    const char* name;
    List list;
    // Built with keyEvent; rows that test repeat or release pass the phase explicitly.
    ShortcutKeyEvent event;
    // The action that runs; null: the event is ignored.
    const char* action;
    // Predicates answering otherwise than usual.
    std::vector<std::pair<const char*, bool>> flags = {};
};

void PrintTo(const MatchCase& matchCase, std::ostream* out)
{
    *out << matchCase.name;
}

// Ctrl and Meta each trigger a control/meta pair, but any extra modifier breaks the match
// (Ctrl+Shift+F, Ctrl+Meta+F). Repeat and key-up phases never run an action. The keypad modifier
// is ignored, so Ctrl+Keypad1 acts like Ctrl+1. A flag set to false disables its binding and the
// event is ignored. The kanban list accepts Backspace with no modifier, with Shift, or with Ctrl,
// unless the search field has focus.
const MatchCase matchCases[] = {
    {"CtrlFOpensQuickSearch", List::mainView, keyEvent(Qt::Key_F, Ctrl), "openQuickSearch"},
    {"MetaFOpensQuickSearch", List::mainView, keyEvent(Qt::Key_F, Meta), "openQuickSearch"},
    {"CtrlShiftFIsNoQuickSearch", List::mainView, keyEvent(Qt::Key_F, Ctrl | Shift), nullptr},
    {"CtrlMetaFIsNoQuickSearch", List::mainView, keyEvent(Qt::Key_F, Ctrl | Meta), nullptr},
    {"FAloneIsNoShortcut", List::mainView, keyEvent(Qt::Key_F), nullptr},
    {"CtrlSSaves", List::mainView, keyEvent(Qt::Key_S, Ctrl), "saveVersion"},
    {"CtrlSRepeatDoesNotSaveAgain", List::mainView,
     keyEvent(Qt::Key_S, Ctrl, ShortcutKeyPhase::repeat), nullptr},
    {"CtrlSReleaseDoesNotSave", List::mainView, keyEvent(Qt::Key_S, Ctrl, ShortcutKeyPhase::up),
     nullptr},
    {"CtrlRRenamesTheSelectedTask", List::mainView, keyEvent(Qt::Key_R, Ctrl),
     "renameConversation"},
    {"CtrlRWithoutTaskIsIgnored",
     List::mainView,
     keyEvent(Qt::Key_R, Ctrl),
     nullptr,
     {{"canUseConversationShortcuts", false}}},
    {"CtrlShiftRWithoutPromptIsIgnored",
     List::mainView,
     keyEvent(Qt::Key_R, Ctrl | Shift),
     nullptr,
     {{"canUsePromptShortcuts", false}}},
    {"CtrlKeypad1IsCtrl1", List::mainView, keyEvent(Qt::Key_1, Ctrl | Keypad),
     "openStatusFilterMenu"},
    {"CtrlAltLeftGoesToThePreviousTask", List::mainView, keyEvent(Qt::Key_Left, Ctrl | Alt),
     "navigateToPreviousConversation"},
    {"CtrlLeftIsNoShortcut", List::mainView, keyEvent(Qt::Key_Left, Ctrl), nullptr},
    {"MetaAltShiftDownSelectsTheTaskBelow", List::mainView,
     keyEvent(Qt::Key_Down, Meta | Alt | Shift), "selectConversationBelow"},
    {"CtrlShiftATogglesNotepadModeBeforeTheView", List::mainView, keyEvent(Qt::Key_A, Ctrl | Shift),
     "toggleNotepadMode"},
    {"CtrlAltShiftAMovesTheTaskBar", List::mainView, keyEvent(Qt::Key_A, Ctrl | Alt | Shift),
     "toggleTaskBarPlacement"},
    {"CtrlAltShiftAIgnoredOutsideNotepad",
     List::mainView,
     keyEvent(Qt::Key_A, Ctrl | Alt | Shift),
     nullptr,
     {{"canToggleTaskBarPlacement", false}}},
    {"CtrlAltMinusIgnoredInANarrowWindow",
     List::mainView,
     keyEvent(Qt::Key_Minus, Ctrl | Alt),
     nullptr,
     {{"canToggleDesktopLeftPane", false}}},
    {"KanbanBackspaceClosesTheBoard", List::kanban, keyEvent(Qt::Key_Backspace), "closeBoard"},
    {"KanbanShiftBackspaceClosesTheBoard", List::kanban, keyEvent(Qt::Key_Backspace, Shift),
     "closeBoard"},
    {"KanbanCtrlBackspaceClosesTheBoard", List::kanban, keyEvent(Qt::Key_Backspace, Ctrl),
     "closeBoard"},
    {"KanbanBackspaceEditsTheFocusedSearch",
     List::kanban,
     keyEvent(Qt::Key_Backspace),
     nullptr,
     {{"isSearchFieldFocused", true}}},
    {"KanbanShiftBackspaceEditsTheFocusedSearch",
     List::kanban,
     keyEvent(Qt::Key_Backspace, Shift),
     nullptr,
     {{"isSearchFieldFocused", true}}},
    {"KanbanBackspaceRepeatDoesNotClose", List::kanban,
     keyEvent(Qt::Key_Backspace, {}, ShortcutKeyPhase::repeat), nullptr},
    {"KanbanCtrl4FocusesTheSearch", List::kanban, keyEvent(Qt::Key_4, Ctrl), "focusSearchField"},
    {"KanbanCtrlWExpandsGroups", List::kanban, keyEvent(Qt::Key_W, Ctrl), "expandAllGroups"},
    {"KanbanHasNoMainViewShortcuts", List::kanban, keyEvent(Qt::Key_F, Ctrl), nullptr},
    {"ComposerCtrlKOpensTheMarkMenu", List::composerOverride, keyEvent(Qt::Key_K, Ctrl),
     "openMarkAllPromptsOrChangeStatusMenu"},
    {"ComposerLeavesCtrlSToOthers", List::composerOverride, keyEvent(Qt::Key_S, Ctrl), nullptr},
    {"ComposerCtrlAltBackspaceOnlyInTheNarrowLayout",
     List::composerOverride,
     keyEvent(Qt::Key_Backspace, Ctrl | Alt),
     nullptr,
     {{"canUseMobileBackShortcut", false}}},
};

class WorkspaceShortcutMatchingTest : public ::testing::TestWithParam<MatchCase>
{
protected:
    WorkspaceShortcutBindings listFor(List list)
    {
        switch (list) {
        case List::mainView:
            return mainViewList(recorder);
        case List::kanban:
            return kanbanList(recorder);
        case List::composerOverride:
            // Built from the main-view callback fields, so its actions are recorded under the main
            // view's callback names.
            return buildComposerOverrideShortcutBindings(
                recordedCallbacks(recorder, mainViewCallbackFields()));
        }
        // Reached only for a value outside the enum.
        return {};
    }

    ShortcutCallbackRecorder recorder;
};

TEST_P(WorkspaceShortcutMatchingTest, RunsTheFirstMatchingBindingOnly)
{
    const MatchCase& matchCase = GetParam();
    // The list is built before the flags change, so the expectations rely on predicates reading
    // the recorder at dispatch time.
    const WorkspaceShortcutBindings bindings = listFor(matchCase.list);
    for (const auto& [flag, value] : matchCase.flags)
        recorder.setFlag(flag, value);

    const ShortcutKeyEventResult result =
        handleWorkspaceShortcutBindings(matchCase.event, bindings);

    if (matchCase.action) {
        EXPECT_EQ(result, ShortcutKeyEventResult::handled);
        // The recorded invocations must be exactly the one expected action, which shows that no
        // later matching binding ran.
        EXPECT_EQ(recorder.takeInvoked(), std::vector<std::string>{matchCase.action});
    } else {
        EXPECT_EQ(result, ShortcutKeyEventResult::ignored);
        EXPECT_EQ(recorder.takeInvoked(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, WorkspaceShortcutMatchingTest, ::testing::ValuesIn(matchCases),
                         ::testing::PrintToStringParamName());

// Bindings made by hand for the rules of the dispatch itself.
class ShortcutDispatchTest : public ::testing::Test
{
protected:
    // Creates bindings without guide metadata whose onInvoke records the binding's name.
    WorkspaceShortcutBinding bindingOn(const char* name, QList<KeyCombination> keys,
                                       std::function<bool()> enabled = {})
    {
        WorkspaceShortcutBinding binding;
        binding.id = QString::fromUtf8(name);
        binding.activators = std::move(keys);
        binding.onInvoke = recorder.action(name);
        binding.isEnabled = std::move(enabled);
        return binding;
    }

    ShortcutCallbackRecorder recorder;
    // A pair of chords, Control+K and Meta+K, shared by several dispatch tests.
    const QList<KeyCombination> ctrlK = controlOrMetaActivators(Qt::Key_K);
};

TEST_F(ShortcutDispatchTest, OfTwoBindingsWithOneChordTheEarlierRuns)
{
    const WorkspaceShortcutBindings bindings{bindingOn("first", ctrlK), bindingOn("second", ctrlK)};

    EXPECT_EQ(handleWorkspaceShortcutBindings(keyEvent(Qt::Key_K, Ctrl), bindings),
              ShortcutKeyEventResult::handled);
    EXPECT_EQ(recorder.takeInvoked(), std::vector<std::string>{"first"});
}

TEST_F(ShortcutDispatchTest, ADisabledBindingLeavesItsChordToTheNext)
{
    // The first binding's chord matches but it is disabled, so dispatch moves on and "second"
    // runs.
    const WorkspaceShortcutBindings bindings{bindingOn("first", ctrlK, [] { return false; }),
                                             bindingOn("second", ctrlK)};

    EXPECT_EQ(handleWorkspaceShortcutBindings(keyEvent(Qt::Key_K, Ctrl), bindings),
              ShortcutKeyEventResult::handled);
    EXPECT_EQ(recorder.takeInvoked(), std::vector<std::string>{"second"});
}

TEST_F(ShortcutDispatchTest, AnEmptyListIgnoresEveryEvent)
{
    // Includes a bare Control key press, which also has nothing to match.
    for (const ShortcutKeyEvent& event :
         {keyEvent(Qt::Key_K, Ctrl), keyEvent(Qt::Key_Backspace), keyEvent(Qt::Key_Control)}) {
        EXPECT_EQ(handleWorkspaceShortcutBindings(event, {}), ShortcutKeyEventResult::ignored);
    }
}

TEST_F(ShortcutDispatchTest, TheExtraMatcherMatchesOnlyKeyDownsOfEnabledBindings)
{
    bool enabled = true;
    WorkspaceShortcutBinding binding = bindingOn("extra", {}, [&enabled] { return enabled; });
    // The binding has no activators, so only this matcher can match; it checks the key alone,
    // which is why Alt+F5 still matches.
    binding.extraMatcher = [](const ShortcutKeyEvent& event) {
        return event.key == Qt::Key_F5;
    };

    EXPECT_TRUE(binding.matches(keyEvent(Qt::Key_F5, Alt)));
    EXPECT_FALSE(binding.matches(keyEvent(Qt::Key_F6)));
    EXPECT_FALSE(binding.matches(keyEvent(Qt::Key_F5, {}, ShortcutKeyPhase::repeat)));
    EXPECT_FALSE(binding.matches(keyEvent(Qt::Key_F5, {}, ShortcutKeyPhase::up)));
    enabled = false;
    EXPECT_FALSE(binding.matches(keyEvent(Qt::Key_F5)));
}

TEST(ShortcutKeyHelpersTest, ControlOrMetaGivesTheControlChordThenTheMetaChord)
{
    // Each pair is the Control chord first, then the Meta chord, with the shift and alt flags
    // copied into both.
    const QList<KeyCombination> expectedShift{
        {.trigger = Qt::Key_K, .control = true, .shift = true},
        {.trigger = Qt::Key_K, .shift = true, .meta = true},
    };
    EXPECT_EQ(controlOrMetaActivators(Qt::Key_K, true), expectedShift);

    const QList<KeyCombination> expectedAlt{
        {.trigger = Qt::Key_Left, .control = true, .alt = true},
        {.trigger = Qt::Key_Left, .alt = true, .meta = true},
    };
    EXPECT_EQ(controlOrMetaActivators(Qt::Key_Left, false, true), expectedAlt);

    const QList<KeyCombination> expectedPlain{
        {.trigger = Qt::Key_F, .control = true},
        {.trigger = Qt::Key_F, .meta = true},
    };
    EXPECT_EQ(controlOrMetaActivators(Qt::Key_F), expectedPlain);
}

TEST(ShortcutKeyHelpersTest, OnlyControlIsThePrimaryModifierKey)
{
    // Only Control counts; Meta, Super, Alt, AltGr and Shift do not.
    EXPECT_TRUE(isPrimaryShortcutModifierKey(Qt::Key_Control));
    for (const Qt::Key other :
         {Qt::Key_Shift, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta, Qt::Key_Super_L, Qt::Key_K}) {
        EXPECT_FALSE(isPrimaryShortcutModifierKey(other)) << other;
    }
}

TEST(ShortcutKeyHelpersTest, ThePrimaryModifierIsCommandOnApplePlatforms)
{
    // Apple platforms label the primary modifier "Command", and every other platform labels it
    // "Control".
    const std::pair<TargetPlatform, QString> cases[] = {
        {TargetPlatform::macOS, u"Command"_s},   {TargetPlatform::iOS, u"Command"_s},
        {TargetPlatform::windows, u"Control"_s}, {TargetPlatform::linuxDesktop, u"Control"_s},
        {TargetPlatform::android, u"Control"_s},
    };
    for (const auto& [platform, label] : cases)
        EXPECT_EQ(primaryShortcutModifierLabel(platform), label) << int(platform);
}

} // namespace
} // namespace vellora
