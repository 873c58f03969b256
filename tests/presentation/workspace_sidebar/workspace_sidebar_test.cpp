#include "presentation/screens/workspace_sidebar/conversation_done_day_separator.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"

#include "application/services/editor_test_support.h"
#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/clock.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/recording_text_clipboard.h"
#include "presentation/screens/workspace_sidebar/conversation_status_separator.h"
#include "presentation/screens/workspace_sidebar/conversation_tile.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog.h"
#include "presentation/screens/workspace_sidebar/quick_action_button.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/screens/workspace_sidebar/sidebar_empty_message.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/conversation_pin_button.h"

#include <QLineEdit>
#include <QPushButton>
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
    WorkspaceSidebarTest()
        : search(std::make_unique<test::ManualSearchRunner>(*database, db()), clock)
    {
        makeEditor(false);
    }

    WorkspaceSidebar& showSidebar(const WorkspaceSidebarInputs& inputs = {}, int height = 600)
    {
        sidebar = std::make_unique<WorkspaceSidebar>(
            WorkspaceSidebarServices{
                .editor = *editor,
                .conversations = conversations,
                .projects = projects,
                .search = search,
                .quickSearch = quickSearch,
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
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            database->runOnWorker([](sql::Connection&) {}).waitForFinished();
            QCoreApplication::processEvents();
        }
    }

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

    ExactExtentListView& list() const { return sidebar->listView().list(); }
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
        return sidebar->listView().entryTop(entryIndexOf(id)) - list().scrollOffset();
    }

    WorkspaceQuickSearchService quickSearch;
    WorkspaceSearchService search;
    SidebarController controller;
    WorkspaceSidebarQuickActionController& quickActions = controller.quickActions();
    SidebarProjectPickerController projectPicker;
    ConversationStatusFilterPickerController statusFilterPicker;
    InMemoryPreferenceStore preferences;
    test::RecordingTextClipboard clipboard;
    bool composerHasFocus = false;
    NewTaskCreationBehaviorResolver newTaskResolver{[this] { return composerHasFocus; },
                                                    [] {
                                                    }};
    std::unique_ptr<WorkspaceSidebar> sidebar;
};

TEST_F(WorkspaceSidebarTest, ShowsNothingUntilTheListAnswersThenItsTasks)
{
    showSidebar();

    EXPECT_EQ(sidebar->shownBody(), nullptr) << "no \"No tasks yet\" before the first answer";
    EXPECT_EQ(sidebar->body().mode, SidebarBodyMode::waiting);

    settle();
    EXPECT_EQ(sidebar->shownBody(), &sidebar->listView());
    EXPECT_NE(sidebar->listView().tileFor(u"c1"_s), nullptr);
}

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
    addProject(u"p2"_s);
    showSidebar();
    settle();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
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
    addTasks(2, u"OPEN"_s, 50);
    showSidebar();
    settle();

    ConversationTile* tile = sidebar->listView().tileFor(u"open-1"_s);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, 12));
    settle();

    EXPECT_EQ(editor->selectedConversationId(), u"open-1"_s);
    EXPECT_TRUE(sidebar->listView().tileFor(u"open-1"_s)->inputs().isSelected);
}

TEST_F(WorkspaceSidebarTest, APinUnpinsItsTaskAndASecondaryPressOpensTheTaskMenu)
{
    ConversationsCompanion pinned;
    pinned.pinned = true;
    addTask(u"pinned"_s, u"p1"_s, pinned);
    showSidebar();
    settle();
    ConversationTile* tile = sidebar->listView().tileFor(u"pinned"_s);
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->pinButton(), nullptr);

    tile->pinButton()->click();
    settle();
    EXPECT_FALSE(conversations.getById(u"pinned"_s)->pinned);

    QTest::mouseClick(sidebar->listView().tileFor(u"c1"_s), Qt::RightButton, {}, QPoint(40, 12));
    settle();
    EXPECT_NE(sidebar->findChild<AnchoredDropdownSurface*>(), nullptr);
    EXPECT_FALSE(editor->selectedConversationId() == u"c1"_s) << "a secondary press opens nothing";
}

