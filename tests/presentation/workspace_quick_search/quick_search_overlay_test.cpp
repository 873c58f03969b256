/*
 * Tests the floating quick-search bar against a real WorkspaceQuickSearchService and a manual
 * clock. The fixture builds a themed area holding the bar and a second line edit, fills the
 * service's sidebar with card titles, then opens the search through the service and focuses the
 * field. Each test drives the bar by keys and clicks, or drives the service directly, and checks
 * the counter chip, the buttons, the field and the geometry. Closing goes through a callback that
 * counts its runs and closes the service, so the bar's visibility follows the service. A last test
 * draws the bar in every catalog theme and checks that no text is cut.
 */
#include "presentation/screens/workspace_quick_search/quick_search_overlay.h"

#include "application/services/workspace_quick_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "presentation/screens/workspace_quick_search/quick_search_chip.h"
#include "presentation/screens/workspace_search/desktop_sidebar_control_shell.h"
#include "presentation/screens/workspace_search/search_mode_buttons.h"
#include "presentation/screens/workspace_search/search_toolbar_button.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"

#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Returns the catalog entry's theme by reference, so the palette and the overlay both read the
// same theme data.
const AppThemeData& themeOf(AppThemeId id)
{
    return AppThemeCatalog::of(id).theme;
}

// The bar over a plain themed area in a shown, active window, on a real find service whose
// sidebar shows the given card titles. Closing goes through the service, as on the screen.
class QuickSearchOverlayTest : public ::testing::Test
{
protected:
    // Every fixture test starts in the vibing theme. Only the look test below walks through the
    // other themes.
    void SetUp() override { makeArea(themeOf(AppThemeId::vibing)); }

    // Builds the area, the second field and the bar, then waits until the area is the active
    // window, because the focus and key tests need a window that takes focus. An ASSERT inside
    // this void helper only leaves the helper, not the test.
    void makeArea(const AppThemeData& theme)
    {
        area = std::make_unique<QWidget>();
        QPalette palette = area->palette();
        // Fills the area with the theme's base surface, so the bar is seen over the colour it is
        // drawn against.
        palette.setColor(QPalette::Window, QColor::fromRgba(appBaseSurfaceColor(theme)));
        area->setPalette(palette);
        area->setAutoFillBackground(true);
        // A second focus target at y 400, well below the bar's band at the top right. Tests use it
        // to take focus away from the search field.
        other = new QLineEdit(area.get());
        other->setGeometry(20, 400, 200, 30);
        // The close callback counts its runs in closeRuns and then closes the service, and closing
        // the service is what hides the bar.
        overlay = new QuickSearchOverlay(
            service, clock,
            [this] {
                ++closeRuns;
                service.close();
            },
            theme, area.get());
        // At 900 px wide, the 12 px margin puts the bar's right edge at 888.
        area->resize(900, 600);
        area->show();
        area->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    }

    // Replaces the sidebar scope with one card per title, with ids "c0", "c1" and so on. Queries
    // are matched against these titles.
    void showCards(const QStringList& titles)
    {
        WorkspaceQuickSearchSidebarScope scope;
        for (qsizetype i = 0; i < titles.size(); ++i)
            scope.cards.append({u"c%1"_s.arg(i), titles[i], QString()});
        // Sends the new scope to the service; this is the only place the fixture changes what the
        // queries can match.
        service.updateSidebarScope(scope);
    }

    // Sets the query before opening, then focuses the field and drains events, so the counter and
    // the layout are current before anything is checked.
    void openOn(const QString& query)
    {
        service.queryController().setText(query);
        service.open();
        overlay->focusField();
        test::drainEvents();
    }

    // Reads the chip's full look text. shownText() is what is actually drawn, and it could be
    // shortened.
    QString counter() const { return overlay->counter().look().text; }
    QLineEdit& field() const { return *overlay->field(); }
    SearchModeButtons& modes() const { return overlay->modeButtons(); }

    WorkspaceQuickSearchService service;
    test::ManualClock clock;
    std::unique_ptr<QWidget> area;
    QuickSearchOverlay* overlay = nullptr;
    QLineEdit* other = nullptr;
    int closeRuns = 0;
};

