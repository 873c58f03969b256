/*
 * Tests the shortcut guide's widgets and layout rules: the colour style derived from a theme,
 * keycap rows and groups of rows, the column count and column assignment of sections, the overlay
 * that a Control double tap shows, and the hints of the empty conversation state. Bindings are
 * built from closures over a ScreenFlags that a test changes between showings, so the views are
 * checked against the bindings as they stand when read. A ManualClock drives both the double-tap
 * controller and the overlay's fade, so timings are exact.
 */
#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"
#include "presentation/shortcuts/shortcut_section_grid.h"
#include "presentation/shortcuts/workspace_shortcut_guide_row.h"
#include "presentation/shortcuts/workspace_shortcuts_overlay.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/workspace_conversation_empty_state.h"
#include "support/manual_clock.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Chords = QList<WorkspaceShortcutGuideChord>;
using Layout = WorkspaceShortcutGuideRowLayout;

// One chord of three keys: the outer braces are the list of chords, the inner ones a chord and its
// key names.
const Chords ctrlShiftA{{{u"Ctrl"_s, u"Shift"_s, u"A"_s}}};

// What the screen would hand over: every action does nothing; the prompt shortcuts follow a
// flag the test moves, and notepad mode can be switched off.
struct ScreenFlags
{
    // False by default, so the prompt shortcuts start out unusable and their rows dimmed.
    bool promptShortcutsUsable = false;
    bool notepadModeUsable = true;
    bool notepadModeListed = true;
};

// The predicates capture `flags` by reference and read it each time they are called, so the
// ScreenFlags must outlive the bindings. Both task bar placement predicates answer false.
WorkspaceShortcutBindings globalBindings(const ScreenFlags& flags)
{
    const auto nothing = [] {
    };
    GlobalViewShortcutCallbacks c;
    c.isNotepadModeGuideVisible = [&flags] {
        return flags.notepadModeListed;
    };
    c.canToggleNotepadMode = [&flags] {
        return flags.notepadModeUsable;
    };
    c.toggleNotepadMode = nothing;
    c.isTaskBarPlacementGuideVisible = [] {
        return false;
    };
    c.canToggleTaskBarPlacement = [] {
        return false;
    };
    c.toggleTaskBarPlacement = nothing;
    return buildGlobalViewShortcutBindings(c);
}

// Every main-view action is a no-op and every predicate answers true except the mobile back
// shortcut (false) and the prompt shortcuts (the flag). The global bindings come first, as in the
// lists the screen keeps.
WorkspaceShortcutBindings mainViewBindings(const ScreenFlags& flags)
{
    const auto nothing = [] {
    };
    const auto yes = [] {
        return true;
    };
    MainViewShortcutCallbacks c;
    c.canToggleDesktopLeftPane = yes;
    c.canUseMobileBackShortcut = [] {
        return false;
    };
    c.canUseConversationShortcuts = yes;
    c.canUsePromptShortcuts = [&flags] {
        return flags.promptShortcutsUsable;
    };
    // Assigns through pointers to members of c, so all forty action fields share the one no-op.
    for (std::function<void()>* action : {&c.openQuickSearch,
                                          &c.navigateToPreviousConversation,
                                          &c.navigateToNextConversation,
                                          &c.openNewTask,
                                          &c.toggleProjectMenu,
                                          &c.selectPreviousProject,
                                          &c.focusTaskSearch,
                                          &c.toggleDesktopLeftPaneCollapsed,
                                          &c.returnToMobileConversationList,
                                          &c.openNavigationDrawer,
                                          &c.openTagSearch,
                                          &c.selectConversationAbove,
                                          &c.selectConversationBelow,
                                          &c.openStatusFilterMenu,
                                          &c.toggleStatusGrouping,
                                          &c.togglePriorityGrouping,
                                          &c.togglePriorityNumbers,
                                          &c.openKanbanBoard,
                                          &c.copyInitialSnippets,
                                          &c.openThemeMenu,
                                          &c.openBackgroundImageMenu,
                                          &c.toggleComposerExpanded,
                                          &c.toggleComposerMinimized,
                                          &c.startNewPrompt,
                                          &c.openConversationContextMenu,
                                          &c.togglePinConversation,
                                          &c.renameConversation,
                                          &c.openMarkAllPromptsOrChangeStatusMenu,
                                          &c.openChangeStatusMenu,
                                          &c.openPriorityMenu,
                                          &c.openConversationTaskNotes,
                                          &c.copyPrimary,
                                          &c.openCopyTargetMenu,
                                          &c.openVersionHistory,
                                          &c.openTagEditor,
                                          &c.openSnippetLibrary,
                                          &c.saveVersion,
                                          &c.attachFiles,
                                          &c.attachPhoto,
                                          &c.openDialogReorderMenu})
        *action = nothing;
    WorkspaceShortcutBindings bindings = globalBindings(flags);
    // Moves the main-view bindings out of the temporary list onto the end of the global ones.
    std::ranges::move(buildMainViewShortcutBindings(c), std::back_inserter(bindings));
    return bindings;
}

