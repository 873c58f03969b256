/*
 * Tests that turn shortcut binding lists into guide sections. The first group builds the real
 * main-view and kanban lists over a ShortcutCallbackRecorder and checks which sections, rows and
 * dimmed states come out. A parameterized group checks how one key combination renders as key-cap
 * tokens on each platform. The last group uses guideBinding to probe how rows are merged, ordered
 * and hidden. Recorder flags are set after a list is built but before buildShortcutGuideSections,
 * so the expectations rely on predicates being read when the guide is built.
 */
#include "shortcut_callback_recorder.h"

#include "presentation/shortcuts/workspace_shortcut_guide.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;

using Chord = QStringList;

// Keeps the emitted section order, so a single comparison checks both the titles and their
// sequence.
QStringList titlesOf(const QList<WorkspaceShortcutGuideSection>& sections)
{
    QStringList titles;
    for (const WorkspaceShortcutGuideSection& section : sections)
        titles << section.title;
    return titles;
}

QStringList labelsOf(const WorkspaceShortcutGuideSection& section)
{
    QStringList labels;
    for (const WorkspaceShortcutGuideItem& item : section.items)
        labels << item.label;
    return labels;
}

// Reduces each chord to its tokens, so a chord compares as a plain QStringList such as {"Ctrl",
// "K"}.
QList<Chord> chordsOf(const WorkspaceShortcutGuideItem& item)
{
    QList<Chord> chords;
    for (const WorkspaceShortcutGuideChord& chord : item.chords)
        chords << chord.tokens;
    return chords;
}

// A hand-made binding listed in section `section` under `guideId`.
WorkspaceShortcutBinding guideBinding(const QString& guideId, QList<KeyCombination> keys,
                                      std::function<bool()> enabled = {},
                                      const QString& section = u"Section"_s,
                                      const QString& label = u"Label"_s)
{
    WorkspaceShortcutBinding binding;
    binding.id = guideId;
    binding.activators = std::move(keys);
    // A no-op, because these tests only inspect the guide and never dispatch the binding.
    binding.onInvoke = [] {
    };
    // When no predicate is passed, isEnabled stays empty; AnItemIsEnabledWhenAnyOfItsBindingsIs
    // expects such a binding to count as enabled.
    binding.isEnabled = std::move(enabled);
    // The guide id doubles as the binding id, so bindings built with the same guideId and section
    // are expected to merge into one row.
    binding.guideMetadata = WorkspaceShortcutGuideMetadata{guideId, section, label};
    return binding;
}

// Shared predicates, used both as isEnabled for dimming and as isGuideVisible for hiding.
const std::function<bool()> disabledPredicate = [] {
    return false;
};
const std::function<bool()> enabledPredicate = [] {
    return true;
};

class WorkspaceShortcutGuideTablesTest : public ::testing::Test
{
protected:
    // Supplies the callbacks and the flags that the predicates of mainViewList and kanbanList
    // read.
    ShortcutCallbackRecorder recorder;
};

TEST_F(WorkspaceShortcutGuideTablesTest, MainViewListIsGroupedInItsSections)
{
    const QList<WorkspaceShortcutGuideSection> sections =
        buildShortcutGuideSections(mainViewList(recorder), TargetPlatform::linuxDesktop);

    // ASSERT rather than EXPECT, so the per-section checks below never index past a shorter list.
    ASSERT_EQ(titlesOf(sections), (QStringList{u"Modes"_s, u"Search & Views"_s, u"List & Filters"_s,
                                               u"Task"_s, u"Prompt"_s}));
    EXPECT_EQ(labelsOf(sections[0]),
              (QStringList{u"Notepad mode"_s, u"Move task bar left / top"_s}));
    EXPECT_EQ(labelsOf(sections[1]),
              (QStringList{u"Quick search"_s, u"Sidebar search"_s, u"Toggle left pane"_s,
                           u"Back to task list"_s, u"Menu"_s, u"Tag search"_s, u"Kanban board"_s,
                           u"Theme menu"_s, u"Background menu"_s}));
    EXPECT_EQ(
        labelsOf(sections[2]),
        (QStringList{u"Previous task"_s, u"Next task"_s, u"New task"_s, u"Project menu"_s,
                     u"Previous project"_s, u"Next task in list"_s, u"Previous task in list"_s,
                     u"Status filter"_s, u"Status groups"_s, u"Priority groups"_s,
                     u"Priority numbers"_s, u"Copy initial snippets"_s}));
    EXPECT_EQ(
        labelsOf(sections[3]),
        (QStringList{u"Pin task"_s, u"Expand composer"_s, u"Minimize composer"_s, u"New prompt"_s,
                     u"Task menu"_s, u"Rename task"_s, u"Mark prompts / status"_s,
                     u"Change task status"_s, u"Priority"_s, u"Task notes"_s}));
    EXPECT_EQ(labelsOf(sections[4]),
              (QStringList{u"Copy prompt"_s, u"Copy target"_s, u"Version history"_s,
                           u"Tag editor"_s, u"Snippet library"_s, u"Save version"_s,
                           u"Attach files"_s, u"Attach photo"_s, u"Reorder prompts"_s}));
}