// The bar is hidden until the service opens. It then sits 12 px from the top and the right, and
// its field shell is 360 px wide.
TEST_F(QuickSearchOverlayTest, ShowsOnlyWhileTheServiceIsVisibleAtTheTopRight)
{
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->objectName(), u"workspaceQuickSearchOverlay"_s);
    EXPECT_EQ(field().objectName(), u"workspaceQuickSearchField"_s);
    EXPECT_EQ(field().placeholderText(), u"Quick search"_s);

    openOn(QString());
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->y(), 12);
    // geometry().right() is inclusive, so adding 1 gives the outer edge: 887 + 1 = 888 = 900 - 12.
    EXPECT_EQ(overlay->geometry().right() + 1, 900 - 12);
    EXPECT_EQ(overlay->fieldShell().width(), 360);
    // The close button's bottom-right corner, mapped into the area, must fall inside the bar;
    // otherwise the last row would be clipped.
    EXPECT_TRUE(overlay->geometry().contains(
        overlay->closeButton().mapTo(area.get(), overlay->closeButton().rect().bottomRight())))
        << "the rows fit in the panel";

    service.close();
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(QuickSearchOverlayTest, FollowsTheWidthOfTheAreaItFloatsOver)
{
    openOn(u"x"_s);
    struct Case
    {
        int areaWidth;
        int fieldWidth;
    };
    // The shell stays 360 px wide at 900 but narrows with the area: 352 at 400, 252 at 300, and
    // 180 at 220. The right margin holds at 12 px in every case.
    for (const Case& c : {Case{900, 360}, Case{400, 352}, Case{300, 252}, Case{220, 180}}) {
        area->resize(c.areaWidth, 600);
        test::drainEvents();
        SCOPED_TRACE(c.areaWidth);
        EXPECT_EQ(overlay->fieldShell().width(), c.fieldWidth);
        EXPECT_EQ(overlay->geometry().right() + 1, c.areaWidth - 12);
        // The bar is never wider than the area minus both 12 px margins, so it also leaves room on
        // the left.
        EXPECT_LE(overlay->width(), c.areaWidth - 24);
        EXPECT_EQ(overlay->y(), 12);
    }
}

TEST_F(QuickSearchOverlayTest, TheCounterSaysWhereTheActiveMatchIs)
{
    struct Case
    {
        const char* name;
        QString query;
        bool regex;
        int steps;
        QString counter;
        bool isError;
    };
    // Matches are counted per occurrence, not per card: "alpha" occurs 1 + 1 + 2 + 1 = 5 times
    // over the five titles, and one next step from the first match gives "2 of 5". A query of
    // spaces counts as empty. "(alp" has an unclosed group, so it fails only as a regex.
    const QList<Case> cases{
        {"empty", QString(), false, 0, u"Type to search"_s, false},
        {"spaces", u"   "_s, false, 0, u"Type to search"_s, false},
        {"noMatch", u"zebra"_s, false, 0, u"No matches"_s, false},
        {"second", u"alpha"_s, false, 1, u"2 of 5"_s, false},
        {"badPattern", u"(alp"_s, true, 0, u"Invalid regular expression"_s, true},
    };
    showCards({u"alpha one"_s, u"alpha two"_s, u"alpha alpha"_s, u"beta alpha"_s, u"gamma"_s});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty query, so an active match or a query left by the previous
        // case does not carry over.
        service.restoreState(QString(), {}, false, 0);
        openOn(u"a"_s); // the modes toggle only with a query
        if (c.regex)
            service.toggleRegexMode();
        // The query is set after the mode toggle, so "(alp" is parsed as a regex.
        service.queryController().setText(c.query);
        for (int i = 0; i < c.steps; ++i)
            service.nextMatch();
        EXPECT_EQ(counter(), c.counter);
        EXPECT_EQ(overlay->counter().accessibleName(), c.counter);
        // The invalid-pattern case expects the error chip colours. Every other case expects the
        // normal counter colours.
        const QuickSearchChipColors& colors =
            c.isError ? overlay->palette().errorCounterChip : overlay->palette().counterChip;
        EXPECT_EQ(overlay->counter().look().fill, colors.fill);
        EXPECT_EQ(overlay->counter().look().foreground, colors.foreground);
        // The drawn text must equal the full text, so even "Invalid regular expression" fits
        // without being shortened.
        EXPECT_EQ(overlay->counter().shownText(), c.counter) << "the counter is not cut";
    }
}

