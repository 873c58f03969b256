/*
 * Drives a real, shown kanban board through its toolbar, empty states, project picker and status
 * filter menu. It does this with simulated clicks and keys, and with commands sent through the
 * board controller. The fixture acts as the board's owner: the board reports view-state changes
 * and project choices through callbacks, the fixture stores them and feeds them back through
 * setInputs(). Tests check both the widgets' faces and geometry and what the board published.
 * test::drainEvents() follows most actions, so layout and menu changes have taken effect before
 * anything is checked.
 */
#include "core/dialog_status.h"
#include "presentation/kanban/conversation_kanban_board.h"
#include "presentation/kanban/kanban_board_states.h"
#include "presentation/kanban/kanban_project_picker.h"
#include "presentation/kanban/kanban_status_filter_picker.h"
#include "presentation/kanban/kanban_toolbar.h"
#include "presentation/kanban/kanban_toolbar_parts.h"
#include "presentation/screens/workspace_sidebar/status_filter_menu.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;
using State = ConversationKanbanViewState;

// Every task gets priority 3 and the same timestamps, so only id, project and status tell them
// apart. Any project other than "web" is named "R&D".
ConversationSummary task(const QString& id, const QString& projectId, const QString& status)
{
    ConversationSummary summary;
    summary.id = id;
    summary.projectId = projectId;
    summary.projectName = projectId == u"web"_s ? u"Website"_s : u"R&D"_s;
    summary.status = status;
    summary.rawTitle = summary.derivedTitle = u"Task "_s + id;
    summary.priority = 3;
    summary.createdAt = summary.updatedAt = summary.lastActivityAt = 1'000;
    return summary;
}

ConversationStatusFilter toolbarFilterOf(const QStringList& statuses)
{
    return ConversationStatusFilter::selected(statuses);
}

// A shown board over three tasks (two of "Website", one of "R&D") whose owner stores what it
// publishes and passes it back, as the workspace does.
class KanbanToolbarTest : public ::testing::Test
{
protected:
    // The callbacks copy the owner's role. A project choice is recorded, becomes the selection and
    // is fed straight back. A published view state is only recorded and stored, and reaches the
    // board again on the next feed().
    KanbanToolbarTest()
    {
        *tasks = {task(u"a"_s, u"web"_s, DialogStatus::open),
                  task(u"b"_s, u"web"_s, DialogStatus::draft),
                  task(u"c"_s, u"rnd"_s, DialogStatus::done)};
        board = std::make_unique<ConversationKanbanBoard>(
            clock, controller,
            ConversationKanbanBoard::Callbacks{
                .onClose = [] {},
                .onProjectSelected =
                    [this](const std::optional<QString>& id) {
                        chosenProjects.push_back(id);
                        selectedProjectId = id;
                        feed();
                    },
                .onConversationSelected = [](const ConversationSummary&) {},
                .onViewStateChanged =
                    [this](const State& s) {
                        published.push_back(s);
                        stored = s;
                    },
                .onConversationContextMenu = [](QWidget&, const ConversationSummary&,
                                                const QPoint&) {},
            },
            theme, StatusColorPalette::defaults());
        // The fixed size gives the toolbar a wide layout at the start.
        board->resize(1300, 800);
    }

    // Sends the current tasks, options, selection and stored view state to the board. Search texts
    // are rebuilt from the tasks on each call, so a cleared task list is picked up.
    void feed()
    {
        board->setInputs({.conversations = tasks,
                          .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                          .projectOptions = options,
                          .selectedProjectId = selectedProjectId,
                          .viewState = stored});
    }

