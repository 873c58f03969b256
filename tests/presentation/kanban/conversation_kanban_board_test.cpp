/*
 * Exercises the kanban board widget end to end. A fixture builds 40 OPEN tasks alternating between
 * priorities 3 and 5 plus one DONE task, then creates the board with a manual clock, a controller
 * and callbacks that record closes, opened ids, published view states and context-menu requests.
 * `show()` sizes the board, hands it the shared task list and fresh search texts, and pumps
 * events, and tests then drive scroll bars, the controller, mouse and hover events and
 * `clock.advance`. Global counters (`sortCount`, `localDateTimeCount`, `softShadowRenderCount`)
 * let tests prove that re-inputs repeat no sorting, time-zone or shadow work.
 */
#include "core/conversation_priority.h"
#include "core/utils/time_utils.h"
#include "presentation/kanban/conversation_kanban_board.h"
#include "presentation/kanban/conversation_kanban_card.h"
#include "presentation/kanban/conversation_kanban_column.h"
#include "presentation/kanban/kanban_board_states.h"
#include "presentation/kanban/kanban_group_header.h"
#include "presentation/kanban/kanban_hover_hint.h"
#include "presentation/kanban/kanban_toolbar.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "presentation/widgets/text_measurement.h"
#include "support/manual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;
using State = ConversationKanbanViewState;
using Grouping = ConversationKanbanGroupingMode;
using Order = ConversationKanbanOrderMode;

// Sets created, updated and last-activity times all to the given instant. The project and title
// are fixed, with the title "Task " followed by the id.
ConversationSummary boardTask(const QString& id, const QString& status, int priority,
                              qint64 updatedAt)
{
    ConversationSummary summary;
    summary.id = id;
    summary.projectId = u"p1"_s;
    summary.projectName = u"Website"_s;
    summary.status = status;
    summary.rawTitle = u"Task "_s + id;
    summary.derivedTitle = u"Task "_s + id;
    summary.priority = priority;
    summary.createdAt = summary.updatedAt = summary.lastActivityAt = updatedAt;
    return summary;
}

class ConversationKanbanBoardTest : public ::testing::Test
{
protected:
    // Odd indices get priority 5 and even ones 3, so each priority has 20 tasks. Times step back
    // 1000 ms per index, so "o0" is the newest. The DONE task "d1" is only 20 ms old.
    ConversationKanbanBoardTest()
    {
        // Many open tasks of two priorities, so that columns scroll.
        for (int i = 0; i < 40; ++i)
            tasks->push_back(boardTask(u"o"_s + QString::number(i), u"OPEN"_s, i % 2 ? 5 : 3,
                                       clock.nowMs() - i * 1000));
        tasks->push_back(boardTask(u"d1"_s, u"DONE"_s, 3, clock.nowMs() - 20));
        // The callbacks capture `this` and only record what they receive, which lets tests assert
        // on closes, opened ids, published states and menu requests.
        board = std::make_unique<ConversationKanbanBoard>(
            clock, controller,
            ConversationKanbanBoard::Callbacks{
                .onClose = [this] { ++closes; },
                .onConversationSelected =
                    [this](const ConversationSummary& t) { opened.append(t.id); },
                .onViewStateChanged = [this](const State& s) { published.push_back(s); },
                .onConversationContextMenu = [this](QWidget&, const ConversationSummary& t,
                                                    const QPoint&) { menus.append(t.id); },
            },
            theme, StatusColorPalette::defaults());
    }

    // Each call passes the current `tasks` pointer and search texts freshly built from it. Calling
    // again with another width or state re-lays out the same board.
    void show(int width, const State& state = State())
    {
        board->resize(width, 700);
        board->setInputs({.conversations = tasks,
                          .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                          .viewState = state});
        board->show();
        settle();
    }

