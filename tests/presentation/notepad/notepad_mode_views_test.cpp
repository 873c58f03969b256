/*
 * Drives the notepad widgets on screen with the real editing service, a manual clock and a manual
 * search runner, checking what a user sees and reaches. It starts with the entry button's
 * highlight easing and its focus rules, then the screen's bottom bar, the empty editor and typing.
 * The task-bar tests cover grouping by project, drag and drop between projects, edge scrolling
 * during a drag, wheel and button scrolling, and the left bar's virtual list. They also cover
 * status filtering without re-sorting or copying, the picker, the group menus, reveals that glide
 * tabs and rows to the middle, and find-in-view. The last fixture covers the task bar's own
 * search: its scope, focus following the bar, Escape, hit filtering, snippets and accessible
 * names. Time moves only when a test advances the clock, so animations and timers are checked at
 * exact moments.
 */
#include "presentation/screens/notepad_mode/notepad_left_bar_views.h"
#include "presentation/screens/notepad_mode/notepad_left_task_list.h"
#include "presentation/screens/notepad_mode/notepad_mode_entry_button.h"
#include "presentation/screens/notepad_mode/notepad_mode_screen.h"
#include "presentation/screens/notepad_mode/notepad_task_bar_drag.h"
#include "presentation/screens/notepad_mode/notepad_task_bars.h"

#include "application/services/editor_test_support.h"
#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/conversations/conversation_list_ordering.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"
#include "presentation/shortcuts/workspace_shortcut_guide_row.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "support/future_wait.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Built once on first use and shared by every test that needs the theme.
const AppThemeData& lumen()
{
    static const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    return theme;
}

// --- the entry tab ---------------------------------------------------------------------------

class NotepadEntryButtonTest : public ::testing::Test
{
protected:
    NotepadEntryButtonTest()
    {
        button.setTheme(lumen());
        // Sized to its hint before being parented, so it keeps that size inside the larger window.
        button.resize(button.sizeHint());
        window.resize(300, 100);
        button.setParent(&window);
        // Shown so that entering, focus and clicks reach a visible widget.
        window.show();
    }
    void hover()
    {
        // Local, window and screen positions are all (5, 5), inside the button, as when a pointer
        // enters it.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
    }

    test::ManualClock clock;
    QWidget window;
    // Declared after clock, and members are built in declaration order, so the clock exists before
    // the button takes it.
    NotepadModeEntryButton button{clock};
};

TEST_F(NotepadEntryButtonTest, LightsUpOverTheDurationUnderThePointer)
{
    EXPECT_EQ(button.accessibleName(), u"Enter Notepad mode"_s);
    EXPECT_EQ(button.toolTip(), u"Enter Notepad mode"_s);
    EXPECT_EQ(button.objectName(), u"notepadModeEntryButton"_s);
    hover();
    EXPECT_TRUE(button.isHighlighted());
    // The highlight target is set at once, but the shown value stays at 0 until the clock moves.
    EXPECT_EQ(button.shownHighlight(), 0.0);
    clock.advance(85);
    EXPECT_GT(button.shownHighlight(), 0.5); // eased out: past half at half time
    EXPECT_LT(button.shownHighlight(), 1.0);
    clock.advance(85);
    // The two 85 ms steps add up to 170 ms, by which time the highlight shows in full.
    EXPECT_EQ(button.shownHighlight(), 1.0);
}

TEST_F(NotepadEntryButtonTest, DisabledUnderThePointerItLosesItsLightAtOnceAndIgnoresPresses)
{
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    hover();
    // Lets the highlight finish first, so dropping to zero on disabling is a visible change.
    clock.advance(NotepadModeEntryButton::highlightMs);
    button.setEnabled(false);
    // Disabling clears both the target and the shown value at once, without easing.
    EXPECT_FALSE(button.isHighlighted());
    EXPECT_EQ(button.shownHighlight(), 0.0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);

    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(NotepadEntryButtonTest, OnlyFocusByTheKeyboardLightsItUp)
{
    // Focus by mouse does not light the button; focus by Tab does, and focus leaving clears it.
    QFocusEvent byMouse(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&button, &byMouse);
    EXPECT_FALSE(button.isHighlighted());
    QFocusEvent byTab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&button, &byTab);
    EXPECT_TRUE(button.isHighlighted());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&button, &out);
    EXPECT_FALSE(button.isHighlighted());
}

// --- the screen ------------------------------------------------------------------------------

// The notepad screen over the real editing service: p1 with c1 (from the fixture).
class NotepadModeScreenViewTest : public test::EditorTest
{
protected:
    NotepadModeScreenViewTest()
        : store(preferences, u"workspace.notepad.openTabs.default"_s)
        , mode(store, clock)
    {
        makeEditor(false);
        editor->initialize();
        mode.restore();
    }

    NotepadModeScreen& screen()
    {
        // Built lazily, so tests can select tasks and open tabs before the screen exists.
        if (!m_screen) {
            // Two callbacks handed to the shortcut bindings in a fixed order: one returns true,
            // the other does nothing.
            const auto yes = [] {
                return true;
            };
            const auto none = [] {
            };
            m_screen = std::make_unique<NotepadModeScreen>(
                NotepadModeScreenServices{.editor = *editor, .mode = mode},
                NotepadModeScreenViews{
                    .clock = clock,
                    .conversations = conversations,
                    .dialogs = dialogs,
                    .quickSearch = quickSearch,
                    .shortcutBindings =
                        buildGlobalViewShortcutBindings({yes, yes, none, yes, yes, none}),
                    .statusFilterButton =
                        [](QWidget* parent, const ConversationStatusFilter&,
                           std::function<void(const ConversationStatusFilter&)>) {
                            // A bare tool button with the object name the tests look up; its
                            // filter and callback arguments are ignored.
                            auto* button = new QToolButton(parent);
                            button->setObjectName(u"notepadStatusFilterButton"_s);
                            return button;
                        },
                    .reportFailure = [this](const QString& what) { failures.append(what); },
                    .projects = &projects,
                    .searchRunner =
                        [this] {
                            // Ownership passes to the screen and only a raw pointer is kept, so
                            // runner stays usable while the screen holds the runner.
                            auto owned =
                                std::make_unique<test::ManualSearchRunner>(*database, db());
                            runner = owned.get();
                            return owned;
                        },
                },
                handle, lumen());
            // The screen starts 900 wide, the width from which the left bar's 216 is worked out
            // later.
            m_screen->resize(900, 600);
            m_screen->show();
        }
        return *m_screen;
    }
    template<typename T = QWidget>
    T* child(const QString& name)
    {
        // Looks the whole screen tree up by object name. It returns null when no widget by that
        // name and type exists, and builds the screen on first use.
        return screen().findChild<T*>(name);
    }

    InMemoryPreferenceStore preferences;
    SharedPreferencesNotepadModePreferencesStore store;
    NotepadModeController mode;
    WorkspaceQuickSearchService quickSearch;
    NotepadModeScreenController handle;
    QStringList failures;
    // The screen's search runs only when the test says so.
    test::ManualSearchRunner* runner = nullptr;

private:
    std::unique_ptr<NotepadModeScreen> m_screen;
};

TEST_F(NotepadModeScreenViewTest, TheBottomBarFollowsThePlacementAndTheWayBack)
{
    // Selected before the first child() call builds the screen, so the editor opens on c1.
    editor->selectConversation(u"c1"_s);
    auto* toggle = child<QToolButton>(u"notepadToggleTaskBarButton"_s);
    EXPECT_EQ(toggle->toolTip(), u"Move task bar to the left (Ctrl+Alt+Shift+A)"_s);
    // With the bar on top the status filter button is hidden. Clicking the toggle moves the bar
    // left, shows the button and saves "left" under the placement key.
    EXPECT_FALSE(child(u"notepadStatusFilterButton"_s)->isVisible());
    toggle->click();
    EXPECT_EQ(toggle->toolTip(), u"Move task bar to the top (Ctrl+Alt+Shift+A)"_s);
    EXPECT_TRUE(child(u"notepadStatusFilterButton"_s)->isVisible());
    EXPECT_EQ(preferences.string(u"workspace.notepad.taskBarPlacement"_s), u"left"_s);

    auto* exit = child<QPushButton>(u"notepadExitButton"_s);
    EXPECT_EQ(exit->text(), u"Default mode"_s);
    EXPECT_EQ(exit->toolTip(), u"Return to default mode"_s);
    // The label becomes the button's text, and the tooltip reads "Return to " plus the label in
    // lower case, as both examples show.
    screen().setReturnLabel(u"Kanban mode"_s);
    EXPECT_EQ(exit->text(), u"Kanban mode"_s);
    EXPECT_EQ(exit->toolTip(), u"Return to kanban mode"_s);

    // During a switch the controls rest and the editor only shows.
    auto* newPrompt = child<QPushButton>(u"notepadNewPromptButton"_s);
    EXPECT_TRUE(newPrompt->isEnabled());
    // A mode change in progress disables the exit and toggle buttons and makes the text field
    // read-only until it ends.
    screen().setModeTransitioning(true);
    EXPECT_FALSE(exit->isEnabled());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_TRUE(child<ComposerTextEditor>(u"notepadTextField"_s)->isReadOnly());
    screen().setModeTransitioning(false);
    EXPECT_FALSE(child<ComposerTextEditor>(u"notepadTextField"_s)->isReadOnly());
}