// Returns the first theme in this fixed order whose brightness matches. If none matches, it
// records a failure but still returns a theme so that the caller can go on.
const AppThemeData& themeOf(bool dark)
{
    for (const AppThemeId id : {AppThemeId::lumen, AppThemeId::vibing, AppThemeId::pineaple,
                                AppThemeId::prism, AppThemeId::poenari, AppThemeId::neon}) {
        const AppThemeData& theme = AppThemeCatalog::of(id).theme;
        if (theme.isDark() == dark)
            return theme;
    }
    ADD_FAILURE() << "no theme of that brightness";
    return AppThemeCatalog::of(AppThemeId::lumen).theme;
}

// ---- The style of rows on the theme's surfaces --------------------------------------------

AppThemeData themeWithScheme(AppBrightness brightness, quint32 containers, quint32 outlineVariant,
                             quint32 shadow)
{
    // A default theme with only the colours the style reads set; the container, outline variant
    // and shadow colours come from the case.
    AppThemeData theme;
    theme.brightness = brightness;
    MaterialColorScheme& s = theme.colorScheme;
    s.primary = 0xFF0000FF;
    s.surface = 0xFF808080;
    s.onSurface = 0xFF111111;
    s.onSurfaceVariant = 0xFF555555;
    s.surfaceContainerHighest = containers;
    s.surfaceContainerHigh = containers;
    s.outlineVariant = outlineVariant;
    s.shadow = shadow;
    return theme;
}

TEST(ShortcutGuideStyleTest, KeyCapsAreTintedWithThePrimaryOverTheSurfaceContainers)
{
    struct Case
    {
        const char* name;
        AppThemeData theme;
        WorkspaceShortcutGuideStyle expected;
    };
    const Case cases[] = {
        // Blue at 0.07 (top) and 0.55 of that (bottom) over white; border blue at 0.12 over
        // white; shadow at 0.1.
        {"light",
         themeWithScheme(AppBrightness::light, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000),
         {0xFF111111, 0xFF555555, 0xFFEDEDFF, 0xFFF5F5FF, 0xFFE0E0FF, 0x1A000000}},
        // Dark themes tint more: 0.12 and 0.066 over black; shadow at 0.22.
        {"dark",
         themeWithScheme(AppBrightness::dark, 0xFF000000, 0xFF000000, 0xFF000000),
         {0xFF111111, 0xFF555555, 0xFF00001F, 0xFF000011, 0xFF00001F, 0x38000000}},
        // A scheme without containers, outline variant or shadow falls back to the surface, the
        // text colour and black.
        {"fallbacks",
         themeWithScheme(AppBrightness::light, 0, 0, 0),
         {0xFF111111, 0xFF555555, 0xFF777789, 0xFF7B7B85, 0xFF0F0F2E, 0x1A000000}},
    };
    // Each colour is compared on its own, so a failure names the one that differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceShortcutGuideStyle style =
            WorkspaceShortcutGuideStyle::forThemeSurface(c.theme);
        EXPECT_EQ(style.text, c.expected.text);
        EXPECT_EQ(style.mutedText, c.expected.mutedText);
        EXPECT_EQ(style.keycapFillTop, c.expected.keycapFillTop);
        EXPECT_EQ(style.keycapFillBottom, c.expected.keycapFillBottom);
        EXPECT_EQ(style.keycapBorder, c.expected.keycapBorder);
        EXPECT_EQ(style.keycapShadow, c.expected.keycapShadow);
    }
    // Without a variant colour the muted text is the text colour.
    AppThemeData noVariant = cases[0].theme;
    // A zero colour counts as absent, as in the fallbacks case.
    noVariant.colorScheme.onSurfaceVariant = 0;
    EXPECT_EQ(WorkspaceShortcutGuideStyle::forThemeSurface(noVariant).mutedText, 0xFF111111u);
}

// ---- Rows and groups --------------------------------------------------------------------

