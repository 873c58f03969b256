/*
 * Tests the conversation context menu at four levels. The first is the pure functions that list
 * the main entries and place the panels. The second is the live menu on a bare window, driven by
 * synthetic keys, hover and clicks, with a manual clock timing the submenu close. The third is the
 * controller that turns a selection into action callbacks or a delete confirmation. The fourth is
 * the menu opened from the workspace pane over a real library. Choices reach the tests through the
 * finished signal, where nullopt means the menu closed with nothing chosen.
 */
#include "presentation/screens/workspace_pane/conversation_context_menu.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_controller.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_model.h"
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_pane/rename_conversation_dialog.h"
#include "presentation/screens/workspace_pane_fixture.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Status OPEN, project p1 and priority 3 are the current values the controller treats as no
// change. dialogCount 2 gives the task prompts, so its menu has eight entries.
ConversationViewModel taskModel(const QString& id = u"t1"_s)
{
    return {.id = id,
            .projectId = u"p1"_s,
            .status = u"OPEN"_s,
            .title = u"Plan the trip"_s,
            .taskNotes = u"notes"_s,
            .lastActivityAt = 0,
            .isPinned = false,
            .priority = 3,
            .dialogCount = 2};
}

Project projectRow(const QString& id, const QString& name)
{
    Project row;
    row.id = id;
    row.name = name;
    return row;
}