TEST_F(QuickSearchOverlayTest, TheArrowsMoveOnlyFromTwoMatches)
{
    struct Case
    {
        QStringList cards;
        bool enabled;
    };
    // The query "hit" finds 0 matches in "none", 1 in "one hit" and 2 in the last case. Only 2 or
    // more enable the arrows, while the close button is always enabled.
    for (const Case& c : {Case{{u"none"_s}, false}, Case{{u"one hit"_s}, false},
                          Case{{u"hit"_s, u"hit"_s}, true}}) {
        SCOPED_TRACE(c.cards.join(u'|').toStdString());
        showCards(c.cards);
        openOn(u"hit"_s);
        EXPECT_EQ(overlay->previousButton().isEnabled(), c.enabled);
        EXPECT_EQ(overlay->nextButton().isEnabled(), c.enabled);
        EXPECT_TRUE(overlay->closeButton().isEnabled());
    }

    // The loop leaves the two-card case open at "1 of 2". Next goes to 2, then wraps to 1, and
    // previous wraps back to 2.
    QTest::mouseClick(&overlay->nextButton(), Qt::LeftButton);
    EXPECT_EQ(counter(), u"2 of 2"_s);
    QTest::mouseClick(&overlay->nextButton(), Qt::LeftButton);
    EXPECT_EQ(counter(), u"1 of 2"_s) << "next wraps around";
    QTest::mouseClick(&overlay->previousButton(), Qt::LeftButton);
    EXPECT_EQ(counter(), u"2 of 2"_s);
}

