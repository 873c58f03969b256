/*
 * Widget tests of the workspace sidebar built over a real library through test::EditorTest, with
 * the task list read on the database's worker. The fixture wires services, controllers, in-memory
 * preferences and a recording clipboard into a WorkspaceSidebar, and settle() pumps events and
 * worker rounds so answers arrive between steps. Tests cover the body before and after the first
 * answer, empty states, tiles, pins, menus, collapsing, header toggles and their preferences,
 * reveals, offset restores, header layout, pull-to-sync and find-in-view scope. Static counters
 * show that filter and grouping changes reuse the kept list order without sorting, copying or id
 * lookups. A parameterised subclass reruns reveal tests with a pinned and a scrolling header, and
 * a long-list subclass copies a generated seed of 10,000 tasks into each test's library.
 */
#include "presentation/screens/workspace_sidebar/conversation_done_day_separator.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"

#include "application/services/editor_test_support.h"
#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/clock.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/conversations/conversation_list_ordering.h"
#include "presentation/recording_text_clipboard.h"
#include "presentation/screens/workspace_sidebar/conversation_status_separator.h"
#include "presentation/screens/workspace_sidebar/conversation_tile.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog.h"
#include "presentation/screens/workspace_sidebar/quick_action_button.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/screens/workspace_sidebar/sidebar_empty_message.h"
#include "presentation/screens/workspace_sidebar/sidebar_pinned_column_layout.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/conversation_pin_button.h"

#include "generated_task_list.h"
#include "support/temp_dir.h"

#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A sidebar on a real library (project p1 with task c1), its task list read on the database's
// worker.
class WorkspaceSidebarTest : public test::EditorTest
{
protected:
    // The search service gets a manual runner on the test database. The sidebar itself is not
    // built here, so a test can add tasks, projects or preferences before showSidebar.
    WorkspaceSidebarTest()
        : search(std::make_unique<test::ManualSearchRunner>(*database, db()), clock)
    {
        makeEditor(false);
    }

    // Builds a new sidebar and replaces any earlier one, sized to the sidebar's preferred width
    // and the given height, then shows it. The list is still waiting for its first answer when
    // this returns.
    WorkspaceSidebar& showSidebar(const WorkspaceSidebarInputs& inputs = {}, int height = 600)
    {
        // The services hold the fixture's members. sidebar is declared last among the members, so
        // it is destroyed before any of them.
        sidebar = std::make_unique<WorkspaceSidebar>(
            WorkspaceSidebarServices{
                .editor = *editor,
                .conversations = conversations,
                .projects = projects,
                .search = search,
                .quickSearch = quickSearch,
                .searchHighlights = searchHighlights,
                .controller = controller,
                .projectPickerController = projectPicker,
                .statusFilterPickerController = statusFilterPicker,
                .preferences = preferences,
                .clipboard = clipboard,
                .newTaskCreationBehaviorResolver = newTaskResolver,
                .clock = clock,
            },
            inputs, AppThemeCatalog::of(AppThemeId::lumen).theme);
        sidebar->resize(WorkspaceSidebar::preferredWidth, height);
        sidebar->show();
        return *sidebar;
    }

    // Lets the worker answer and the after-frame steps run.
    void settle()
    {
        // Each round processes posted events, waits for an empty job on the worker so that queued
        // reads ahead of it finish, then processes events again to deliver their answers.
        // Repeating the round lets work started by one answer, such as a follow-up read or an
        // after-frame step, finish too.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            database->runOnWorker([](sql::Connection&) {}).waitForFinished();
            QCoreApplication::processEvents();
        }
    }

    // Ids are the lowercased status plus the index, and activity rises by one per task. For
    // example, addTasks(2, "OPEN", 50) adds open-0 at 50 and open-1 at 51, and every task in the
    // batch gets the same completedAt.
    void addTasks(int count, const QString& status, qint64 firstActivity,
                  std::optional<qint64> completedAt = std::nullopt)
    {
        for (int index = 0; index < count; ++index) {
            ConversationsCompanion extra;
            extra.status = status;
            extra.title = u"%1 task %2"_s.arg(status).arg(index);
            extra.lastActivityAt = firstActivity + index;
            extra.completedAt = completedAt;
            addTask(u"%1-%2"_s.arg(status.toLower()).arg(index), u"p1"_s, extra);
        }
    }

    // The status filter to OPEN and back, then the status grouping on and off again.
    void changeFilterAndGroupingThereAndBack()
    {
        search.setConversationStatusFilter(
            ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
        settle();
        search.setConversationStatusFilter(ConversationStatusFilter::all());
        settle();
        // Two clicks on the status grouping toggle: the first flips it, the second restores it.
        for (int turn = 0; turn < 2; ++turn) {
            QTest::mouseClick(&sidebar->statusGroupingToggle(), Qt::LeftButton);
            settle();
        }
    }

    ExactExtentListView& list() const { return sidebar->listView().list(); }
    // Scans the body's entries for a task entry with this id. It returns -1 when the task is not
    // listed: filtered out, inside a collapsed group or day, or not yet answered.
    int entryIndexOf(const QString& id) const
    {
        const ConversationListEntries& entries = sidebar->body().entries;
        for (int index = 0; index < entries.size(); ++index) {
            const auto* task = std::get_if<ConversationIdListEntry>(&entries[index]);
            if (task && task->conversationId == id)
                return index;
        }
        return -1;
    }
    // Where the task's tile stands in the viewport.
    qreal viewportTopOf(const QString& id) const
    {
        // The entry's top in list coordinates minus the scroll offset: 0 is the viewport's top
        // edge, and a negative value is above it.
        return sidebar->listView().entryTop(entryIndexOf(id)) - list().scrollOffset();
    }

    WorkspaceQuickSearchService quickSearch;
    WorkspaceSearchService search;
    // Declared after search and quickSearch because it is built from them; members start in
    // declaration order.
    WorkspaceSearchHighlightService searchHighlights{search, quickSearch};
    SidebarController controller;
    // A reference into controller, so it must stay declared after controller to start from a built
    // object.
    WorkspaceSidebarQuickActionController& quickActions = controller.quickActions();
    SidebarProjectPickerController projectPicker;
    ConversationStatusFilterPickerController statusFilterPicker;
    InMemoryPreferenceStore preferences;
    test::RecordingTextClipboard clipboard;
    bool composerHasFocus = false;
    // The resolver reads composerHasFocus through the lambda, so a test can change the flag after
    // construction; the second callback does nothing.
    NewTaskCreationBehaviorResolver newTaskResolver{[this] { return composerHasFocus; },
                                                    [] {
                                                    }};
    std::unique_ptr<WorkspaceSidebar> sidebar;
};

TEST_F(WorkspaceSidebarTest, ShowsNothingUntilTheListAnswersThenItsTasks)
{
    // Before any settle, the list has not answered, so neither the list nor an empty message is
    // shown yet.
    showSidebar();

    EXPECT_EQ(sidebar->shownBody(), nullptr) << "no \"No tasks yet\" before the first answer";
    EXPECT_EQ(sidebar->body().mode, SidebarBodyMode::waiting);

    settle();
    EXPECT_EQ(sidebar->shownBody(), &sidebar->listView());
    EXPECT_NE(sidebar->listView().tileFor(u"c1"_s), nullptr);
}