// Pin becomes Unpin on a pinned task, and "Set all prompts to" appears only when there is at least
// one prompt.
TEST(ConversationMenuEntriesTest, EntriesFollowThePinAndThePrompts)
{
    struct Case
    {
        const char* name;
        bool pinned;
        int prompts;
        QStringList labels;
    };
    const QStringList tail = {u"Change status"_s, u"Priority"_s,        u"Task notes"_s,
                              u"Rename"_s,        u"Move to project"_s, u"Delete"_s};
    // The last case has 7 labels: one pin entry plus the six-entry tail.
    const Case cases[] = {
        {"unpinned with prompts", false, 2, QStringList{u"Pin"_s, u"Set all prompts to"_s} + tail},
        {"pinned with prompts", true, 1, QStringList{u"Unpin"_s, u"Set all prompts to"_s} + tail},
        {"without prompts: seven entries", false, 0, QStringList{u"Pin"_s} + tail},
    };
    for (const Case& c : cases) {
        ConversationViewModel task = taskModel();
        task.isPinned = c.pinned;
        task.dialogCount = c.prompts;
        QStringList labels;
        for (const ConversationMainMenuEntry& entry : conversationMainMenuEntries(task)) {
            labels.append(entry.label);
            // An entry acts or opens a submenu, never both.
            EXPECT_NE(entry.action.has_value(), entry.submenu.has_value()) << c.name;
        }
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

// Worked numbers from these expectations: a panel is 220 wide, and its height is 36 px per row
// plus 12. So 8 rows give 300, 7 give 264 and 5 give 192. The window margin is 8. A right-side
// submenu starts 4 px inside the menu's right edge (100+220-4=316). Its top is level with its
// entry (50+6+36*3=164).
TEST(ConversationMenuGeometryTest, PanelsStayInTheWindow)
{
    struct Case
    {
        const char* name;
        QSizeF window;
        QPointF position;
        int entries;
        std::optional<ConversationSubmenuSpot> submenu;
        ConversationContextMenuPlacement expected;
    };
    // "Near the bottom": the menu rises to 700-8-300=392, and its submenu for row 7
    // (392+6+252=650) is lifted to 700-8-192=500. For 30 projects in 600 px the submenu is capped
    // at 600-16=584 and starts at the margin.
    const Case cases[] = {
        {"eight entries, no submenu",
         {1000, 700},
         {100, 50},
         8,
         std::nullopt,
         {{100, 50, 220, 300}, std::nullopt}},
        {"submenu on the right, level with its entry",
         {1000, 700},
         {100, 50},
         8,
         ConversationSubmenuSpot{3, 5},
         {{100, 50, 220, 300}, QRectF(316, 164, 220, 192)}},
        {"100 px from the right edge: submenu on the left",
         {1000, 700},
         {900, 50},
         8,
         ConversationSubmenuSpot{2, 5},
         {{772, 50, 220, 300}, QRectF(556, 128, 220, 192)}},
        {"30 projects in 600 px: capped and scrolling",
         {1000, 600},
         {100, 50},
         8,
         ConversationSubmenuSpot{6, 30},
         {{100, 50, 220, 300}, QRectF(316, 8, 220, 584)}},
        {"near the bottom: both lifted into the window",
         {1000, 700},
         {100, 650},
         8,
         ConversationSubmenuSpot{7, 5},
         {{100, 392, 220, 300}, QRectF(316, 500, 220, 192)}},
        {"window lower than the menu: clamped to the margin",
         {1000, 200},
         {100, 100},
         7,
         std::nullopt,
         {{100, 8, 220, 184}, std::nullopt}},
        {"window narrower than a panel",
         {200, 700},
         {150, 20},
         7,
         ConversationSubmenuSpot{1, 5},
         {{8, 20, 220, 264}, QRectF(8, 62, 220, 192)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            ConversationContextMenuGeometry::place(c.window, c.position, c.entries, c.submenu),
            c.expected)
            << c.name;
    }
}

// A window on which the menu opens, with a clock the test moves.
class ConversationMenuTest : public ::testing::Test
{
protected:
    // The window is shown and exposed so that mapToGlobal and child geometry are real.
    ConversationMenuTest()
    {
        window.resize(1000, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Opens the menu at window point (100, 50) with projects p1 and p2, and records every finished
    // result. It drains events so panels are laid out and any initial focus has been applied.
    ConversationContextMenu* open(std::optional<ConversationSubmenu> submenu = {},
                                  bool focusFirst = false,
                                  const ConversationViewModel& task = taskModel())
    {
        ConversationContextMenu* menu = ConversationContextMenu::show(
            window,
            {.globalPosition = window.mapToGlobal(QPoint(100, 50)),
             .conversation = task,
             .projects = {projectRow(u"p1"_s, u"Home"_s), projectRow(u"p2"_s, u"Work"_s)},
             .initialSubmenu = submenu,
             .focusFirstOption = focusFirst},
            look());
        EXPECT_NE(menu, nullptr);
        // The connection is made after show returns, so a result emitted during show would not be
        // recorded.
        QObject::connect(menu, &ConversationContextMenu::finished, &window,
                         [this](const std::optional<ConversationMenuSelection>& selection) {
                             results.append(selection);
                         });
        test::drainEvents();
        return menu;
    }

    QWidget* find(const QString& key) const { return window.findChild<QWidget*>(key); }
    QWidget* layer() const { return window.findChild<AnchoredDropdownSurface*>(); }
    // The submenu widget can exist while hidden; only a visible one counts as open.
    QWidget* submenuPanel() const
    {
        QWidget* panel = find(ConversationContextMenu::submenuKey);
        return panel && panel->isVisible() ? panel : nullptr;
    }
    static QString focusedKey()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Sends the key straight to the focus widget. autoRepeat marks the event as a held-key repeat.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
        test::drainEvents();
    }
    // Synthesised hover events, so submenu opening and closing can be driven without moving a real
    // pointer.
    static void enter(QWidget* widget)
    {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }

    // Passing the test clock makes the menu's timers run only when the test advances it.
    ConversationContextMenuLook look()
    {
        return {.theme = AppThemeCatalog::of(AppThemeId::lumen).theme,
                .statusColors = StatusColorPalette::defaults(),
                .clock = &clock};
    }

    test::ManualClock clock;
    QWidget window;
    QList<std::optional<ConversationMenuSelection>> results;
};

TEST_F(ConversationMenuTest, PanelsStandWhereThePlacementSays)
{
    // Opens with the priority submenu and focuses its first row.
    open(ConversationSubmenu::priority, true);
    ASSERT_TRUE(layer());
    EXPECT_EQ(layer()->accessibleName(), u"Task menu"_s);
    EXPECT_EQ(find(ConversationContextMenu::menuKey)->geometry(), QRect(100, 50, 220, 300));
    // "Priority" is the fourth entry of a task with prompts.
    ASSERT_TRUE(submenuPanel());
    // Same rectangle as the "submenu on the right" placement case.
    EXPECT_EQ(submenuPanel()->geometry(), QRect(316, 164, 220, 192));
    // Entries that open a submenu end with a chevron; those that act do not.
    for (const ConversationMainMenuEntry& entry : conversationMainMenuEntries(taskModel())) {
        // A child of an entry row that is visible is taken as its chevron.
        const QList<QWidget*> marks = find(entry.key)->findChildren<QWidget*>();
        const bool chevronShown =
            std::ranges::any_of(marks, [](const QWidget* mark) { return mark->isVisible(); });
        EXPECT_EQ(chevronShown, entry.submenu.has_value()) << entry.key.toStdString();
    }
}

TEST_F(ConversationMenuTest, DigitsChooseAPriorityWhileItsSubmenuHasTheFocus)
{
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> chosen;
    };
    // Digits 1 to 5 choose, with or without the keypad flag. 0, 6 and a Control-modified digit are
    // ignored, and the menu stays open.
    const Case cases[] = {
        {"3", Qt::Key_3, Qt::NoModifier, 3},
        {"keypad 3", Qt::Key_3, Qt::KeypadModifier, 3},
        {"1", Qt::Key_1, Qt::NoModifier, 1},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, 5},
        {"6 does nothing", Qt::Key_6, Qt::NoModifier, std::nullopt},
        {"0 does nothing", Qt::Key_0, Qt::NoModifier, std::nullopt},
        {"Control+2 is no digit", Qt::Key_2, Qt::ControlModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        results.clear();
        open(ConversationSubmenu::priority, true);
        EXPECT_EQ(focusedKey(), u"conversation-menu-priority-1"_s) << c.name;
        press(c.key, c.modifiers);
        if (c.chosen) {
            ASSERT_EQ(results.size(), 1) << c.name;
            EXPECT_EQ(results[0], ConversationMenuSelection::withPriority(*c.chosen)) << c.name;
            EXPECT_FALSE(layer()) << c.name;
        } else {
            EXPECT_TRUE(results.isEmpty()) << c.name;
            ASSERT_TRUE(layer()) << c.name;
            // Escape closes with nothing chosen, which finished reports as a single nullopt.
            press(Qt::Key_Escape);
            EXPECT_EQ(results, QList<std::optional<ConversationMenuSelection>>{std::nullopt})
                << c.name;
        }
    }
}

TEST_F(ConversationMenuTest, DigitsOutsideThePrioritySubmenuPassOn)
{
    // Digits only choose a priority; in the status submenu they neither choose nor close.
    open(ConversationSubmenu::taskStatus, true);
    EXPECT_EQ(focusedKey(), u"conversation-menu-status-DRAFT"_s);
    press(Qt::Key_3);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(layer());
}

TEST_F(ConversationMenuTest, ArrowsMoveTheFocusAndEscapeClosesWithNothing)
{
    // Opened by the pointer: no row has the focus until an arrow gives it one.
    open(std::nullopt, false);
    EXPECT_TRUE(focusedKey().isEmpty() || !focusedKey().startsWith(u"conversationMenu"_s));
    // The arrow order follows the entry list: Pin, Set all prompts to, Change status, Priority.
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), u"conversationMenuPin"_s);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), u"conversationMenuMarkAllPrompts"_s);
    // Held keys repeat, and every repeat moves.
    press(Qt::Key_Down, Qt::NoModifier, true);
    press(Qt::Key_Down, Qt::NoModifier, true);
    EXPECT_EQ(focusedKey(), u"conversationMenuPriority"_s);
    press(Qt::Key_Up);
    EXPECT_EQ(focusedKey(), u"conversationMenuChangeStatus"_s);
    press(Qt::Key_Escape);
    EXPECT_FALSE(layer());
    EXPECT_EQ(results, QList<std::optional<ConversationMenuSelection>>{std::nullopt});
}