    void settle()
    {
        // Several passes let events posted while earlier ones were handled also run before the
        // test asserts.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Dereferences the board's result directly, so the key must name a column the board has built.
    ConversationKanbanColumn& column(const QString& key) { return *board->column(key); }

    // Looks the row up by object name. It returns null when no widget of that type and name
    // exists, for example for a card not currently built.
    template<typename Row>
    Row* builtRow(const QString& name)
    {
        return board->findChild<Row*>(name);
    }

    // Time only moves through `advance`, which is how tests step hover delays, animations and
    // deferred measurement.
    test::ManualClock clock;
    const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    // Held through a `shared_ptr`: replacing the pointer gives the board a different list even
    // when the contents are equal.
    std::shared_ptr<std::vector<ConversationSummary>> tasks =
        std::make_shared<std::vector<ConversationSummary>>();
    ConversationKanbanBoardController controller;
    // Declared after the clock and controller, so it is destroyed before the objects it was built
    // with.
    std::unique_ptr<ConversationKanbanBoard> board;
    int closes = 0;
    QStringList opened;
    QStringList menus;
    std::vector<State> published;
};

// At 1200 px the OPEN column is 272 wide and the row content is 1416, so the row scrolls. At 2000
// px columns grow to 336 and the 1736-wide content fits, centred at x = (2000 − 1736) / 2 = 132
// with no scroll range.
TEST_F(ConversationKanbanBoardTest, ColumnsAreClampedAndTheRowScrollsOrIsCentred)
{
    show(1200);
    EXPECT_EQ(column(u"OPEN"_s).width(), 272);
    EXPECT_EQ(board->row().widget()->width(), 1416);
    EXPECT_GT(board->row().horizontalScrollBar()->maximum(), 0);

    show(2000);
    EXPECT_EQ(column(u"DRAFT"_s).width(), 336);
    EXPECT_EQ(column(u"DRAFT"_s).x(), (2000 - 1736) / 2);
    EXPECT_EQ(board->row().horizontalScrollBar()->maximum(), 0);
}

TEST_F(ConversationKanbanBoardTest, EachLayoutComesBackWithItsOffsetsAndCollapsedGroups)
{
    // Offsets and collapsed groups are stored per layout, so toggling the grouping mode switches
    // to another set and toggling back must restore all three values exactly.
    show(1200, State({.orderMode = Order::secondaryGrouping}));
    board->row().horizontalScrollBar()->setValue(90);
    column(u"OPEN"_s).toggleGroup(u"priority-5"_s);
    column(u"OPEN"_s).list().verticalScrollBar()->setValue(40);
    settle();
    const State before = board->viewState();
    EXPECT_EQ(before.currentHorizontalScrollOffset(), 90);
    EXPECT_EQ(before.currentCollapsedGroupIds(u"OPEN"_s), QStringList{u"priority-5"_s});
    EXPECT_EQ(before.currentColumnScrollOffset(u"OPEN"_s), 40);

    controller.toggleGroupingMode();
    settle();
    EXPECT_EQ(board->viewState().groupingMode(), Grouping::priority);
    // The other layout had nothing stored: the row went to its start without overwriting.
    EXPECT_EQ(board->viewState().horizontalScrollOffsetsByLayout(),
              before.horizontalScrollOffsetsByLayout());

    controller.toggleGroupingMode();
    settle();
    EXPECT_EQ(board->row().horizontalScrollBar()->value(), 90);
    EXPECT_EQ(column(u"OPEN"_s).list().scrollOffset(), 40);
    EXPECT_EQ(column(u"OPEN"_s).collapsedGroupIds(), std::set<QString>{u"priority-5"_s});
    EXPECT_TRUE(board->viewState() == before);
}

// A stored offset of 5000 is clamped to the scroll bar's maximum, and the clamped value is written
// back into the view state.
TEST_F(ConversationKanbanBoardTest, AStoredOffsetBeyondTheEndBecomesTheEnd)
{
    show(1200, State().withCurrentHorizontalScrollOffset(5000));
    const int end = board->row().horizontalScrollBar()->maximum();
    EXPECT_GT(end, 0);
    EXPECT_EQ(board->row().horizontalScrollBar()->value(), end);
    EXPECT_EQ(board->viewState().currentHorizontalScrollOffset(), end);
}

// A row that fits shows offset 0 but publishes nothing, so the stored 300 survives for a later
// width at which the row scrolls.
TEST_F(ConversationKanbanBoardTest, ARowThatFitsKeepsItsStoredOffset)
{
    show(2000, State().withCurrentHorizontalScrollOffset(300));
    EXPECT_EQ(board->row().horizontalScrollBar()->value(), 0);
    EXPECT_EQ(board->viewState().currentHorizontalScrollOffset(), 300);
    EXPECT_TRUE(published.empty());
}

// With 400 OPEN tasks the column's source has 800 children. `clock.advance(0)` runs the deferred
// measuring, after which the full extent is recorded as `range` and the column is scrolled to 15
// 000. Hiding OPEN and showing it again then measures only what the stored offset needs, fewer
// than three quarters of the children. A further `advance(0)` finishes the rest and must reach the
// same exact range and keep the offset. Scrolled to the top, under 100 children are measured.
TEST_F(ConversationKanbanBoardTest, AFilterChangeMeasuresTheCardsOnScreenAndTheRestLater)
{
    // A column many screens long.
    for (int i = 40; i < 400; ++i)
        tasks->push_back(
            boardTask(u"o"_s + QString::number(i), u"OPEN"_s, 3, clock.nowMs() - i * 1000));
    show(1200);
    ExactExtentListView& open = column(u"OPEN"_s).list();
    const int children = open.source()->childCount();
    ASSERT_EQ(children, 2 * 400);
    clock.advance(0);
    ASSERT_EQ(open.measuredChildCount(), children);
    const qreal range = open.maxScrollOffset();
    open.verticalScrollBar()->setValue(15'000);
    settle();
    ASSERT_EQ(board->viewState().currentColumnScrollOffset(u"OPEN"_s), 15'000);

    const auto showStatuses = [&](const QStringList& statuses) {
        board->setInputs({.conversations = tasks,
                          .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                          .viewState = board->viewState().copyWith(
                              {.statusFilter = ConversationStatusFilter::selected(statuses)})});
        settle();
    };
    showStatuses({u"DONE"_s});
    EXPECT_TRUE(open.isHidden());
    showStatuses(ConversationStatusFilter::all().statuses());
    // Back to every status: the cards down to the stored offset and a screen below it are
    // measured for the frame, not the column's other cards.
    EXPECT_EQ(open.scrollOffset(), 15'000);
    EXPECT_LT(open.measuredChildCount(), children * 3 / 4);
    EXPECT_GT(open.measuredChildCount(), 0);

    // The rest follows on the event loop, to the same exact range.
    clock.advance(0);
    EXPECT_EQ(open.measuredChildCount(), children);
    EXPECT_EQ(open.maxScrollOffset(), range);
    EXPECT_EQ(open.scrollOffset(), 15'000);

    // Scrolled to the top, a change measures about the first screens alone.
    open.verticalScrollBar()->setValue(0);
    settle();
    showStatuses({u"DONE"_s});
    showStatuses(ConversationStatusFilter::all().statuses());
    EXPECT_LT(open.measuredChildCount(), 100);
}

// Task i is completed 20 + (i mod 3) days ago, so the 300 DONE tasks fall on three days, and "d1"
// adds a fourth date group. Showing the board, and later switching the filter away and back, must
// each make fewer local-time conversions than there are DONE tasks.
TEST_F(ConversationKanbanBoardTest, AFilterChangeFindsNoCompletionDayAgain)
{
    // Many done tasks, completed on three days (and the fixture's one today).
    constexpr int doneCount = 300;
    constexpr qint64 day = 86'400'000;
    for (int i = 0; i < doneCount; ++i) {
        ConversationSummary done =
            boardTask(u"done"_s + QString::number(i), u"DONE"_s, 3, clock.nowMs() - 60'000);
        done.completedAt = clock.nowMs() - 20 * day - (i % 3) * day;
        tasks->push_back(done);
    }
    const auto showStatuses = [&](const QStringList& statuses) {
        board->setInputs({.conversations = tasks,
                          .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                          .viewState = board->viewState().copyWith(
                              {.statusFilter = ConversationStatusFilter::selected(statuses)})});
        settle();
    };
    const quint64 before = localDateTimeCount();
    show(1200);
    const quint64 shown = localDateTimeCount() - before;
    EXPECT_EQ(column(u"DONE"_s).model().activeDateGroupIds().size(), 4u);
    // The cards on screen read their saved times; the days are found once each.
    EXPECT_LT(shown, quint64(doneCount));

    showStatuses({u"DONE"_s, u"OPEN"_s});
    showStatuses(ConversationStatusFilter::all().statuses());
    EXPECT_LT(localDateTimeCount() - before - shown, quint64(doneCount));
    EXPECT_EQ(column(u"DONE"_s).model().activeDateGroupIds().size(), 4u);
}

// Filter, grouping and order changes on the same task list must reuse the earlier sort. The
// priority-5 column holds the 20 odd-indexed tasks. A new vector with equal contents counts as
// another list and is sorted again.
TEST_F(ConversationKanbanBoardTest, FilterAndGroupingChangesSortNoTasksAgain)
{
    show(1200);
    const quint64 shown = conversation_kanban_organizer::sortCount();
    const auto change = [&](const State::Changes& changes) {
        board->setInputs({.conversations = tasks,
                          .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                          .viewState = board->viewState().copyWith(changes)});
        settle();
    };
    change({.statusFilter = ConversationStatusFilter::selected(QStringList{u"DONE"_s})});
    change({.statusFilter = ConversationStatusFilter::all()});
    change({.groupingMode = Grouping::priority});
    change({.orderMode = Order::secondaryGrouping});
    EXPECT_EQ(conversation_kanban_organizer::sortCount(), shown);
    EXPECT_EQ(column(u"priority-5"_s).model().column().count, 20);

    // Another list of tasks is sorted again.
    tasks = std::make_shared<std::vector<ConversationSummary>>(*tasks);
    change({.groupingMode = Grouping::status});
    EXPECT_GT(conversation_kanban_organizer::sortCount(), shown);
}

// Collapse-all collapses only sections that have cards: OPEN gets priority-3 and priority-5, and
// the empty DRAFT gets none. The counter expects one report from the repeated collapse-all and one
// more across the two expand-alls, after which no collapsed ids remain in any layout.
TEST_F(ConversationKanbanBoardTest, CollapseAllSetsTheNonEmptySectionsAndReportsEvenUnchanged)
{
    show(1200, State({.orderMode = Order::secondaryGrouping}));
    controller.collapseAllGroups();
    EXPECT_EQ(board->viewState().currentCollapsedGroupIds(u"OPEN"_s),
              (QStringList{u"priority-3"_s, u"priority-5"_s}));
    EXPECT_TRUE(board->viewState().currentCollapsedGroupIds(u"DRAFT"_s).isEmpty());
    int reports = 0;
    QObject::connect(&column(u"OPEN"_s), &ConversationKanbanColumn::collapsedGroupIdsChanged,
                     board.get(), [&reports] { ++reports; });
    controller.collapseAllGroups();
    EXPECT_EQ(reports, 1);
    controller.expandAllGroups();
    controller.expandAllGroups();
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(board->viewState().collapsedGroupIdsByLayout().empty());
}

// The header exposes itself to accessibility as a button whose expanded state follows the section.
// Clicking it collapses priority-5, so card "o1", a priority-5 task, is either not built or not
// visible.
TEST_F(ConversationKanbanBoardTest, ASectionHeaderTogglesAndReadsOutItsState)
{
    show(1200, State({.orderMode = Order::secondaryGrouping}));
    auto* header = builtRow<KanbanGroupHeader>(u"kanban-section-separator-OPEN-priority-5"_s);
    ASSERT_NE(header, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(header);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_TRUE(accessible->state().expanded);
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_EQ(column(u"OPEN"_s).collapsedGroupIds(), std::set<QString>{u"priority-5"_s});
    const auto* hidden = board->findChild<ConversationKanbanCard*>(u"conversationKanbanCard-o1"_s);
    EXPECT_TRUE(!hidden || !hidden->isVisible());
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(header)->state().expanded);
}

// Both clicks reach the selection callback, but the second selection of the same id publishes no
// new state. A right press only forwards the card to the menu callback: no popup opens and no bulk
// menu is created.
TEST_F(ConversationKanbanBoardTest, CardsOpenTheirTaskAndTheirMenuButNeverTheBulkMenu)
{
    show(1200, State({.orderMode = Order::secondaryGrouping}));
    auto* card = builtRow<ConversationKanbanCard>(u"conversationKanbanCard-o1"_s);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{u"o1"_s, u"o1"_s}));
    // Opening the same task twice publishes once.
    EXPECT_EQ(
        std::ranges::count_if(
            published, [](const State& s) { return s.lastSelectedConversationId() == u"o1"_s; }),
        1);
    QTest::mousePress(card, Qt::RightButton);
    EXPECT_EQ(menus, QStringList{u"o1"_s});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(board->findChild<QWidget*>(u"kanban-priority-section-bulk-context-menu"_s), nullptr);
}

// Each grouping offers its own bulk menu on a right press over the column body. Recent-activity
// order over OPEN offers none.
TEST_F(ConversationKanbanBoardTest, ASecondaryPressOnAColumnOpensItsBulkMenuWhereOneApplies)
{
    struct Case
    {
        const char* name;
        State state;
        QString column;
        QString menu;
        bool opens;
    };
    const std::vector<Case> cases{
        {"priority sections", State({.orderMode = Order::secondaryGrouping}), u"OPEN"_s,
         u"kanban-priority-section-bulk-context-menu"_s, true},
        {"status sections",
         State({.groupingMode = Grouping::priority, .orderMode = Order::secondaryGrouping}),
         u"priority-5"_s, u"kanban-status-section-bulk-context-menu"_s, true},
        {"done dates", State(), u"DONE"_s, u"kanban-done-day-bulk-context-menu"_s, true},
        {"recent activity elsewhere", State(), u"OPEN"_s, u"kanban-done-day-bulk-context-menu"_s,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(1200, c.state);
        QTest::mousePress(&column(c.column), Qt::RightButton, {}, QPoint(20, 20));
        settle();
        QWidget* menu = board->findChild<QWidget*>(c.menu);
        EXPECT_EQ(menu != nullptr, c.opens);
        if (menu)
            QTest::keyClick(menu, Qt::Key_Escape);
        settle();
        delete board->findChild<QWidget*>(c.menu);
    }
}

// The bubble appears at exactly 350 ms: nothing at 349, present one millisecond later. Leaving
// removes it. A second Enter after 200 ms restarts the delay, so 400 ms after the first Enter but
// only 200 ms after the second there is still no bubble.
TEST_F(ConversationKanbanBoardTest, TheBubbleShowsAfter350MsAndLetsClicksThrough)
{
    show(1200);
    auto* card = builtRow<ConversationKanbanCard>(u"conversationKanbanCard-o0"_s);
    ASSERT_NE(card, nullptr);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(card, &enter);
    clock.advance(349);
    EXPECT_EQ(card->hoverHint().bubble(), nullptr);
    clock.advance(1);
    QLabel* bubble = card->hoverHint().bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(bubble->textFormat(), Qt::PlainText);
    EXPECT_TRUE(bubble->text().startsWith(u"Task o0\nSaved "_s));
    EXPECT_TRUE(bubble->text().endsWith(u"\nPriority 3\nProject Website"_s));
    // What lies under the bubble gets the click.
    const QPoint over = bubble->geometry().center();
    EXPECT_NE(board->window()->childAt(over), bubble);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    EXPECT_EQ(card->hoverHint().bubble(), nullptr);
    QCoreApplication::sendEvent(card, &enter);
    clock.advance(200);
    QCoreApplication::sendEvent(card, &enter);
    clock.advance(200);
    EXPECT_EQ(card->hoverHint().bubble(), nullptr);
}

// Rebinding cards through two filter changes must make no local-time conversions. The bubble text
// is worked out only when the bubble appears, and it still names the task the card now shows.
TEST_F(ConversationKanbanBoardTest, ARebindWorksOutNoBubbleTextUntilItShows)
{
    show(1200);
    // Every task was saved just now: nothing on the cards reads the time zone.
    const quint64 before = localDateTimeCount();
    for (const QStringList& statuses : {QStringList{u"DONE"_s}, QStringList{u"OPEN"_s}}) {
        board->setInputs({.conversations = tasks,
                          .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                          .viewState = board->viewState().copyWith(
                              {.statusFilter = ConversationStatusFilter::selected(statuses)})});
        settle();
    }
    EXPECT_EQ(localDateTimeCount(), before);

    // The bubble still tells the task its card shows now.
    auto* card = builtRow<ConversationKanbanCard>(u"conversationKanbanCard-o1"_s);
    ASSERT_NE(card, nullptr);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(card, &enter);
    clock.advance(KanbanHoverHint::showDelayMs);
    ASSERT_NE(card->hoverHint().bubble(), nullptr);
    EXPECT_TRUE(card->hoverHint().bubble()->text().startsWith(u"Task o1\nSaved "_s));
}

// The hover look animates: it has changed by 80 ms and is sampled at 160 ms. `distance` is the sum
// of absolute RGB channel differences. A hovered plain card moves towards its priority-3 accent,
// while the hovered selected card differs from it and stays within 40 of the plain card's distance
// from the surface colour.
TEST_F(ConversationKanbanBoardTest, HoverTintsOverAShortMoveAndTheSelectedCardStaysNeutral)
{
    show(1200, State({.lastSelectedConversationId = u"o2"_s}));
    auto* plain = builtRow<ConversationKanbanCard>(u"conversationKanbanCard-o0"_s);
    auto* selected = builtRow<ConversationKanbanCard>(u"conversationKanbanCard-o2"_s);
    ASSERT_TRUE(plain && selected);
    const ConversationKanbanCard::Look rest = plain->shownLook();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(plain, &enter);
    EXPECT_EQ(plain->shownLook(), rest) << "nothing moves before time passes";
    clock.advance(80);
    EXPECT_NE(plain->shownLook(), rest);
    clock.advance(80);
    const ConversationKanbanCard::Look hovered = plain->shownLook();
    const QColor accent = QColor::fromRgba(ConversationPriority::accentColorHex(3));
    const QColor surface = QColor::fromRgba(theme.colorScheme.surface);
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue());
    };
    EXPECT_LT(distance(QColor::fromRgba(hovered.fill), accent),
              distance(QColor::fromRgba(rest.fill), accent))
        << "an unselected card takes on its priority colour";

    QCoreApplication::sendEvent(selected, &enter);
    clock.advance(160);
    EXPECT_NE(selected->shownLook().fill, hovered.fill);
    EXPECT_LE(distance(QColor::fromRgba(selected->shownLook().fill), surface),
              distance(QColor::fromRgba(hovered.fill), surface) + 40)
        << "the selected card keeps a neutral tint";
}

// A shadow is painted beside its surface, in the parent's room around it.
bool kanbanSurfaceCastsShadow(const QWidget& surface)
{
    // Without a parent there is no sibling to paint the shadow.
    const QWidget* parent = surface.parentWidget();
    if (!parent)
        return false;
    // A shadow sibling is visible, lets the mouse through, contains the surface's whole geometry
    // and reaches below its bottom edge, matching a downward offset.
    for (const QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling != &surface && sibling->isVisible() &&
            sibling->testAttribute(Qt::WA_TransparentForMouseEvents) &&
            sibling->geometry().contains(surface.geometry()) &&
            sibling->geometry().bottom() > surface.geometry().bottom())
            return true;
    }
    return false;
}

// The resting card shadow has alpha 20, offset (0, 8) and blur 14. The selected card's shadow is
// deeper, at (0, 11) with blur 20. A plain card hovered for 160 ms reaches (0, 10) with blur 18.
TEST_F(ConversationKanbanBoardTest, CardsColumnsAndTheToolbarCastShadows)
{
    show(1200, State({.lastSelectedConversationId = u"o2"_s}));
    EXPECT_TRUE(kanbanSurfaceCastsShadow(board->toolbar()));
    EXPECT_TRUE(kanbanSurfaceCastsShadow(column(u"OPEN"_s)));
    auto* plain = builtRow<ConversationKanbanCard>(u"conversationKanbanCard-o0"_s);
    auto* selected = builtRow<ConversationKanbanCard>(u"conversationKanbanCard-o2"_s);
    ASSERT_TRUE(plain && selected);
    EXPECT_TRUE(kanbanSurfaceCastsShadow(*plain));
    EXPECT_TRUE(kanbanSurfaceCastsShadow(*selected));
    ASSERT_EQ(plain->shownLook().shadows.size(), 1u);
    const AppShadow resting = plain->shownLook().shadows.front();
    EXPECT_EQ(qAlpha(resting.color), 20);
    EXPECT_EQ(resting.offset, QPointF(0, 8));
    EXPECT_EQ(resting.blurRadius, 14);
    ASSERT_EQ(selected->shownLook().shadows.size(), 1u);
    EXPECT_EQ(selected->shownLook().shadows.front().offset, QPointF(0, 11));
    EXPECT_EQ(selected->shownLook().shadows.front().blurRadius, 20);

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(plain, &enter);
    clock.advance(160);
    const AppShadow hovered = plain->shownLook().shadows.front();
    EXPECT_EQ(hovered.offset, QPointF(0, 10));
    EXPECT_EQ(hovered.blurRadius, 18);
}

TEST_F(ConversationKanbanBoardTest, AFilterChangeDrawsNoShadowAgain)
{
    show(1200, State({.lastSelectedConversationId = u"o2"_s}));
    QImage frame(board->size(), QImage::Format_ARGB32_Premultiplied);
    // Returns the cumulative shadow render count after drawing one frame into `frame`.
    const auto render = [&] {
        settle();
        frame.fill(Qt::transparent);
        board->render(&frame);
        return softShadowRenderCount();
    };
    // The first frame draws each look and size once: the cards, the columns, the toolbar.
    const quint64 first = render();
    const QImage firstFrame = frame.copy();
    // Every card of the fixture has the same size, and the columns and the toolbar keep theirs.
    const quint64 again = render();
    // Filtering to DONE and back must draw no new shadows: the count stays at the first frame's
    // value and the final frame matches the first pixel for pixel.
    board->setInputs(
        {.conversations = tasks,
         .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
         .viewState = board->viewState().copyWith(
             {.statusFilter = ConversationStatusFilter::selected(QStringList{u"DONE"_s})})});
    render();
    board->setInputs({.conversations = tasks,
                      .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                      .viewState = board->viewState().copyWith(
                          {.statusFilter = ConversationStatusFilter::all()})});
    EXPECT_EQ(render(), first);
    EXPECT_EQ(again, first);
    EXPECT_EQ(frame, firstFrame);
}

// Without any rebind, advancing the clock 61 s changes the card's text from "just now" to "1m
// ago".
TEST_F(ConversationKanbanBoardTest, AnIdleCardsSavedTimeMovesOnWithTheMinute)
{
    show(1200);
    auto* card = builtRow<ConversationKanbanCard>(u"conversationKanbanCard-o0"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->savedText(), u"just now"_s);
    clock.advance(61'000);
    EXPECT_EQ(card->savedText(), u"1m ago"_s);
}

TEST_F(ConversationKanbanBoardTest, EmptyColumnsNameTheirStatusAndStatesReplaceTheRow)
{
    show(1200);
    EXPECT_EQ(column(u"DRAFT"_s).model().emptyLabel(), u"No draft tasks"_s);
    EXPECT_FALSE(column(u"DRAFT"_s).list().isVisibleTo(board.get()));

    // A selected project with no tasks replaces the column row with the scope-empty state view.
    // Loading with tasks present shows the row again.
    board->setInputs({.conversations = tasks,
                      .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                      .selectedProjectId = u"elsewhere"_s,
                      .viewState = board->viewState()});
    EXPECT_FALSE(board->row().isVisibleTo(board.get()));
    EXPECT_EQ(board->stateView().objectName(), u"workspaceKanbanScopeEmpty"_s);

    board->setInputs({.isLoading = true,
                      .conversations = tasks,
                      .searchTexts = std::make_shared<ConversationKanbanSearchTexts>(*tasks),
                      .viewState = board->viewState()});
    EXPECT_TRUE(board->row().isVisibleTo(board.get()));
}

// For each title and each of three widths within the column range seen above, a card's extent is
// twice the vertical padding plus the larger of the bar height and the laid-out title height,
// rounded up.
TEST(ConversationKanbanCardMetricsTest, ACardIsAsTallAsItsTitleLaidOut)
{
    const ConversationKanbanCardMetrics metrics(AppThemeCatalog::of(AppThemeId::lumen).theme);
    const qint64 now = 1'700'000'000'000;
    struct Case
    {
        const char* name;
        QString title;
        bool pinned;
    };
    const std::vector<Case> cases{
        {"short", u"Fix"_s, false},
        {"two lines", u"Render the list of items quickly, even with ten thousand rows"_s, false},
        {"a word longer than a line", QString(60, u'W'), false},
        {"an inner line break", u"first\nsecond"_s, false},
        {"the pin takes room", u"Review the login flow for the mobile"_s, true},
        {"no title of its own", QString(), false},
    };
    for (const Case& c : cases) {
        for (const qreal width : {272.0, 300.0, 336.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(width)));
            ConversationSummary summary = boardTask(u"t"_s, u"OPEN"_s, 3, now - 1000);
            summary.rawTitle = c.title;
            summary.pinned = c.pinned;
            const QString saved = u"just now"_s;
            const qreal title = metrics.titleLayout(summary, width, saved, 2).height();
            EXPECT_EQ(metrics.extentFor(summary, width, now),
                      std::ceil(2 * ConversationKanbanCard::verticalPadding +
                                std::max(ConversationKanbanCard::barHeight, title)));
        }
    }
}

// With no board attached, the controller's commands do nothing and its queries report false.
TEST(ConversationKanbanBoardControllerTest, DoesNothingWithoutABoard)
{
    ConversationKanbanBoardController controller;
    controller.toggleGroupingMode();
    controller.collapseAllGroups();
    EXPECT_FALSE(controller.isSearchFieldFocused());
    EXPECT_FALSE(controller.hasBoard());
}

} // namespace
} // namespace vellora