// Each case sets the project and status filters on the same sidebar and expects the empty
// message's title and line to name the cause.
TEST_F(WorkspaceSidebarTest, EmptyStatesSayWhyTheListIsEmpty)
{
    const struct
    {
        const char* name;
        std::optional<QString> project;
        QStringList statuses;
        QString title;
        QString line;
    } cases[] = {
        {"a project without tasks",
         u"p2"_s,
         {},
         u"No tasks yet"_s,
         u"Start a compact workspace and Vellora will keep every draft in SQLite."_s},
        {"one status no task has",
         std::nullopt,
         {u"DONE"_s},
         u"No DONE tasks"_s,
         u"Show all statuses to reveal the rest of the list."_s},
        {"several statuses no task has",
         std::nullopt,
         {u"DONE"_s, u"REJECTED"_s},
         u"No tasks match the selected statuses"_s,
         u"Show all statuses to reveal the rest of the list."_s},
    };
    // p2 has no tasks, so choosing it empties the list whatever the statuses.
    addProject(u"p2"_s);
    showSidebar();
    settle();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // nullopt means no project filter; the status cases rely on no task having DONE or
        // REJECTED.
        editor->setProjectFilter(testCase.project);
        search.setConversationStatusFilter(
            testCase.statuses.isEmpty() ? ConversationStatusFilter::all()
                                        : ConversationStatusFilter::selected(testCase.statuses));
        settle();

        ASSERT_EQ(sidebar->shownBody(), &sidebar->emptyMessage());
        EXPECT_EQ(sidebar->emptyMessage().state().title, testCase.title);
        EXPECT_EQ(sidebar->emptyMessage().state().line, testCase.line);
    }
}

TEST_F(WorkspaceSidebarTest, PressingATileOpensItsTask)
{
    // Two tasks beside c1, so pressing open-1 is a real change of selection.
    addTasks(2, u"OPEN"_s, 50);
    showSidebar();
    settle();

    ConversationTile* tile = sidebar->listView().tileFor(u"open-1"_s);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, 12));
    settle();

    EXPECT_EQ(editor->selectedConversationId(), u"open-1"_s);
    // The tile is looked up again after settle and must show itself as selected.
    EXPECT_TRUE(sidebar->listView().tileFor(u"open-1"_s)->inputs().isSelected);
}

TEST_F(WorkspaceSidebarTest, APinUnpinsItsTaskAndASecondaryPressOpensTheTaskMenu)
{
    ConversationsCompanion pinned;
    pinned.pinned = true;
    // A pinned task gets a pin button on its tile.
    addTask(u"pinned"_s, u"p1"_s, pinned);
    showSidebar();
    settle();
    ConversationTile* tile = sidebar->listView().tileFor(u"pinned"_s);
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->pinButton(), nullptr);

    // Clicking the pin writes pinned = false to storage, read back through the conversations
    // repository.
    tile->pinButton()->click();
    settle();
    EXPECT_FALSE(conversations.getById(u"pinned"_s)->pinned);

    // A right press on a tile opens the task menu as an AnchoredDropdownSurface and must not
    // select the task.
    QTest::mouseClick(sidebar->listView().tileFor(u"c1"_s), Qt::RightButton, {}, QPoint(40, 12));
    settle();
    EXPECT_NE(sidebar->findChild<AnchoredDropdownSurface*>(), nullptr);
    EXPECT_FALSE(editor->selectedConversationId() == u"c1"_s) << "a secondary press opens nothing";
}

TEST_F(WorkspaceSidebarTest, AStatusSeparatorCollapsesAndExpandsItsGroup)
{
    // The DONE tasks keep the list non-empty once the OPEN group, which holds c1, is collapsed.
    addTasks(2, u"DONE"_s, 50, 1000);
    showSidebar();
    settle();
    auto* separator =
        sidebar->findChild<ConversationStatusSeparator*>(u"conversation-status-separator-OPEN"_s);
    ASSERT_NE(separator, nullptr);

    // Clicking a status separator toggles that status in the active mode, and its tasks leave the
    // entries while other groups stay.
    QTest::mouseClick(separator, Qt::LeftButton);
    settle();
    EXPECT_TRUE(quickActions.collapsedStatuses().contains(u"OPEN"_s));
    EXPECT_EQ(entryIndexOf(u"c1"_s), -1);
    EXPECT_NE(entryIndexOf(u"done-0"_s), -1);

    // A second click expands the group, so c1 is listed again.
    QTest::mouseClick(
        sidebar->findChild<ConversationStatusSeparator*>(u"conversation-status-separator-OPEN"_s),
        Qt::LeftButton);
    settle();
    EXPECT_NE(entryIndexOf(u"c1"_s), -1);
}

TEST_F(WorkspaceSidebarTest, NewTaskCreatesSelectsAndRevealsATask)
{
    // Sixty tasks in a 400 px sidebar make the list scroll; jumping to its end puts the new task,
    // if created at the top, out of view.
    addTasks(60, u"OPEN"_s, 50);
    showSidebar({}, 400);
    settle();
    list().jumpTo(list().maxScrollOffset());
    // Focus is put on the list so the test can check that pressing New task and confirming the
    // dialog leaves it there.
    list().setFocus();

    QTest::mouseClick(&sidebar->newTaskButton(), Qt::LeftButton);
    // The dialog is looked up under the window, not under the sidebar.
    auto* dialog = sidebar->window()->findChild<NewTaskDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->titleField()->setText(u"Fresh"_s);
    dialog->confirm();
    settle();

    const std::optional<QString> created = editor->selectedConversationId();
    ASSERT_TRUE(created);
    ASSERT_NE(entryIndexOf(*created), -1);
    // pendingReveal is cleared once the created task's tile has been brought into view.
    EXPECT_FALSE(sidebar->pendingReveal());
    EXPECT_NE(sidebar->listView().tileFor(*created), nullptr) << "brought into view";
    EXPECT_TRUE(list().hasFocus()) << "a click leaves the focus where it was";
}

TEST_F(WorkspaceSidebarTest, TheHeaderShowsThePickerAndTheQuickActionsByTheirKeys)
{
    addProject(u"p2"_s, u"Beta & Co"_s);
    showSidebar();
    settle();

    // Each header control is found by its object name.
    for (const QString& key :
         {WorkspaceSidebar::statusFilterKey, WorkspaceSidebar::statusGroupingKey,
          WorkspaceSidebar::priorityGroupingKey, WorkspaceSidebar::priorityNumbersKey,
          project_picker::pickerKey}) {
        EXPECT_NE(sidebar->findChild<QWidget*>(key), nullptr) << key.toStdString();
    }
    EXPECT_EQ(sidebar->findChild<QWidget*>(WorkspaceSidebar::kanbanKey), nullptr)
        << "no board to open yet";
    EXPECT_EQ(sidebar->projectPicker().label(), u"All projects"_s);

    // The picker's choice switches the project.
    emit sidebar->projectPicker().selectProjectRequested(u"p2"_s);
    settle();
    EXPECT_EQ(editor->projectFilterId(), u"p2"_s);
    // The label follows the chosen project, and the choice is stored under the selected project
    // filter key.
    EXPECT_EQ(sidebar->projectPicker().label(), u"Beta & Co (0/0)"_s);
    EXPECT_EQ(preferences.string(sidebar_preferences::selectedProjectFilterKey), u"p2"_s);
}