TEST_F(ConversationMenuTest, FromTheKeyboardTheFirstRowOfTheOpenPanelIsFocused)
{
    open(std::nullopt, true);
    EXPECT_EQ(focusedKey(), u"conversationMenuPin"_s);
    press(Qt::Key_Escape);
    // The project submenu focuses its first project, p1.
    open(ConversationSubmenu::project, true);
    EXPECT_EQ(focusedKey(), u"conversation-menu-project-p1"_s);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), u"conversation-menu-project-p2"_s);
    // Return on a focused project row chooses a move to that project.
    press(Qt::Key_Return);
    EXPECT_EQ(results.last(), ConversationMenuSelection::moveTo(u"p2"_s));
}

TEST_F(ConversationMenuTest, EnterOnASubmenuEntryOpensItAndItsRowsChoose)
{
    open(std::nullopt, true);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), u"conversationMenuMarkAllPrompts"_s);
    // Return on an entry that has a submenu opens the submenu instead of finishing.
    press(Qt::Key_Return);
    ASSERT_TRUE(submenuPanel());
    // The task's status is checked in the prompts' submenu too.
    auto* current = qobject_cast<QPushButton*>(find(u"conversation-menu-all-prompts-OPEN"_s));
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isChecked());
    QTest::mouseClick(find(u"conversation-menu-all-prompts-DONE"_s), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(results.last(),
              ConversationMenuSelection::withStatus(ConversationAction::markAllPrompts, u"DONE"_s));
}