TEST_F(NotepadModeScreenViewTest, TheEmptyEditorOffersANewTaskAndTheModeShortcuts)
{
    editor->resetSelectedConversationView();
    EXPECT_TRUE(child(u"notepadEmptyEditor"_s)->isVisible());
    // With no task shown there is nothing to add a prompt to, so the new-prompt button is
    // disabled.
    EXPECT_FALSE(child<QPushButton>(u"notepadNewPromptButton"_s)->isEnabled());
    // Hint rows are found by the shortcut id appended to a shared object-name prefix.
    const auto label = [this](const QString& id) {
        return child<WorkspaceShortcutGuideRow>(u"notepadEmptyShortcutHint-"_s + id)->label();
    };
    EXPECT_EQ(label(u"global.toggleNotepadMode"_s), u"Default mode"_s);
    EXPECT_EQ(label(u"global.toggleNotepadTaskBarPlacement"_s), u"Vertical bar"_s);
    // The placement hint names the other layout, so toggling swaps "Vertical bar" for "Horizontal
    // bar".
    mode.toggleTaskBarPlacement();
    EXPECT_EQ(label(u"global.toggleNotepadTaskBarPlacement"_s), u"Horizontal bar"_s);

    // Clicking creates a task, selects it, makes it the only open tab and replaces the empty view
    // with the editor.
    child<QPushButton>(u"notepadEmptyNewTaskButton"_s)->click();
    const std::optional<QString> created = editor->selectedConversationId();
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(mode.state().openConversationIds, QStringList{*created});
    EXPECT_TRUE(child(u"notepadConversationEditor"_s)->isVisible());
}

TEST_F(NotepadModeScreenViewTest, TypingInTheEditorReachesTheTask)
{
    editor->selectConversation(u"c1"_s);
    auto* field = child<ComposerTextEditor>(u"notepadTextField"_s);
    field->setFocus();
    // Key clicks go to the text field and reach the service's composer text.
    QTest::keyClicks(field, u"hi"_s);
    EXPECT_EQ(editor->composer().text(), u"hi"_s);
}

TEST_F(NotepadModeScreenViewTest, AFindMatchInAnotherPromptOpensItAndLeavesTheFindBarTheKeys)
{
    DialogsCompanion first;
    // Two prompts in c1 ordered by sortOrder. d1 is shown first, and the match lies in d2.
    first.sortOrder = 1;
    first.draftText = u"alpha"_s;
    addDialog(u"d1"_s, u"c1"_s, first);
    DialogsCompanion second;
    second.sortOrder = 2;
    second.draftText = u"beta needle"_s;
    addDialog(u"d2"_s, u"c1"_s, second);
    editor->selectConversation(u"c1"_s, u"d1"_s);
    // The find bar's field, in the same window.
    auto* findField = new QLineEdit(&screen());
    findField->show();
    screen().resize(700, 400);
    screen().show();
    screen().activateWindow();
    // Focus only moves in an active window, so the test waits for activation, the text field and
    // the line edit's focus before revealing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen()));
    ASSERT_TRUE(test::waitUntil([this] { return child(u"notepadTextField"_s) != nullptr; }));
    findField->setFocus();
    ASSERT_TRUE(test::waitUntil([findField] { return findField->hasFocus(); }));

    WorkspaceQuickSearchMatch match;
    match.entryId = WorkspaceQuickSearchService::dialogTextEntryId(u"d2"_s);
    match.target = WorkspaceQuickSearchTarget::dialogText;
    // In "beta needle", characters 5 up to 11 are "needle", and the composer selection must cover
    // exactly that range.
    match.range = {5, 11};
    match.conversationId = u"c1"_s;
    match.dialogId = u"d2"_s;
    handle.revealQuickSearchMatch(match);
    // Several event turns let the work that follows the reveal run before the checks.
    for (int turn = 0; turn < 10; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(editor->editorContext()->dialogId, u"d2"_s);
    EXPECT_EQ(editor->composer().selection().start(), 5);
    EXPECT_EQ(editor->composer().selection().end(), 11);
    EXPECT_TRUE(findField->hasFocus()) << "typing goes on into the find bar";
}

// --- the task bars ---------------------------------------------------------------------------

// Open tabs in two projects (p1: c1, c3; p2 "Website": c2) and a third project without tabs.
class NotepadTaskBarsTest : public NotepadModeScreenViewTest
{
protected:
    // Shows the screen with c1 selected, after `extraTabs` more open tasks of p2.
    void open(int extraTabs = 0, int width = 900)
    {
        // p1 and c1 come from the fixture. Here the test adds p2 "Website" and p3 "Empty" without
        // tasks, c2 in p2 and c3 in p1, then opens c1, c2 and c3.
        addProject(u"p2"_s, u"Website"_s);
        addProject(u"p3"_s, u"Empty"_s);
        addTask(u"c2"_s, u"p2"_s);
        addTask(u"c3"_s, u"p1"_s);
        for (const QString& id : {u"c1"_s, u"c2"_s, u"c3"_s})
            mode.openConversation(id);
        // Extra tasks go into p2 and open after c3, so a narrow strip overflows.
        for (int i = 0; i < extraTabs; ++i) {
            const QString id = u"extra"_s + QString::number(i);
            addTask(id, u"p2"_s);
            mode.openConversation(id);
        }
        screen().resize(width, 400);
        screen().state().selectConversation(u"c1"_s, u"p1"_s);
        const QString last = extraTabs > 0 ? u"extra"_s + QString::number(extraTabs - 1) : u"c3"_s;
        // Waits until the last tab exists and the p2 header's tooltip names "Website", so the bar
        // has been built with project names.
        ASSERT_TRUE(test::waitUntil([this, last] {
            return child(u"notepadHorizontalTask-"_s + last) &&
                   child(u"notepadHorizontalProjectGroup-p2"_s)
                       ->findChild<QWidget*>(u"notepadProjectGroupHeader-p2"_s)
                       ->toolTip()
                       .contains(u"Website"_s);
        }));
    }
    NotepadTaskBars& bars() { return screen().taskBars(); }
    // The strip's scroll bar once the resized strip is laid out and the opening reveal of the
    // shown tab has glided to its end, so a test's own scrolling is not undone by either.
    QScrollBar* settledStripScrollBar()
    {
        // The strip's horizontal scroll bar, looked up by the scroll area's object name.
        QScrollBar* scrollBar =
            child<QScrollArea>(u"notepadHorizontalTabs"_s)->horizontalScrollBar();
        // A maximum above 400 shows that the tabs overflow the strip once it has been laid out.
        EXPECT_TRUE(test::waitUntil([scrollBar] { return scrollBar->maximum() > 400; }));
        QCoreApplication::processEvents();
        clock.advance(180); // the reveal's glide
        return scrollBar;
    }
    // Reads every record from the library each call, so changes made by a move are seen. The id
    // must exist, since the found record is dereferenced.
    ConversationListOrderRecord recordOf(const QString& id)
    {
        const auto records = ConversationRepository::readListOrder(db());
        return *std::find_if(records.begin(), records.end(),
                             [&](const ConversationListOrderRecord& r) { return r.id == id; });
    }
    // True only when the widget exists and is visible; a missing widget is no failure here.
    bool shows(const QString& name) { return child(name) && child(name)->isVisible(); }
};

TEST_F(NotepadTaskBarsTest, TabsAreGroupedByProjectWithTheShownOneSelected)
{
    open();
    auto* tab = child<NotepadTaskTab>(u"notepadHorizontalTask-c1"_s);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isActive());
    EXPECT_FALSE(child<NotepadTaskTab>(u"notepadHorizontalTask-c2"_s)->isActive());
    // Projects without open tabs show no group until a drag runs.
    EXPECT_FALSE(shows(u"notepadHorizontalProjectGroup-p3"_s));
    // The click at (20, 15) lands inside the tab's body, selecting c2 and making its tab active.
    QTest::mouseClick(child(u"notepadHorizontalTask-c2"_s), Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
    EXPECT_TRUE(child<NotepadTaskTab>(u"notepadHorizontalTask-c2"_s)->isActive());
}

TEST_F(NotepadTaskBarsTest, DropsMoveTasksToOtherProjectsOnly)
{
    open();
    // The filter sits on c1's own project, to check later that it follows the moved task.
    editor->setProjectFilter(u"p1"_s);
    const std::optional<NotepadTaskDragData> data = NotepadTaskDragData{recordOf(u"c1"_s)};
    // Starting a drag shows projects without tabs, such as p3, as drop targets.
    bars().drag().taskDragStarted(data->conversation);
    EXPECT_TRUE(shows(u"notepadHorizontalProjectGroup-p3"_s));
    // The task's own project and a missing payload are refused; another project is accepted.
    EXPECT_FALSE(bars().drag().canMoveTaskToProject(data, u"p1"_s));
    EXPECT_TRUE(bars().drag().canMoveTaskToProject(data, u"p3"_s));
    EXPECT_FALSE(bars().drag().canMoveTaskToProject(std::nullopt, u"p3"_s));

    // After the move the task stays selected and the project filter follows it to p3, and no
    // failure is reported.
    bars().drag().moveTaskToProject(*data, u"p3"_s, u"Empty"_s);
    bars().drag().taskDragEnded(true);
    EXPECT_EQ(recordOf(u"c1"_s).projectId, u"p3"_s);
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s);
    EXPECT_EQ(editor->projectFilterId(), u"p3"_s);
    EXPECT_EQ(bars().drag().draggingConversationId(), std::nullopt);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(NotepadTaskBarsTest, AMovedSelectedTaskHasItsTabShownAndTheEditorTheKeys)
{
    // Twelve extra tabs in a 500 wide screen overflow the strip.
    open(12, 500);
    screen().show();
    screen().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen()));
    auto* strip = child<QScrollArea>(u"notepadHorizontalTabs"_s);
    QScrollBar* scrollBar = settledStripScrollBar();
    // The strip scrolled to its far end, the keys on a tab: the drag left them there.
    scrollBar->setValue(scrollBar->maximum());
    child(u"notepadHorizontalTask-c2"_s)->setFocus();
    const NotepadTaskDragData data{recordOf(u"c1"_s)};
    bars().drag().taskDragStarted(data.conversation);
    bars().drag().moveTaskToProject(data, u"p3"_s, u"Empty"_s);
    bars().drag().taskDragEnded(true);
    ASSERT_EQ(recordOf(u"c1"_s).projectId, u"p3"_s);
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    // The reveal only completes once the clock covers its glide.
    clock.advance(180); // the reveal's glide
    QCoreApplication::processEvents();

    QWidget* tab = child(u"notepadHorizontalTask-c1"_s);
    ASSERT_NE(tab, nullptr);
    // The tab's rectangle in the viewport's coordinates; it must lie wholly inside the visible
    // part.
    const QRect shown(tab->mapTo(strip->viewport(), QPoint(0, 0)), tab->size());
    EXPECT_TRUE(strip->viewport()->rect().contains(shown))
        << "tab at " << shown.x() << ", strip scrolled to " << scrollBar->value();
    EXPECT_EQ(QApplication::focusWidget(), child(u"notepadTextField"_s));
}

