/*
 * Tests the placement function anchoredDropdownGeometry against a table of cases, then drives
 * showAnchoredDropdownMenu in a real window with keys and clicks. The fixture puts a 120×30 button
 * at (400, 40) in a 600×500 window and finds the menu's surface and rows by object name. Each
 * opened menu hands back a QFuture that holds the chosen value, or nullopt when dismissed. Tests
 * that open several menus close each one and drain events before opening the next, since the
 * surface lookup finds the first widget with the menu key.
 */
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "presentation/widgets/anchored_dropdown_geometry.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include "support/future_wait.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(AnchoredDropdownGeometryTest, Placement)
{
    // Rects are x, y, width, height in window coordinates.
    struct Case
    {
        const char* name;
        QSizeF window;
        QRectF anchor;
        qreal width;
        qreal height;
        bool alignEnd;
        QRectF expected;
    };
    // Traced: a menu below a 30 px anchor at y 100 starts 4 px lower, at 134; right edges align at
    // 600 − 220 = 380; above it is 500 − 4 − 200 = 296; in a 300 px window neither side fits, so
    // the top is 300 − 8 − 200 = 92; a left-aligned menu at 700 would pass 800 − 8, so it moves to
    // 792 − 220 = 572; 732 px of rows in 500 px shrink to 500 − 2 × 8 = 484 from top 8; a 10 px
    // window leaves height 0.
    const Case cases[] = {
        {"below, right edges",
         {800, 600},
         {500, 100, 100, 30},
         220,
         200,
         true,
         {380, 134, 220, 200}},
        {"below, left edges",
         {800, 600},
         {500, 100, 100, 30},
         220,
         200,
         false,
         {500, 134, 220, 200}},
        {"above near the bottom",
         {800, 600},
         {500, 500, 100, 30},
         220,
         200,
         true,
         {380, 296, 220, 200}},
        {"no room above either: lowest top keeping 8 px",
         {800, 300},
         {500, 100, 100, 30},
         220,
         200,
         true,
         {380, 92, 220, 200}},
        {"near the right edge, left aligned",
         {800, 600},
         {700, 100, 90, 30},
         220,
         100,
         false,
         {572, 134, 220, 100}},
        {"wider than the window",
         {200, 600},
         {10, 100, 50, 30},
         300,
         100,
         false,
         {8, 134, 300, 100}},
        {"twenty 36 px rows in 500 px",
         {800, 500},
         {500, 40, 100, 30},
         280,
         20 * 36 + 12,
         true,
         {320, 8, 280, 484}},
        {"tiny window", {100, 10}, {0, 0, 10, 10}, 50, 100, false, {8, 8, 50, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(anchoredDropdownGeometry(c.window, c.anchor, c.width, c.height, c.alignEnd),
                  c.expected)
            << c.name;
    }
}

class AnchoredDropdownMenuTest : public ::testing::Test
{
public:
    // The window is shown and exposed before any test opens a menu, so placement and focus act on
    // a visible window.
    AnchoredDropdownMenuTest()
    {
        m_window.resize(600, 500);
        m_anchor = new QPushButton(QStringLiteral("Project"), &m_window);
        m_anchor->setGeometry(400, 40, 120, 30);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    // Entries "entry-0", "entry-1", ... with the values 0, 10, ...; those in `disabled` are
    // passed disabled.
    QFuture<std::optional<int>> open(int count, std::optional<int> initial = {},
                                     AnchoredDropdownOptions options = {},
                                     const QList<int>& disabled = {})
    {
        std::vector<AnchoredDropdownMenuEntry<int>> entries;
        for (int index = 0; index < count; ++index)
            entries.push_back({index * 10, QStringLiteral("Project %1").arg(index),
                               QStringLiteral("entry-%1").arg(index), !disabled.contains(index)});
        // The key becomes the surface's object name, which surface() searches for.
        options.menuKey = QStringLiteral("workspaceProjectMenu");
        auto future = showAnchoredDropdownMenu<int>(QRectF(m_anchor->geometry()),
                                                    QStringLiteral("Project menu"), &m_window,
                                                    std::move(entries), options, initial);
        // Pending events are processed so the surface exists and focus is set before the caller
        // checks them.
        test::drainEvents();
        return future;
    }

    QWidget* surface()
    {
        // Null once the menu has closed and its widgets are deleted, which the tests use to see it
        // gone.
        return m_window.findChild<QWidget*>(QStringLiteral("workspaceProjectMenu"));
    }
    QWidget* focused() { return QApplication::focusWidget(); }
    QWidget* row(int index)
    {
        return m_window.findChild<QWidget*>(QStringLiteral("entry-%1").arg(index));
    }

    QWidget m_window;
    QPushButton* m_anchor = nullptr;
};

TEST_F(AnchoredDropdownMenuTest, KeyboardChoosesTheFocusedEntry)
{
    auto result = open(3, 10);
    ASSERT_TRUE(surface());
    // Right edge of the button is 520, so x = 520 − 220 = 300; y = 40 + 30 + 4 = 74; three 36 px
    // rows plus 12 px of padding.
    EXPECT_EQ(surface()->geometry(), QRect(300, 74, 220, 3 * 36 + 12));
    // The initial value 10 belongs to entry-1, so that row takes focus.
    EXPECT_EQ(focused()->objectName(), "entry-1");
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down); // stays on the last row
    EXPECT_EQ(focused()->objectName(), "entry-2");
    QTest::keyClick(focused(), Qt::Key_Up);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(test::awaitResult(result), std::optional<int>(10));
    test::drainEvents();
    EXPECT_FALSE(surface());
}

TEST_F(AnchoredDropdownMenuTest, LabelsShowAnAmpersandAsWrittenWithoutAMnemonic)
{
    std::vector<AnchoredDropdownMenuEntry<int>> entries{
        {1, QStringLiteral("R&D notes"), QStringLiteral("entry-0")}};
    auto result =
        showAnchoredDropdownMenu<int>(QRectF(m_anchor->geometry()), QStringLiteral("Project menu"),
                                      &m_window, std::move(entries));
    test::drainEvents();
    auto* button = qobject_cast<QPushButton*>(row(0));
    ASSERT_TRUE(button);
    // The accessible name below must still hold the label with its ampersand.
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty()) << "Alt+D would choose it";
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("R&D notes"));
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(test::awaitResult(result), std::nullopt);
}