TEST_F(ConversationMenuTest, TheSubmenuClosesOnlyWhenThePointerWentElsewhere)
{
    struct Case
    {
        const char* name;
        bool intoTheSubmenu;
    };
    for (const Case& c : {Case{"onto an action entry", false}, Case{"into the submenu", true}}) {
        ConversationContextMenu* menu = open();
        enter(find(u"conversationMenuChangeStatus"_s));
        ASSERT_TRUE(submenuPanel()) << c.name;
        EXPECT_EQ(menu->activeSubmenu(), ConversationSubmenu::taskStatus) << c.name;
        leave(find(u"conversationMenuChangeStatus"_s));
        enter(c.intoTheSubmenu ? submenuPanel() : find(u"conversationMenuTaskNotes"_s));
        // One millisecond before the delay the submenu is still open, whichever row the pointer
        // entered.
        clock.advance(ConversationContextMenu::submenuCloseDelayMs - 1);
        EXPECT_TRUE(menu->activeSubmenu()) << c.name;
        clock.advance(1);
        // At the delay the close fires only if the pointer went to an action entry; entering the
        // submenu itself kept it open.
        test::drainEvents();
        EXPECT_EQ(menu->activeSubmenu().has_value(), c.intoTheSubmenu) << c.name;
        EXPECT_EQ(submenuPanel() != nullptr, c.intoTheSubmenu) << c.name;
        press(Qt::Key_Escape);
        EXPECT_FALSE(layer()) << c.name;
    }
    // Each close timer is either fired or cancelled, so none remains after both menus closed.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(ConversationMenuTest, HoveringAnotherSubmenuEntrySwitchesThePanel)
{
    ConversationContextMenu* menu = open();
    // Gives the keyboard focus to Pin before hovering, so the test can show that hover leaves
    // focus alone.
    press(Qt::Key_Down);
    enter(find(u"conversationMenuChangeStatus"_s));
    leave(find(u"conversationMenuChangeStatus"_s));
    enter(find(u"conversationMenuPriority"_s));
    EXPECT_EQ(menu->activeSubmenu(), ConversationSubmenu::priority);
    clock.advance(1000);
    test::drainEvents();
    // A submenu the pointer opened leaves the keyboard where it was.
    EXPECT_EQ(focusedKey(), u"conversationMenuPin"_s);
    // Entering the other entry cancelled the close of the first.
    EXPECT_EQ(menu->activeSubmenu(), ConversationSubmenu::priority);
    ASSERT_TRUE(submenuPanel());
    EXPECT_TRUE(find(u"conversation-menu-priority-3"_s));
    // Priority is row 3 under the menu at y 50: 50+6+36*3=164.
    EXPECT_EQ(submenuPanel()->y(), 50 + 6 + 36 * 3);
}

// A view standing for one task: a secondary click on it opens that task's menu.
class TaskView final : public QWidget
{
public:
    TaskView(const QString& id, QWidget* parent)
        : QWidget(parent)
        , m_id(id)
    {
        setObjectName(id);
    }

    std::function<void(const QString& id, const QPoint& global)> openMenu;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override { openMenu(m_id, event->globalPos()); }

private:
    QString m_id;
};

TEST_F(ConversationMenuTest, ASecondaryClickOutsideOpensTheMenuOfTheTaskUnderThePointer)
{
    QStringList opened;
    auto* first = new TaskView(u"first"_s, &window);
    auto* second = new TaskView(u"second"_s, &window);
    first->setGeometry(0, 0, 400, 700);
    second->setGeometry(600, 0, 400, 700);
    first->show();
    second->show();
    for (TaskView* view : {first, second}) {
        view->openMenu = [&](const QString& id, const QPoint& global) {
            opened.append(id);
            ConversationContextMenu::show(window,
                                          {.globalPosition = global,
                                           .conversation = taskModel(id),
                                           .projects = {},
                                           .initialSubmenu = std::nullopt,
                                           .focusFirstOption = false},
                                          look());
        };
    }
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(50, 50),
                              first->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(first, &request);
    test::drainEvents();
    ASSERT_TRUE(layer());
    EXPECT_EQ(opened, QStringList{u"first"_s});

    // Over the second view, outside the panels.
    QTest::mousePress(layer(), Qt::RightButton, {}, QPoint(800, 400));
    QTest::mouseRelease(layer(), Qt::RightButton, {}, QPoint(800, 400));
    test::drainEvents();
    EXPECT_EQ(opened, (QStringList{u"first"_s, u"second"_s}));
    // The second menu replaces the first, leaving exactly one surface.
    ASSERT_EQ(window.findChildren<AnchoredDropdownSurface*>().size(), 1);
    // The click at (800, 400) is clamped into the window: 1000-8-220=772 across and 700-8-300=392
    // down.
    EXPECT_EQ(find(ConversationContextMenu::menuKey)->geometry().topLeft(), QPoint(772, 392));

    // A primary press outside only closes.
    QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(50, 400));
    test::drainEvents();
    EXPECT_FALSE(layer());
    EXPECT_EQ(opened.size(), 2);
}