    // Feeds before showing, so the board first appears with the fixture's inputs. It then waits
    // until the window is exposed.
    void show()
    {
        feed();
        board->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(board.get()));
        test::drainEvents();
    }

    KanbanToolbar& toolbar() const { return board->toolbar(); }
    KanbanSearchField& field() const { return toolbar().searchField(); }
    // Returns the state view only while it is visible inside the board, so nullptr means the task
    // columns are shown.
    KanbanBoardStateView* state() const
    {
        return board->stateView().isVisibleTo(board.get()) ? &board->stateView() : nullptr;
    }
    AnchoredDropdownSurface* layer(const QString& key) const
    {
        for (auto* surface : board->findChildren<AnchoredDropdownSurface*>())
            if (surface->surface() && surface->surface()->objectName() == key)
                return surface;
        return nullptr;
    }
    // Each picker hands out its open menu surface. These accessors assume nullptr means the menu
    // is closed, as the tests check.
    AnchoredDropdownSurface* projectMenu() const { return board->projectPicker().menuSurface(); }
    AnchoredDropdownSurface* statusMenu() const
    {
        return board->statusFilterPicker().menuSurface();
    }
    QAbstractButton* button(const QString& key) const
    {
        return board->findChild<QAbstractButton*>(key);
    }
    // Asserting inside a void helper returns from the helper only. The test goes on, but the
    // failure is still recorded.
    void click(QAbstractButton* target) const
    {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
        test::drainEvents();
    }

    test::ManualClock clock;
    const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    std::shared_ptr<std::vector<ConversationSummary>> tasks =
        std::make_shared<std::vector<ConversationSummary>>();
    // Each option holds an optional id, a label and two counts. The null id stands for all
    // projects.
    std::vector<ConversationKanbanProjectOption> options{
        {std::nullopt, u"All projects"_s, 3, 2},
        {u"web"_s, u"Website"_s, 12, 3},
        {u"rnd"_s, u"R&D"_s, 1, 0},
    };
    std::optional<QString> selectedProjectId;
    State stored;
    ConversationKanbanBoardController controller;
    std::unique_ptr<ConversationKanbanBoard> board;
    std::vector<State> published;
    std::vector<std::optional<QString>> chosenProjects;
};

// --- toolbar, search field, summary -----------------------------------------------------------

TEST_F(KanbanToolbarTest, TypingFiltersAtOnceAndBothClearControlsEmptyTheStoredQuery)
{
    // At first the query is empty, so neither the toolbar's clear button nor the field's clear
    // action is visible.
    show();
    QAbstractButton& clearSearch = toolbar().clearSearchButton();
    EXPECT_FALSE(clearSearch.isVisibleTo(board.get()));
    EXPECT_FALSE(field().clearAction()->isVisible());
    EXPECT_EQ(field().placeholderText(), u"Filter tasks"_s);
    EXPECT_EQ(field().clearAction()->toolTip(), u"Clear task filter"_s);

    // Each keystroke publishes a new state, so two characters give two published states. Both
    // tasks named "Task …" and the third match "Ta", hence 3 of 3.
    QTest::keyClicks(&field(), u"Ta"_s);
    ASSERT_EQ(published.size(), 2u) << "every edit is stored";
    EXPECT_EQ(stored.query(), u"Ta"_s);
    EXPECT_TRUE(clearSearch.isVisibleTo(board.get()));
    EXPECT_TRUE(field().clearAction()->isVisible());
    EXPECT_EQ(toolbar().summary(), u"Showing 3 of 3 tasks"_s);

    // Emptied by hand: both controls go.
    QTest::keyClick(&field(), Qt::Key_Backspace);
    QTest::keyClick(&field(), Qt::Key_Backspace);
    EXPECT_EQ(stored.query(), QString());
    EXPECT_FALSE(clearSearch.isVisibleTo(board.get()));
    EXPECT_FALSE(field().clearAction()->isVisible());

    // Runs once with the toolbar button and once with the field's own clear action. Both must
    // empty the stored query and the field and bring the columns back.
    for (const bool byFieldButton : {false, true}) {
        QTest::keyClicks(&field(), u"zzz"_s);
        ASSERT_NE(state(), nullptr);
        EXPECT_EQ(state()->objectName(), u"workspaceKanbanQueryEmpty"_s);
        if (byFieldButton)
            field().clearAction()->trigger();
        else
            click(&clearSearch);
        EXPECT_EQ(stored.query(), QString()) << byFieldButton;
        EXPECT_EQ(field().text(), QString()) << byFieldButton;
        EXPECT_EQ(state(), nullptr) << byFieldButton << ": the columns are back";
    }
}