WorkspaceShortcutGuideStyle lightStyle()
{
    // The first light theme in themeOf's order.
    return WorkspaceShortcutGuideStyle::forThemeSurface(themeOf(false));
}

// The row laid out at `width` and as tall as it asks to be there.
void layOutRow(WorkspaceShortcutGuideRow& row, int width)
{
    // heightForWidth gives the height the row needs at that width, so its layout is the one it
    // would get in a layout.
    row.resize(width, row.heightForWidth(width));
}

// The largest bottom edge of any key cap, or 0 with no caps; tests compare it with the row's
// height to check the 2 px below the caps.
qreal lowestKeycapBottom(const WorkspaceShortcutGuideRow& row)
{
    qreal bottom = 0;
    for (const QRectF& cap : row.keycapRects())
        bottom = std::max(bottom, cap.bottom());
    return bottom;
}

TEST(ShortcutGuideRowTest, AShortcutThatCannotBeUsedNowIsFadedAndEveryRowReadsOut)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        const WorkspaceShortcutGuideRow row(u"Notepad mode"_s, ctrlShiftA, enabled,
                                            Layout::wrapping, lightStyle());
        EXPECT_EQ(row.isEnabled(), enabled);
        // A disabled row is drawn at opacity 0.46 and an enabled one at 1.
        EXPECT_DOUBLE_EQ(row.opacity(), enabled ? 1.0 : 0.46);
        EXPECT_EQ(row.accessibleName(), u"Notepad mode"_s);
        // Key names are joined with " + " and, in the next check, chords with ", ".
        EXPECT_EQ(row.accessibleDescription(), u"Ctrl + Shift + A"_s);
    }
    const WorkspaceShortcutGuideRow twoChords(u"Search board"_s,
                                              {{{u"Ctrl"_s, u"L"_s}}, {{u"Ctrl"_s, u"4"_s}}}, true,
                                              Layout::fixed, lightStyle());
    EXPECT_EQ(twoChords.accessibleDescription(), u"Ctrl + L, Ctrl + 4"_s);
}

TEST(ShortcutGuideRowTest, KeyCapsAreAtLeastAKeyInSizeAndChordsStandApartAroundADot)
{
    WorkspaceShortcutGuideRow row(u"Search board"_s, {{{u"Ctrl"_s, u"L"_s}}, {{u"Ctrl"_s, u"4"_s}}},
                                  true, Layout::fixed, lightStyle());
    // At its natural width nothing in the row needs to wrap.
    layOutRow(row, row.sizeHint().width());
    const QList<QRectF> caps = row.keycapRects();
    // Two chords of two keys each give four caps.
    ASSERT_EQ(caps.size(), 4);
    for (const QRectF& cap : caps) {
        EXPECT_GE(cap.height(), 24);
        // One line, at the top of the row under its 2 px of space.
        EXPECT_DOUBLE_EQ(cap.top(), 2);
    }
    EXPECT_DOUBLE_EQ(caps[1].width(), 24); // "L"
    EXPECT_GE(caps[0].width(), 28);        // "Ctrl"
    // 4 px between the key caps of a chord; 5 px, a 3 px dot with 1 px either side, 5 px
    // between chords.
    EXPECT_DOUBLE_EQ(caps[1].left() - caps[0].right(), 4);
    // 15 = 5 + 1 + 3 + 1 + 5: the space, the dot with its margins, and the space again.
    EXPECT_DOUBLE_EQ(caps[2].left() - caps[1].right(), 15);
    // The chords end at the row's end.
    EXPECT_NEAR(caps[3].right(), row.width(), 0.5);
}