TEST_F(NotepadTaskBarsTest, ARefusedDropLeavesNoEmptyGroupsBehind)
{
    open();
    const ConversationListOrderRecord c1 = recordOf(u"c1"_s);
    bars().drag().taskDragStarted(c1);
    EXPECT_TRUE(shows(u"notepadHorizontalProjectGroup-p3"_s));
    // Dropped on its own project: no move starts, the drag still ends.
    bars().drag().moveTaskToProject({c1}, u"p1"_s, u"Project"_s);
    bars().drag().taskDragEnded(false);
    EXPECT_EQ(bars().drag().draggingConversationId(), std::nullopt);
    // Flushes deferred deletions, so widgets due for removal are really gone before p3's group is
    // checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shows(u"notepadHorizontalProjectGroup-p3"_s));
    EXPECT_EQ(recordOf(u"c1"_s).projectId, u"p1"_s);
}

TEST_F(NotepadTaskBarsTest, AFailedMoveSaysWhereTheTaskCouldNotGo)
{
    open();
    const ConversationListOrderRecord c2 = recordOf(u"c2"_s);
    bars().drag().taskDragStarted(c2);
    // "missing" is no project, so the move fails. The message names the display name passed,
    // "Website", and the task stays in p2.
    bars().drag().moveTaskToProject({c2}, u"missing"_s, u"Website"_s);
    EXPECT_EQ(failures, QStringList{u"Could not move the task to Website."_s});
    EXPECT_EQ(recordOf(u"c2"_s).projectId, u"p2"_s);
    EXPECT_EQ(bars().drag().draggingConversationId(), std::nullopt);
}

TEST_F(NotepadTaskBarsTest, NearTheStripsEndsADragScrollsSevenPixelsEverySixteenMs)
{
    open(12, 500);
    auto* strip = child<QScrollArea>(u"notepadHorizontalTabs"_s);
    settledStripScrollBar()->setValue(100);
    ASSERT_EQ(strip->horizontalScrollBar()->value(), 100);
    bars().drag().taskDragStarted(recordOf(u"c2"_s));
    const QPoint stripLeft = strip->mapToGlobal(QPoint(0, strip->height() / 2));
    // 34 px in from the strip's left edge is in the edge zone, giving a step of -7.
    bars().drag().taskDragMoved(stripLeft + QPoint(34, 0));
    EXPECT_EQ(bars().drag().dragAutoScrollStep(), -7);
    clock.advance(16);
    // One 16 ms tick: 100 - 7 = 93.
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 93);
    clock.advance(32);
    // 32 ms more is two ticks: 93 - 14 = 79.
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 79);
    // 120 px in is outside the zone: the step falls to 0 and the value holds at 79.
    bars().drag().taskDragMoved(stripLeft + QPoint(120, 0));
    EXPECT_EQ(bars().drag().dragAutoScrollStep(), 0);
    clock.advance(32);
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 79);
    bars().drag().taskDragEnded(false);
}

TEST_F(NotepadTaskBarsTest, WheelTurnsAddUpAndTheButtonsMoveTwoHundredTwenty)
{
    open(12, 500);
    auto* strip = child<QScrollArea>(u"notepadHorizontalTabs"_s);
    ASSERT_GT(settledStripScrollBar()->maximum(), 400);
    // Two wheel deltas of 120 add up before the glide ends: 240 after 200 ms.
    bars().handleTabStripWheel(120);
    bars().handleTabStripWheel(120);
    clock.advance(200);
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 240);
    // The left button moves back 220: 240 - 220 = 20.
    child<QToolButton>(u"notepadScrollTabsLeft"_s)->click();
    clock.advance(200);
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 20);
}

TEST_F(NotepadTaskBarsTest, TheLeftBarListsEveryTaskUnderItsProject)
{
    open();
    mode.toggleTaskBarPlacement();
    EXPECT_FALSE(child(u"notepadTopTaskBar"_s)->isVisible());
    auto* left = child(u"notepadLeftTaskBar"_s);
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(left->width(), 216); // 0.24 of 900
    EXPECT_TRUE(test::waitUntil([this] { return shows(u"notepadVerticalTask-c2"_s); }));
    // The left bar also shows p3's empty group and its own new-task button.
    EXPECT_TRUE(shows(u"notepadVerticalProjectGroup-p3"_s));
    EXPECT_TRUE(shows(u"notepadLeftNewTaskButton"_s));
    // Collapsing p2 hides its row c2.
    mode.toggleProjectGroup(u"p2"_s);
    EXPECT_FALSE(shows(u"notepadVerticalTask-c2"_s));
}