TEST_F(KanbanToolbarTest, TheToolbarWrapsItsControlsAndWidensTheSearchField)
{
    struct Case
    {
        int boardWidth;
        bool wide;
        int search;
    };
    // The panel has 14 of inner space on each side.
    const Case cases[] = {
        {1207, false, 236}, {1208, true, 260}, {1428, true, 280}, {700, false, 200}};
    show();
    for (const Case& c : cases) {
        board->resize(c.boardWidth, 800);
        test::drainEvents();
        EXPECT_EQ(toolbar().isWide(), c.wide) << c.boardWidth;
        EXPECT_EQ(field().width(), c.search) << c.boardWidth;
        const QRect search(field().mapTo(&toolbar(), QPoint(0, 0)), field().size());
        const QRect project(board->projectPicker().mapTo(&toolbar(), QPoint(0, 0)),
                            board->projectPicker().size());
        // The picker must end within the toolbar's padding, and it must either follow the field on
        // the same row or wrap below it. The board row must start at least 12 below the toolbar.
        EXPECT_LE(project.right(), toolbar().width() - KanbanToolbar::padding)
            << c.boardWidth << ": the controls end at the panel's inner right edge";
        EXPECT_TRUE(search.right() < project.left() || project.top() > search.bottom())
            << c.boardWidth << ": the picker follows the field, on its row or wrapped below";
        EXPECT_GE(board->row().geometry().top(), toolbar().height() + 12) << c.boardWidth;
    }
}

TEST_F(KanbanToolbarTest, TheModeGroupsSwitchAndTheOrderLabelNamesTheOtherDimension)
{
    show();
    KanbanToolbarSegments& columns = toolbar().columnsGroup();
    KanbanToolbarSegments& order = toolbar().orderGroup();
    // Under status columns the order group offers priority as the other dimension, and recent
    // activity is selected by default.
    EXPECT_EQ(order.segment(0)->text(), u"Priority"_s);
    EXPECT_EQ(order.segment(1)->text(), u"Recent activity"_s);
    EXPECT_EQ(order.selected(), 1);

    // Switching to priority columns renames the order segment to "Status", and choosing it stores
    // secondary-grouping order.
    click(columns.segment(1));
    EXPECT_EQ(stored.groupingMode(), ConversationKanbanGroupingMode::priority);
    EXPECT_EQ(order.segment(0)->text(), u"Status"_s);
    click(order.segment(0));
    EXPECT_EQ(stored.orderMode(), ConversationKanbanOrderMode::secondaryGrouping);

    // The keyboard's toggle shows in the groups too; a click on the chosen one changes nothing.
    controller.toggleGroupingMode();
    EXPECT_EQ(columns.selected(), 0);
    EXPECT_EQ(order.segment(0)->text(), u"Priority"_s);
    const size_t before = published.size();
    click(columns.segment(0));
    EXPECT_EQ(published.size(), before);
}

TEST_F(KanbanToolbarTest, TheSearchFieldTakesTheFocusWithItsTextSelected)
{
    // The stored query fills the field on show. The toolbar must leave room for the clear button
    // inside its own rect.
    stored = State().copyWith({.query = u"site"_s});
    show();
    EXPECT_EQ(field().text(), u"site"_s) << "the stored query fills the field";
    QAbstractButton& clearSearch = toolbar().clearSearchButton();
    EXPECT_TRUE(clearSearch.isVisibleTo(board.get()));
    EXPECT_TRUE(toolbar().rect().contains(
        QRect(clearSearch.mapTo(&toolbar(), QPoint(0, 0)), clearSearch.size())))
        << "the toolbar makes room for it";
    EXPECT_FALSE(controller.isSearchFieldFocused());
    // The focus command selects the whole query, so typing replaces it.
    controller.focusSearchField();
    test::drainEvents();
    EXPECT_TRUE(controller.isSearchFieldFocused());
    EXPECT_EQ(field().selectedText(), u"site"_s);
}