TEST_F(WorkspaceSidebarTest, AStatusSeparatorCollapsesAndExpandsItsGroup)
{
    addTasks(2, u"DONE"_s, 50, 1000);
    showSidebar();
    settle();
    auto* separator =
        sidebar->findChild<ConversationStatusSeparator*>(u"conversation-status-separator-OPEN"_s);
    ASSERT_NE(separator, nullptr);

    QTest::mouseClick(separator, Qt::LeftButton);
    settle();
    EXPECT_TRUE(quickActions.collapsedStatuses().contains(u"OPEN"_s));
    EXPECT_EQ(entryIndexOf(u"c1"_s), -1);
    EXPECT_NE(entryIndexOf(u"done-0"_s), -1);

    QTest::mouseClick(
        sidebar->findChild<ConversationStatusSeparator*>(u"conversation-status-separator-OPEN"_s),
        Qt::LeftButton);
    settle();
    EXPECT_NE(entryIndexOf(u"c1"_s), -1);
}

TEST_F(WorkspaceSidebarTest, NewTaskCreatesSelectsAndRevealsATask)
{
    addTasks(60, u"OPEN"_s, 50);
    showSidebar({}, 400);
    settle();
    list().jumpTo(list().maxScrollOffset());
    list().setFocus();

    QTest::mouseClick(&sidebar->newTaskButton(), Qt::LeftButton);
    auto* dialog = sidebar->window()->findChild<NewTaskDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->titleField()->setText(u"Fresh"_s);
    dialog->confirm();
    settle();

    const std::optional<QString> created = editor->selectedConversationId();
    ASSERT_TRUE(created);
    ASSERT_NE(entryIndexOf(*created), -1);
    EXPECT_FALSE(sidebar->pendingReveal());
    EXPECT_NE(sidebar->listView().tileFor(*created), nullptr) << "brought into view";
    EXPECT_TRUE(list().hasFocus()) << "a click leaves the focus where it was";
}

TEST_F(WorkspaceSidebarTest, TheHeaderShowsThePickerAndTheQuickActionsByTheirKeys)
{
    addProject(u"p2"_s, u"Beta & Co"_s);
    showSidebar();
    settle();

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
    EXPECT_EQ(sidebar->projectPicker().label(), u"Beta & Co (0/0)"_s);
    EXPECT_EQ(preferences.string(sidebar_preferences::selectedProjectFilterKey), u"p2"_s);
}

TEST_F(WorkspaceSidebarTest, TogglesShowTheActiveModeAndWriteTheTaskListsPreferences)
{
    showSidebar();
    settle();
    QuickActionToggleButton& grouping = sidebar->statusGroupingToggle();
    const bool before = grouping.value();
    EXPECT_EQ(grouping.toolTip(),
              before ? u"Group tasks by status (On)"_s : u"Group tasks by status (Off)"_s);

    QTest::mouseClick(&grouping, Qt::LeftButton);
    EXPECT_EQ(grouping.value(), !before);
    EXPECT_EQ(quickActions.isStatusGroupingEnabled(), !before);
    EXPECT_EQ(preferences.boolean(u"workspace.statusGrouping"_s), !before);

    QTest::mouseClick(&sidebar->priorityNumbersToggle(), Qt::LeftButton);
    EXPECT_FALSE(sidebar->showsPriorityNumbers());
    EXPECT_EQ(preferences.boolean(u"workspace.priorityBadgeVisibility"_s), false);

    search.queryController().setText(u"login"_s);
    settle();
    EXPECT_FALSE(grouping.value()) << "a search starts without groups";
    QTest::mouseClick(&sidebar->priorityGroupingToggle(), Qt::LeftButton);
    EXPECT_TRUE(sidebar->priorityGroupingToggle().value());
    EXPECT_FALSE(preferences.boolean(u"workspace.priorityGrouping"_s)) << "a search writes none";
}

TEST_F(WorkspaceSidebarTest, StoredGroupingsWinOverTheViewStateAppliedAtStart)
{
    WorkspaceSidebarViewState saved;
    saved.normalQuickActions.isStatusGroupingEnabled = true;
    saved.normalQuickActions.isPriorityGroupingEnabled = false;
    saved.showConversationPriorityBadges = true;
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

    const QString id = snippets.saveSnippet(u"Always say please"_s, std::nullopt, true, 1, u"a"_s);
    settle();
    ASSERT_FALSE(sidebar->copyInitialSnippetsButton().isHidden());
    QTest::mouseClick(&sidebar->copyInitialSnippetsButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.text, u"Always say please"_s);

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

    db().execute(u"UPDATE projects SET archived_at = 5 WHERE id = 'p2'"_s,
                 {sql::updatedIn(ProjectsTable::tableId)});
    settle();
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

    controller.selectAdjacentConversation(-1);
    EXPECT_EQ(editor->selectedConversationId(), shown.first()) << "no wrap-around";
    controller.selectAdjacentConversation(1);
    EXPECT_EQ(editor->selectedConversationId(), shown.at(1));
}

