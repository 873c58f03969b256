/*
 * Checks where the prompt reorder and status menus are placed, then shows them over a card widget
 * in a window to test focus, closing and how a choice comes back. The geometry functions take
 * rectangles only: reorderMenu places a 220×84 menu against an anchor within the window, and
 * statusMenu places a 220×192 menu at a pressed point within a bounds rectangle. The widget tests
 * open the menus through showDialogReorderMenu and showDialogStatusMenu, whose callbacks append to
 * the fixture's lists. They finally drive DialogReorderMenuButton, whose signals report the same
 * choices.
 */
#include "presentation/screens/workspace_pane/dialog_reorder_menu_button.h"
#include "presentation/screens/workspace_pane/prompt_menu_geometry.h"
#include "presentation/screens/workspace_pane/prompt_menus.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include "support/future_wait.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(PromptMenuGeometryTest, ReorderMenuPlacement)
{
    struct Case
    {
        const char* name;
        QSizeF window;
        QRectF anchor;
        QRectF expected;
    };
    // The menu's right edge meets the anchor's and its top sits 4 px below it, so anchor
    // (500,100,32,32) gives x 532−220 = 312 and y 132+4 = 136. If it would come within 8 px of the
    // window's bottom it goes 4 px above the anchor: 548−4−84 = 460. With no room either way the
    // top is the lowest that keeps that margin: 150−8−84 = 58. x stays at least 8 px inside both
    // sides, so 712 becomes 800−8−220 = 572.
    const Case cases[] = {
        {"below, right edges aligned", {800, 600}, {500, 100, 32, 32}, {312, 136, 220, 84}},
        {"20 px above the bottom: above", {800, 600}, {500, 548, 32, 32}, {312, 460, 220, 84}},
        {"no room either way: lowest top", {800, 150}, {500, 40, 32, 32}, {312, 58, 220, 84}},
        {"near the left edge", {800, 600}, {20, 100, 32, 32}, {8, 136, 220, 84}},
        {"beyond the right edge", {800, 600}, {900, 100, 32, 32}, {572, 136, 220, 84}},
        {"tiny window", {100, 50}, {0, 0, 10, 10}, {8, 8, 220, 84}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PromptMenuGeometry::reorderMenu(c.window, c.anchor), c.expected) << c.name;
}

TEST(PromptMenuGeometryTest, StatusMenuPlacement)
{
    struct Case
    {
        const char* name;
        QRectF bounds;
        QPointF pressed;
        QRectF expected;
    };
    // The pressed point is a 1×1 rectangle; the menu's left edge is at the point and its top 4 px
    // below it, so (100,100) gives y 101+4 = 105. Past the bounds' bottom minus 8 it goes above:
    // 500−4−192 = 304. With no room the top is 250−8−192 = 50. At a card's right edge x becomes
    // 600−8−220 = 372.
    const Case cases[] = {
        {"below the pressed point", {0, 0, 800, 600}, {100, 100}, {100, 105, 220, 192}},
        {"above near the bounds' bottom", {0, 0, 800, 600}, {100, 500}, {100, 304, 220, 192}},
        {"near the right edge of a card", {100, 50, 500, 400}, {580, 60}, {372, 65, 220, 192}},
        {"no room either way: lowest top", {0, 0, 800, 250}, {100, 120}, {100, 50, 220, 192}},
        // A card reaching far below the window, bounded by the window's part of it.
        {"tall card cut to the window", {0, 0, 800, 800}, {100, 700}, {100, 504, 220, 192}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PromptMenuGeometry::statusMenu(c.bounds, QRectF(c.pressed, QSizeF(1, 1))),
                  c.expected)
            << c.name;
    }
}

class PromptMenusTest : public ::testing::Test
{
protected:
    PromptMenusTest()
    {
        // The card sits at (100,100) in the window, so card points shift by 100 on both axes in
        // the panel geometry checked later.
        window.resize(800, 800);
        card = new QWidget(&window);
        card->setGeometry(100, 100, 500, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget* find(const QString& key) const { return window.findChild<QWidget*>(key); }
    QWidget* layer() const { return window.findChild<AnchoredDropdownSurface*>(); }
    static QWidget* focused() { return QApplication::focusWidget(); }

    void openReorder(bool up, bool down, bool focusFirst)
    {
        // The anchor is given globally, taken from card point (400,10), the same place the reorder
        // button occupies in the last test.
        showDialogReorderMenu(*card,
                              {.anchor = QRect(card->mapToGlobal(QPoint(400, 10)), QSize(32, 32)),
                               .canMoveUp = up,
                               .canMoveDown = down,
                               .focusFirstOption = focusFirst},
                              theme,
                              [this](DialogReorderAction action) { actions.append(action); });
        test::drainEvents();
    }

    void openStatus(const QPoint& pressed, const QString& current = u"OPEN"_s)
    {
        // pressed is in card coordinates and is passed on as a global point.
        showDialogStatusMenu(*card, card->mapToGlobal(pressed), current, theme,
                             StatusColorPalette::defaults(),
                             [this](const QString& status) { statuses.append(status); });
        test::drainEvents();
    }

    AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    QWidget window;
    QWidget* card = nullptr;
    QList<DialogReorderAction> actions;
    QStringList statuses;
};

TEST_F(PromptMenusTest, FromTheKeyboardTheFirstEnabledRowTakesTheFocus)
{
    struct Case
    {
        const char* name;
        bool up;
        bool down;
        const char* focusedKey;
    };
    // The first enabled row takes the focus; with neither enabled, no row is focused.
    const Case cases[] = {
        {"middle prompt", true, true, "dialogReorderMenuItemMoveUp"},
        {"first prompt", false, true, "dialogReorderMenuItemMoveDown"},
        {"last prompt", true, false, "dialogReorderMenuItemMoveUp"},
        {"only prompt", false, false, nullptr},
    };
    for (const Case& c : cases) {
        openReorder(c.up, c.down, true);
        ASSERT_TRUE(layer()) << c.name;
        EXPECT_EQ(layer()->accessibleName(), u"Prompt reorder menu"_s);
        EXPECT_EQ(find(u"dialogReorderMenuItemMoveUp"_s)->isEnabled(), c.up) << c.name;
        EXPECT_EQ(find(u"dialogReorderMenuItemMoveDown"_s)->isEnabled(), c.down) << c.name;
        const QString key = c.focusedKey ? QString::fromLatin1(c.focusedKey) : QString();
        EXPECT_EQ(focused() ? focused()->objectName() : QString(), key) << c.name;
        // With no focused row, Escape goes to the layer itself; either way the menu closes with no
        // action.
        QTest::keyClick(focused() ? focused() : layer(), Qt::Key_Escape);
        test::drainEvents();
        EXPECT_FALSE(layer()) << c.name;
    }
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(PromptMenusTest, FromTheButtonNoRowHasTheFocusUntilAnArrowKey)
{
    openReorder(true, true, false);
    ASSERT_TRUE(layer());
    EXPECT_FALSE(find(u"dialogReorderMenuItemMoveUp"_s)->hasFocus());
    EXPECT_FALSE(find(u"dialogReorderMenuItemMoveDown"_s)->hasFocus());
    // The first Down focuses the first row, the second moves to the next.
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focused()->objectName(), u"dialogReorderMenuItemMoveUp"_s);
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focused()->objectName(), u"dialogReorderMenuItemMoveDown"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_EQ(actions, QList{DialogReorderAction::moveDown});
    EXPECT_FALSE(layer());
}

TEST_F(PromptMenusTest, APressOutsideClosesWithoutAChoice)
{
    openReorder(true, true, false);
    // (5,790) is far from both the card and the menu, so the press lands on the layer only.
    QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(5, 790));
    test::drainEvents();
    EXPECT_FALSE(layer());

    openStatus(QPoint(20, 20));
    QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(5, 790));
    test::drainEvents();
    EXPECT_FALSE(layer());
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(PromptMenusTest, StatusMenuChecksTheCurrentStatusAndReturnsAnyChoice)
{
    openStatus(QPoint(20, 20), u"DONE"_s);
    QWidget* panel = find(u"dialog-status-context-menu"_s);
    ASSERT_TRUE(panel);
    EXPECT_EQ(layer()->accessibleName(), u"Prompt status menu"_s);
    // Card point (20,20) is window point (120,120), so the panel is at x 120 and y 121+4 = 125.
    EXPECT_EQ(panel->geometry(), QRect(120, 125, 220, 192));
    QStringList checked;
    for (const QString& status :
         {u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s}) {
        auto* row = qobject_cast<QPushButton*>(find(u"dialog-status-context-item-"_s + status));
        ASSERT_TRUE(row) << status.toStdString();
        EXPECT_EQ(row->height(), 36);
        if (row->isChecked())
            checked.append(status);
    }
    EXPECT_EQ(checked, QStringList{u"DONE"_s});
    // The current status is a choice like any other: the caller sets it again.
    QTest::mouseClick(find(u"dialog-status-context-item-DONE"_s), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(statuses, QStringList{u"DONE"_s});
    EXPECT_FALSE(layer());
}

TEST_F(PromptMenusTest, StatusMenuOnATallCardStaysInTheWindow)
{
    // The card runs from 500 px above the window to far below it.
    card->setGeometry(0, -500, 800, 2500);
    // The window point is turned into card coordinates because openStatus takes card points; in
    // card terms it is (100,1200).
    openStatus(card->mapFromParent(QPoint(100, 700)));
    QWidget* panel = find(u"dialog-status-context-menu"_s);
    ASSERT_TRUE(panel);
    // The bounds are cut to the window's 800 px, so the menu goes above the press: 700−4−192 =
    // 504.
    EXPECT_EQ(panel->geometry(), QRect(100, 504, 220, 192));
}

TEST_F(PromptMenusTest, StatusMenuNeedsAShownView)
{
    card->hide();
    // With the card hidden, no menu is shown and no callback runs.
    openStatus(QPoint(20, 20));
    EXPECT_FALSE(layer());
}

TEST_F(PromptMenusTest, ReorderButtonReportsTheChoiceAndDropsItOnceGone)
{
    auto* button = new DialogReorderMenuButton(card);
    button->setObjectName(u"dialogReorderMenuButton-d1"_s);
    button->setGeometry(400, 10, 32, 32);
    button->setTheme(theme);
    button->setCanMove(true, false);
    button->show();
    QList<bool> moves;
    // The card is the context of both connections, so they last only while both the card and the
    // button exist.
    QObject::connect(button, &DialogReorderMenuButton::moveUpRequested, card,
                     [&moves] { moves.append(true); });
    QObject::connect(button, &DialogReorderMenuButton::moveDownRequested, card,
                     [&moves] { moves.append(false); });
    EXPECT_EQ(button->toolTip(), u"Reorder prompt"_s);

    QTest::mouseClick(button, Qt::LeftButton);
    test::drainEvents();
    ASSERT_TRUE(layer());
    // Under the button, right edges aligned.
    EXPECT_EQ(find(u"dialogReorderMenu"_s)->geometry(), QRect(312, 146, 220, 84));
    QTest::mouseClick(find(u"dialogReorderMenuItemMoveUp"_s), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(moves, QList{true});

    // Opens the menu again without a click.
    button->showMenu(true);
    QWidget* moveUp = find(u"dialogReorderMenuItemMoveUp"_s);
    // With the button deleted while its menu is open, pressing Move up reports nothing more: the
    // list still holds only the first move.
    delete button;
    QTest::mouseClick(moveUp, Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(moves, QList{true});
}

} // namespace
} // namespace vellora