// --- states -------------------------------------------------------------------------------------

TEST_F(KanbanToolbarTest, TheScopeEmptyStateOffersOnlyTheWideningsThatApply)
{
    struct Case
    {
        std::optional<QString> project;
        ConversationStatusFilter filter;
        QString body;
        bool allProjects;
        bool allStatuses;
    };
    // R&D holds only a DONE task, so any of these filters empties the board. "All projects" is
    // offered only when a project is selected. "All statuses" is offered while the filter narrows,
    // and the third case has it without a project.
    const Case cases[] = {
        {u"rnd"_s, toolbarFilterOf({DialogStatus::draft, DialogStatus::open}),
         u"Nothing matches R&D \u00B7 DRAFT, OPEN."_s, true, true},
        {u"rnd"_s, toolbarFilterOf({DialogStatus::open}), u"Nothing matches R&D \u00B7 OPEN."_s,
         true, true},
        {std::nullopt, toolbarFilterOf({DialogStatus::rejected}), u"Nothing matches REJECTED."_s,
         false, true},
    };
    show();
    for (const Case& c : cases) {
        selectedProjectId = c.project;
        stored = stored.copyWith({.statusFilter = c.filter});
        feed();
        ASSERT_NE(state(), nullptr);
        EXPECT_EQ(state()->objectName(), u"workspaceKanbanScopeEmpty"_s);
        EXPECT_EQ(state()->title(), u"No tasks match the current scope"_s);
        EXPECT_EQ(state()->body(), c.body);
        EXPECT_EQ(button(u"workspaceKanbanScopeAllProjects"_s) != nullptr, c.allProjects)
            << c.body.toStdString();
        EXPECT_EQ(button(u"workspaceKanbanScopeAllStatuses"_s) != nullptr, c.allStatuses)
            << c.body.toStdString();
    }

    // Widening the statuses is a view-state change and is published. Widening the project goes
    // through the project callback with a null id.
    click(button(u"workspaceKanbanScopeAllStatuses"_s));
    EXPECT_EQ(stored.statusFilter(), ConversationStatusFilter::all());
    selectedProjectId = u"web"_s;
    stored = stored.copyWith({.statusFilter = toolbarFilterOf({DialogStatus::rejected})});
    feed();
    click(button(u"workspaceKanbanScopeAllProjects"_s));
    ASSERT_EQ(chosenProjects.size(), 1u);
    EXPECT_EQ(chosenProjects.back(), std::nullopt);
    // With all projects and only REJECTED, no task matches, so the summary reads 0 tasks.
    EXPECT_EQ(toolbar().summary(), u"0 tasks \u00B7 REJECTED"_s);
}

TEST_F(KanbanToolbarTest, WithoutTasksTheEmptyStateNamesTheColumnsAndSections)
{
    tasks->clear();
    // With no tasks, the empty text follows the grouping. Priority columns name priority columns
    // and status sections, and the state offers no actions.
    stored = State().copyWith({.groupingMode = ConversationKanbanGroupingMode::priority});
    show();
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->objectName(), u"workspaceKanbanEmpty"_s);
    EXPECT_EQ(state()->title(), u"No tasks to organize"_s);
    EXPECT_EQ(state()->body(), u"Once tasks exist, this board will arrange them into priority "
                               u"columns and status sections."_s);
    EXPECT_TRUE(state()->content().actions.empty());

    // A loading input replaces the empty state with the loading state.
    board->setInputs({.isLoading = true, .viewState = stored});
    EXPECT_EQ(state()->objectName(), u"workspaceKanbanLoading"_s);
}

TEST_F(KanbanToolbarTest, TheQueryEmptyTitleShowsTheQueryTrimmedAsPlainText)
{
    show();
    // The query keeps its tags and trailing spaces in storage. The title quotes it trimmed and
    // shows the tags as plain text.
    QTest::keyClicks(&field(), u"<b>x</b>  "_s);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->title(), u"No tasks match \"<b>x</b>\""_s);
    EXPECT_EQ(stored.query(), u"<b>x</b>  "_s) << "stored as typed";
    click(button(u"workspaceKanbanQueryClearSearch"_s));
    EXPECT_EQ(stored.query(), QString());
}