TEST_F(WorkspaceShortcutGuideTablesTest, HiddenBindingsLeaveTheGuideAndDisabledOnesAreDimmed)
{
    const WorkspaceShortcutBindings bindings = mainViewList(recorder);
    // Hidden bindings and disabled bindings are treated differently: the first two flags hide
    // rows, while canUsePromptShortcuts only dims the prompt rows.
    recorder.setFlag("canUseMobileBackShortcut", false);
    recorder.setFlag("isTaskBarPlacementGuideVisible", false);
    recorder.setFlag("canUsePromptShortcuts", false);

    const QList<WorkspaceShortcutGuideSection> sections =
        buildShortcutGuideSections(bindings, TargetPlatform::linuxDesktop);

    // Still five sections, because the prompt section keeps its rows in a dimmed state instead of
    // being dropped.
    ASSERT_EQ(sections.size(), 5);
    // "Move task bar left / top" is gone because isTaskBarPlacementGuideVisible is false, which
    // leaves Notepad mode alone in Modes.
    EXPECT_EQ(labelsOf(sections[0]), QStringList{u"Notepad mode"_s});
    EXPECT_FALSE(labelsOf(sections[1]).contains(u"Back to task list"_s));
    for (const WorkspaceShortcutGuideItem& item : sections[4].items)
        EXPECT_FALSE(item.enabled) << item.label.toStdString();
    // The prompt flag must not leak into task rows.
    for (const WorkspaceShortcutGuideItem& item : sections[3].items)
        EXPECT_TRUE(item.enabled) << item.label.toStdString();
}

TEST_F(WorkspaceShortcutGuideTablesTest, KanbanListShowsBothSearchChordsOnOneRow)
{
    const QList<WorkspaceShortcutGuideSection> sections =
        buildShortcutGuideSections(kanbanList(recorder), TargetPlatform::windows);

    ASSERT_EQ(titlesOf(sections), (QStringList{u"Modes"_s, u"Board"_s, u"Filters & Projects"_s}));
    const WorkspaceShortcutGuideSection& board = sections[1];
    EXPECT_EQ(labelsOf(board),
              (QStringList{u"Back to main view"_s, u"Search board"_s, u"Grouping mode"_s,
                           u"Order mode"_s, u"Expand groups"_s, u"Collapse groups"_s}));
    // On Windows, Backspace is spelled out; the macOS test below expects the ⌫ symbol instead.
    EXPECT_EQ(board.items[0].chords, QList<WorkspaceShortcutGuideChord>{{{u"Backspace"_s}}});
    EXPECT_EQ(board.items[1].guideId, u"kanban.focusSearchField"_s);
    // One row carries both search chords in order, Ctrl+L then Ctrl+4, and shows only the Control
    // chord of each control/meta pair on Windows.
    EXPECT_EQ(chordsOf(board.items[1]), (QList<Chord>{{u"Ctrl"_s, u"L"_s}, {u"Ctrl"_s, u"4"_s}}));
    EXPECT_EQ(labelsOf(sections[2]),
              (QStringList{u"Status filter"_s, u"Project menu"_s, u"Previous project"_s}));
}