// What each action was asked to do, in order.
class RecordedActions
{
public:
    ConversationContextMenuActions actions()
    {
        return {
            .togglePin = [this] { calls.append(u"pin"_s); },
            .moveToProject = [this](const QString& id) { calls.append(u"move "_s + id); },
            .setPriority = [this](int priority) { calls.append(u"priority %1"_s.arg(priority)); },
            .setStatus = [this](const QString& status) { calls.append(u"status "_s + status); },
            .setAllPromptsStatus =
                [this](const QString& status) { calls.append(u"all "_s + status); },
            .rename = [this] { calls.append(u"rename"_s); },
            .showTaskNotes = [this] { calls.append(u"notes"_s); },
            .remove = [this] { calls.append(u"delete"_s); },
        };
    }

    QStringList calls;
};

TEST_F(ConversationMenuTest, AChoiceRunsOnlyWhenItChangesSomething)
{
    using Selection = ConversationMenuSelection;
    struct Case
    {
        const char* name;
        ConversationMenuSelection selection;
        QStringList calls;
    };
    // Choices equal to the task's current project (p1), priority (3) or status (OPEN) make no
    // call. Setting all prompts to the task's own status still runs. A project move without an id
    // does nothing.
    const Case cases[] = {
        {"pin", Selection::of(ConversationAction::pin), {u"pin"_s}},
        {"current project", Selection::moveTo(u"p1"_s), {}},
        {"other project", Selection::moveTo(u"p2"_s), {u"move p2"_s}},
        {"current priority", Selection::withPriority(3), {}},
        {"other priority", Selection::withPriority(1), {u"priority 1"_s}},
        {"current status", Selection::withStatus(ConversationAction::changeStatus, u"OPEN"_s), {}},
        {"other status",
         Selection::withStatus(ConversationAction::changeStatus, u"DONE"_s),
         {u"status DONE"_s}},
        {"all prompts to the task's status",
         Selection::withStatus(ConversationAction::markAllPrompts, u"OPEN"_s),
         {u"all OPEN"_s}},
        {"no project", Selection::of(ConversationAction::moveToProject), {}},
        {"rename", Selection::of(ConversationAction::rename), {u"rename"_s}},
        {"task notes", Selection::of(ConversationAction::taskNotes), {u"notes"_s}},
    };
    for (const Case& c : cases) {
        RecordedActions recorded;
        // The controller gets no projects; the moves are decided against the task's projectId
        // alone.
        const ConversationContextMenuController controller(window, taskModel(), {},
                                                           recorded.actions(), look());
        controller.run(c.selection);
        EXPECT_EQ(recorded.calls, c.calls) << c.name;
    }
}