TEST_F(KanbanToolbarTest, AStateThatFollowsAnotherIsLaidOutInFull)
{
    // An empty project picked after a search was cleared: the state's text and buttons change
    // while the board keeps its size.
    options.push_back({u"none"_s, u"[No project]"_s, 0, 0});
    stored = stored.copyWith({.statusFilter = toolbarFilterOf({DialogStatus::open})});
    show();
    QTest::keyClicks(&field(), u"zzz"_s);
    ASSERT_NE(state(), nullptr);
    click(button(u"workspaceKanbanQueryClearSearch"_s));
    selectedProjectId = u"none"_s;
    feed();
    test::drainEvents();
    ASSERT_NE(state(), nullptr);
    ASSERT_EQ(state()->objectName(), u"workspaceKanbanScopeEmpty"_s);

    // The column is taken to be the parent of the label showing the title.
    const QWidget* column = nullptr;
    for (const QLabel* label : state()->findChildren<QLabel*>())
        if (label->text() == state()->title())
            column = label->parentWidget();
    ASSERT_NE(column, nullptr);
    // The column must be at least as tall as its layout needs for its width. Its visible direct
    // children must each lie inside it and must not overlap the child laid out before them.
    EXPECT_GE(column->height(), column->layout()->heightForWidth(column->width()))
        << "the column has the height its parts need";
    const QRect shown = column->rect();
    QRect previous;
    for (const QWidget* part : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!part->isVisibleTo(column))
            continue;
        EXPECT_TRUE(shown.contains(part->geometry())) << part->metaObject()->className();
        EXPECT_FALSE(previous.intersects(part->geometry())) << part->metaObject()->className();
        previous = part->geometry();
    }
    // Both widening buttons apply here, since a project is selected and the status filter narrows,
    // and each must lie wholly within the column.
    for (const QString& key :
         {u"workspaceKanbanScopeAllProjects"_s, u"workspaceKanbanScopeAllStatuses"_s}) {
        const QAbstractButton* action = button(key);
        ASSERT_NE(action, nullptr) << key.toStdString();
        EXPECT_TRUE(shown.contains(QRect(action->mapTo(column, QPoint(0, 0)), action->size())))
            << key.toStdString();
    }
}

// --- project picker --------------------------------------------------------------------------

TEST(KanbanProjectMenuTest, RowsShowCountsForProjectsAndMarkOnlyTheSelectedOne)
{
    const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    const std::vector<ConversationKanbanProjectOption> options{
        {std::nullopt, u"All projects"_s, 15, 4},
        {u"web"_s, u"Website"_s, 12, 3},
        {u"rnd"_s, u"R&D"_s, 3, 1},
    };
    struct Case
    {
        std::optional<QString> selected;
        QStringList expected;
    };
    // Each row is label, count suffix and a star when selected. The suffix shows the option's two
    // counts as "(a/b)", except on the all-projects row. An id missing from the options marks no
    // row, not even the all-projects row.
    const Case cases[] = {
        {std::nullopt, {u"All projects*"_s, u"Website (12/3)"_s, u"R&D (3/1)"_s}},
        {u"web"_s, {u"All projects"_s, u"Website (12/3)*"_s, u"R&D (3/1)"_s}},
        {u"gone"_s, {u"All projects"_s, u"Website (12/3)"_s, u"R&D (3/1)"_s}},
    };
    for (const Case& c : cases) {
        QStringList rows;
        for (const auto& entry : kanban_project_menu::entries(options, c.selected, theme))
            rows.append(entry.label + entry.content->suffix +
                        (entry.content->selected ? u"*"_s : QString()));
        EXPECT_EQ(rows, c.expected);
    }
    const auto entries = kanban_project_menu::entries(options, std::nullopt, theme);
    // The all-projects entry uses a fixed value in place of a null id, and each entry's key is
    // built from that value.
    EXPECT_EQ(entries[0].value, u"__all__"_s);
    EXPECT_EQ(entries[0].key, u"workspaceKanbanProjectMenuItem-__all__"_s);
    EXPECT_EQ(entries[1].key, u"workspaceKanbanProjectMenuItem-web"_s);
}