TEST(ShortcutGuideRowTest, AWrappingRowMovesItsChordsUnderTheLabelWhenTheyNoLongerFit)
{
    WorkspaceShortcutGuideRow row(u"Move task bar left / top"_s,
                                  {{{u"Ctrl"_s, u"Alt"_s, u"Shift"_s, u"A"_s}}}, true,
                                  Layout::wrapping, lightStyle());
    // The width at which label and chords just fit side by side.
    const int natural = row.sizeHint().width();

    // Side by side: one line as tall as a key cap, the chords at the far end.
    layOutRow(row, natural + 100);
    EXPECT_FALSE(row.chordsBelowLabel());
    const int oneLine = row.height();
    // 28 = 2 px above a 24 px cap and 2 px below it.
    EXPECT_EQ(oneLine, 2 + 24 + 2);
    EXPECT_NEAR(row.keycapRects().last().right(), natural + 100, 0.5);
    layOutRow(row, natural);
    EXPECT_FALSE(row.chordsBelowLabel());

    // A pixel less: the chords go under the label, from its start, 6 px lower.
    layOutRow(row, natural - 1);
    EXPECT_TRUE(row.chordsBelowLabel());
    // Below the label's line by more than the 6 px gap.
    EXPECT_GT(row.height(), oneLine + 6);
    EXPECT_DOUBLE_EQ(row.keycapRects().first().left(), 0);
    // A tolerance of 1 allows for the rounding of the caps' fractional bottom to the row's
    // whole-pixel height.
    EXPECT_NEAR(row.height(), lowestKeycapBottom(row) + 2, 1);
    const int stacked = row.height();

    // Narrower than the chord: its key caps wrap too, and nothing leaves the row.
    layOutRow(row, 70);
    EXPECT_GT(row.height(), stacked);
    std::set<qreal> lines;
    for (const QRectF& cap : row.keycapRects()) {
        lines.insert(cap.top());
        EXPECT_LE(cap.right(), 70);
    }
    EXPECT_GT(lines.size(), 1u);
    EXPECT_NEAR(row.height(), lowestKeycapBottom(row) + 2, 1);
}

TEST(ShortcutGuideRowTest, AFixedRowWrapsItsLabelBesideChordsThatStayOnOneLine)
{
    WorkspaceShortcutGuideRow row(u"Mark all prompts done or change the task's status"_s,
                                  {{{u"Ctrl"_s, u"Shift"_s, u"M"_s}}}, true, Layout::fixed,
                                  lightStyle());
    layOutRow(row, 600);
    // One line: 2 + 24 + 2.
    EXPECT_EQ(row.height(), 28);
    layOutRow(row, 180);
    // At 180 px the long label wraps, making the row taller, while the caps stay on its top line
    // at its right edge.
    EXPECT_GT(row.height(), 28);
    for (const QRectF& cap : row.keycapRects())
        EXPECT_DOUBLE_EQ(cap.top(), 2);
    EXPECT_NEAR(row.keycapRects().last().right(), 180, 0.5);
}

TEST(ShortcutGuideGroupTest, RowsTakeTheWidestRowsWidthInACentredBlock)
{
    auto* shortRow = new WorkspaceShortcutGuideRow(
        u"Main view shortcuts"_s, {{{u"Ctrl"_s, u"Ctrl"_s}}}, true, Layout::wrapping, lightStyle());
    auto* longRow = new WorkspaceShortcutGuideRow(u"Move task bar left / top"_s,
                                                  {{{u"Ctrl"_s, u"Alt"_s, u"Shift"_s, u"A"_s}}},
                                                  true, Layout::wrapping, lightStyle());
    WorkspaceShortcutGuideGroup group({shortRow, longRow});
    const int widest = longRow->sizeHint().width();
    ASSERT_GT(widest, shortRow->sizeHint().width());
    // The group asks for the width of its widest row.
    EXPECT_EQ(group.sizeHint().width(), widest);

    group.resize(600, group.heightForWidth(600));
    group.show();
    for (const WorkspaceShortcutGuideRow* row : {shortRow, longRow}) {
        EXPECT_EQ(row->width(), widest);
        // At 600 px each row is widest wide and centred: x = (600 − widest) / 2 in integer
        // division.
        EXPECT_EQ(row->x(), (600 - widest) / 2);
    }
    EXPECT_EQ(shortRow->y(), 0);
    // 8 px between rows.
    EXPECT_EQ(longRow->y(), shortRow->height() + 8);
    // QRect::bottom() is top + height − 1, so adding 1 gives a group exactly as tall as its rows
    // with no space below.
    EXPECT_EQ(group.height(), longRow->geometry().bottom() + 1);

    // Squeezed: the rows take the whole width and grow in height.
    const int squeezed = group.heightForWidth(widest - 20);
    EXPECT_GT(squeezed, group.height());
    group.resize(widest - 20, squeezed);
    EXPECT_EQ(longRow->geometry(),
              QRect(0, shortRow->height() + 8, widest - 20, longRow->heightForWidth(widest - 20)));
}

// ---- The column rule and the column of each section ---------------------------------------