// The ids previous and next walk through, from wherever the selection can reach.
QStringList reachableBySteps(NotepadModeScreenState& state, ConversationEditorService& editor)
{
    for (int i = 0; i < 10; ++i)
        state.selectAdjacentConversation(-1);
    // An empty string stands for no selection, so the loop can still compare ids.
    QStringList seen{editor.selectedConversationId().value_or(QString())};
    for (int i = 0; i < 10; ++i) {
        state.selectAdjacentConversation(1);
        const QString now = editor.selectedConversationId().value_or(QString());
        if (now == seen.last())
            break;
        seen.append(now);
    }
    return seen;
}

TEST_F(NotepadTaskBarsTest, PreviousAndNextFollowTheTabsSkippingCollapsedGroups)
{
    open();
    addTask(u"c4"_s, u"p3"_s);
    // Waits until c4's record reaches the bar, since openConversation alone gives no tab for an
    // unknown record.
    ASSERT_TRUE(test::waitUntil([this] {
        const auto known = bars().visibleConversations(std::nullopt, mode.statusFilter());
        return std::any_of(known.begin(), known.end(),
                           [](const ConversationListOrderRecord& r) { return r.id == u"c4"_s; });
    }));
    mode.openConversation(u"c4"_s);
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadHorizontalTask-c4"_s); }));
    // The tabs' order: grouped by project, not the order they were opened in.
    EXPECT_EQ(reachableBySteps(screen().state(), *editor),
              (QStringList{u"c1"_s, u"c3"_s, u"c2"_s, u"c4"_s}));

    // p2 is collapsed, so c2 drops out of the steps; c1 is reselected to start from a visible tab.
    mode.toggleProjectGroup(u"p2"_s);
    screen().state().selectConversation(u"c1"_s, u"p1"_s);
    EXPECT_EQ(reachableBySteps(screen().state(), *editor),
              (QStringList{u"c1"_s, u"c3"_s, u"c4"_s}));
}

TEST_F(NotepadTaskBarsTest, PreviousAndNextInTheLeftBarSkipCollapsedGroups)
{
    open();
    addTask(u"c4"_s, u"p3"_s);
    mode.toggleTaskBarPlacement();
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadVerticalTask-c4"_s); }));
    // Every visible task is listed in the left bar, open or not.
    const QStringList all = reachableBySteps(screen().state(), *editor);
    // Compared as sets because the left bar orders tasks within a project by its own sorting.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()),
              (QSet<QString>{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}));

    mode.toggleProjectGroup(u"p2"_s);
    screen().state().selectConversation(u"c1"_s, u"p1"_s);
    const QStringList reached = reachableBySteps(screen().state(), *editor);
    EXPECT_EQ(QSet<QString>(reached.begin(), reached.end()),
              (QSet<QString>{u"c1"_s, u"c3"_s, u"c4"_s}));
}

TEST_F(NotepadTaskBarsTest, ATaskCreatedInTheLeftBarLeadsItsProjectsGroup)
{
    open();
    // By activity alone this task would come first in its project.
    addTask(u"recent"_s, u"p2"_s);
    // Sets the task's last activity an hour past the clock's now (3,600,000 ms), so activity alone
    // would put it first.
    db().execute(u"UPDATE conversations SET last_activity_at = ? WHERE id = 'recent'"_s, {},
                 clock.nowMs() + 3'600'000);
    editor->setProjectFilter(u"p2"_s);
    mode.toggleTaskBarPlacement();
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadVerticalTask-recent"_s); }));

    // The click at (20, 15) lands inside the new-task button.
    QTest::mouseClick(child(u"notepadLeftNewTaskButton"_s), Qt::LeftButton, {}, QPoint(20, 15));
    const std::optional<QString> created = editor->selectedConversationId();
    ASSERT_TRUE(created && *created != u"c1"_s);
    ASSERT_TRUE(test::waitUntil([&] { return shows(u"notepadVerticalTask-"_s + *created); }));
    const auto top = [this](const QString& name) {
        return child(name)->mapTo(&screen(), QPoint(0, 0)).y();
    };
    // The new task lies below p2's header but above both the recent task and c2.
    EXPECT_GT(top(u"notepadVerticalTask-"_s + *created), top(u"notepadVerticalProjectGroup-p2"_s));
    EXPECT_LT(top(u"notepadVerticalTask-"_s + *created), top(u"notepadVerticalTask-recent"_s));
    EXPECT_LT(top(u"notepadVerticalTask-"_s + *created), top(u"notepadVerticalTask-c2"_s));
}

TEST_F(NotepadTaskBarsTest, NearTheLeftBarsEndsADragScrollsTheList)
{
    open();
    for (int i = 0; i < 30; ++i)
        addTask(u"more"_s + QString::number(i), u"p2"_s);
    mode.toggleTaskBarPlacement();
    auto* list = child<ExactExtentListView>(u"notepadVerticalTaskList"_s);
    // Waits for more than 200 px of scrolling room, then starts at 100 so both directions can
    // move.
    ASSERT_TRUE(test::waitUntil([list] { return list->maxScrollOffset() > 200; }));
    list->jumpTo(100);

    bars().drag().taskDragStarted(recordOf(u"c2"_s));
    const QPoint top = list->mapToGlobal(QPoint(list->width() / 2, 0));
    const QPoint bottom = list->mapToGlobal(QPoint(list->width() / 2, list->height()));
    // Beside the list the pointer is in no edge zone.
    bars().drag().taskDragMoved(top + QPoint(list->width(), 10));
    EXPECT_EQ(bars().drag().dragAutoScrollStep(), 0);
    // 34 px above the bottom gives a step of +7. Two ticks in 32 ms move 100 to 114.
    bars().drag().taskDragMoved(bottom - QPoint(0, 34));
    EXPECT_EQ(bars().drag().dragAutoScrollStep(), 7);
    clock.advance(32);
    EXPECT_EQ(list->scrollOffset(), 114);
    bars().drag().taskDragMoved(top + QPoint(0, 30));
    EXPECT_EQ(bars().drag().dragAutoScrollStep(), -7);
    // Twenty ticks of -7 would move 140, more than the 114 left, so the offset stops at 0.
    clock.advance(16 * 20);
    EXPECT_EQ(list->scrollOffset(), 0);
    bars().drag().taskDragEnded(false);
    EXPECT_EQ(bars().drag().dragAutoScrollStep(), 0);
    // Once the drag has ended no scrolling runs, so a jump to 50 holds through 64 ms.
    list->jumpTo(50);
    clock.advance(64);
    EXPECT_EQ(list->scrollOffset(), 50);
}