TEST_F(QuickSearchOverlayTest, EnterMovesToTheNextMatchAndShiftEnterBack)
{
    showCards({u"cat"_s, u"cat"_s, u"cat"_s});
    openOn(u"cat"_s);
    // previousMatch from the first match wraps to the last, so the first Enter below shows the
    // forward wrap from 3 to 1.
    service.previousMatch();
    ASSERT_EQ(counter(), u"3 of 3"_s);

    QTest::keyClick(&field(), Qt::Key_Return);
    EXPECT_EQ(counter(), u"1 of 3"_s);
    QTest::keyClick(&field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(counter(), u"3 of 3"_s);
    // Keypad Enter acts like Return, with Shift again reversing the direction.
    QTest::keyClick(&field(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(counter(), u"1 of 3"_s);
    QTest::keyClick(&field(), Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(counter(), u"3 of 3"_s);

    // A held key acts on its press only.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    // The fifth QKeyEvent argument marks the press as an auto-repeat. Neither the counter nor the
    // field text change, so the repeat is neither a step nor typed input.
    QApplication::sendEvent(&field(), &repeat);
    QTest::keyRelease(&field(), Qt::Key_Return);
    EXPECT_EQ(counter(), u"3 of 3"_s);
    EXPECT_EQ(field().text(), u"cat"_s);
}

// With one match, Enter wraps onto the same match, so the counter stays "1 of 1" and a current
// match remains.
TEST_F(QuickSearchOverlayTest, EnterWithOneMatchKeepsIt)
{
    showCards({u"lonely"_s});
    openOn(u"lonely"_s);
    QTest::keyClick(&field(), Qt::Key_Return);
    EXPECT_EQ(counter(), u"1 of 1"_s);
    EXPECT_TRUE(service.currentMatch().has_value());
}

// Escape runs the close callback once and hides the bar, but the query stays in the service's
// controller.
TEST_F(QuickSearchOverlayTest, EscapeAndTheCloseButtonCloseButKeepTheSearch)
{
    showCards({u"dog"_s, u"dog"_s});
    openOn(u"dog"_s);
    service.nextMatch();

    QTest::keyClick(&field(), Qt::Key_Escape);
    EXPECT_EQ(closeRuns, 1);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(service.queryController().text(), u"dog"_s);

    // Reopening with the kept query shows the same active match, "2 of 2", not the first one.
    openOn(service.queryController().text());
    EXPECT_EQ(counter(), u"2 of 2"_s) << "the active match is kept";
    QTest::mouseClick(&overlay->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closeRuns, 2);
    EXPECT_FALSE(overlay->isVisible());
}

// The window has an Escape shortcut of its own. Escape in the field must close the search without
// triggering that shortcut.
TEST_F(QuickSearchOverlayTest, EscapeInTheFieldComesBeforeTheWindowsShortcut)
{
    int shortcutRuns = 0;
    auto* action = new QAction(area.get());
    action->setShortcut(Qt::Key_Escape);
    area->addAction(action);
    QObject::connect(action, &QAction::triggered, area.get(), [&] { ++shortcutRuns; });
    openOn(u"x"_s);

    QTest::keyClick(&field(), Qt::Key_Escape);
    EXPECT_EQ(closeRuns, 1);
    EXPECT_EQ(shortcutRuns, 0);
}

TEST_F(QuickSearchOverlayTest, FocusingTheFieldSelectsTheWholeQuery)
{
    showCards({u"abc"_s});
    openOn(u"abc"_s);
    // Moves focus away first, so focusField() has to take focus back and select the text.
    other->setFocus();
    test::drainEvents();
    ASSERT_FALSE(overlay->fieldHasFocus());
    EXPECT_FALSE(overlay->fieldShell().isFocused());

    overlay->focusField();
    test::drainEvents();
    EXPECT_TRUE(overlay->fieldHasFocus());
    EXPECT_EQ(field().selectedText(), u"abc"_s);
    EXPECT_TRUE(overlay->fieldShell().isFocused()) << "the frame shows the focus";

    // Typing replaces the selected "abc" with "x", which matches no card.
    QTest::keyClicks(&field(), u"x"_s);
    EXPECT_EQ(service.queryController().text(), u"x"_s) << "typing replaces the query";
    EXPECT_EQ(counter(), u"No matches"_s);
}

// Turning on regex mode turns whole word off and disables its button, so a later click on that
// button changes nothing. Case sensitivity stays independent of both.
TEST_F(QuickSearchOverlayTest, WholeWordIsOffAndDisabledInRegexMode)
{
    showCards({u"cat"_s});
    openOn(u"cat"_s);
    QTest::mouseClick(modes().wholeWordButton(), Qt::LeftButton);
    ASSERT_TRUE(service.isWholeWord());
    EXPECT_TRUE(modes().wholeWordButton()->isSelected());

    QTest::mouseClick(modes().regexButton(), Qt::LeftButton);
    EXPECT_TRUE(service.isRegexMode());
    EXPECT_TRUE(modes().regexButton()->isSelected());
    EXPECT_FALSE(service.isWholeWord());
    EXPECT_FALSE(modes().wholeWordButton()->isSelected());
    EXPECT_FALSE(modes().wholeWordButton()->isEnabled());
    QTest::mouseClick(modes().wholeWordButton(), Qt::LeftButton);
    EXPECT_FALSE(service.isWholeWord());

    QTest::mouseClick(modes().caseSensitiveButton(), Qt::LeftButton);
    EXPECT_TRUE(service.isCaseSensitive());
    EXPECT_TRUE(modes().caseSensitiveButton()->isSelected());
}

TEST_F(QuickSearchOverlayTest, WithoutAQueryClearIsDisabledAndTheModesStayOff)
{
    // With an empty query, the mode buttons are visible but clicks on them leave every mode off.
    openOn(QString());
    EXPECT_FALSE(modes().clearButton()->isEnabled());
    for (SearchToolbarButton* button :
         {modes().caseSensitiveButton(), modes().wholeWordButton(), modes().regexButton()}) {
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_FALSE(service.isCaseSensitive());
    EXPECT_FALSE(service.isWholeWord());
    EXPECT_FALSE(service.isRegexMode());
    EXPECT_FALSE(modes().caseSensitiveButton()->isSelected());

    // Typing "ab" enables clear. Clear empties both the service query and the field, returns the
    // counter to its prompt and disables itself again.
    QTest::keyClicks(&field(), u"ab"_s);
    ASSERT_TRUE(modes().clearButton()->isEnabled());
    QTest::mouseClick(modes().clearButton(), Qt::LeftButton);
    EXPECT_EQ(service.queryController().text(), QString());
    EXPECT_EQ(field().text(), QString());
    EXPECT_EQ(counter(), u"Type to search"_s);
    EXPECT_FALSE(modes().clearButton()->isEnabled());
}

TEST_F(QuickSearchOverlayTest, EveryButtonIsNamedByItsTooltip)
{
    for (const SearchToolbarButton* button :
         {&overlay->previousButton(), &overlay->nextButton(), &overlay->closeButton(),
          modes().clearButton(), modes().caseSensitiveButton(), modes().wholeWordButton(),
          modes().regexButton()}) {
        // Each button needs a tooltip, and its accessible name must equal that tooltip.
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_EQ(button->accessibleName(), button->toolTip());
    }
    EXPECT_EQ(overlay->previousButton().toolTip(), u"Previous quick search match"_s);
    EXPECT_EQ(overlay->nextButton().toolTip(), u"Next quick search match"_s);
    EXPECT_EQ(overlay->closeButton().toolTip(), u"Close quick search"_s);
    // These icon names must resolve through app_icon::codePoint, or the buttons would have nothing
    // to draw.
    for (const char* icon : {"arrow_upward", "arrow_downward", "close", "search"})
        EXPECT_TRUE(app_icon::codePoint(QString::fromLatin1(icon)).has_value()) << icon;
}

// Drawn over its own theme's surface, the bar keeps every text whole in every theme. With
// VELLORA_QUICK_SEARCH_GRAB_DIR set the grabs are written there as PNG files to look at.
TEST(QuickSearchOverlayLookTest, DarkAndLightBarsShowTheirTextsWhole)
{
    // Each theme gets its own service, clock and area, so nothing carries over between themes.
    for (const VelloraThemeDefinition* definition : AppThemeCatalog::all()) {
        const AppThemeId id = definition->id;
        SCOPED_TRACE(definition->name.toStdString());
        WorkspaceQuickSearchService service;
        test::ManualClock clock;
        // One card, "(pattern) text". The regex query "(pat" is invalid, so the counter shows its
        // longest text, and it must fit whole at 720 px wide.
        service.updateSidebarScope({{{u"c1"_s, u"(pattern) text"_s, QString()}}, {}});
        service.queryController().setText(u"(pat"_s);
        service.open();
        service.toggleRegexMode();
        QWidget area;
        QPalette palette = area.palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(appBaseSurfaceColor(themeOf(id))));
        area.setPalette(palette);
        area.setAutoFillBackground(true);
        // The overlay is declared after area, so it is destroyed first and removes itself from its
        // parent before the parent is destroyed.
        QuickSearchOverlay overlay(
            service, clock, [&] { service.close(); }, themeOf(id), &area);
        area.resize(720, 200);
        area.show();
        test::drainEvents();
        EXPECT_EQ(overlay.counter().shownText(), u"Invalid regular expression"_s);
        const QImage image = area.grab().toImage();
        if (const QString dir = qEnvironmentVariable("VELLORA_QUICK_SEARCH_GRAB_DIR");
            !dir.isEmpty())
            image.save(QDir(dir).filePath(toStorageName(id) + u".png"_s));

        // Turning regex off makes "pat" a plain query, with one match in the card, checked at only
        // 300 px wide.
        service.toggleRegexMode();
        service.queryController().setText(u"pat"_s);
        area.resize(300, 200);
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        overlay.focusField();
        // Advancing by the shell's animation length lets the focus animation end before the narrow
        // grab is taken.
        clock.advance(DesktopSidebarControlShell::animationMs);
        test::drainEvents();
        if (const QString dir = qEnvironmentVariable("VELLORA_QUICK_SEARCH_GRAB_DIR");
            !dir.isEmpty())
            area.grab().save(QDir(dir).filePath(toStorageName(id) + u"-narrow.png"_s));
        EXPECT_EQ(overlay.counter().shownText(), u"1 of 1"_s);
        // Even at 300 px wide, the bar's bottom stays inside the 200 px tall area.
        EXPECT_LE(overlay.geometry().bottom(), area.height());
    }
}

} // namespace
} // namespace vellora