TEST_F(KanbanToolbarTest, TheProjectMenuReportsChoicesAndNothingWhenDismissed)
{
    selectedProjectId = u"web"_s;
    show();
    KanbanToolbarMenuButton& picker = board->projectPicker().button();
    // A selected project names the button and highlights it. The summary counts that project's two
    // tasks.
    EXPECT_EQ(picker.face().label, u"Website"_s);
    EXPECT_TRUE(picker.face().highlighted);
    EXPECT_EQ(toolbar().summary(), u"2 tasks \u00B7 Website"_s);

    // While the menu is open the button's arrow points up. Escape closes the menu without a
    // choice, so no project is reported.
    click(&picker);
    ASSERT_NE(projectMenu(), nullptr);
    EXPECT_EQ(projectMenu()->surface()->objectName(), u"workspaceKanbanProjectMenu"_s);
    EXPECT_EQ(projectMenu()->surface()->width(), 260);
    EXPECT_TRUE(picker.face().pointsUp);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::drainEvents();
    EXPECT_EQ(projectMenu(), nullptr);
    EXPECT_FALSE(picker.face().pointsUp);
    EXPECT_TRUE(chosenProjects.empty()) << "a dismissed menu reports nothing";

    // The selected entry chosen again is still reported; then R&D, shown as plain text.
    for (const QString& value : {u"web"_s, u"rnd"_s}) {
        click(&picker);
        click(board->findChild<QAbstractButton*>(u"workspaceKanbanProjectMenuItem-"_s + value));
        ASSERT_FALSE(chosenProjects.empty());
        EXPECT_EQ(chosenProjects.back(), value);
    }
    EXPECT_EQ(picker.face().label, u"R&D"_s);
    EXPECT_EQ(toolbar().summary(), u"1 task \u00B7 R&D"_s);

    click(&picker);
    // Choosing all projects reports a null id and removes the highlight.
    click(board->findChild<QAbstractButton*>(u"workspaceKanbanProjectMenuItem-__all__"_s));
    EXPECT_EQ(chosenProjects.back(), std::nullopt);
    EXPECT_FALSE(picker.face().highlighted);
    EXPECT_EQ(picker.face().label, u"All projects"_s);
}

TEST_F(KanbanToolbarTest, TheProjectCommandOpensOnAttachCancelsTwiceAndClosesWhileOpen)
{
    // Before the picker is shown: one press opens the menu once it is, two cancel each other.
    controller.toggleProjectMenu();
    show();
    ASSERT_NE(projectMenu(), nullptr) << "the waiting press opens the menu";
    controller.toggleProjectMenu();
    test::drainEvents();
    EXPECT_EQ(projectMenu(), nullptr) << "a press while open closes";

    // Two toggles while hidden cancel each other, so showing the board opens nothing.
    board->hide();
    controller.toggleProjectMenu();
    controller.toggleProjectMenu();
    board->show();
    test::drainEvents();
    EXPECT_EQ(projectMenu(), nullptr);

    controller.toggleProjectMenu();
    ASSERT_NE(projectMenu(), nullptr);
    // Ctrl+5 pressed inside the open project menu closes it, and no project is reported.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::ControlModifier);
    test::drainEvents();
    EXPECT_EQ(projectMenu(), nullptr) << "Ctrl+5 inside the menu closes it";
    EXPECT_TRUE(chosenProjects.empty());
}

// --- status filter picker --------------------------------------------------------------------