TEST(ShortcutSectionGridTest, ColumnsFollowTheGridWidthAndTheNumberOfSections)
{
    struct Case
    {
        qreal width;
        int sections;
        int columns;
    };
    // 1000 px with 5 sections gives 3 columns but 979.5 px gives 2, so three columns need 980 px;
    // 1000 px with 3 sections gives 2, so they also need at least 4 sections. 700 px gives 2 and
    // 699 px gives 1. One column is the least, even for 0 sections.
    const Case cases[] = {
        {1000, 5, 3}, {980, 4, 3}, {979.5, 5, 2}, {1000, 3, 2}, {800, 5, 2},
        {700, 2, 2},  {699, 5, 1}, {650, 5, 1},   {2000, 1, 1}, {2000, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, " << c.sections << " sections");
        EXPECT_EQ(shortcutSectionColumnCount(c.width, c.sections), c.columns);
    }
    // The gap between columns is 16 px for three and 12 px for two.
    EXPECT_EQ(shortcutSectionColumnGap(3), 16);
    EXPECT_EQ(shortcutSectionColumnGap(2), 12);
}

TEST(ShortcutSectionGridTest, EachSectionGoesToTheLightestColumnTheLeftmostOnATie)
{
    struct Case
    {
        QList<int> items;
        int columns;
        QList<int> expected;
    };
    // First case traced with each heading weighing one: 9 goes to column 0 (weight 10), 3 to the
    // empty column 1 (4), 4 to the empty column 2 (5), then 2 to column 1, the lightest at 4.
    // Three equal sections in three columns fill them left to right because empty columns tie.
    const Case cases[] = {
        {{9, 3, 4, 2}, 3, {0, 1, 2, 1}},
        // A heading weighs one: 2+1 against 1+1+1+1.
        {{2, 1, 1, 5}, 2, {0, 1, 1, 0}},
        {{4, 4, 4}, 3, {0, 1, 2}},
        {{4, 4, 4}, 1, {0, 0, 0}},
        {{}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items.size() << " sections in " << c.columns);
        // One column index per section, in input order; no sections give an empty list.
        EXPECT_EQ(distributeSectionsIntoColumns(c.items, c.columns), c.expected);
    }
}

// ---- The overlay --------------------------------------------------------------------------

class ShortcutsOverlayTest : public testing::Test
{
protected:
    // The bindings are passed as a function, so the overlay reads mainViewBindings(flags) again
    // each time it shows.
    void SetUp() override
    {
        window.resize(1000, 700);
        overlay = new WorkspaceShortcutsOverlay(
            controller, [this] { return mainViewBindings(flags); }, u"Main view shortcuts"_s, clock,
            &window);
        window.show();
    }

    // Down and repeat events carry ControlModifier, while the up event carries none since Control
    // is no longer held; true means the workspace is the visible route.
    void control(ShortcutKeyPhase phase)
    {
        controller.handleKeyEvent(
            {Qt::Key_Control, phase == ShortcutKeyPhase::up ? Qt::NoModifier : Qt::ControlModifier,
             phase, ShortcutKeySide::left},
            true);
    }
    // A quick tap of Control, then a press held down.
    void doubleTapAndHoldControl()
    {
        // A 100 ms hold and a 100 ms gap, both inside the controller's tap and gap limits, so the
        // second press shows the overlay.
        control(ShortcutKeyPhase::down);
        clock.advance(100);
        control(ShortcutKeyPhase::up);
        clock.advance(100);
        control(ShortcutKeyPhase::down);
    }
    void releaseControl() { control(ShortcutKeyPhase::up); }

    // "(missing)" when no label has that object name, so a missing label fails as a text mismatch
    // instead of dereferencing null.
    QString labelText(const QString& objectName) const
    {
        const auto* label = overlay->findChild<QLabel*>(objectName);
        return label ? label->text() : u"(missing)"_s;
    }
    QList<QWidget*> sections() const
    {
        // Sections are found by object name; their accessible names are their titles.
        return overlay->findChildren<QWidget*>(u"workspaceShortcutsOverlaySection"_s);
    }
    QList<WorkspaceShortcutGuideRow*> rowsOf(const QWidget* section) const
    {
        return section->findChildren<WorkspaceShortcutGuideRow*>();
    }
    const QWidget* section(const QString& title) const
    {
        for (const QWidget* s : sections()) {
            if (s->accessibleName() == title)
                return s;
        }
        // Null when no section has that title; callers assert before using it.
        return nullptr;
    }

    // The clock is declared before the controller built from it. Members are destroyed in reverse
    // order, so the window goes before the controller and the clock.
    test::ManualClock clock;
    ControlShortcutsOverlayController controller{clock};
    ScreenFlags flags;
    QWidget window;
    WorkspaceShortcutsOverlay* overlay = nullptr;
};

TEST_F(ShortcutsOverlayTest, ShowsOnTheDoubleTapOverTheWholeViewAndGoesAtOnceOnRelease)
{
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->objectName(), u"workspaceShortcutsOverlay"_s);

    doubleTapAndHoldControl();
    ASSERT_TRUE(overlay->isVisible());
    // The overlay covers the parent's whole area.
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_EQ(overlay->accessibleName(), u"Main view shortcuts"_s);
    EXPECT_EQ(labelText(u"workspaceShortcutsOverlayTitle"_s), u"Main view shortcuts"_s);
    EXPECT_EQ(labelText(u"workspaceShortcutsOverlayHint"_s),
              u"Double-tap and hold Control to keep this list open"_s);
    EXPECT_EQ(labelText(u"workspaceShortcutsOverlayReleaseHint"_s), u"Release Control to close"_s);
    // The panel: 18 px in from the sides, 14 px from the top and 18 px from the bottom.
    EXPECT_EQ(overlay->panelRect(), QRect(18, 14, 964, 700 - 32));

    // Gone on release without fading out, and kept hidden as time passes.
    releaseControl();
    EXPECT_FALSE(overlay->isVisible());
    // The fade is reset to 0 along with hiding.
    EXPECT_EQ(overlay->fadeOpacity(), 0);
    clock.advance(200);
    EXPECT_FALSE(overlay->isVisible());

    // It follows its parent's size for the next time.
    window.resize(1400, 800);
    doubleTapAndHoldControl();
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1400, 800));
    // At 1400 px the panel is 1120 px wide with 140 px either side, narrower than the 1400 − 36 =
    // 1364 px the 18 px margins alone would give.
    EXPECT_EQ(overlay->panelRect(), QRect(140, 14, 1120, 800 - 32));
}