TEST_F(WorkspaceSidebarTest, TheNextSidebarComesBackWithTheGroupsAndOffsetTheLastOneLeft)
{
    addTasks(60, u"OPEN"_s, 50);
    showSidebar({}, 400);
    settle();
    list().jumpTo(300);
    QTest::mouseClick(&sidebar->priorityNumbersToggle(), Qt::LeftButton);
    sidebar.reset();
    EXPECT_EQ(controller.lastCapturedViewState().conversationListOffset, 300);

    controller.revealCreatedConversation(u"c1"_s);
    showSidebar({}, 400);
    EXPECT_EQ(sidebar->pendingReveal(), SidebarConversationRevealRequest::creation(u"c1"_s));
    EXPECT_FALSE(sidebar->showsPriorityNumbers());
}

// A list taller than its viewport: 40 OPEN tasks, then DONE tasks on two days.
class WorkspaceSidebarRevealTest : public WorkspaceSidebarTest
{
protected:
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

    QString dayKeyOfDone0() const
    {
        return std::get<ConversationDoneDaySeparatorEntry>(
                   sidebar->body().entries[entryIndexOf(u"done-later"_s) + 1])
            .dayKey;
    }
};

TEST_F(WorkspaceSidebarRevealTest, ASecondaryPressOnADayHeadCollapsesOrExpandsEveryDay)
{
    showSidebar({}, 400);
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
    QTest::mouseClick(dayHead, Qt::RightButton, {}, QPoint(20, 8));
    settle();
    ASSERT_NE(bulkMenu(), nullptr);
    QWidget* collapse = shown(u"conversation-done-day-bulk-context-item-collapse-all"_s);
    ASSERT_NE(collapse, nullptr);
    QTest::mouseClick(collapse, Qt::LeftButton);
    settle();
    EXPECT_EQ(bulkMenu(), nullptr);
    EXPECT_EQ(quickActions.collapsedDoneDayKeys().size(), 2);
    EXPECT_EQ(entryIndexOf(u"done-0"_s), -1);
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

TEST_F(WorkspaceSidebarRevealTest, ATagSearchRevealExpandsHiddenGroupsAndAlignsTheTile)
{
    showSidebar({}, 500);
    settle();
    const QString day = dayKeyOfDone0();
    quickActions.toggleCurrentCollapsedDoneDay(day);
    quickActions.toggleCurrentCollapsedStatus(u"DONE"_s);
    sidebar->requestConversationReveal(SidebarConversationRevealRequest::tagSearch(u"done-3"_s));
    settle();

    EXPECT_FALSE(quickActions.collapsedStatuses().contains(u"DONE"_s));
    EXPECT_FALSE(quickActions.collapsedDoneDayKeys().contains(day));
    ASSERT_NE(entryIndexOf(u"done-3"_s), -1);
    const qreal free =
        list().viewport()->height() - sidebar->listView().entryExtent(entryIndexOf(u"done-3"_s));
    EXPECT_NEAR(viewportTopOf(u"done-3"_s), 0.12 * free, 0.5);
    EXPECT_FALSE(sidebar->pendingReveal());
}

TEST_F(WorkspaceSidebarRevealTest, ATaskTheFilterHidesIsDroppedWithoutScrolling)
{
    showSidebar({}, 500);
    settle();
    search.setConversationStatusFilter(ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
    settle();
    list().jumpTo(120);

    sidebar->requestConversationReveal(SidebarConversationRevealRequest::tagSearch(u"done-3"_s));
    settle();

    EXPECT_FALSE(sidebar->pendingReveal());
    EXPECT_EQ(list().scrollOffset(), 120);
    EXPECT_EQ(entryIndexOf(u"done-3"_s), -1);
}

TEST_F(WorkspaceSidebarRevealTest, AnActivityBumpOfAVisibleTaskLeavesTheListStill)
{
    showSidebar({}, 500);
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
    EXPECT_EQ(list().scrollOffset(), 100);
    EXPECT_FALSE(sidebar->pendingReveal());

    // One out of view does move.
    sidebar->requestConversationReveal(
        SidebarConversationRevealRequest::activityBump(u"done-later"_s));
    settle();
    EXPECT_NE(list().scrollOffset(), 100);
}

TEST_F(WorkspaceSidebarRevealTest, AFindInViewMatchBringsItsTileToEightPercent)
{
    showSidebar({}, 500);
    settle();
    WorkspaceQuickSearchMatch match;
    match.conversationId = u"done-later"_s; // far below, not built

    sidebar->revealQuickSearchMatch(match);
    settle();

    const qreal free = list().viewport()->height() -
                       sidebar->listView().entryExtent(entryIndexOf(u"done-later"_s));
    EXPECT_NEAR(viewportTopOf(u"done-later"_s), 0.08 * free, 0.5);
    EXPECT_NE(sidebar->listView().tileFor(u"done-later"_s), nullptr);

    // A result row of a full-text search is not the list's to move.
    const qreal offset = list().scrollOffset();
    match.conversationId = u"open-0"_s;
    match.sidebarResultRevealId = u"result-1"_s;
    sidebar->revealQuickSearchMatch(match);
    settle();
    EXPECT_EQ(list().scrollOffset(), offset);
}

TEST_F(WorkspaceSidebarRevealTest, AnOffsetPastTheEndIsClampedAndWaitsForEntries)
{
    showSidebar({}, 500);
    sidebar->restoreListOffset(1e6);
    EXPECT_EQ(sidebar->pendingListOffset(), 1e6) << "waits while the list has not answered";

    settle();
    EXPECT_EQ(list().scrollOffset(), list().maxScrollOffset());
    EXPECT_GT(list().maxScrollOffset(), 0);
    EXPECT_FALSE(sidebar->pendingListOffset());
}

TEST_F(WorkspaceSidebarRevealTest, ARestoreCancelsAPendingReveal)
{
    showSidebar({}, 500);
    sidebar->requestConversationReveal(SidebarConversationRevealRequest::navigation(u"done-3"_s));
    sidebar->restoreListOffset(40);
    settle();

    EXPECT_FALSE(sidebar->pendingReveal());
    EXPECT_EQ(list().scrollOffset(), 40);
}

TEST_F(WorkspaceSidebarTest, FindInViewSeesTheListedCardsWhileItsBarIsOpen)
{
    addTasks(2, u"DONE"_s, 50, 1000);
    ConversationsCompanion described;
    described.previewText = u"First words"_s;
    ConversationsTable::update(db(), described, u"id = ?"_s, u"c1"_s);
    showSidebar({.showConversationDescriptions = true});
    settle();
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
    EXPECT_EQ(ids, listed);
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(quickSearch.sidebarScope().cards.front().preview, u"First words"_s);

    quickSearch.close();
    settle();
    EXPECT_EQ(quickSearch.sidebarScope(), WorkspaceQuickSearchSidebarScope());
}

} // namespace
} // namespace vellora