TEST_F(KanbanToolbarTest, TheStatusButtonNamesTheFilterAndHighlightsWhileFiltering)
{
    struct Case
    {
        ConversationStatusFilter filter;
        QString label;
        QString toolTip;
        QString glyph;
    };
    // The label is "All statuses" for no filter, a count for four statuses, and the canonically
    // ordered names for two. The tooltip always lists the names.
    const Case cases[] = {
        {ConversationStatusFilter::all(), u"All statuses"_s, u"Filter by task status"_s,
         u"conversation-status-filter-glyph-all"_s},
        {toolbarFilterOf(
             {DialogStatus::draft, DialogStatus::open, DialogStatus::done, DialogStatus::rejected}),
         u"4 statuses"_s, u"Filter by task status (DRAFT, OPEN, DONE, REJECTED)"_s,
         u"conversation-status-filter-glyph-filtered"_s},
        {toolbarFilterOf({DialogStatus::open, DialogStatus::draft}), u"DRAFT, OPEN"_s,
         u"Filter by task status (DRAFT, OPEN)"_s, u"conversation-status-filter-glyph-filtered"_s},
    };
    show();
    KanbanToolbarMenuButton& picker = board->statusFilterPicker().button();
    EXPECT_EQ(picker.objectName(), u"workspaceKanbanStatusFilter"_s);
    for (const Case& c : cases) {
        stored = stored.copyWith({.statusFilter = c.filter});
        feed();
        EXPECT_EQ(picker.face().label, c.label);
        EXPECT_EQ(picker.toolTip(), c.toolTip);
        ASSERT_TRUE(picker.face().leading.has_value());
        EXPECT_EQ(picker.face().leading->key(), c.glyph);
        // The button is highlighted exactly while the filter narrows the statuses.
        EXPECT_EQ(picker.face().highlighted, c.filter.isFiltering()) << c.label.toStdString();
    }
    stored = stored.copyWith({.statusFilter = ConversationStatusFilter::all()});
    feed();
    // An open menu highlights the button even with all statuses selected.
    click(&picker);
    EXPECT_TRUE(picker.face().highlighted) << "highlighted while the menu is open";
    EXPECT_TRUE(picker.face().pointsUp);
}

TEST_F(KanbanToolbarTest, RowsAndChipsChangeTheBoardAtOnce)
{
    struct Step
    {
        const char* name;
        QString key;
        QStringList expected; // the stored filter afterwards
        bool reported;
        bool open;
    };
    // Rows toggle a single status and keep the menu open. Chips replace the whole filter and close
    // the menu.
    const QString row = ConversationStatusFilterMenu::itemKeyPrefix;
    const QString chip = ConversationStatusFilterMenu::shortcutKeyPrefix;
    // Unticking OPEN from all leaves the other four. The Completed chip selects DONE and REJECTED,
    // and the Draft chip selects only DRAFT. Unticking the last status keeps it and publishes
    // nothing. The All chip restores all five, and pressing it again closes the menu without
    // publishing.
    const Step steps[] = {
        {"untick OPEN from all",
         row + u"OPEN"_s,
         {u"DRAFT"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s},
         true,
         true},
        {"Completed closes", chip + u"completed"_s, {u"DONE"_s, u"REJECTED"_s}, true, false},
        {"Draft alone", chip + u"draft"_s, {u"DRAFT"_s}, true, false},
        {"the only status stays", row + u"DRAFT"_s, {u"DRAFT"_s}, false, true},
        {"All", chip + u"all"_s, DialogStatus::all(), true, false},
        {"All again closes silently", chip + u"all"_s, DialogStatus::all(), false, false},
    };
    show();
    KanbanToolbarMenuButton& picker = board->statusFilterPicker().button();
    for (const Step& step : steps) {
        // Reopens the menu only when the previous step closed it.
        if (!statusMenu())
            click(&picker);
        const size_t before = published.size();
        click(board->findChild<QAbstractButton*>(step.key));
        EXPECT_EQ(stored.statusFilter(), toolbarFilterOf(step.expected)) << step.name;
        EXPECT_EQ(published.size() > before, step.reported) << step.name;
        EXPECT_EQ(statusMenu() != nullptr, step.open) << step.name;
    }
    EXPECT_EQ(picker.face().label, u"All statuses"_s);
    // The first step left "4 statuses" on the button while the menu stayed open.
    click(&picker);
    click(board->findChild<QAbstractButton*>(row + u"OPEN"_s));
    EXPECT_EQ(picker.face().label, u"4 statuses"_s);
    EXPECT_FALSE(board->findChild<QAbstractButton*>(chip + u"all"_s)->isChecked());
}