TEST_F(WorkspaceSidebarTest, TogglesShowTheActiveModeAndWriteTheTaskListsPreferences)
{
    showSidebar();
    settle();
    QuickActionToggleButton& grouping = sidebar->statusGroupingToggle();
    // The test reads the toggle's starting value instead of assuming it, then expects the opposite
    // after one click.
    const bool before = grouping.value();
    EXPECT_EQ(grouping.toolTip(),
              before ? u"Group tasks by status (On)"_s : u"Group tasks by status (Off)"_s);

    QTest::mouseClick(&grouping, Qt::LeftButton);
    EXPECT_EQ(grouping.value(), !before);
    EXPECT_EQ(quickActions.isStatusGroupingEnabled(), !before);
    // In the task list, the preference is written at once, without a settle.
    EXPECT_EQ(preferences.boolean(u"workspace.statusGrouping"_s), !before);

    // Priority numbers are a sidebar-wide setting stored under their own key.
    QTest::mouseClick(&sidebar->priorityNumbersToggle(), Qt::LeftButton);
    EXPECT_FALSE(sidebar->showsPriorityNumbers());
    EXPECT_EQ(preferences.boolean(u"workspace.priorityBadgeVisibility"_s), false);

    // Typing a query puts the controller into search mode, whose defaults have no grouping.
    search.queryController().setText(u"login"_s);
    settle();
    EXPECT_FALSE(grouping.value()) << "a search starts without groups";
    QTest::mouseClick(&sidebar->priorityGroupingToggle(), Qt::LeftButton);
    EXPECT_TRUE(sidebar->priorityGroupingToggle().value());
    // In search mode, the priority grouping toggle changes only the search mode and writes no
    // preference.
    EXPECT_FALSE(preferences.boolean(u"workspace.priorityGrouping"_s)) << "a search writes none";
}

TEST_F(WorkspaceSidebarTest, StoredGroupingsWinOverTheViewStateAppliedAtStart)
{
    WorkspaceSidebarViewState saved;
    saved.normalQuickActions.isStatusGroupingEnabled = true;
    saved.normalQuickActions.isPriorityGroupingEnabled = false;
    saved.showConversationPriorityBadges = true;
    // The view state is restored before the preferences are set and before any sidebar exists;
    // once the sidebar is shown, the stored preferences must override it.
    controller.restoreViewState(saved);
    preferences.setBoolean(u"workspace.statusGrouping"_s, false);
    preferences.setBoolean(u"workspace.priorityGrouping"_s, true);
    preferences.setBoolean(u"workspace.priorityBadgeVisibility"_s, false);

    showSidebar();
    settle();
    EXPECT_FALSE(quickActions.isStatusGroupingEnabled());
    EXPECT_TRUE(quickActions.isPriorityGroupingEnabled());
    EXPECT_FALSE(sidebar->showsPriorityNumbers());
}

TEST_F(WorkspaceSidebarTest, TheCopyButtonFollowsTheMarkedSnippets)
{
    showSidebar();
    settle();
    EXPECT_TRUE(sidebar->copyInitialSnippetsButton().isHidden());

    // Saving a marked snippet makes the copy button appear after a settle, and pressing the button
    // puts its text on the recording clipboard.
    const QString id = snippets.saveSnippet(u"Always say please"_s, std::nullopt, true, 1, u"a"_s);
    settle();
    ASSERT_FALSE(sidebar->copyInitialSnippetsButton().isHidden());
    QTest::mouseClick(&sidebar->copyInitialSnippetsButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.text, u"Always say please"_s);

    // Saving the same text under the returned id with other arguments hides the button again.
    snippets.saveSnippet(u"Always say please"_s, id, false, std::nullopt, u"a"_s);
    settle();
    EXPECT_TRUE(sidebar->copyInitialSnippetsButton().isHidden());
}

TEST_F(WorkspaceSidebarTest, AFilterOnAProjectGoneFromThePickerIsCleared)
{
    addProject(u"p2"_s, u"Beta"_s);
    showSidebar();
    settle();
    controller.selectProject(u"p2"_s);
    settle();
    ASSERT_EQ(editor->projectFilterId(), u"p2"_s);

    // The row is archived through raw SQL, and the second argument reports that the projects table
    // changed so that the picker reloads and drops p2.
    db().execute(u"UPDATE projects SET archived_at = 5 WHERE id = 'p2'"_s,
                 {sql::updatedIn(ProjectsTable::tableId)});
    settle();
    // The filter on the vanished project is cleared, and the picker falls back to All projects.
    EXPECT_FALSE(editor->projectFilterId());
    EXPECT_EQ(sidebar->projectPicker().label(), u"All projects"_s);
}

TEST_F(WorkspaceSidebarTest, UpAndDownStepThroughTheShownTasksWithoutWrapping)
{
    addTasks(3, u"OPEN"_s, 50);
    showSidebar();
    settle();
    const ConversationListEntries entries = sidebar->body().entries;
    QStringList shown;
    for (const ConversationListEntry& entry : entries) {
        if (const auto* task = std::get_if<ConversationIdListEntry>(&entry))
            shown.append(task->conversationId);
    }
    ASSERT_GE(shown.size(), 2);
    editor->selectConversation(shown.first());
    settle();

    // -1 from the first shown task stays on it, and +1 moves to the next shown task.
    controller.selectAdjacentConversation(-1);
    EXPECT_EQ(editor->selectedConversationId(), shown.first()) << "no wrap-around";
    controller.selectAdjacentConversation(1);
    EXPECT_EQ(editor->selectedConversationId(), shown.at(1));
}