TEST_F(WorkspaceShortcutGuideTablesTest, KanbanBackIsDimmedWhileTheSearchFieldHasFocus)
{
    const WorkspaceShortcutBindings bindings = kanbanList(recorder);
    // Focusing the search field disables the back binding but leaves it visible, so its row stays
    // and is dimmed.
    recorder.setFlag("isSearchFieldFocused", true);

    const QList<WorkspaceShortcutGuideSection> sections =
        buildShortcutGuideSections(bindings, TargetPlatform::macOS);

    ASSERT_EQ(sections.size(), 3);
    const WorkspaceShortcutGuideItem& back = sections[1].items[0];
    EXPECT_EQ(back.label, u"Back to main view"_s);
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(chordsOf(back), (QList<Chord>{{u"⌫"_s}}));
}

// One row of the chord table: a name for the test title, the activators of a single binding, the
// platform to render for, and the tokens expected for the one chord shown.
struct GuideChordCase
{
    const char* name;
    QList<KeyCombination> keys;
    TargetPlatform platform;
    Chord tokens;
};

// Lets PrintToStringParamName use the case name as the test suffix, so names must be unique
// identifiers.
void PrintTo(const GuideChordCase& chordCase, std::ostream* out)
{
    *out << chordCase.name;
}

// Expected token order is Ctrl, Meta, Alt, Shift, then the key. On Apple platforms the same order
// uses ⌘ ⌥ ⇧. For a control/meta pair, the Control chord is shown elsewhere and the Meta chord (⌘)
// on Apple platforms. For example, controlOrMetaActivators(Qt::Key_Left, false, true) on Linux
// yields Ctrl, Alt, ←. A Control-only chord on macOS shows ⌃, and a key with no name falls back to
// "KEY".
const GuideChordCase chordCases[] = {
    {"ControlChordOfAPairElsewhere",
     controlOrMetaActivators(Qt::Key_K, true),
     TargetPlatform::windows,
     {u"Ctrl"_s, u"Shift"_s, u"K"_s}},
    {"ModifiersInControlMetaAltShiftOrder",
     {{.trigger = Qt::Key_K, .control = true, .shift = true, .alt = true, .meta = true}},
     TargetPlatform::linuxDesktop,
     {u"Ctrl"_s, u"Meta"_s, u"Alt"_s, u"Shift"_s, u"K"_s}},
    {"ArrowAsSymbol",
     controlOrMetaActivators(Qt::Key_Left, false, true),
     TargetPlatform::linuxDesktop,
     {u"Ctrl"_s, u"Alt"_s, u"←"_s}},
    {"MetaChordOfAPairOnMacOS",
     controlOrMetaActivators(Qt::Key_K),
     TargetPlatform::macOS,
     {u"⌘"_s, u"K"_s}},
    {"MacSymbolsInTheSameOrder",
     controlOrMetaActivators(Qt::Key_C, true, true),
     TargetPlatform::iOS,
     {u"⌘"_s, u"⌥"_s, u"⇧"_s, u"C"_s}},
    {"ControlOnlyChordOnMacOS",
     {{.trigger = Qt::Key_Up, .control = true}},
     TargetPlatform::macOS,
     {u"⌃"_s, u"↑"_s}},
    {"MetaOnlyChordElsewhere",
     {{.trigger = Qt::Key_Down, .meta = true}},
     TargetPlatform::windows,
     {u"Meta"_s, u"↓"_s}},
    {"BackspaceOnMacOS",
     controlOrMetaActivators(Qt::Key_Backspace, false, true),
     TargetPlatform::macOS,
     {u"⌘"_s, u"⌥"_s, u"⌫"_s}},
    {"BackspaceElsewhere",
     {{.trigger = Qt::Key_Backspace}},
     TargetPlatform::android,
     {u"Backspace"_s}},
    {"TwoWordKeyName",
     controlOrMetaActivators(Qt::Key_PageDown),
     TargetPlatform::linuxDesktop,
     {u"Ctrl"_s, u"Page Down"_s}},
    {"Escape", {{.trigger = Qt::Key_Escape}}, TargetPlatform::macOS, {u"Esc"_s}},
    {"MinusAsItself",
     controlOrMetaActivators(Qt::Key_Minus),
     TargetPlatform::windows,
     {u"Ctrl"_s, u"-"_s}},
    {"DigitAsItself",
     controlOrMetaActivators(Qt::Key_0, true),
     TargetPlatform::windows,
     {u"Ctrl"_s, u"Shift"_s, u"0"_s}},
    {"FunctionKey", {{.trigger = Qt::Key_F5}}, TargetPlatform::linuxDesktop, {u"F5"_s}},
    {"KeyWithoutName",
     {{.trigger = Qt::Key_unknown, .control = true}},
     TargetPlatform::linuxDesktop,
     {u"Ctrl"_s, u"KEY"_s}},
};