TEST_F(KanbanToolbarTest, TheStatusCommandFocusesAllAndItsOwnChordCloses)
{
    show();
    // The command opens the menu with focus on the All chip. Eight Down presses then reach the
    // DRAFT row.
    controller.toggleStatusFilterMenu();
    test::drainEvents();
    ASSERT_NE(statusMenu(), nullptr);
    const QString chip = ConversationStatusFilterMenu::shortcutKeyPrefix;
    const QString row = ConversationStatusFilterMenu::itemKeyPrefix;
    EXPECT_EQ(QApplication::focusWidget()->objectName(), chip + u"all"_s);
    for (int step = 0; step < 8; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), row + u"DRAFT"_s);
    // The sidebar's chord is not this board's.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    test::drainEvents();
    EXPECT_NE(statusMenu(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::MetaModifier);
    test::drainEvents();
    EXPECT_EQ(statusMenu(), nullptr);

    // The command toggles the menu, so a second call closes it. Nothing in this test publishes a
    // view state.
    controller.toggleStatusFilterMenu();
    test::drainEvents();
    ASSERT_NE(statusMenu(), nullptr);
    controller.toggleStatusFilterMenu();
    test::drainEvents();
    EXPECT_EQ(statusMenu(), nullptr) << "the command again closes";
    EXPECT_TRUE(published.empty());
}

TEST_F(KanbanToolbarTest, AtEveryTextScaleAndActiveChipTheStatusMenuFitsTheWindow)
{
    struct Place
    {
        const char* name;
        QSize board;
    };
    // The short window leaves little height, so the menu has to fit beside or within the board
    // rather than below the picker.
    const Place places[] = {{"roomy", {1300, 800}}, {"short window", {1300, 430}}};
    const QStringList chips[] = {
        DialogStatus::all(),
        {DialogStatus::draft, DialogStatus::open, DialogStatus::executing},
        {DialogStatus::done, DialogStatus::rejected},
        {DialogStatus::draft},
        {DialogStatus::open},
        {DialogStatus::executing},
        {DialogStatus::done},
        {DialogStatus::rejected},
    };
    show();
    for (const Place& place : places) {
        board->resize(place.board);
        test::drainEvents();
        // Each text scale and each filter changes the menu's size and which chip is active. Every
        // combination must keep the card at least 8 from each edge of the board.
        for (const qreal scale : {1.0, 1.3, 2.0}) {
            board->statusFilterPicker().setLook(
                StatusFilterMenuLook{.theme = theme, .textScale = scale});
            for (const QStringList& statuses : chips) {
                stored = stored.copyWith({.statusFilter = toolbarFilterOf(statuses)});
                feed();
                // Opened directly on the picker, without focus. Each case is dismissed and drained
                // before the next, so every measurement starts from a closed menu.
                board->statusFilterPicker().showFilterMenu(false);
                ASSERT_NE(statusMenu(), nullptr);
                const QRect card = statusMenu()->surface()->geometry();
                const QString what = QString::fromLatin1(place.name) + u" at "_s +
                                     QString::number(scale) + u" with "_s + statuses.join(u',');
                EXPECT_GE(card.top(), 8) << what.toStdString();
                EXPECT_GE(card.left(), 8) << what.toStdString();
                EXPECT_LE(card.bottom() + 1, place.board.height() - 8) << what.toStdString();
                EXPECT_LE(card.right() + 1, place.board.width() - 8) << what.toStdString();
                board->statusFilterPicker().dismissFilterMenu();
                test::drainEvents();
            }
        }
    }
}

} // namespace
} // namespace vellora