TEST_F(WorkspaceSidebarTest, AFilterChangeListsTheKeptOrderWithoutSortingTheListAgain)
{
    addTasks(3, u"OPEN"_s, 50);
    addTasks(2, u"DONE"_s, 60, 70);
    showSidebar();
    settle();
    // Collects only the task entries, skipping separators, in list order.
    const auto listedIds = [this] {
        QStringList ids;
        for (const ConversationListEntry& entry : sidebar->body().entries) {
            if (const auto* task = std::get_if<ConversationIdListEntry>(&entry))
                ids.append(task->conversationId);
        }
        return ids;
    };
    const QStringList everything = listedIds();
    // The ordering's static sort counter must not move across the two filter changes.
    const quint64 sortsBefore = ConversationListOrdering::sortCount();

    search.setConversationStatusFilter(ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
    settle();
    const QStringList open = listedIds();
    search.setConversationStatusFilter(ConversationStatusFilter::all());
    settle();

    // No conflict copies here: the OPEN tasks keep their places relative to each other.
    QStringList openOfEverything = everything;
    // Dropping the done- ids from the full list gives the filtered list, so filtering keeps the
    // relative order.
    openOfEverything.removeIf([](const QString& id) { return id.startsWith(u"done-"_s); });
    EXPECT_EQ(open, openOfEverything);
    EXPECT_EQ(open.size(), 4) << "c1 and the three added";
    EXPECT_EQ(listedIds(), everything);
    // Neither filter change ran a sort; both lists came from the kept order.
    EXPECT_EQ(ConversationListOrdering::sortCount(), sortsBefore);
}

TEST_F(WorkspaceSidebarTest, AFilterChangeReachesEveryRowsTaskWithoutLookingItUpById)
{
    addTasks(30, u"OPEN"_s, 50);
    addTasks(20, u"DONE"_s, 60, 70);
    showSidebar();
    settle();
    editor->selectConversation(u"c1"_s);
    settle();
    // A static counter of records found by id: the check below allows two, the selected task once
    // for each of the two builds.
    const quint64 before = SidebarBody::recordsFoundById();

    search.setConversationStatusFilter(ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
    settle();
    search.setConversationStatusFilter(ConversationStatusFilter::all());
    settle();

    ASSERT_GT(list().totalExtent(), 0) << "every row measured";
    // The selected task once per build; rows and their extents take their tasks by position.
    EXPECT_LE(SidebarBody::recordsFoundById() - before, 2u);
}

TEST_F(WorkspaceSidebarTest, AChangeBackToEveryStatusListsTheKeptOrderWithoutTestingATask)
{
    addTasks(30, u"OPEN"_s, 50);
    addTasks(20, u"DONE"_s, 60, 70);
    showSidebar();
    settle();
    search.setConversationStatusFilter(ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
    settle();
    // The count listed under the OPEN filter, to prove the return to every status lists more.
    const qsizetype openListed = sidebar->body().orderedRecords->size();
    const quint64 before = KeptConversationListOrder::keepTestCount();

    search.setConversationStatusFilter(ConversationStatusFilter::all());
    settle();

    EXPECT_GT(qsizetype(sidebar->body().orderedRecords->size()), openListed);
    // Going back to every status reuses the kept order without testing any task against the
    // filter.
    EXPECT_EQ(KeptConversationListOrder::keepTestCount(), before);
    // A project chosen still tests each task.
    editor->setProjectFilter(u"p1"_s);
    settle();
    EXPECT_GT(KeptConversationListOrder::keepTestCount(), before);
}

TEST_F(WorkspaceSidebarTest, FilterAndGroupingChangesCopyNoTaskOfTheKeptList)
{
    addTasks(30, u"OPEN"_s, 50);
    addTasks(20, u"DONE"_s, 60, 70);
    showSidebar();
    settle();
    const quint64 before = KeptConversationListOrder::recordCopyCount();

    changeFilterAndGroupingThereAndBack();

    // 51 is c1 plus the 30 OPEN and 20 DONE tasks added; the copy counter shows none of them was
    // copied.
    ASSERT_EQ(sidebar->body().orderedRecords->size(), 51u) << "c1 and the fifty added";
    EXPECT_EQ(KeptConversationListOrder::recordCopyCount(), before);
}

TEST_F(WorkspaceSidebarTest, FilterAndGroupingChangesFindEveryTilesExtentWithoutItsId)
{
    addTasks(30, u"OPEN"_s, 50);
    addTasks(20, u"DONE"_s, 60, 70);
    showSidebar();
    settle();
    // The total extent from the first measurement, which the changes must reproduce without
    // looking an extent up by id.
    const qreal everyTask = list().totalExtent();
    const quint64 before = SidebarTileExtentCache::lookupsById();

    changeFilterAndGroupingThereAndBack();

    EXPECT_EQ(list().totalExtent(), everyTask) << "the same extents as measured at first";
    EXPECT_EQ(SidebarTileExtentCache::lookupsById(), before);
    // A new answer of the task list finds each extent by id once.
    addTasks(1, u"DRAFT"_s, 90);
    settle();
    EXPECT_GT(SidebarTileExtentCache::lookupsById(), before);
}

TEST_F(WorkspaceSidebarTest, RowsAskForFindBarMatchesOnlyWhileTheFindBarIsOpen)
{
    addTasks(3, u"OPEN"_s, 50);
    showSidebar();
    settle();
    // Rows carry no find-bar highlights while the find bar is closed; opening it with a query
    // turns them on.
    EXPECT_FALSE(sidebar->listView().binding().highlights) << "find bar closed";

    quickSearch.open();
    quickSearch.queryController().setText(u"task"_s);
    settle();
    ASSERT_TRUE(quickSearch.isVisible());
    EXPECT_TRUE(sidebar->listView().binding().highlights);
}

TEST_F(WorkspaceSidebarTest, TheNextSidebarComesBackWithTheGroupsAndOffsetTheLastOneLeft)
{
    addTasks(60, u"OPEN"_s, 50);
    showSidebar({}, 400);
    settle();
    list().jumpTo(300);
    QTest::mouseClick(&sidebar->priorityNumbersToggle(), Qt::LeftButton);
    // Destroying the sidebar captures its view state into the controller, so the 300 px offset
    // outlives the widget.
    sidebar.reset();
    EXPECT_EQ(controller.lastCapturedViewState().conversationListOffset, 300);

    // The reveal is asked for while no sidebar exists, and the next sidebar picks it up as
    // pending.
    controller.revealCreatedConversation(u"c1"_s);
    showSidebar({}, 400);
    EXPECT_EQ(sidebar->pendingReveal(), SidebarConversationRevealRequest::creation(u"c1"_s));
    // The toggle turned priority numbers off, and the next sidebar keeps them off.
    EXPECT_FALSE(sidebar->showsPriorityNumbers());
}

// A list taller than its viewport: 40 OPEN tasks, then DONE tasks on two days; with the header
// pinned above the list, or scrolling with it (the parameter: pinned).
class WorkspaceSidebarRevealTest : public WorkspaceSidebarTest,
                                   public ::testing::WithParamInterface<bool>
{
protected:
    // Each reveal test builds the list from these tasks. OPEN tasks are active from 5000 on. Ten
    // DONE tasks complete on one day with activity 100 to 109. done-later completes three days
    // after them with activity 4000, so the DONE group has two day heads.
    static constexpr qint64 dayMs = 24 * 3600 * 1000;
    static constexpr qint64 jan5 = 1736078400000; // 2025-01-05 12:00 UTC
    WorkspaceSidebarRevealTest()
    {
        addTasks(40, u"OPEN"_s, 5000);
        addTasks(10, u"DONE"_s, 100, jan5);
        ConversationsCompanion later;
        later.status = u"DONE"_s;
        later.completedAt = jan5 + 3 * dayMs;
        later.lastActivityAt = 4000;
        addTask(u"done-later"_s, u"p1"_s, later);
    }

    WorkspaceSidebar& showLayout(int height)
    {
        WorkspaceSidebarInputs inputs;
        // The parameter picks a pinned header or one that scrolls with the list.
        inputs.pinSidebarHeader = GetParam();
        return showSidebar(inputs, height);
    }

    QString dayKeyOfDone0() const
    {
        // Takes the entry just after done-later and expects it to be the head of the other DONE
        // day. std::get throws std::bad_variant_access if that entry is not a day separator.
        return std::get<ConversationDoneDaySeparatorEntry>(
                   sidebar->body().entries[entryIndexOf(u"done-later"_s) + 1])
            .dayKey;
    }
};

TEST_P(WorkspaceSidebarRevealTest, ASecondaryPressOnADayHeadCollapsesOrExpandsEveryDay)
{
    showLayout(400);
    settle();
    const QString menuKey = u"conversation-done-day-bulk-context-menu"_s;
    // A closed menu stays around hidden until its deletion runs.
    const auto shown = [&](const QString& key) -> QWidget* {
        for (auto* widget : sidebar->window()->findChildren<QWidget*>(key)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    };
    const auto bulkMenu = [&] {
        return shown(menuKey);
    };
    // A tile is no place for it: the task menu opens there instead.
    auto* tile = sidebar->findChild<ConversationTile*>();
    ASSERT_NE(tile, nullptr);
    // A right press on a tile opens the task menu, not the bulk day menu; the test closes that
    // menu before going on.
    QTest::mouseClick(tile, Qt::RightButton, {}, QPoint(40, 12));
    settle();
    EXPECT_EQ(bulkMenu(), nullptr);
    if (auto* taskMenu = sidebar->findChild<AnchoredDropdownSurface*>())
        taskMenu->close(std::nullopt);
    settle();

    const ConversationListEntries& entries = sidebar->body().entries;
    const auto firstDay = std::ranges::find_if(entries, [](const ConversationListEntry& entry) {
        return std::holds_alternative<ConversationDoneDaySeparatorEntry>(entry);
    });
    ASSERT_NE(firstDay, entries.end());
    // Scrolls the first day head to the viewport's top so its widget is built and visible.
    list().jumpTo(sidebar->listView().entryTop(int(firstDay - entries.begin())));
    settle();
    const auto shownDayHead = [&]() -> QWidget* {
        for (auto* head : sidebar->findChildren<ConversationDoneDaySeparator*>()) {
            if (head->isVisible())
                return head;
        }
        return nullptr;
    };
    QWidget* dayHead = shownDayHead();
    ASSERT_NE(dayHead, nullptr);
    // A right press on a day head opens the bulk menu, and its collapse-all item collapses every
    // DONE day.
    QTest::mouseClick(dayHead, Qt::RightButton, {}, QPoint(20, 8));
    settle();
    ASSERT_NE(bulkMenu(), nullptr);
    QWidget* collapse = shown(u"conversation-done-day-bulk-context-item-collapse-all"_s);
    ASSERT_NE(collapse, nullptr);
    QTest::mouseClick(collapse, Qt::LeftButton);
    settle();
    EXPECT_EQ(bulkMenu(), nullptr);
    // Two days are collapsed, matching the two completion days set up in the fixture.
    EXPECT_EQ(quickActions.collapsedDoneDayKeys().size(), 2);
    EXPECT_EQ(entryIndexOf(u"done-0"_s), -1);
    // Collapsing asks to keep the DONE group in view, and the request is fulfilled within the
    // settle.
    EXPECT_FALSE(sidebar->pendingReveal()) << "the DONE group was brought into view";

    dayHead = shownDayHead();
    ASSERT_NE(dayHead, nullptr);
    QTest::mouseClick(dayHead, Qt::RightButton, {}, QPoint(20, 8));
    settle();
    QWidget* expand = shown(u"conversation-done-day-bulk-context-item-expand-all"_s);
    ASSERT_NE(expand, nullptr);
    QTest::mouseClick(expand, Qt::LeftButton);
    settle();
    EXPECT_TRUE(quickActions.collapsedDoneDayKeys().isEmpty());
    EXPECT_NE(entryIndexOf(u"done-0"_s), -1);
}

TEST_P(WorkspaceSidebarRevealTest, ATagSearchRevealExpandsHiddenGroupsAndAlignsTheTile)
{
    showLayout(500);
    settle();
    const QString day = dayKeyOfDone0();
    // Both the task's day and the whole DONE group are collapsed, so the reveal must undo both
    // before the tile can be shown.
    quickActions.toggleCurrentCollapsedDoneDay(day);
    quickActions.toggleCurrentCollapsedStatus(u"DONE"_s);
    sidebar->requestConversationReveal(SidebarConversationRevealRequest::tagSearch(u"done-3"_s));
    settle();

    EXPECT_FALSE(quickActions.collapsedStatuses().contains(u"DONE"_s));
    EXPECT_FALSE(quickActions.collapsedDoneDayKeys().contains(day));
    ASSERT_NE(entryIndexOf(u"done-3"_s), -1);
    // The space left around the tile in the viewport. A tag-search reveal puts the tile's top at
    // 12 % of it: with a 440 px viewport and a 60 px tile, free is 380 and the top lands at 45.6.
    const qreal free =
        list().viewport()->height() - sidebar->listView().entryExtent(entryIndexOf(u"done-3"_s));
    EXPECT_NEAR(viewportTopOf(u"done-3"_s), 0.12 * free, 0.5);
    EXPECT_FALSE(sidebar->pendingReveal());
}

TEST_P(WorkspaceSidebarRevealTest, ATaskTheFilterHidesIsDroppedWithoutScrolling)
{
    showLayout(500);
    settle();
    // Under the OPEN filter, done-3 is not listed, so a reveal has nothing to scroll to.
    search.setConversationStatusFilter(ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
    settle();
    list().jumpTo(120);

    sidebar->requestConversationReveal(SidebarConversationRevealRequest::tagSearch(u"done-3"_s));
    settle();

    EXPECT_FALSE(sidebar->pendingReveal());
    // The offset set before the request is untouched, and the request is dropped rather than kept
    // pending.
    EXPECT_EQ(list().scrollOffset(), 120);
    EXPECT_EQ(entryIndexOf(u"done-3"_s), -1);
}

TEST_P(WorkspaceSidebarRevealTest, AnActivityBumpOfAVisibleTaskLeavesTheListStill)
{
    showLayout(500);
    settle();
    list().jumpTo(100);
    // The first task wholly in view.
    QString visible;
    for (const ConversationListEntry& entry : sidebar->body().entries) {
        const auto* task = std::get_if<ConversationIdListEntry>(&entry);
        if (task && viewportTopOf(task->conversationId) >= 0) {
            visible = task->conversationId;
            break;
        }
    }
    ASSERT_FALSE(visible.isEmpty());

    sidebar->requestConversationReveal(SidebarConversationRevealRequest::activityBump(visible));
    settle();
    // Bumping a task that is already in view moves nothing.
    EXPECT_EQ(list().scrollOffset(), 100);
    EXPECT_FALSE(sidebar->pendingReveal());

    // One out of view does move.
    sidebar->requestConversationReveal(
        SidebarConversationRevealRequest::activityBump(u"done-later"_s));
    settle();
    EXPECT_NE(list().scrollOffset(), 100);
}

TEST_P(WorkspaceSidebarRevealTest, AFindInViewMatchBringsItsTileToEightPercent)
{
    showLayout(500);
    settle();
    WorkspaceQuickSearchMatch match;
    // The tile is not built at the start, so the reveal must lay out the list to find it.
    match.conversationId = u"done-later"_s; // far below, not built

    sidebar->revealQuickSearchMatch(match);
    settle();

    const qreal free = list().viewport()->height() -
                       sidebar->listView().entryExtent(entryIndexOf(u"done-later"_s));
    // A find-in-view match aligns at 8 % of the free space, against 12 % for a tag search.
    EXPECT_NEAR(viewportTopOf(u"done-later"_s), 0.08 * free, 0.5);
    EXPECT_NE(sidebar->listView().tileFor(u"done-later"_s), nullptr);

    // A result row of a full-text search is not the list's to move.
    const qreal offset = list().scrollOffset();
    match.conversationId = u"open-0"_s;
    // With a result reveal id set, the match belongs to a full-text result row, and the list's
    // offset must not change.
    match.sidebarResultRevealId = u"result-1"_s;
    sidebar->revealQuickSearchMatch(match);
    settle();
    EXPECT_EQ(list().scrollOffset(), offset);
}

TEST_P(WorkspaceSidebarRevealTest, AnOffsetPastTheEndIsClampedAndWaitsForEntries)
{
    showLayout(500);
    // Restored before the first answer, the offset stays pending and unclamped.
    sidebar->restoreListOffset(1e6);
    EXPECT_EQ(sidebar->pendingListOffset(), 1e6) << "waits while the list has not answered";

    settle();
    // Once entries arrive, the offset is clamped to the end of the list and the pending value is
    // cleared.
    EXPECT_EQ(list().scrollOffset(), list().maxScrollOffset());
    EXPECT_GT(list().maxScrollOffset(), 0);
    EXPECT_FALSE(sidebar->pendingListOffset());
}

TEST_P(WorkspaceSidebarRevealTest, ARestoreCancelsAPendingReveal)
{
    showLayout(500);
    sidebar->requestConversationReveal(SidebarConversationRevealRequest::navigation(u"done-3"_s));
    // A later offset restore replaces the pending navigation reveal, and the list ends at the
    // restored offset.
    sidebar->restoreListOffset(40);
    settle();

    EXPECT_FALSE(sidebar->pendingReveal());
    EXPECT_EQ(list().scrollOffset(), 40);
}

TEST_P(WorkspaceSidebarRevealTest, ASearchKeepsTheListsOffsetForTheViewStateAndItsEnd)
{
    showLayout(500);
    settle();
    list().jumpTo(300);

    // Typing a query shows results, yet the captured view state still reports the list's 300 px
    // offset.
    search.queryController().setText(u"task"_s);
    settle();
    EXPECT_EQ(controller.captureViewState().conversationListOffset, 300);

    // Clearing the query returns to the list at the offset it had before the search.
    search.queryController().clear();
    settle();
    EXPECT_EQ(list().scrollOffset(), 300);
}

// After a restart with a saved search: the offset waits through the results for the list.
TEST_P(WorkspaceSidebarRevealTest, AnOffsetRestoredDuringASearchWaitsForTheListAfterIt)
{
    // The query is set before the view state is restored and before the sidebar exists, as after a
    // restart into a search.
    search.queryController().setText(u"task"_s);
    WorkspaceSidebarViewState saved;
    saved.conversationListOffset = 300;
    controller.restoreViewState(saved);
    showLayout(500);
    settle();
    // The restored offset is reported through the search although the list has not yet been shown.
    EXPECT_EQ(controller.captureViewState().conversationListOffset, 300);

    search.queryController().clear();
    settle();
    EXPECT_EQ(list().scrollOffset(), 300);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WorkspaceSidebarRevealTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& layout) {
                             // Names the instances after the parameter, so each failure says which
                             // layout failed.
                             return layout.param ? "PinnedHeader" : "ScrollingHeader";
                         });

TEST(SidebarPinnedColumnHeights, TheHeaderTakesItsHeightFrom420PxOnAndAtMostHalfBelow)
{
    // Each case feeds height and natural header height with a 56 px footer. From 420 px on, the
    // header gets its natural height, and the body gets the rest minus the footer and a 1 px
    // divider. Below 420, each part is capped at half of height - 1 - 56. For 300 this is 243 / 2
    // = 121 by integer division. A shorter header keeps its own height without growing the body.
    // At 40 the shares go below zero and come out as 0.
    const struct
    {
        int height;
        int headerNatural;
        SidebarPinnedColumnHeights expected;
    } cases[] = {
        {600, 200, {200, 600 - 200 - 1 - 56}},
        {420, 200, {200, 420 - 200 - 1 - 56}},
        // Below: two shares of (419 - 1 - 56) / 2 = 181.
        {419, 200, {181, 181}},
        {419, 48, {48, 181}},
        {300, 300, {121, 121}},
        {40, 300, {0, 0}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.height);
        EXPECT_EQ(sidebarPinnedColumnHeights(testCase.height, testCase.headerNatural, 56),
                  testCase.expected);
    }
}

TEST_F(WorkspaceSidebarTest, APinnedHeaderScrollsInItsShareOnlyInAShortSidebar)
{
    addTasks(30, u"OPEN"_s, 50);
    showSidebar({}, 600);
    // A header as tall as the full one will be.
    auto* filler = new QWidget;
    filler->setFixedHeight(200);
    sidebar->headerBlock().layout()->addWidget(filler);
    auto* headerArea = sidebar->findChild<QScrollArea*>();
    ASSERT_NE(headerArea, nullptr);
    // A pinned header sits in its own scroll area above the list.
    ASSERT_EQ(headerArea->widget(), &sidebar->headerBlock());
    const QWidget* column = sidebar->findChild<QWidget*>(WorkspaceSidebar::backgroundKey);
    const QRect button = sidebar->newTaskButton().geometry();

    for (const int height : {600, 380}) {
        SCOPED_TRACE(height);
        sidebar->resize(WorkspaceSidebar::preferredWidth, height);
        settle();
        const int natural = sidebar->headerBlock().sizeHint().height();
        // The footer is the New task button's height plus the two paddings the test assumes, 8 and
        // 12 px.
        const int footer = sidebar->newTaskButton().sizeHint().height() + 8 + 12;
        const int share = (column->height() - 1 - footer) / 2;
        // Below 420 px, the compact rule applies: the header and the body each get the same share.
        const bool compact = column->height() < 420;
        ASSERT_GT(natural, 200);

        EXPECT_EQ(headerArea->height(), compact ? share : natural);
        EXPECT_EQ(sidebar->shownBody()->height(),
                  compact ? share : column->height() - natural - 1 - footer);
        // The body starts 1 px under the header area, leaving room for the divider.
        EXPECT_EQ(sidebar->shownBody()->mapTo(column, QPoint(0, 0)).y(), headerArea->height() + 1);
        // The header area gets a scroll range only when compact, that is, only when its share is
        // below its natural height.
        EXPECT_EQ(headerArea->verticalScrollBar()->maximum() > 0, compact);
        // The button's bottom edge sits 12 px above the column's bottom at both heights.
        EXPECT_EQ(sidebar->newTaskButton().mapTo(column, QPoint(0, button.height())).y(),
                  column->height() - 12)
            << "the New task button stays at the bottom";
    }
}

TEST_F(WorkspaceSidebarTest, AnUnpinnedHeaderScrollsAwayWithTheList)
{
    addTasks(60, u"OPEN"_s, 50);
    showSidebar({.pinSidebarHeader = false}, 500);
    settle();
    ExactExtentListView& scrolling = list();
    EXPECT_EQ(scrolling.objectName(), WorkspaceSidebar::unpinnedScrollViewKey);
    // With an unpinned header there is no separate scroll area; the header lives inside the list's
    // viewport.
    EXPECT_EQ(sidebar->findChild<QScrollArea*>(), nullptr);
    ASSERT_TRUE(scrolling.viewport()->isAncestorOf(&sidebar->headerBlock()));
    // Header block, 1 px divider, then the list's 8 px padding.
    const int leading = sidebar->headerBlock().height() + 1;
    // The list's leading extent is the header plus the 1 px divider; the 8 px padding is counted
    // after it.
    EXPECT_EQ(scrolling.leadingExtent(), leading);

    for (const int offset : {0, 30, leading + 40}) {
        SCOPED_TRACE(offset);
        scrolling.jumpTo(offset);
        settle();
        // The header moves up by exactly the scroll offset.
        EXPECT_EQ(sidebar->headerBlock().mapTo(scrolling.viewport(), QPoint(0, 0)).y(), -offset);
        EXPECT_NEAR(sidebar->listView().entryTop(0) - scrolling.scrollOffset(),
                    leading + 8 - offset, 1e-6);
        const QWidget* firstRow = scrolling.rowWidget(0);
        // Row 0 is only checked while the offset is below the leading extent; past it, the test
        // does not rely on the row being built.
        if (offset < leading) {
            ASSERT_NE(firstRow, nullptr);
            EXPECT_EQ(firstRow->geometry().top(), leading + 8 - offset);
        }
    }
}

TEST_F(WorkspaceSidebarTest, AnUnpinnedEmptyMessageFillsTheHeightUnderTheHeader)
{
    addProject(u"p2"_s);
    // The filter is set before the sidebar exists, so the first answer is already empty.
    editor->setProjectFilter(u"p2"_s);
    showSidebar({.pinSidebarHeader = false}, 500);
    settle();

    ASSERT_EQ(sidebar->shownBody(), &sidebar->emptyMessage());
    const int leading = sidebar->headerBlock().height() + 1;
    const QWidget* viewport = list().viewport();
    // The empty message fills the viewport below the header and divider, so the list has nothing
    // to scroll.
    EXPECT_EQ(sidebar->emptyMessage().geometry(),
              QRect(0, leading, viewport->width(), viewport->height() - leading));
    EXPECT_TRUE(sidebar->emptyMessage().isVisible());
    EXPECT_EQ(list().maxScrollOffset(), 0) << "nothing of its own to scroll";
}

TEST_F(WorkspaceSidebarTest, PullingTheListDownPastItsTopSyncsOnceWithASpinner)
{
    addTasks(30, u"OPEN"_s, 50);
    int runs = 0;
    std::optional<QPromise<void>> sync;
    WorkspaceSidebarInputs inputs;
    // Each run starts a new promise and hands back its future; the sync counts as running until
    // the test finishes the promise.
    inputs.onPullToSync = [&] {
        ++runs;
        sync.emplace();
        sync->start();
        return sync->future();
    };
    showSidebar(inputs, 500);
    settle();
    const std::optional<QString> selected = editor->selectedConversationId();
    // A drag that starts on the first tile.
    const auto pull = [&](int distance) {
        QString first;
        for (const ConversationListEntry& entry : sidebar->body().entries) {
            if (const auto* task = std::get_if<ConversationIdListEntry>(&entry)) {
                first = task->conversationId;
                break;
            }
        }
        ConversationTile* tile = sidebar->listView().tileFor(first);
        ASSERT_NE(tile, nullptr);
        const QPoint start(60, 12);
        QTest::mousePress(tile, Qt::LeftButton, {}, start);
        QTest::mouseMove(tile, start + QPoint(0, distance / 2));
        QTest::mouseMove(tile, start + QPoint(0, distance));
        QTest::mouseRelease(tile, Qt::LeftButton, {}, start + QPoint(0, distance));
        settle();
    };
    const QWidget& spinner = sidebar->listView().pullToSync().indicator();

    // Let go on the tile it started on: a drag, not a click.
    pull(30);
    EXPECT_EQ(editor->selectedConversationId(), selected);
    // 79 px triggers nothing and 80 px triggers a sync, so the threshold lies between the two.
    pull(79);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(spinner.isVisible());

    pull(80);
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(spinner.isVisible());
    EXPECT_EQ(spinner.accessibleName(), u"Sync now"_s);
    // While the sync runs, the indicator rests at PullToSync::restingTop.
    EXPECT_EQ(spinner.geometry().top(), PullToSync::restingTop);
    EXPECT_EQ(editor->selectedConversationId(), selected) << "a pull clicks no tile";

    // A pull while the promise is unfinished starts no second run.
    pull(120);
    EXPECT_EQ(runs, 1) << "no second sync while one runs";

    // Finishing the promise hides the indicator, and the next pull syncs again.
    sync->finish();
    settle();
    EXPECT_FALSE(spinner.isVisible());
    pull(100);
    EXPECT_EQ(runs, 2);
    sync->finish();
    settle();

    // Without the action, or without the list, a pull is nothing.
    sidebar.reset();
    showSidebar({}, 500);
    settle();
    pull(100);
    EXPECT_FALSE(sidebar->listView().pullToSync().indicator().isVisible());
}

// The generated list of 10,000 tasks (every status, DONE over 40 days), written once per suite
// and copied into each test's library.
class WorkspaceSidebarLongListTest : public WorkspaceSidebarTest
{
protected:
    static void SetUpTestSuite()
    {
        // The seed is written once per suite into a temporary directory with its own clock, and
        // this fixture's constructor copies it into each test.
        seedDirectory = std::make_unique<test::TempDir>();
        test::ManualClock seedClock;
        AppDatabase seed(seedPath(), seedClock);
        seed.waitForOpen();
        // 10,000 generated task records are inserted into the seed library.
        demo::insertTaskListRecords(seed, demo::generatedTaskListRecords(10'000));
    }
    static void TearDownTestSuite() { seedDirectory.reset(); }
    static QString seedPath() { return seedDirectory->filePath(u"seed.sqlite"_s); }

    WorkspaceSidebarLongListTest()
    {
        // Attaches the seed file as a second schema so rows can be copied with plain INSERT ...
        // SELECT.
        db().execute(u"ATTACH DATABASE ? AS seed"_s, {}, seedPath());
        // Only projects whose id starts with project- are copied; each insert reports its table so
        // listeners reload.
        db().execute(
            u"INSERT INTO projects SELECT * FROM seed.projects WHERE id LIKE 'project-%'"_s,
            {sql::insertedInto(ProjectsTable::tableId)});
        db().execute(u"INSERT INTO conversations SELECT * FROM seed.conversations"_s,
                     {sql::insertedInto(ConversationsTable::tableId)});
        // The seed is detached after copying, so the test library no longer reads it.
        db().execute(u"DETACH DATABASE seed"_s, {});
    }

    // The listed tasks of `status` in list order (pins are listed apart). Each entry's record
    // comes beside it: looking each one up by id would search the 10,000 records 10,000 times.
    QStringList listedTasks(const QString& status) const
    {
        QStringList ids;
        const SidebarBody& body = sidebar->body();
        for (qsizetype index = 0; index < body.entries.size(); ++index) {
            const auto* task = std::get_if<ConversationIdListEntry>(&body.entries[index]);
            // entryRecords runs parallel to entries, so entry and record share an index. at()
            // checks bounds, and the record is null-checked as well as the entry.
            const ConversationListOrderRecord* record = body.entryRecords.at(std::size_t(index));
            if (task && record && record->status == status && !record->pinned)
                ids.append(task->conversationId);
        }
        return ids;
    }

    static inline std::unique_ptr<test::TempDir> seedDirectory;
};

TEST_F(WorkspaceSidebarLongListTest, ATagSearchRevealOpensTheDayAndDoneAndAlignsTheTile)
{
    showSidebar({}, 600);
    settle();
    const QStringList done = listedTasks(u"DONE"_s);
    ASSERT_GT(done.size(), 1000);
    // Far down, yet not so near the end that the end clamps the offset.
    const QString target = done.at(done.size() / 2);
    QString day;
    // Walks back from the target to the nearest day head above it, which is the target's day.
    for (int index = entryIndexOf(target); index >= 0 && day.isEmpty(); --index) {
        if (const auto* head =
                std::get_if<ConversationDoneDaySeparatorEntry>(&sidebar->body().entries[index]))
            day = head->dayKey;
    }
    ASSERT_FALSE(day.isEmpty());
    // The target's day and the whole DONE group are collapsed, so the reveal must open both.
    quickActions.toggleCurrentCollapsedDoneDay(day);
    quickActions.toggleCurrentCollapsedStatus(u"DONE"_s);

    sidebar->requestConversationReveal(SidebarConversationRevealRequest::tagSearch(target));
    settle();

    EXPECT_FALSE(quickActions.collapsedStatuses().contains(u"DONE"_s));
    EXPECT_FALSE(quickActions.collapsedDoneDayKeys().contains(day));
    ASSERT_NE(entryIndexOf(target), -1);
    const qreal free =
        list().viewport()->height() - sidebar->listView().entryExtent(entryIndexOf(target));
    EXPECT_NEAR(viewportTopOf(target), 0.12 * free, 0.5);
    // An offset strictly inside the range shows the 12 % alignment was reached, not clamped at
    // either end.
    EXPECT_GT(list().scrollOffset(), 0);
    EXPECT_LT(list().scrollOffset(), list().maxScrollOffset());
    EXPECT_NE(sidebar->listView().tileFor(target), nullptr);
    EXPECT_FALSE(sidebar->pendingReveal());
}

TEST_F(WorkspaceSidebarLongListTest, AFilteredOutTargetIsDroppedWithoutScrolling)
{
    showSidebar({}, 600);
    search.setConversationStatusFilter(ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
    settle();
    // The offset is set after the OPEN filter has applied, so a dropped reveal must leave exactly
    // this value.
    list().jumpTo(5'000);

    // task-3 is DONE, so the OPEN filter hides it.
    sidebar->requestConversationReveal(SidebarConversationRevealRequest::tagSearch(u"task-3"_s));
    settle();

    EXPECT_EQ(entryIndexOf(u"task-3"_s), -1) << "a DONE task";
    EXPECT_FALSE(sidebar->pendingReveal());
    EXPECT_EQ(list().scrollOffset(), 5'000);
}

TEST_F(WorkspaceSidebarLongListTest, ABumpOfAVisibleTaskLeavesTheListStill)
{
    showSidebar({}, 600);
    settle();
    // Rounded so the exact offset comparison below holds.
    const qreal middle = std::round(list().maxScrollOffset() / 2);
    list().jumpTo(middle);
    // The first task wholly in view.
    const int firstShown = list().childIndexAt(middle);
    QString visible;
    const ConversationListEntries& entries = sidebar->body().entries;
    // Searches forward from firstShown / 2 for a task whose whole tile lies within the viewport at
    // the middle offset.
    for (int index = firstShown / 2; index < entries.size() && visible.isEmpty(); ++index) {
        const auto* task = std::get_if<ConversationIdListEntry>(&entries[index]);
        const qreal top = sidebar->listView().entryTop(index) - middle;
        if (task && top >= 0 &&
            top + sidebar->listView().entryExtent(index) <= list().viewport()->height())
            visible = task->conversationId;
    }
    ASSERT_FALSE(visible.isEmpty());

    sidebar->requestConversationReveal(SidebarConversationRevealRequest::activityBump(visible));
    settle();
    EXPECT_EQ(list().scrollOffset(), middle);
    EXPECT_FALSE(sidebar->pendingReveal());

    // One far away, never built, does move the list.
    const QString far = listedTasks(u"OPEN"_s).front();
    sidebar->requestConversationReveal(SidebarConversationRevealRequest::activityBump(far));
    settle();
    // An activity bump of a task out of view aligns it at 12 % of the free space, as a tag search
    // does.
    EXPECT_NEAR(
        viewportTopOf(far),
        0.12 * (list().viewport()->height() - sidebar->listView().entryExtent(entryIndexOf(far))),
        0.5);
}

TEST_F(WorkspaceSidebarLongListTest, AnOffsetPastAShorterListIsClampedAndWaitsWhileItIsEmpty)
{
    addProject(u"empty"_s);
    showSidebar({}, 600);
    settle();
    // The end offset of the full list, larger than any single project's list can reach.
    list().jumpTo(list().maxScrollOffset());
    const qreal endOfEverything = list().scrollOffset();
    editor->setProjectFilter(u"empty"_s);
    settle();
    ASSERT_EQ(sidebar->shownBody(), &sidebar->emptyMessage());

    // While the empty message shows, there is no list to clamp against, so the offset stays
    // pending.
    sidebar->restoreListOffset(endOfEverything);
    settle();
    EXPECT_EQ(sidebar->pendingListOffset(), endOfEverything) << "waits while there is no list";

    editor->setProjectFilter(u"project-3"_s);
    settle();
    EXPECT_GT(list().maxScrollOffset(), 0);
    // project-3's list is shorter than the full one but still scrolls, so the pending offset is
    // clamped to its end.
    EXPECT_LT(list().maxScrollOffset(), endOfEverything);
    EXPECT_EQ(list().scrollOffset(), list().maxScrollOffset());
    EXPECT_FALSE(sidebar->pendingListOffset());
}

TEST_F(WorkspaceSidebarTest, FindInViewSeesTheListedCardsWhileItsBarIsOpen)
{
    addTasks(2, u"DONE"_s, 50, 1000);
    ConversationsCompanion described;
    described.previewText = u"First words"_s;
    // A preview is written to c1 in storage, and shown descriptions let it reach the card.
    ConversationsTable::update(db(), described, u"id = ?"_s, u"c1"_s);
    showSidebar({.showConversationDescriptions = true});
    settle();
    // The scope stays empty until the find bar opens.
    EXPECT_EQ(quickSearch.sidebarScope(), WorkspaceQuickSearchSidebarScope());

    quickSearch.open();
    settle();
    QStringList ids;
    for (const auto& card : quickSearch.sidebarScope().cards)
        ids.append(card.conversationId);
    QStringList listed;
    for (const ConversationListEntry& entry : sidebar->body().entries) {
        if (const auto* task = std::get_if<ConversationIdListEntry>(&entry))
            listed.append(task->conversationId);
    }
    // The cards follow the listed tasks in list order: c1 and the two DONE tasks.
    EXPECT_EQ(ids, listed);
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(quickSearch.sidebarScope().cards.front().preview, u"First words"_s);

    quickSearch.close();
    settle();
    // Closing the find bar empties the scope again.
    EXPECT_EQ(quickSearch.sidebarScope(), WorkspaceQuickSearchSidebarScope());
}

TEST_F(WorkspaceSidebarTest, AWithdrawnSidebarLeavesFindInViewAloneUntilGivenBack)
{
    addTasks(2, u"DONE"_s, 50, 1000);
    showSidebar();
    quickSearch.open();
    settle();
    const WorkspaceQuickSearchSidebarScope shown = quickSearch.sidebarScope();
    ASSERT_EQ(shown.cards.size(), 3);

    // Withdrawing the sidebar empties the scope at once.
    sidebar->setFindScopeWithdrawn(true);
    EXPECT_EQ(quickSearch.sidebarScope(), WorkspaceQuickSearchSidebarScope());
    addTasks(1, u"OPEN"_s, 60, 2000);
    settle();
    // A new task changes the list, yet the scope stays empty while withdrawn.
    EXPECT_EQ(quickSearch.sidebarScope(), WorkspaceQuickSearchSidebarScope())
        << "the list's changes report nothing while another view stands in for it";

    sidebar->setFindScopeWithdrawn(false);
    // Giving the sidebar back reports the current list at once: c1, the two DONE tasks and the new
    // OPEN task.
    EXPECT_EQ(quickSearch.sidebarScope().cards.size(), 4);
}

} // namespace
} // namespace vellora

namespace vellora {
namespace {

TEST(SidebarTileExtentCache, GivesTheMeasuredExtentAndFollowsTheLook)
{
    const SystemClock clock;
    const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    // Builds a record whose id is its title, with an optional preview and conflict group.
    const auto recordOf = [](const QString& title, const QString& preview, bool conflict) {
        ConversationListOrderRecord record;
        record.id = title;
        record.derivedTitle = title;
        record.previewText = preview;
        if (conflict)
            record.conflictGroupId = u"group"_s;
        return record;
    };
    // The records differ in title length, an empty title, a preview and a conflict group.
    const std::vector<ConversationListOrderRecord> records{
        recordOf(u"Short"_s, {}, false),
        recordOf(u"A title long enough to be cut off by its ellipsis at this width"_s, {}, false),
        recordOf(QString(), {}, false),
        recordOf(u"Short"_s, u"preview"_s, false),
        recordOf(u"Short"_s, {}, true),
    };
    SidebarTileExtentCache cache;
    // All four combinations of descriptions and project badge share one cache, so an extent cached
    // for one look must not be returned for another.
    for (const bool showDescriptions : {false, true}) {
        for (const bool showProjectBadge : {false, true}) {
            SidebarConversationListBinding binding;
            binding.metrics = ConversationTileLayoutMetrics::fromTheme(theme, true, &clock);
            binding.showDescriptions = showDescriptions;
            binding.showProjectBadge = showProjectBadge;
            // prepare is given each new binding before extents are read; the test then expects
            // values measured for that binding.
            cache.prepare(binding);
            for (const ConversationListOrderRecord& record : records) {
                SCOPED_TRACE(record.derivedTitle.toStdString() + " descriptions " +
                             std::to_string(showDescriptions) + " badge " +
                             std::to_string(showProjectBadge));
                // The direct measurement at width 270 with no highlights, which the cache must
                // match.
                const qreal measured = binding.metrics.tileExtentFor(
                    record, QList<TextMatchHighlight>{}, showDescriptions, showProjectBadge, 270);
                EXPECT_EQ(cache.extentFor(binding, record, 270), measured);
                // The second read must come from the cache and equal the first.
                EXPECT_EQ(cache.extentFor(binding, record, 270), measured) << "from the cache";
            }
        }
    }
}

} // namespace
} // namespace vellora