class ShortcutGuideChordTest : public ::testing::TestWithParam<GuideChordCase>
{};

TEST_P(ShortcutGuideChordTest, ShowsTheKeyCapsOfThePreferredCombination)
{
    const GuideChordCase& chordCase = GetParam();
    const QList<WorkspaceShortcutGuideSection> sections =
        buildShortcutGuideSections({guideBinding(u"id"_s, chordCase.keys)}, chordCase.platform);

    ASSERT_EQ(sections.size(), 1);
    ASSERT_EQ(sections[0].items.size(), 1);
    EXPECT_EQ(chordsOf(sections[0].items[0]), QList<Chord>{chordCase.tokens});
}

INSTANTIATE_TEST_SUITE_P(Chords, ShortcutGuideChordTest, ::testing::ValuesIn(chordCases),
                         ::testing::PrintToStringParamName());

TEST(ShortcutGuideItemTest, AnItemIsEnabledWhenAnyOfItsBindingsIs)
{
    const QList<KeyCombination> ctrlA = controlOrMetaActivators(Qt::Key_A);
    const QList<KeyCombination> ctrlB = controlOrMetaActivators(Qt::Key_B);
    // Each case pairs the isEnabled predicates of bindings sharing one row with the expected
    // enabled state; an empty std::function counts as enabled, so disabled plus empty gives true.
    const std::pair<std::vector<std::function<bool()>>, bool> cases[] = {
        {{disabledPredicate}, false},
        {{disabledPredicate, enabledPredicate}, true},
        {{enabledPredicate, disabledPredicate}, true},
        {{disabledPredicate, std::function<bool()>{}}, true},
        {{disabledPredicate, disabledPredicate}, false},
    };
    for (const auto& [predicates, expected] : cases) {
        WorkspaceShortcutBindings bindings;
        // The first binding gets Ctrl+A and every later one Ctrl+B, so chords differ and are not
        // merged as duplicates.
        for (const std::function<bool()>& predicate : predicates)
            bindings.push_back(
                guideBinding(u"item"_s, bindings.empty() ? ctrlA : ctrlB, predicate));

        const QList<WorkspaceShortcutGuideSection> sections =
            buildShortcutGuideSections(bindings, TargetPlatform::linuxDesktop);

        ASSERT_EQ(sections.size(), 1);
        ASSERT_EQ(sections[0].items.size(), 1);
        EXPECT_EQ(sections[0].items[0].enabled, expected) << predicates.size();
        // Each binding contributes one chord, because on Linux only the Control chord of its pair
        // is shown; this gives 1 chord for one predicate and 2 for two.
        EXPECT_EQ(sections[0].items[0].chords.size(), predicates.size() == 1 ? 1 : 2);
    }
}

TEST(ShortcutGuideItemTest, AChordFromTwoBindingsIsShownOnceAndTheFirstLabelStays)
{
    // K appears in the first and third bindings, so the row keeps the label "First" and lists K
    // once, in first-seen order K then J.
    const WorkspaceShortcutBindings bindings{
        guideBinding(u"item"_s, controlOrMetaActivators(Qt::Key_K), {}, u"S"_s, u"First"_s),
        guideBinding(u"item"_s, controlOrMetaActivators(Qt::Key_J), {}, u"S"_s, u"Second"_s),
        guideBinding(u"item"_s, controlOrMetaActivators(Qt::Key_K), {}, u"S"_s, u"Third"_s),
    };

    const QList<WorkspaceShortcutGuideSection> sections =
        buildShortcutGuideSections(bindings, TargetPlatform::linuxDesktop);

    ASSERT_EQ(sections.size(), 1);
    ASSERT_EQ(sections[0].items.size(), 1);
    EXPECT_EQ(sections[0].items[0].label, u"First"_s);
    EXPECT_EQ(chordsOf(sections[0].items[0]),
              (QList<Chord>{{u"Ctrl"_s, u"K"_s}, {u"Ctrl"_s, u"J"_s}}));
}