TEST_F(ConversationMenuTest, DeleteAsksFirstAndDeletesOnlyOnDelete)
{
    RecordedActions recorded;
    const ConversationContextMenuController controller(window, taskModel(), {}, recorded.actions(),
                                                       look());
    // The same controller is run twice. Cancel records nothing, and only the dialog's delete
    // button calls remove.
    for (const bool confirm : {false, true}) {
        controller.run(ConversationMenuSelection::of(ConversationAction::remove));
        test::drainEvents();
        auto* question = window.findChild<DeleteConfirmationDialog*>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->windowTitle(), u"Delete task?"_s);
        EXPECT_TRUE(recorded.calls.isEmpty());
        QTest::mouseClick(confirm ? question->deleteButton() : question->cancelButton(),
                          Qt::LeftButton);
        test::drainEvents();
        EXPECT_EQ(recorded.calls, confirm ? QStringList{u"delete"_s} : QStringList()) << confirm;
    }
}

TEST_F(ConversationMenuTest, ADeleteChosenAfterItsViewWentAsksNothing)
{
    RecordedActions recorded;
    auto view = std::make_unique<QWidget>(&window);
    const ConversationContextMenuController controller(*view, taskModel(), {}, recorded.actions(),
                                                       look());
    // Destroys the view the controller was built on, before running the delete.
    view.reset();
    controller.run(ConversationMenuSelection::of(ConversationAction::remove));
    test::drainEvents();
    // With its view gone, the controller opens no confirmation and calls nothing.
    EXPECT_EQ(window.findChild<DeleteConfirmationDialog*>(), nullptr);
    EXPECT_TRUE(recorded.calls.isEmpty());
}

// The menu of the pane's selected task, on a real library.
class PaneTaskMenuTest : public test::WorkspacePaneFixture
{
protected:
    // Collects the pane's toasts and their tones in place of showing them.
    void toastShown(const QString& message, PromptCopyToastTone tone) override
    {
        toasts.append(message);
        toastTones.append(tone);
    }

    WorkspacePane& showPaneWithProjects()
    {
        // The pane is 900 by 700 and uses this fixture's projects service, so moves write to the
        // real library.
        return showPane({}, {900, 700},
                        [this](WorkspacePaneServices& services) { services.projects = &projects; });
    }

    QWidget* find(const QString& key) const { return pane->findChild<QWidget*>(key); }
    ConversationContextMenu* menu() const { return pane->findChild<ConversationContextMenu*>(); }

    QStringList toasts;
    QList<PromptCopyToastTone> toastTones;
};