TEST_F(ShortcutsOverlayTest, ListsTheBindingsAsTheyStandEachTimeItShows)
{
    // The prompt rows are read from the bindings when the overlay shows, so this value decides
    // their state for this showing.
    flags.promptShortcutsUsable = false;
    doubleTapAndHoldControl();
    QStringList titles;
    for (const QWidget* s : sections())
        titles.append(s->accessibleName());
    EXPECT_EQ(titles, (QStringList{u"Modes"_s, u"Search & Views"_s, u"List & Filters"_s, u"Task"_s,
                                   u"Prompt"_s}));

    // Shortcuts that cannot be used now are listed, dimmed.
    ASSERT_NE(section(u"Prompt"_s), nullptr);
    // Rows are found as children of the section widget, so only that section's rows are checked.
    const QList<WorkspaceShortcutGuideRow*> promptRows = rowsOf(section(u"Prompt"_s));
    ASSERT_FALSE(promptRows.isEmpty());
    const auto copyPrompt = std::ranges::find_if(
        promptRows, [](const auto* row) { return row->label() == u"Copy prompt"_s; });
    ASSERT_NE(copyPrompt, promptRows.end());
    EXPECT_FALSE((*copyPrompt)->isEnabled());
    EXPECT_EQ((*copyPrompt)->chords(), Chords({{{u"Ctrl"_s, u"Shift"_s, u"C"_s}}}));
    EXPECT_EQ((*copyPrompt)->rowLayout(), Layout::fixed);
    EXPECT_EQ((*copyPrompt)->guideStyle().text, 0xFFF1F2F4u);
    EXPECT_EQ((*copyPrompt)->guideStyle().keycapBorder, 0xFF5B626Cu);

    // Shown again after the screen changed: the rows say so.
    releaseControl();
    // Changed while hidden; the next showing must read it again.
    flags.promptShortcutsUsable = true;
    clock.advance(500);
    doubleTapAndHoldControl();
    for (const WorkspaceShortcutGuideRow* row : rowsOf(section(u"Prompt"_s)))
        EXPECT_TRUE(row->isEnabled()) << row->label().toStdString();

    // Another view: its title and its bindings.
    overlay->setContent([this] { return globalBindings(flags); }, u"Notepad shortcuts"_s);
    EXPECT_EQ(labelText(u"workspaceShortcutsOverlayTitle"_s), u"Notepad shortcuts"_s);
    // The global bindings alone give only the Modes section.
    ASSERT_EQ(sections().size(), 1);
    EXPECT_EQ(sections().first()->accessibleName(), u"Modes"_s);
}