TEST_F(AnchoredDropdownMenuTest, DismissalsReturnNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(AnchoredDropdownMenuTest&)> act;
    };
    const Case cases[] = {
        {"escape",
         [](auto& t) {
             QTest::keyClick(t.focused(), Qt::Key_Escape);
         }},
        {"dismiss shortcut",
         [](auto& t) {
             QTest::keyClick(t.focused(), Qt::Key_P, Qt::ControlModifier);
         }},
        {"click outside",
         [](auto& t) {
             // (20, 450) is far from the surface, which spans x 300–520 and y 74–194.
             QTest::mouseClick(t.surface()->parentWidget(), Qt::LeftButton, {}, QPoint(20, 450));
         }},
    };
    for (const Case& c : cases) {
        AnchoredDropdownOptions options;
        // Ctrl+P is registered here so the shortcut case closes the menu.
        options.dismissShortcutActivators = {QKeyCombination(Qt::ControlModifier, Qt::Key_P),
                                             QKeyCombination(Qt::MetaModifier, Qt::Key_P)};
        auto result = open(3, 999, options);
        EXPECT_EQ(focused()->objectName(), "entry-0") << c.name; // no match: the first entry
        c.act(*this);
        EXPECT_EQ(test::awaitResult(result), std::nullopt) << c.name;
        test::drainEvents();
    }
}

TEST_F(AnchoredDropdownMenuTest, AClickOnTheSurfacePaddingKeepsItOpen)
{
    auto result = open(3);
    // (2, 2) lies in the padding above the first row, which starts 6 px down.
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(2, 2));
    test::drainEvents();
    EXPECT_FALSE(result.isFinished());
    QTest::mouseClick(m_window.findChild<QWidget*>(QStringLiteral("entry-2")), Qt::LeftButton);
    EXPECT_EQ(test::awaitResult(result), std::optional<int>(20));
}

TEST_F(AnchoredDropdownMenuTest, DisabledEntriesAreShownDisabledAndCannotBeChosen)
{
    // Rows 1 and 2 are disabled; the initial value names row 1.
    auto result = open(5, 10, {}, {1, 2});
    EXPECT_FALSE(row(1)->isEnabled());
    EXPECT_FALSE(row(2)->isEnabled());
    EXPECT_TRUE(row(3)->isEnabled());
    EXPECT_EQ(focused()->objectName(), "entry-0") << "focus falls to the first enabled entry";

    QTest::mouseClick(row(1), Qt::LeftButton);
    test::drainEvents();
    EXPECT_FALSE(result.isFinished()) << "a click on a disabled entry chooses nothing";

    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focused()->objectName(), "entry-3") << "Down passes over the disabled entries";
    QTest::keyClick(focused(), Qt::Key_Up);
    EXPECT_EQ(focused()->objectName(), "entry-0");
    QTest::keyClick(focused(), Qt::Key_Up); // nothing enabled above: stays
    EXPECT_EQ(focused()->objectName(), "entry-0");
    // Down from entry-0 lands on entry-3 again, and Space chooses it like Return, giving 3 × 10 =
    // 30.
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(test::awaitResult(result), std::optional<int>(30));
}