TEST_F(PaneTaskMenuTest, TheKeyboardCommandsOpenTheMenuUnderTheHeader)
{
    addProject(u"p2"_s, u"Work"_s);
    editor->selectConversation(u"c1"_s);
    showPaneWithProjects();
    QWidget* header = find(u"workspacePaneHeader"_s);
    ASSERT_NE(header, nullptr);

    controller.openConversationContextMenu();
    settle();
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(menu()->activeSubmenu());
    // The header's bottom-left corner in pane coordinates, where the keyboard-opened menu must
    // place its top-left.
    const QPoint headerBottomLeft = header->mapTo(pane.get(), QPoint(0, header->height()));
    EXPECT_EQ(find(ConversationContextMenu::menuKey)->pos(), headerBottomLeft);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::drainEvents();

    // A task without prompts offers its status instead of its prompts'.
    controller.openConversationMarkAllPromptsOrChangeStatusMenu();
    settle();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->activeSubmenu(), ConversationSubmenu::taskStatus);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"conversation-menu-status-DRAFT"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::drainEvents();

    controller.openConversationSubmenu(ConversationSubmenu::project);
    settle();
    ASSERT_NE(menu(), nullptr);
    // The library's default project comes first.
    EXPECT_TRUE(
        QApplication::focusWidget()->objectName().startsWith(u"conversation-menu-project-"_s));
    // Choosing p2 writes the new projectId for c1 to the library.
    QTest::mouseClick(find(u"conversation-menu-project-p2"_s), Qt::LeftButton);
    settle();
    EXPECT_EQ(conversations.getById(u"c1"_s)->projectId, u"p2"_s);
}

TEST_F(PaneTaskMenuTest, APriorityDigitIsWrittenAndAPromptedTaskOffersItsPrompts)
{
    // Adds a prompt to c1 and syncs the summary before c1 is selected, so the pane's task has
    // prompts.
    addDialog(u"c1-d0"_s, u"c1"_s);
    summary.syncForConversation(u"c1"_s);
    editor->selectConversation(u"c1"_s);
    showPaneWithProjects();

    controller.openConversationMarkAllPromptsOrChangeStatusMenu();
    settle();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->activeSubmenu(), ConversationSubmenu::markAllPrompts);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::drainEvents();

    controller.openConversationSubmenu(ConversationSubmenu::priority);
    settle();
    // With the priority submenu focused, the digit 5 chooses, closes the menu and writes priority
    // 5.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    test::drainEvents();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(conversations.getById(u"c1"_s)->priority, 5);
}

TEST_F(PaneTaskMenuTest, AFailedChangeIsToastedInsteadOfEscaping)
{
    addProject(u"p2"_s, u"Work"_s);
    editor->selectConversation(u"c1"_s);
    showPaneWithProjects();
    controller.openConversationSubmenu(ConversationSubmenu::project);
    settle();
    // The project goes while the menu still offers it.
    db().execute(u"DELETE FROM projects WHERE id = ?"_s, {sql::deletedFrom(ProjectsTable::tableId)},
                 u"p2"_s);
    QWidget* row = find(u"conversation-menu-project-p2"_s);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    // The move fails, c1 stays in p1 and the failure becomes one error toast rather than an
    // exception.
    EXPECT_EQ(conversations.getById(u"c1"_s)->projectId, u"p1"_s);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_FALSE(toasts[0].isEmpty());
    EXPECT_EQ(toastTones, QList{PromptCopyToastTone::error});
}

TEST_F(PaneTaskMenuTest, RenameFromTheMenuRenamesThatTask)
{
    editor->selectConversation(u"c1"_s);
    showPaneWithProjects();
    controller.openConversationContextMenu();
    settle();
    QTest::mouseClick(find(u"conversationMenuRename"_s), Qt::LeftButton);
    settle();
    auto* dialog = pane->findChild<RenameConversationDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(u"Renamed"_s);
    // Return in the rename field confirms, and the new title is written to the library.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(conversations.getById(u"c1"_s)->title, std::optional<QString>(u"Renamed"_s));
}

} // namespace
} // namespace vellora