TEST_F(ShortcutsOverlayTest, FadesInOverEightyFiveMillisecondsEasingOut)
{
    doubleTapAndHoldControl();
    // Opacity is 0 on the first frame of the fade.
    EXPECT_EQ(overlay->fadeOpacity(), 0);
    // A graphics effect is present while fading.
    ASSERT_NE(overlay->graphicsEffect(), nullptr);
    clock.advance(16);
    // Ease-out cubic: well ahead of the share of time passed.
    const double share = 16.0 / 85.0;
    EXPECT_NEAR(overlay->fadeOpacity(), 1 - std::pow(1 - share, 3), 1e-9);
    // 84 ms in it is still below 1; at 85 ms it is exactly 1.
    clock.advance(68);
    EXPECT_LT(overlay->fadeOpacity(), 1);
    clock.advance(1);
    EXPECT_EQ(overlay->fadeOpacity(), 1);
    // Fully in, it paints directly again.
    EXPECT_EQ(overlay->graphicsEffect(), nullptr);

    // Released half-way through a fade: gone at once, and the fade does not bring it back.
    releaseControl();
    clock.advance(500);
    doubleTapAndHoldControl();
    // 32 ms into the 85 ms fade, so the release comes mid-fade.
    clock.advance(32);
    releaseControl();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->graphicsEffect(), nullptr);
    clock.advance(100);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->fadeOpacity(), 0);
}

TEST_F(ShortcutsOverlayTest, CoversTheViewWithoutTakingTheKeyboardFocus)
{
    auto* field = new QLineEdit(&window);
    field->show();
    // The field has the focus before the overlay shows, so the check below shows the overlay did
    // not take it.
    field->setFocus();
    ASSERT_EQ(window.focusWidget(), field);
    doubleTapAndHoldControl();
    EXPECT_EQ(window.focusWidget(), field);
    // Nothing in it can take the focus by a click or Tab either.
    EXPECT_EQ(overlay->focusPolicy(), Qt::NoFocus);
    for (const QWidget* child : overlay->findChildren<QWidget*>())
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
    // Laid over everything else, and it takes the clicks.
    EXPECT_EQ(window.childAt(field->geometry().center()), overlay);
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ShortcutsOverlayTest, SectionsShareColumnsAsTheWindowWidthAllows)
{
    // The grid is the window less two 18 px margins and two 18 px paddings (and any scroll bar).
    struct Case
    {
        int windowWidth;
        std::size_t columns;
    };
    // At 1000 px the grid is at most 1000 − 72 = 928 px, under the 980 px three columns need, so
    // 2. At 1400 px the panel is 1120 px and the grid at most 1084 px, so 3. At 650 px it is at
    // most 578 px, under 700, so 1.
    for (const Case c : {Case{1400, 3}, Case{1000, 2}, Case{650, 1}}) {
        SCOPED_TRACE(c.windowWidth);
        window.resize(c.windowWidth, 700);
        doubleTapAndHoldControl();
        std::set<int> lefts;
        for (const QWidget* s : sections())
            lefts.insert(s->x());
        // Each distinct left edge is one column.
        EXPECT_EQ(lefts.size(), c.columns);
        releaseControl();
        // Hidden again and time passed before the next width is tried.
        clock.advance(500);
    }
}

// ---- The empty state's hints --------------------------------------------------------------

QList<const WorkspaceShortcutGuideRow*> hintRows(const WorkspaceConversationEmptyState& state)
{
    QList<const WorkspaceShortcutGuideRow*> rows;
    // The hints group may be null, giving an empty list.
    if (state.shortcutHints()) {
        for (const WorkspaceShortcutGuideRow* row : state.shortcutHints()->rows())
            rows.append(row);
    }
    return rows;
}

TEST(WorkspaceEmptyStateHintsTest, TeachTheDoubleTapAndTheNotepadModeShortcut)
{
    struct Case
    {
        TargetPlatform platform;
        QStringList doubleTap;
        QStringList notepad;
    };
    const Case cases[] = {
        {TargetPlatform::linuxDesktop, {u"Ctrl"_s, u"Ctrl"_s}, {u"Ctrl"_s, u"Shift"_s, u"A"_s}},
        {TargetPlatform::windows, {u"Ctrl"_s, u"Ctrl"_s}, {u"Ctrl"_s, u"Shift"_s, u"A"_s}},
        {TargetPlatform::macOS, {u"\u2318"_s, u"\u2318"_s}, {u"\u2318"_s, u"\u21E7"_s, u"A"_s}},
    };
    const ScreenFlags flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.platform));
        WorkspaceConversationEmptyState state(WorkspaceConversationEmptyStateVariant::noSelection);
        // Every binding of the screen is passed; only notepad mode's is listed.
        state.setShortcutBindings(mainViewBindings(flags), c.platform);
        const auto rows = hintRows(state);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0]->objectName(), u"workspaceEmptyStateShortcutHint"_s);
        EXPECT_EQ(rows[0]->label(), u"Main view shortcuts"_s);
        EXPECT_EQ(rows[0]->chords(), Chords{{c.doubleTap}});
        EXPECT_TRUE(rows[0]->isEnabled());
        EXPECT_EQ(rows[1]->objectName(), u"workspaceEmptyStateNotepadShortcutHint"_s);
        EXPECT_EQ(rows[1]->label(), u"Notepad mode"_s);
        EXPECT_EQ(rows[1]->chords(), Chords{{c.notepad}});
        for (const WorkspaceShortcutGuideRow* row : rows)
            EXPECT_EQ(row->rowLayout(), Layout::wrapping);
    }
}

