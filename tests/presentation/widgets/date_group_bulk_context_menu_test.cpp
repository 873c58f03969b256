/*
 * Checks the bulk context menu opened from a date-group separator. A free function places a 220 by
 * 84 menu in an overlay. showDateGroupBulkContextMenu shows the menu and returns a QFuture that
 * finishes with expand-all or collapse-all, or with nullopt when the menu is dismissed or cannot
 * open. The fixture shows an 800 by 600 window holding a separator child. It opens the menu at a
 * window point mapped to global coordinates and drains events so the menu exists before it is
 * looked up by object name. Each row's key is the item prefix plus "-item-expand-all" or
 * "-item-collapse-all".
 */
#include "presentation/widgets/date_group_bulk_context_menu.h"

#include "presentation/widgets/anchored_dropdown_menu.h"

#include "support/future_wait.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using BulkSelection = std::optional<DateGroupBulkMenuSelection>;

TEST(DateGroupBulkMenuGeometryTest, PlacesTheMenuAtThePointerInsideTheOverlay)
{
    struct Case
    {
        const char* name;
        QSize overlay;
        QPoint position;
        QRect expected;
    };
    // Traced with margin 8: at y 504 the menu goes 4 px below to 508 and ends at 592, which is 600
    // minus 8; at 505 it would end at 593, so it flips above to 505 - 4 - 84 = 417. The x of 795
    // clamps to 800 - 8 - 220 = 572. In a 150 px overlay neither side fits, so the menu sits at
    // 150 - 8 - 84 = 58.
    const Case cases[] = {
        {"room below: 4 px under the pointer", {800, 600}, {100, 100}, {100, 104, 220, 84}},
        {"just fits below", {800, 600}, {100, 504}, {100, 508, 220, 84}},
        {"a pixel lower: above", {800, 600}, {100, 505}, {100, 417, 220, 84}},
        {"bottom-right corner: above and to the left", {800, 600}, {795, 595}, {572, 507, 220, 84}},
        {"top-left corner", {800, 600}, {0, 0}, {8, 8, 220, 84}},
        {"no room below or above: as low as fits", {800, 150}, {100, 60}, {100, 58, 220, 84}},
        {"beyond the overlay", {800, 600}, {-40, 900}, {8, 508, 220, 84}},
        {"tiny overlay", {100, 50}, {50, 30}, {8, 8, 220, 84}},
    };
    for (const Case& c : cases) {
        const QRect placed = dateGroupBulkMenuRect(c.overlay, c.position);
        EXPECT_EQ(placed, c.expected) << c.name;
        // 236 and 100 are the menu's 220 by 84 plus 8 px on each side; a smaller overlay cannot
        // hold it inside the margins, and the tiny case shows it pinned at (8, 8) instead.
        if (c.overlay.width() >= 236 && c.overlay.height() >= 100) {
            EXPECT_TRUE(QRect(QPoint(0, 0), c.overlay).adjusted(8, 8, -8, -8).contains(placed))
                << c.name;
        }
    }
}