// Counts the paints a widget gets.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    // Counts paint events and returns false, so painting still takes place.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(NotepadTaskBarsTest, TheLeftBarRepaintsItsAgesEveryMinute)
{
    open();
    mode.toggleTaskBarPlacement();
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadVerticalTask-c2"_s); }));
    QApplication::processEvents();
    PaintCounter counter;
    child(u"notepadVerticalTask-c2"_s)->installEventFilter(&counter);
    // 59 s is not enough for a repaint that counts; the full minute and the next one each bring at
    // least one.
    clock.advance(59'000);
    QApplication::processEvents();
    const int beforeTheMinute = counter.paints;
    clock.advance(1'000);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, beforeTheMinute);
    const int afterOneMinute = counter.paints;
    clock.advance(60'000);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, afterOneMinute);
}

TEST_F(NotepadTaskBarsTest, TenThousandTasksBuildOnlyTheRowsInView)
{
    open();
    mode.toggleTaskBarPlacement();
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadVerticalTask-c2"_s); }));
    std::vector<ConversationListOrderRecord> records;
    for (int i = 0; i < 10'000; ++i) {
        // Each bulk record copies c1's, with its own id and title.
        ConversationListOrderRecord record = recordOf(u"c1"_s);
        record.id = u"bulk"_s + QString::number(i);
        // Odd indices go to p1 and even ones to p2.
        record.projectId = i % 2 ? u"p1"_s : u"p2"_s;
        record.derivedTitle = u"Bulk task "_s + QString::number(i);
        records.push_back(record);
    }
    bars().setRecords(records);
    auto* list = child<ExactExtentListView>(u"notepadVerticalTaskList"_s);
    // New task 43, a header of 37 for each of the four projects (the library's own default
    // one too) and 10,000 rows of 52.
    EXPECT_EQ(list->totalExtent(), 43 + 4 * 37 + 10'000 * 52);
    // Fewer than 40 row widgets both at the top and at the far end, so rows are built only for
    // what is in view.
    EXPECT_LT(list->findChildren<NotepadVerticalTaskRow*>().size(), 40);
    list->jumpTo(list->maxScrollOffset());
    QApplication::processEvents();
    EXPECT_LT(list->findChildren<NotepadVerticalTaskRow*>().size(), 40);
}

TEST_F(NotepadTaskBarsTest, AStatusFilterChangeListsTheKeptOrderWithoutSortingAgain)
{
    open();
    ConversationsCompanion draft;
    draft.status = u"DRAFT"_s;
    addTask(u"draft1"_s, u"p1"_s, draft);
    mode.toggleTaskBarPlacement();
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadVerticalTask-draft1"_s); }));
    const auto listedIds = [this] {
        QStringList ids;
        for (const auto& record : bars().visibleConversations(std::nullopt, mode.statusFilter()))
            ids.append(record.id);
        return ids;
    };
    const QStringList everything = listedIds();
    // The global sort counter is read after the first listing, so only sorting done by the filter
    // changes counts.
    const quint64 sortsBefore = ConversationListOrdering::sortCount();

    // Filtering to DRAFT leaves only draft1; returning to all must restore the earlier order.
    mode.setStatusFilter(ConversationStatusFilter::selected(QStringList{u"DRAFT"_s}));
    QApplication::processEvents();
    EXPECT_FALSE(shows(u"notepadVerticalTask-c1"_s));
    EXPECT_EQ(listedIds(), QStringList{u"draft1"_s});
    mode.setStatusFilter(ConversationStatusFilter::all());
    QApplication::processEvents();

    EXPECT_TRUE(shows(u"notepadVerticalTask-c1"_s));
    EXPECT_EQ(listedIds(), everything);
    EXPECT_EQ(ConversationListOrdering::sortCount(), sortsBefore);
}

TEST_F(NotepadTaskBarsTest, AStatusFilterChangeTakesTheListedTasksWithoutCopyingTheKeptList)
{
    open();
    ConversationsCompanion draft;
    draft.status = u"DRAFT"_s;
    addTask(u"draft1"_s, u"p1"_s, draft);
    mode.toggleTaskBarPlacement();
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadVerticalTask-draft1"_s); }));
    // The record-copy counters of the kept order and of the group organizer are read before the
    // filter changes, to compare after.
    const quint64 before = KeptConversationListOrder::recordCopyCount();
    const quint64 groupedBefore = NotepadProjectTabGroupOrganizer::recordCopyCount();

    mode.setStatusFilter(ConversationStatusFilter::selected(QStringList{u"DRAFT"_s}));
    QApplication::processEvents();
    EXPECT_FALSE(shows(u"notepadVerticalTask-c1"_s));
    EXPECT_TRUE(shows(u"notepadVerticalTask-draft1"_s));
    mode.setStatusFilter(ConversationStatusFilter::all());
    QApplication::processEvents();

    EXPECT_TRUE(shows(u"notepadVerticalTask-c1"_s));
    // Filtered, ordered and grouped by reference: the project groups point into the kept list.
    EXPECT_EQ(KeptConversationListOrder::recordCopyCount(), before);
    EXPECT_EQ(NotepadProjectTabGroupOrganizer::recordCopyCount(), groupedBefore);
}

TEST_F(NotepadTaskBarsTest, AStatusFilterChangeIndexesNoFindIdsOfTheLeftBar)
{
    open();
    ConversationsCompanion draft;
    draft.status = u"DRAFT"_s;
    addTask(u"draft1"_s, u"p1"_s, draft);
    mode.toggleTaskBarPlacement();
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadVerticalTask-draft1"_s); }));
    // The counter is read once the bar has settled, so only indexing caused by the filter changes
    // would show.
    const quint64 before = NotepadLeftTaskList::positionIndexCount();

    mode.setStatusFilter(ConversationStatusFilter::selected(QStringList{u"DRAFT"_s}));
    QApplication::processEvents();
    EXPECT_FALSE(shows(u"notepadVerticalTask-c1"_s));
    mode.setStatusFilter(ConversationStatusFilter::all());
    QApplication::processEvents();
    EXPECT_TRUE(shows(u"notepadVerticalTask-c1"_s));
    // The ids of every listed task are indexed only when an entry is to be revealed.
    EXPECT_EQ(NotepadLeftTaskList::positionIndexCount(), before);
}

TEST_F(NotepadTaskBarsTest, ThePickerListsTheVisibleTasksAndOpensTheChosenOne)
{
    open();
    bars().showConversationPicker();
    auto* picker = child(u"notepadConversationPicker"_s);
    ASSERT_NE(picker, nullptr);
    // Width 440 and rows 42 high, as the grouped tabs' picker lays them out here.
    EXPECT_EQ(picker->width(), 440);
    auto* selected = child(u"notepadConversationPickerItem-c1"_s);
    auto* other = child(u"notepadConversationPickerItem-c2"_s);
    ASSERT_TRUE(selected && other && child(u"notepadConversationPickerItem-c3"_s));
    EXPECT_EQ(selected->height(), 42);
    // Each item's description is its project's name; c2 is in "Website".
    EXPECT_EQ(other->accessibleDescription(), u"Website"_s);

    // Only the selected task carries the check mark in the primary colour, at the row's end.
    const auto hasCheckMark = [](QWidget* row) {
        const QImage image = row->grab().toImage();
        const QColor primary = QColor::fromRgba(lumen().colorScheme.primary);
        // Scans a band 10 to 30 px in from the row's right edge, skipping 10 px at top and bottom.
        // It looks for a pixel whose channels differ from the primary colour by under 40 in total.
        for (int x = image.width() - 30; x < image.width() - 10; ++x) {
            for (int y = 10; y < image.height() - 10; ++y) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - primary.red()) +
                        std::abs(pixel.green() - primary.green()) +
                        std::abs(pixel.blue() - primary.blue()) <
                    40)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasCheckMark(selected));
    EXPECT_FALSE(hasCheckMark(other));

    // Clicking an item selects its task and closes the picker, gone once deferred deletes are
    // flushed.
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(child(u"notepadConversationPicker"_s), nullptr);
}

TEST_F(NotepadTaskBarsTest, ThePickerNamesTasksWithoutAKnownProject)
{
    open();
    ConversationListOrderRecord orphan = recordOf(u"c2"_s);
    orphan.id = u"orphan"_s;
    orphan.projectId = u"gone"_s;
    ConversationListOrderRecord loose = recordOf(u"c2"_s);
    loose.id = u"loose"_s;
    loose.projectId = u"project_no_project"_s;
    // Replaces the records with three: c1, one whose project id matches no project, and one in the
    // no-project id.
    bars().setRecords({recordOf(u"c1"_s), orphan, loose});
    bars().showConversationPicker();
    ASSERT_NE(child(u"notepadConversationPickerItem-orphan"_s), nullptr);
    EXPECT_EQ(child(u"notepadConversationPickerItem-orphan"_s)->accessibleDescription(),
              u"Unknown project"_s);
    EXPECT_EQ(child(u"notepadConversationPickerItem-loose"_s)->accessibleDescription(),
              u"[No project]"_s);
    // Three rows of 42 plus 12.
    EXPECT_EQ(child(u"notepadConversationPicker"_s)->height(), 3 * 42 + 12);
}

TEST_F(NotepadTaskBarsTest, TheGroupMenuClosesTheGroupAndSelectsTheTabAfterIt)
{
    open();
    // The first open group is p1's, holding c1 and c3.
    const auto groups = bars().openGroups(false);
    ASSERT_EQ(groups.front().projectId, u"p1"_s);
    bars().showProjectGroupMenu(groups.front(), screen().mapToGlobal(QPoint(40, 40)));
    ASSERT_NE(child(u"notepadProjectGroupContextMenu-p1"_s), nullptr);
    auto* closeAll = child<QPushButton>(u"notepadProjectGroupCloseAll-p1"_s);
    ASSERT_NE(closeAll, nullptr);
    EXPECT_EQ(closeAll->height(), 34);
    // Closing all of p1's tabs leaves only c2, which is selected as the tab after the group.
    closeAll->click();
    ASSERT_TRUE(test::waitUntil(
        [this] { return mode.state().openConversationIds == QStringList{u"c2"_s}; }));
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
}

TEST_F(NotepadTaskBarsTest, TheGroupMenuStaysShutWhileTheScreenIsBusy)
{
    open();
    screen().setModeTransitioning(true);
    // While the mode changes, the menu does not open.
    bars().showProjectGroupMenu(bars().openGroups(false).front(),
                                screen().mapToGlobal(QPoint(40, 40)));
    EXPECT_EQ(child(u"notepadProjectGroupContextMenu-p1"_s), nullptr);
    screen().setModeTransitioning(false);
    // A group of p3 with no tabs gets no menu either.
    bars().showProjectGroupMenu(NotepadProjectTabGroup::of(u"p3"_s, u"Empty"_s, {}),
                                screen().mapToGlobal(QPoint(40, 40)));
    EXPECT_EQ(child(u"notepadProjectGroupContextMenu-p3"_s), nullptr);
}

// --- reveals and find-in-view in the task bars -----------------------------------------------

// How far the middle of `widget` lies from the middle of `viewport` along the bar.
int offCentre(QWidget* widget, QWidget* viewport, Qt::Orientation along)
{
    // Positive when the widget's middle lies right of, or below, the viewport's middle.
    const QPoint middle = widget->mapTo(viewport, widget->rect().center());
    return along == Qt::Horizontal ? middle.x() - viewport->width() / 2
                                   : middle.y() - viewport->height() / 2;
}

// A few event turns, enough for queued layout and reveal work to run.
void runTurns(int turns = 5)
{
    for (int turn = 0; turn < turns; ++turn)
        QApplication::processEvents();
}

TEST_F(NotepadTaskBarsTest, AShownTabOffTheStripGlidesToTheMiddleInAHundredEightyMs)
{
    open(20, 500);
    auto* strip = child<QScrollArea>(u"notepadHorizontalTabs"_s);
    QScrollBar* scroll = strip->horizontalScrollBar();
    scroll->setValue(0);
    // A reveal waits for its task to be the one shown.
    bars().revealTab(u"extra10"_s, false);
    runTurns();
    EXPECT_EQ(scroll->value(), 0);

    screen().state().selectConversation(u"extra10"_s, u"p2"_s);
    runTurns();
    // Halfway through the 180 ms glide the strip has moved but the tab is still more than 2 px off
    // the middle.
    clock.advance(90);
    EXPECT_GT(scroll->value(), 0);
    auto* tab = child(u"notepadHorizontalTask-extra10"_s);
    EXPECT_GT(std::abs(offCentre(tab, strip->viewport(), Qt::Horizontal)), 2);
    clock.advance(90);
    EXPECT_LE(std::abs(offCentre(tab, strip->viewport(), Qt::Horizontal)), 1);
}

TEST_F(NotepadTaskBarsTest, EnteringCentresTheActiveTabAtOnce)
{
    addProject(u"p2"_s, u"Website"_s);
    for (int i = 0; i < 20; ++i) {
        addTask(u"extra"_s + QString::number(i), u"p2"_s);
        mode.openConversation(u"extra"_s + QString::number(i));
    }
    // The active tab, in the middle of the strip.
    mode.openConversation(u"extra12"_s);
    editor->selectConversation(u"extra12"_s);
    // The screen is built at 900 wide and narrowed to 500, so the tabs overflow.
    screen().resize(500, 400);
    ASSERT_TRUE(test::waitUntil([this] { return shows(u"notepadHorizontalTask-extra12"_s); }));
    runTurns();
    auto* strip = child<QScrollArea>(u"notepadHorizontalTabs"_s);
    // Centred with no clock advance: on entering, the active tab is placed at once rather than
    // glided to.
    EXPECT_GT(strip->horizontalScrollBar()->value(), 0);
    EXPECT_LE(std::abs(offCentre(child(u"notepadHorizontalTask-extra12"_s), strip->viewport(),
                                 Qt::Horizontal)),
              1);
}

// The left bar with 5,000 more tasks in p2; "far" is the last of them in the list.
class NotepadLongLeftBarTest : public NotepadTaskBarsTest
{
protected:
    void SetUp() override
    {
        open();
        // One transaction for the 5,001 inserts.
        db().transaction([this] {
            for (int i = 0; i < 5'000; ++i) {
                ConversationsCompanion extra;
                extra.title = u"Bulk task %1"_s.arg(i);
                extra.lastActivityAt = 10'000 + i;
                addTask(u"bulk"_s + QString::number(i), u"p2"_s, extra);
            }
            ConversationsCompanion far;
            far.title = u"Needle in the list"_s;
            far.lastActivityAt = 0;
            addTask(u"far"_s, u"p2"_s, far);
        });
        mode.toggleTaskBarPlacement();
        list = child<ExactExtentListView>(u"notepadVerticalTaskList"_s);
        // More than 200,000 px of scrolling room shows all the rows are listed; the list then
        // starts at the top.
        ASSERT_TRUE(test::waitUntil([this] { return list->maxScrollOffset() > 200'000; }));
        runTurns();
        list->jumpTo(0);
    }
    // The row of `id` is built and its middle is in the middle of the list.
    bool centred(const QString& id)
    {
        QWidget* row = child(u"notepadVerticalTask-"_s + id);
        // Within 1 px of the list's middle, and the row must be built and visible.
        return row && row->isVisible() &&
               std::abs(offCentre(row, list->viewport(), Qt::Vertical)) <= 1;
    }

    ExactExtentListView* list = nullptr;
};

TEST_F(NotepadLongLeftBarTest, ATaskFarDownIsCentredInOneMove)
{
    // Records every offset the list passes through while centring.
    QSignalSpy moves(list, &ExactExtentListView::scrollOffsetChanged);
    screen().state().selectConversation(u"far"_s, u"p2"_s);
    runTurns();
    EXPECT_TRUE(list->isAnimating());
    clock.advance(180);
    runTurns();
    EXPECT_TRUE(centred(u"far"_s));
    EXPECT_GT(list->scrollOffset(), 200'000);
    // Every move headed for the middle: no probing back and forth.
    qreal last = 0;
    for (const QList<QVariant>& move : moves) {
        // Offsets only grow from 0, so the list moved straight to the target without overshooting
        // and coming back.
        EXPECT_GE(move.at(0).toReal(), last);
        last = move.at(0).toReal();
    }
}

TEST_F(NotepadLongLeftBarTest, ATaskOfACollapsedGroupShowsOnceItsGroupOpensATurnLater)
{
    // p2 is collapsed, so its rows are not in the list.
    mode.toggleProjectGroup(u"p2"_s);
    runTurns();
    // Selected from elsewhere (not through a row): nothing has opened its group.
    editor->selectConversation(u"bulk10"_s);
    EXPECT_TRUE(mode.isProjectGroupCollapsed(u"p2"_s));
    // One event turn later the group is open and the glide can centre bulk10.
    runTurns();
    EXPECT_FALSE(mode.isProjectGroupCollapsed(u"p2"_s));
    clock.advance(180);
    runTurns();
    EXPECT_TRUE(centred(u"bulk10"_s));
}

TEST_F(NotepadLongLeftBarTest, StepsToAFarTitleCentreItAndEndWhenTheMatchMoves)
{
    // Opening find-in-view makes the bar's titles searchable; "Needle" matches only the far task's
    // title.
    quickSearch.open();
    quickSearch.queryController().setText(u"Needle"_s);
    ASSERT_TRUE(test::waitUntil([this] { return quickSearch.currentMatch().has_value(); }));
    const WorkspaceQuickSearchMatch match = *quickSearch.currentMatch();
    ASSERT_EQ(match.target, WorkspaceQuickSearchTarget::notepadTaskTitle);
    handle.revealQuickSearchMatch(match);
    runTurns();
    clock.advance(180);
    runTurns();
    EXPECT_TRUE(centred(u"far"_s));

    // A reveal whose match is no longer the active one does nothing.
    list->jumpTo(0);
    handle.revealQuickSearchMatch(match);
    // A new query makes another match current before the pending reveal runs, so that reveal does
    // nothing and the list stays at 0.
    quickSearch.queryController().setText(u"Bulk task 4999"_s);
    runTurns();
    clock.advance(180);
    runTurns();
    EXPECT_EQ(list->scrollOffset(), 0);
}

TEST_F(NotepadTaskBarsTest, FindInViewSearchesTheTitlesOfOpenGroupsOnly)
{
    open();
    quickSearch.open();
    quickSearch.queryController().setText(u"Untitled"_s);
    // Counts only task-title matches after letting the bar report its labels.
    const auto titleMatches = [this] {
        runTurns();
        return std::count_if(quickSearch.matches().begin(), quickSearch.matches().end(),
                             [](const WorkspaceQuickSearchMatch& m) {
                                 return m.target == WorkspaceQuickSearchTarget::notepadTaskTitle;
                             });
    };
    // "Untitled" matches the titles of the three open tasks; collapsing p2 removes c2's title.
    EXPECT_EQ(titleMatches(), 3);
    mode.toggleProjectGroup(u"p2"_s);
    EXPECT_EQ(titleMatches(), 2);
    mode.toggleProjectGroup(u"p2"_s);
    EXPECT_EQ(titleMatches(), 3);

    // Hiding the find bar takes the bar's labels away; showing it again has them reported anew.
    quickSearch.close();
    runTurns();
    quickSearch.open();
    // Reopening starts without matches until the bar reports its labels again.
    EXPECT_TRUE(quickSearch.matches().isEmpty());
    EXPECT_EQ(titleMatches(), 3);
}

TEST_F(NotepadTaskBarsTest, AnUnchangedBarReportsNothing)
{
    open();
    quickSearch.open();
    quickSearch.queryController().setText(u"Website"_s);
    runTurns();
    ASSERT_FALSE(quickSearch.matches().isEmpty());
    QSignalSpy reports(&quickSearch, &WorkspaceQuickSearchService::changed);
    // A rebuild with nothing changed must not signal a change to the quick search.
    bars().rebuild();
    runTurns();
    EXPECT_EQ(reports.count(), 0);
}

// --- the task bar's search -------------------------------------------------------------------

class NotepadTaskSearchTest : public NotepadTaskBarsTest
{
protected:
    // The screen's own task search, reached through the screen.
    WorkspaceSearchService& taskSearch() { return *screen().taskSearch(); }
    void query(const QString& text) { taskSearch().queryController().setText(text); }
    // The debounce passes and the search answers.
    void answer()
    {
        // Advancing by the debounce time sends the query to the runner, and runAll() answers it.
        clock.advance(WorkspaceSearchService::debounceMs);
        runner->runAll();
        runTurns();
    }
    void prompt(const QString& id, const QString& taskId, const QString& text)
    {
        DialogsCompanion companion;
        companion.draftText = text;
        addDialog(id, taskId, companion);
        // Synced into the search index so the prompt's text can be found.
        search.syncDialogIndex(id);
    }
    QToolButton* button() { return child<QToolButton>(u"notepadSearchButton"_s); }
    // Focus moves only in the active window.
    void activate()
    {
        screen().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen()));
    }
    // The row ("notepadHorizontalSearchRow" or "notepadVerticalSearchRow") holding the focus.
    QString focusedSearchRow()
    {
        // Checks both rows, since the search field lives in whichever bar is shown.
        for (const QString& name : {u"notepadHorizontalSearchRow"_s, u"notepadVerticalSearchRow"_s})
            if (shows(name) && child(name)->isAncestorOf(QApplication::focusWidget()))
                return name;
        return {};
    }
    bool composerHasFocus() { return QApplication::focusWidget() == child(u"notepadTextField"_s); }
};

TEST_F(NotepadTaskSearchTest, TheScopeFollowsThePlacementAndTheOpenTabs)
{
    open();
    EXPECT_EQ(button()->toolTip(), u"Search open tasks"_s);
    button()->click();
    EXPECT_TRUE(shows(u"notepadHorizontalSearchRow"_s));
    EXPECT_EQ(button()->toolTip(), u"Hide task search"_s);
    // On top the search scope is the open tabs and snippets are left out; on the left there is no
    // scope and snippets are searched.
    EXPECT_EQ(taskSearch().conversationScope(), mode.state().openConversationIds);
    EXPECT_FALSE(taskSearch().searchSnippets());
    addTask(u"c9"_s, u"p1"_s);
    // The scope follows the open tabs as a new one opens.
    mode.openConversation(u"c9"_s);
    EXPECT_TRUE(taskSearch().conversationScope()->contains(u"c9"_s));

    mode.toggleTaskBarPlacement();
    EXPECT_FALSE(shows(u"notepadHorizontalSearchRow"_s));
    EXPECT_TRUE(shows(u"notepadVerticalSearchRow"_s));
    EXPECT_EQ(taskSearch().conversationScope(), std::nullopt);
    EXPECT_TRUE(taskSearch().searchSnippets());
}

TEST_F(NotepadTaskSearchTest, AFocusedFieldFollowsTheBarToItsNewPlace)
{
    open();
    activate();
    button()->click();
    runTurns();
    EXPECT_EQ(focusedSearchRow(), u"notepadHorizontalSearchRow"_s);

    mode.toggleTaskBarPlacement();
    runTurns();
    EXPECT_EQ(focusedSearchRow(), u"notepadVerticalSearchRow"_s);
    EXPECT_EQ(taskSearch().conversationScope(), std::nullopt);
    mode.toggleTaskBarPlacement();
    runTurns();
    EXPECT_EQ(focusedSearchRow(), u"notepadHorizontalSearchRow"_s);
    EXPECT_EQ(taskSearch().conversationScope(), mode.state().openConversationIds);
    EXPECT_FALSE(taskSearch().searchSnippets());

    // Writing in the composer, the field moves without taking the focus along.
    child(u"notepadTextField"_s)->setFocus();
    mode.toggleTaskBarPlacement();
    runTurns();
    EXPECT_TRUE(shows(u"notepadVerticalSearchRow"_s));
    EXPECT_TRUE(composerHasFocus());
}

TEST_F(NotepadTaskSearchTest, EscapeClearsAQueryThenClosesTheSearchForTheComposer)
{
    open();
    activate();
    // The task-search key only opens and focuses: pressed twice the field stays open.
    handle.focusTaskSearch();
    runTurns();
    handle.focusTaskSearch();
    runTurns();
    ASSERT_TRUE(screen().isTaskSearchOpen());
    ASSERT_EQ(focusedSearchRow(), u"notepadHorizontalSearchRow"_s);

    query(u"needle"_s);
    // The first Escape only clears the query; the second closes the search and gives the composer
    // the keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(taskSearch().queryController().text(), QString());
    EXPECT_TRUE(screen().isTaskSearchOpen());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    runTurns();
    EXPECT_FALSE(screen().isTaskSearchOpen());
    EXPECT_FALSE(shows(u"notepadHorizontalSearchRow"_s));
    EXPECT_TRUE(composerHasFocus());

    // The search button closes the same way.
    handle.focusTaskSearch();
    runTurns();
    query(u"needle"_s);
    // Clicking the button while a query stands closes the search, clears the query and focuses the
    // composer.
    button()->click();
    runTurns();
    EXPECT_FALSE(screen().isTaskSearchOpen());
    EXPECT_EQ(taskSearch().queryController().text(), QString());
    EXPECT_TRUE(composerHasFocus());
}

TEST_F(NotepadTaskSearchTest, ClosingClearsTheQueryAndBlanksAreNoQuery)
{
    open();
    button()->click();
    // A query of blanks does not make the search active.
    query(u"   "_s);
    EXPECT_FALSE(screen().isTaskSearchActive());
    query(u"needle"_s);
    EXPECT_TRUE(screen().isTaskSearchActive());
    // Previous and next rest while a query stands.
    screen().state().selectAdjacentConversation(1);
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s);
    button()->click();
    EXPECT_FALSE(screen().isTaskSearchOpen());
    EXPECT_EQ(taskSearch().queryController().text(), QString());
    screen().state().selectAdjacentConversation(1);
    // Once the search is closed, stepping moves again.
    EXPECT_NE(editor->selectedConversationId(), u"c1"_s);
}

TEST_F(NotepadTaskSearchTest, OnTopOnlyTabsWithHitsShowOnceTheSearchHasAnswered)
{
    open();
    prompt(u"d2"_s, u"c2"_s, u"the needle is here"_s);
    button()->click();
    query(u"needle"_s);
    runTurns();
    // No answer yet: every tab still shows.
    EXPECT_TRUE(shows(u"notepadHorizontalTask-c1"_s));
    // Until answer() runs, every tab shows; afterwards only tabs with hits do.
    answer();
    EXPECT_FALSE(shows(u"notepadHorizontalTask-c1"_s));
    EXPECT_TRUE(shows(u"notepadHorizontalTask-c2"_s));
    // The previous hits keep filtering while the query is edited.
    query(u"needl"_s);
    runTurns();
    EXPECT_FALSE(shows(u"notepadHorizontalTask-c1"_s));
    EXPECT_TRUE(shows(u"notepadHorizontalTask-c2"_s));

    // A broken regular expression: its error under the field, and no tab.
    taskSearch().toggleRegexMode();
    // "([" is not a valid regular expression, so the answer reports an error and no tab shows.
    query(u"(["_s);
    answer();
    auto* error =
        child(u"notepadHorizontalSearchRow"_s)->findChild<QLabel*>(u"notepadSearchError"_s);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->accessibleName(), u"Invalid regular expression"_s);
    EXPECT_FALSE(shows(u"notepadHorizontalTask-c2"_s));
}

TEST_F(NotepadTaskSearchTest, TheLeftBarListsHitsSnippetsAndItsStates)
{
    open();
    prompt(u"d2"_s, u"c2"_s, u"the needle is here"_s);
    // The snippet's text and title; the returned id names its result row.
    const QString snippet = snippets.saveSnippet(u"A needle and <b>thread</b>"_s, std::nullopt,
                                                 false, std::nullopt, u"Sewing"_s);
    mode.toggleTaskBarPlacement();
    button()->click();
    query(u"needle"_s);
    runTurns();
    // While the answer is pending the left bar shows a loading state in place of the tasks.
    EXPECT_TRUE(shows(u"notepadSearchResultsLoading"_s));
    EXPECT_FALSE(shows(u"notepadVerticalTask-c1"_s));
    answer();
    EXPECT_FALSE(shows(u"notepadSearchResultsLoading"_s));
    EXPECT_TRUE(shows(u"notepadVerticalTask-c2"_s));
    EXPECT_FALSE(shows(u"notepadVerticalTask-c1"_s));
    auto* header = child(u"notepadSnippetSearchResultsHeader"_s);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->accessibleName(), u"Snippets, 1 found"_s);
    auto* row = child(u"notepadSnippetSearchResult-"_s + snippet);
    ASSERT_TRUE(row);
    // Plain text: only the hit marks go.
    EXPECT_EQ(row->accessibleDescription(), u"A needle and <b>thread</b>"_s);

    // Clicking a snippet adds it after the typed text with a blank line between, and the search
    // stays open.
    type(u"Hello"_s);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    runTurns();
    EXPECT_EQ(editor->composer().text(), u"Hello\n\nA needle and <b>thread</b>"_s);
    EXPECT_TRUE(screen().isTaskSearchOpen());

    // A query that matches nothing leaves the left bar showing its empty state.
    query(u"nothing-matches-this"_s);
    answer();
    EXPECT_TRUE(shows(u"notepadSearchResultsEmpty"_s));
}

// Every shown node of the accessibility tree below `node`, as "role: name".
void collectAccessible(QAccessibleInterface* node, QStringList& shown)
{
    // An invisible node is skipped together with everything below it.
    if (!node || node->state().invisible)
        return;
    if (!node->text(QAccessible::Name).isEmpty())
        shown.append(QString::number(int(node->role())) + u": "_s + node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i)
        collectAccessible(node->child(i), shown);
}

TEST_F(NotepadTaskSearchTest, TheFieldAndTheResultRowsReadOutByName)
{
    open();
    prompt(u"d2"_s, u"c2"_s, u"the needle is here"_s);
    const QString snippet =
        snippets.saveSnippet(u"Needle work"_s, std::nullopt, false, std::nullopt, u"Sewing"_s);
    mode.toggleTaskBarPlacement();
    button()->click();
    query(u"needle"_s);
    answer();
    const auto named = [](QAccessible::Role role, const QString& name) -> QString {
        return QString::number(int(role)) + u": "_s + name;
    };
    QStringList shown;
    collectAccessible(QAccessible::queryAccessibleInterface(&screen()), shown);
    EXPECT_TRUE(shown.contains(named(QAccessible::EditableText, u"Search tasks and snippets"_s)))
        << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(shown.contains(named(QAccessible::ListItem, u"Untitled task"_s)));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& node) {
        return node.endsWith(u": Snippets, 1 found"_s);
    }));

    // A snippet row is a button a screen reader can press to insert the snippet.
    QAccessibleInterface* row =
        QAccessible::queryAccessibleInterface(child(u"notepadSnippetSearchResult-"_s + snippet));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::Button);
    // The row's accessible name is the snippet title passed to saveSnippet.
    EXPECT_EQ(row->text(QAccessible::Name), u"Sewing"_s);
    ASSERT_NE(row->actionInterface(), nullptr);
    type(u"Hello"_s);
    // The press action inserts the snippet just as a click does.
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    runTurns();
    EXPECT_EQ(editor->composer().text(), u"Hello\n\nNeedle work"_s);

    // On top the field reads out its own hint.
    mode.toggleTaskBarPlacement();
    shown.clear();
    collectAccessible(QAccessible::queryAccessibleInterface(&screen()), shown);
    EXPECT_TRUE(shown.contains(named(QAccessible::EditableText, u"Search open tasks"_s)));
}