TEST_F(AnchoredDropdownMenuTest, TheSelectedEntryShowsACheckMarkAfterItsLabel)
{
    // The second entry passes two more true flags; the test reads it back as the checked row.
    std::vector<AnchoredDropdownMenuEntry<int>> entries{
        {1, QStringLiteral("One"), QStringLiteral("entry-0")},
        {2, QStringLiteral("Two"), QStringLiteral("entry-1"), true, true},
    };
    AnchoredDropdownOptions options;
    options.checkMarkColor = QColor(0x12, 0x34, 0x56);
    auto result =
        showAnchoredDropdownMenu<int>(QRectF(m_anchor->geometry()), QStringLiteral("Menu"),
                                      &m_window, std::move(entries), options, 2);
    test::drainEvents();
    EXPECT_FALSE(row(0)->property("checked").toBool());
    EXPECT_TRUE(row(0)->findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(row(1)->property("checked").toBool()) << "read out as checked";
    const QList<QWidget*> marks = row(1)->findChildren<QWidget*>();
    ASSERT_EQ(marks.size(), 1);
    // The mark is 16 px square, 12 px in from the 220 px row's right edge and centred in the 36 px
    // row: x 192, y 10.
    EXPECT_EQ(marks[0]->geometry(), QRect(220 - 12 - 16, (36 - 16) / 2, 16, 16));
    const QImage painted = marks[0]->grab().toImage();
    // At least one painted pixel must match the given colour exactly.
    bool inCheckColour = false;
    for (int y = 0; y < painted.height() && !inCheckColour; ++y) {
        for (int x = 0; x < painted.width() && !inCheckColour; ++x)
            inCheckColour = painted.pixelColor(x, y).rgb() == options.checkMarkColor.rgb();
    }
    EXPECT_TRUE(inCheckColour);

    // Choosing the checked entry still gives its value.
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(test::awaitResult(result), std::optional<int>(2));
}

TEST_F(AnchoredDropdownMenuTest, AMenuWithNothingEnabledStillClosesByKey)
{
    struct Case
    {
        const char* name;
        int count;
        QList<int> disabled;
    };
    const Case cases[] = {
        {"every entry disabled", 2, {0, 1}},
        {"no entries", 0, {}},
    };
    for (const Case& c : cases) {
        auto result = open(c.count, {}, {}, c.disabled);
        // Focus still lands on some widget, though not an enabled entry, so keys have somewhere to
        // go.
        ASSERT_TRUE(focused()) << c.name;
        EXPECT_FALSE(focused()->isEnabled() && focused()->objectName().startsWith(u"entry-"))
            << c.name;
        // Return finds no entry to choose, so the future stays pending until Escape.
        QTest::keyClick(focused(), Qt::Key_Return);
        test::drainEvents();
        EXPECT_FALSE(result.isFinished()) << c.name;
        QTest::keyClick(focused(), Qt::Key_Escape);
        EXPECT_EQ(test::awaitResult(result), std::nullopt) << c.name;
        test::drainEvents();
    }
}

TEST_F(AnchoredDropdownMenuTest, UnderTheAppStyleRowsKeepTheItemHeightAndFitWithoutScrolling)
{
    // The application's button style brings a minimum height of its own.
    applyAppTheme(*qApp, AppThemeCatalog::of(AppThemeId::neon).theme);
    AnchoredDropdownOptions options;
    options.itemHeight = 40;
    auto result = open(3, {}, options);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(row(index)->geometry(), QRect(0, 6 + 40 * index, 220, 40)) << index;
    // A scroll maximum of 0 shows all three rows fit without scrolling.
    EXPECT_EQ(surface()->findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(focused(), Qt::Key_Escape);
    test::awaitResult(result);
    // The theme was applied to the whole application, so its style sheet and palette are reset for
    // the tests that follow.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
}

TEST_F(AnchoredDropdownMenuTest, LongMenusScrollTheFocusedRowToTheMiddle)
{
    auto result = open(20);
    // Twenty 36 px rows plus padding would need 732 px, so the surface is capped at 500 − 2 × 8 =
    // 484.
    EXPECT_EQ(surface()->height(), 484);
    auto* scroll = surface()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    for (int step = 0; step < 10; ++step)
        QTest::keyClick(focused(), Qt::Key_Down);
    test::drainEvents();
    EXPECT_EQ(focused()->objectName(), "entry-10");
    // The row's place in the viewport is its position in the scrolled content minus the scroll
    // offset.
    const QRect row = focused()->geometry().translated(0, -scroll->verticalScrollBar()->value());
    EXPECT_NEAR(row.center().y(), scroll->viewport()->height() / 2, 2);
    QTest::keyClick(focused(), Qt::Key_Escape);
    test::awaitResult(result);
}

} // namespace
} // namespace vellora