TEST(WorkspaceEmptyStateHintsTest, TheNotepadRowFollowsItsBinding)
{
    ScreenFlags flags;
    WorkspaceConversationEmptyState state(WorkspaceConversationEmptyStateVariant::noSelection);
    // Before the screen passes its bindings: the double tap alone.
    ASSERT_EQ(hintRows(state).size(), 1);

    // A listed but unusable notepad binding gives a dimmed second row; the double-tap row stays
    // enabled.
    flags.notepadModeUsable = false;
    state.setShortcutBindings(globalBindings(flags));
    ASSERT_EQ(hintRows(state).size(), 2);
    EXPECT_FALSE(hintRows(state)[1]->isEnabled());
    EXPECT_TRUE(hintRows(state)[0]->isEnabled());

    // An unlisted notepad binding removes its row.
    flags.notepadModeListed = false;
    state.setShortcutBindings(globalBindings(flags));
    EXPECT_EQ(hintRows(state).size(), 1);
}

TEST(WorkspaceEmptyStateHintsTest, OnlyTheNoSelectionVariantShowsThemInTheThemesColours)
{
    const ScreenFlags flags;
    QWidget pane;
    pane.resize(600, 500);
    auto* state = new WorkspaceConversationEmptyState(
        WorkspaceConversationEmptyStateVariant::emptyConversation, &pane);
    // In the emptyConversation variant the hints exist but are hidden.
    state->setShortcutBindings(globalBindings(flags));
    state->setGeometry(pane.rect());
    pane.show();
    ASSERT_NE(state->shortcutHints(), nullptr);
    EXPECT_FALSE(state->shortcutHints()->isVisibleTo(&pane));

    state->setVariant(WorkspaceConversationEmptyStateVariant::noSelection);
    EXPECT_TRUE(state->shortcutHints()->isVisibleTo(&pane));

    for (const bool dark : {false, true}) {
        const AppThemeData& theme = themeOf(dark);
        state->setTheme(theme);
        for (const WorkspaceShortcutGuideRow* row : hintRows(*state))
            EXPECT_EQ(row->guideStyle(), WorkspaceShortcutGuideStyle::forThemeSurface(theme));
    }
}

TEST(WorkspaceEmptyStateHintsTest, ANarrowPaneStacksKeyCapsUnderTheLabelsAndShowsEveryRow)
{
    const ScreenFlags flags;
    QWidget pane;
    auto* state = new WorkspaceConversationEmptyState(
        WorkspaceConversationEmptyStateVariant::noSelection, &pane);
    state->setTheme(themeOf(false));
    state->setShortcutBindings(globalBindings(flags));
    pane.resize(560, 520);
    state->setGeometry(pane.rect());
    pane.show();
    const WorkspaceShortcutGuideGroup* hints = state->shortcutHints();
    // The block's height at 560 px wide, compared after the pane narrows.
    const int wideHeight = hints->height();

    pane.resize(240, 520);
    state->setGeometry(pane.rect());
    const auto rows = hintRows(*state);
    ASSERT_EQ(rows.size(), 2);
    for (const WorkspaceShortcutGuideRow* row : rows)
        EXPECT_TRUE(row->chordsBelowLabel()) << row->label().toStdString();
    // The block grew with its rows: the last row is whole, not cut by the block's edge.
    EXPECT_GT(hints->height(), wideHeight);
    // The block is exactly as tall as it asks to be at its width, so none of its rows is cut off.
    EXPECT_EQ(hints->height(), hints->heightForWidth(hints->width()));
    EXPECT_LE(rows.last()->geometry().bottom(), hints->rect().bottom());
}

} // namespace
} // namespace vellora