TEST_F(NotepadTaskSearchTest, ASnippetDeletedBeforeItsInsertionChangesNothing)
{
    open();
    const QString snippet =
        snippets.saveSnippet(u"Needle work"_s, std::nullopt, false, std::nullopt, u"Sewing"_s);
    mode.toggleTaskBarPlacement();
    button()->click();
    query(u"needle"_s);
    answer();
    type(u"Hello"_s);
    // Deleted after the answer arrived, so the row still shows until the next answer.
    snippets.deleteSnippet(snippet);
    runTurns();
    // The hit of the last answer still stands until the next one.
    auto* row = child(u"notepadSnippetSearchResult-"_s + snippet);
    ASSERT_TRUE(row && row->isVisible());
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    runTurns();
    // A click on the deleted snippet's row inserts nothing, reports no failure and leaves the
    // search open.
    EXPECT_EQ(editor->composer().text(), u"Hello"_s);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(screen().isTaskSearchOpen());
}

TEST_F(NotepadTaskSearchTest, AFindStepToATitleFarAlongTheStripCentresItsTab)
{
    // Thirty titled tasks and the far one in p1, opened before open() so the strip holds them all.
    db().transaction([this] {
        for (int i = 0; i < 30; ++i) {
            ConversationsCompanion extra;
            extra.title = u"Tab %1"_s.arg(i);
            addTask(u"tab"_s + QString::number(i), u"p1"_s, extra);
        }
        ConversationsCompanion far;
        far.title = u"Needle on the strip"_s;
        addTask(u"far"_s, u"p1"_s, far);
    });
    for (int i = 0; i < 30; ++i)
        mode.openConversation(u"tab"_s + QString::number(i));
    mode.openConversation(u"far"_s);
    open(0, 500);
    QScrollBar* scroll = settledStripScrollBar();
    scroll->setValue(0);
    auto* strip = child<QScrollArea>(u"notepadHorizontalTabs"_s);
    auto* tab = child(u"notepadHorizontalTask-far"_s);
    ASSERT_NE(tab, nullptr);
    // The far tab's middle lies more than a viewport width past the centre, so it starts well out
    // of view.
    ASSERT_GT(offCentre(tab, strip->viewport(), Qt::Horizontal), strip->viewport()->width());

    quickSearch.open();
    quickSearch.queryController().setText(u"Needle"_s);
    ASSERT_TRUE(test::waitUntil([this] { return quickSearch.currentMatch().has_value(); }));
    const WorkspaceQuickSearchMatch match = *quickSearch.currentMatch();
    ASSERT_EQ(match.target, WorkspaceQuickSearchTarget::notepadTaskTitle);
    // The title match reveals the far tab, which glides to within 1 px of the strip's middle in
    // 180 ms.
    handle.revealQuickSearchMatch(match);
    runTurns();
    clock.advance(180);
    runTurns();
    EXPECT_LE(std::abs(offCentre(tab, strip->viewport(), Qt::Horizontal)), 1);
}

} // namespace
} // namespace vellora