TEST(ShortcutGuideItemTest, OneGuideIdInTwoSectionsGivesTwoRows)
{
    // Section order follows first appearance, giving A then B. "item" gets a separate row in each
    // section, and "later" joins A after "item" even though a B binding comes between them.
    const WorkspaceShortcutBindings bindings{
        guideBinding(u"item"_s, controlOrMetaActivators(Qt::Key_K), {}, u"A"_s),
        guideBinding(u"other"_s, controlOrMetaActivators(Qt::Key_L), {}, u"B"_s),
        guideBinding(u"item"_s, controlOrMetaActivators(Qt::Key_J), {}, u"B"_s),
        guideBinding(u"later"_s, controlOrMetaActivators(Qt::Key_M), {}, u"A"_s),
    };

    const QList<WorkspaceShortcutGuideSection> sections =
        buildShortcutGuideSections(bindings, TargetPlatform::linuxDesktop);

    ASSERT_EQ(titlesOf(sections), (QStringList{u"A"_s, u"B"_s}));
    ASSERT_EQ(sections[0].items.size(), 2);
    EXPECT_EQ(sections[0].items[0].guideId, u"item"_s);
    EXPECT_EQ(chordsOf(sections[0].items[0]), (QList<Chord>{{u"Ctrl"_s, u"K"_s}}));
    EXPECT_EQ(sections[0].items[1].guideId, u"later"_s);
    ASSERT_EQ(sections[1].items.size(), 2);
    // Row 0 of B is "other", which came first in that section.
    EXPECT_EQ(sections[1].items[1].guideId, u"item"_s);
    EXPECT_EQ(chordsOf(sections[1].items[1]), (QList<Chord>{{u"Ctrl"_s, u"J"_s}}));
}

TEST(ShortcutGuideItemTest, HiddenAndUnlistedBindingsAddNoSection)
{
    WorkspaceShortcutBinding hiddenBinding = guideBinding(
        u"hiddenBinding"_s, controlOrMetaActivators(Qt::Key_H), {}, u"Hidden section"_s);
    // A false isGuideVisible removes the binding from the guide entirely, so it contributes no
    // section of its own.
    hiddenBinding.isGuideVisible = disabledPredicate;
    WorkspaceShortcutBinding unlisted =
        guideBinding(u"unlisted"_s, controlOrMetaActivators(Qt::Key_U));
    // Without guide metadata the binding is never listed.
    unlisted.guideMetadata.reset();
    WorkspaceShortcutBinding shownBinding =
        guideBinding(u"shownBinding"_s, controlOrMetaActivators(Qt::Key_S), {}, u"Shown section"_s);
    shownBinding.isGuideVisible = enabledPredicate;

    // When no binding is both listed and visible, no sections are produced at all, not even empty
    // ones.
    EXPECT_TRUE(buildShortcutGuideSections({hiddenBinding, unlisted}, TargetPlatform::linuxDesktop)
                    .isEmpty());
    EXPECT_EQ(titlesOf(buildShortcutGuideSections({hiddenBinding, unlisted, shownBinding},
                                                  TargetPlatform::linuxDesktop)),
              QStringList{u"Shown section"_s});
}

TEST(ShortcutGuideItemTest, ABindingWithoutKeysGivesARowWithoutChords)
{
    const QList<WorkspaceShortcutGuideSection> sections =
        buildShortcutGuideSections({guideBinding(u"bare"_s, {})}, TargetPlatform::linuxDesktop);

    ASSERT_EQ(sections.size(), 1);
    ASSERT_EQ(sections[0].items.size(), 1);
    EXPECT_TRUE(sections[0].items[0].chords.isEmpty());
    EXPECT_TRUE(sections[0].items[0].enabled);
}

} // namespace
} // namespace vellora