namespace vellora {
namespace {

TEST(SidebarTileExtentCache, GivesTheMeasuredExtentAndFollowsTheLook)
{
    const SystemClock clock;
    const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    const auto recordOf = [](const QString& title, const QString& preview, bool conflict) {
        ConversationListOrderRecord record;
        record.id = title;
        record.derivedTitle = title;
        record.previewText = preview;
        if (conflict)
            record.conflictGroupId = u"group"_s;
        return record;
    };
    const std::vector<ConversationListOrderRecord> records{
        recordOf(u"Short"_s, {}, false),
        recordOf(u"A title long enough to be cut off by its ellipsis at this width"_s, {}, false),
        recordOf(QString(), {}, false),
        recordOf(u"Short"_s, u"preview"_s, false),
        recordOf(u"Short"_s, {}, true),
    };
    SidebarTileExtentCache cache;
    for (const bool showDescriptions : {false, true}) {
        for (const bool showProjectBadge : {false, true}) {
            SidebarConversationListBinding binding;
            binding.metrics = ConversationTileLayoutMetrics::fromTheme(theme, true, &clock);
            binding.showDescriptions = showDescriptions;
            binding.showProjectBadge = showProjectBadge;
            cache.prepare(binding);
            for (const ConversationListOrderRecord& record : records) {
                SCOPED_TRACE(record.derivedTitle.toStdString() + " descriptions " +
                             std::to_string(showDescriptions) + " badge " +
                             std::to_string(showProjectBadge));
                const qreal measured = binding.metrics.tileExtentFor(
                    record, QList<TextMatchHighlight>{}, showDescriptions, showProjectBadge, 270);
                EXPECT_EQ(cache.extentFor(binding, record, 270), measured);
                EXPECT_EQ(cache.extentFor(binding, record, 270), measured) << "from the cache";
            }
        }
    }
}

} // namespace
} // namespace vellora