class DateGroupBulkContextMenuTest : public ::testing::Test
{
protected:
    DateGroupBulkContextMenuTest()
    {
        window.resize(800, 600);
        separator = new QWidget(&window);
        // The separator is the context widget the menu is opened from; its geometry lies inside
        // the window, so the window is the one the menu's layer attaches to.
        separator->setGeometry(0, 100, 300, 28);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QFuture<BulkSelection> open(const QPoint& inWindow)
    {
        QFuture<BulkSelection> result = showDateGroupBulkContextMenu(
            separator, u"conversation-done-day-bulk-context"_s,
            u"conversation-done-day-bulk-context-menu"_s, window.mapToGlobal(inWindow));
        // The menu is built on the event loop, so events are drained before callers look for its
        // widgets.
        test::drainEvents();
        return result;
    }

    template<typename T = QWidget>
    T* find(const QString& key) const
    {
        return window.findChild<T*>(key);
    }
    QPushButton* expandRow() const
    {
        return find<QPushButton>(u"conversation-done-day-bulk-context-item-expand-all"_s);
    }
    QPushButton* collapseRow() const
    {
        return find<QPushButton>(u"conversation-done-day-bulk-context-item-collapse-all"_s);
    }
    // The AnchoredDropdownSurface is the layer over the window while the menu is open; tests read
    // its absence as the menu having closed.
    QWidget* layer() const { return window.findChild<AnchoredDropdownSurface*>(); }

    QWidget window;
    QWidget* separator = nullptr;
};

TEST_F(DateGroupBulkContextMenuTest, ShowsTwoKeyedRowsAtThePointer)
{
    const QFuture<BulkSelection> result = open(QPoint(120, 110));
    QWidget* menu = find(u"conversation-done-day-bulk-context-menu"_s);
    ASSERT_TRUE(menu);
    // A pointer at (120, 110) puts the menu 4 px below it, at (120, 114).
    EXPECT_EQ(menu->geometry(), QRect(120, 114, 220, 84));
    ASSERT_TRUE(expandRow());
    ASSERT_TRUE(collapseRow());
    EXPECT_EQ(expandRow()->text(), u"Expand all dates"_s);
    EXPECT_EQ(collapseRow()->text(), u"Collapse all dates"_s);
    // 6 px above the rows, the rows 36 px each, 6 px below them.
    EXPECT_EQ(expandRow()->mapTo(menu, QPoint(0, 0)), QPoint(0, 6));
    // 6 px top inset plus the 36 px expand row puts the collapse row at 42; 42 + 36 + 6 gives the
    // menu's 84 px height.
    EXPECT_EQ(collapseRow()->mapTo(menu, QPoint(0, 0)), QPoint(0, 42));
    EXPECT_EQ(collapseRow()->size(), QSize(220, 36));
    // The future stays pending while the menu is open; only a choice or a dismissal finishes it.
    EXPECT_FALSE(result.isFinished());
}

TEST_F(DateGroupBulkContextMenuTest, ClickingARowCompletesWithItsChoiceOnce)
{
    QFuture<BulkSelection> result = open(QPoint(120, 110));
    int completions = 0;
    // The continuation counts completions, so a second report of the same click would show up as
    // 2.
    result.then(&window, [&completions](const BulkSelection&) { ++completions; });
    QTest::mouseClick(collapseRow(), Qt::LeftButton);
    test::drainEvents();
    ASSERT_TRUE(result.isFinished());
    EXPECT_EQ(result.result(), BulkSelection(DateGroupBulkMenuSelection::collapseAll));
    EXPECT_EQ(result.resultCount(), 1);
    EXPECT_EQ(completions, 1);
    // After the click the layer is gone, so nothing of the first menu is left behind when it opens
    // again.
    EXPECT_FALSE(layer());

    // Reopening on the same fixture shows a finished menu leaves nothing that stops a new one from
    // opening.
    result = open(QPoint(120, 110));
    QTest::mouseClick(expandRow(), Qt::LeftButton);
    EXPECT_EQ(test::awaitResult(result), BulkSelection(DateGroupBulkMenuSelection::expandAll));
}

TEST_F(DateGroupBulkContextMenuTest, ArrowKeysReachTheRowsAndEnterChooses)
{
    const QFuture<BulkSelection> result = open(QPoint(120, 110));
    // Opened by the pointer, no row stands focused until an arrow key.
    EXPECT_FALSE(expandRow()->hasFocus());
    EXPECT_FALSE(collapseRow()->hasFocus());
    ASSERT_TRUE(QApplication::focusWidget());
    // The first Down press reaches the expand row and the second the collapse row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(collapseRow()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(test::awaitResult(result), BulkSelection(DateGroupBulkMenuSelection::collapseAll));
}

TEST_F(DateGroupBulkContextMenuTest, EscapeAndAPressOutsideCompleteWithNone)
{
    QFuture<BulkSelection> result = open(QPoint(120, 110));
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(test::awaitResult(result), std::nullopt);
    test::drainEvents();
    EXPECT_FALSE(layer());

    result = open(QPoint(120, 110));
    // (700, 500) is on the layer but outside the menu's (120, 114, 220, 84), so this is a press
    // beyond the menu.
    QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_EQ(test::awaitResult(result), std::nullopt);
    test::drainEvents();
    EXPECT_FALSE(layer());
}

TEST_F(DateGroupBulkContextMenuTest, TakesTheCallersLabels)
{
    // A different key prefix and menu name with caller labels; the row keys follow the prefix, as
    // the lookups below show.
    showDateGroupBulkContextMenu(separator, u"kanban-column-bulk"_s, u"kanban-column-bulk-menu"_s,
                                 window.mapToGlobal(QPoint(10, 10)), u"Expand all groups"_s,
                                 u"Collapse all groups"_s);
    test::drainEvents();
    ASSERT_TRUE(find(u"kanban-column-bulk-menu"_s));
    EXPECT_EQ(find<QPushButton>(u"kanban-column-bulk-item-expand-all"_s)->text(),
              u"Expand all groups"_s);
    EXPECT_EQ(find<QPushButton>(u"kanban-column-bulk-item-collapse-all"_s)->text(),
              u"Collapse all groups"_s);
}

TEST_F(DateGroupBulkContextMenuTest, WithNoShownWindowItCompletesAtOnceWithNone)
{
    const QFuture<BulkSelection> noContext =
        showDateGroupBulkContextMenu(nullptr, u"prefix"_s, u"menu"_s, QPoint(10, 10));
    ASSERT_TRUE(noContext.isFinished());
    EXPECT_EQ(noContext.result(), std::nullopt);

    QWidget hidden;
    hidden.resize(400, 300);
    auto* inside = new QWidget(&hidden);
    const QFuture<BulkSelection> notShown =
        showDateGroupBulkContextMenu(inside, u"prefix"_s, u"menu"_s, QPoint(10, 10));
    ASSERT_TRUE(notShown.isFinished());
    EXPECT_EQ(notShown.result(), std::nullopt);
    // A hidden parent gets no surface at all, not one that is made and then closed.
    EXPECT_FALSE(hidden.findChild<AnchoredDropdownSurface*>());
}

TEST_F(DateGroupBulkContextMenuTest, AWindowGoingAwayWhileOpenCompletesWithNone)
{
    auto other = std::make_unique<QWidget>();
    other->resize(400, 300);
    other->show();
    const QFuture<BulkSelection> result =
        showDateGroupBulkContextMenu(other.get(), u"prefix"_s, u"menu"_s, QPoint(10, 10));
    test::drainEvents();
    // Destroying the window the menu was opened in finishes the future at once, with nullopt and
    // not as a cancellation.
    other.reset();
    ASSERT_TRUE(result.isFinished());
    EXPECT_FALSE(result.isCanceled());
    EXPECT_EQ(result.result(), std::nullopt);
}

} // namespace
} // namespace vellora
