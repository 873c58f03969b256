/*
 * Tests the toast pieces: AppToastController holds one current entry, times it on a ManualClock
 * and emits changed when an entry appears or is cleared with notification. The layout helpers give
 * the card's height limit and its wrapped lines. AppToastHost is a mouse-transparent overlay
 * covering its window; it builds an AppToastCard for the current entry and restyles it on
 * setTheme. Host tests jump the card's slide-in animation to 220 ms so geometry and pixels are
 * read at rest, then grab widgets to check colours, stacking and the shadow.
 */
#include "app/app_toast_controller.h"
#include "app/app_toast_host.h"
#include "presentation/theme/app_theme_catalog.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class AppToastControllerTest : public testing::Test
{
protected:
    // Declaration order matters: the controller holds the clock, and the spy needs the controller
    // to exist first.
    test::ManualClock clock;
    AppToastController controller{clock};
    QSignalSpy changes{&controller, &AppToastController::changed};
};

TEST_F(AppToastControllerTest, ShowsATrimmedMessageAndClearsItAfterFiveSeconds)
{
    // Leading and trailing whitespace, including the newline, is trimmed from the message.
    controller.show(QStringLiteral("  Copied \n"), AppToastController::defaultDurationMs,
                    AppToastTone::success);
    ASSERT_TRUE(controller.current());
    EXPECT_EQ(controller.current()->message, u"Copied");
    EXPECT_EQ(controller.current()->tone, AppToastTone::success);
    // At 4999 ms the toast remains; one more millisecond clears it, so the default duration ends
    // at exactly 5000 ms.
    clock.advance(4999);
    EXPECT_TRUE(controller.current());
    clock.advance(1);
    EXPECT_FALSE(controller.current());
    // Two changes: one for showing, one for the expiry.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AppToastControllerTest, BlankMessageKeepsTheCurrentToast)
{
    controller.show(QStringLiteral("Saved"));
    // A whitespace-only message is ignored completely: no replacement and no signal.
    controller.show(QStringLiteral(" \t\n "));
    EXPECT_EQ(controller.current()->message, u"Saved");
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(AppToastControllerTest, SameMessageTwiceGetsConsecutiveIdsAndRestartsTheTime)
{
    controller.show(QStringLiteral("Copied"));
    const int firstId = controller.current()->id;
    // The second show at 3000 ms restarts the timer: at 6000 ms it is still shown, at 8000 ms
    // (5000 after the repeat) it is gone, whereas an unrestarted timer would have ended at 5000
    // ms.
    clock.advance(3000);
    controller.show(QStringLiteral("Copied"));
    EXPECT_EQ(controller.current()->id, firstId + 1);
    clock.advance(3000);
    EXPECT_TRUE(controller.current());
    clock.advance(2000);
    EXPECT_FALSE(controller.current());
}

TEST_F(AppToastControllerTest, ReplacedLongToastDoesNotOutliveItsReplacement)
{
    // A 60000 ms toast is replaced after 2000 ms; the replacement ends at 7000 ms, and zero active
    // timers shows the long toast's timer was cancelled rather than left to fire.
    controller.show(QStringLiteral("Checking for updates..."), 60'000);
    clock.advance(2000);
    controller.show(QStringLiteral("Up to date"));
    clock.advance(5000);
    EXPECT_FALSE(controller.current());
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(AppToastControllerTest, ClearWithoutNotifyRemovesTheEntrySilently)
{
    controller.show(QStringLiteral("Saved"));
    // clear(false) drops the entry without emitting; the later clear() finds nothing to remove and
    // emits nothing either, so the count stays at 1.
    controller.clear(false);
    EXPECT_FALSE(controller.current());
    EXPECT_EQ(changes.count(), 1);
    controller.clear();
    EXPECT_EQ(changes.count(), 1);
}

TEST(AppToastLayoutTest, MaximumHeightFollowsTheWindow)
{
    // These pairs fit the window height minus 32, capped at 160 and floored at 0: 100 gives 68,
    // 192 gives 160, 900 stays 160, 32 and 10 give 0.
    const std::pair<int, int> cases[] = {{100, 68}, {191, 159}, {192, 160}, {900, 160},
                                         {33, 1},   {32, 0},    {10, 0}};
    for (const auto& [windowHeight, expected] : cases)
        EXPECT_EQ(appToastMaxHeight(windowHeight), expected) << windowHeight;
    EXPECT_EQ(appToastMaxHeight(300, 100, 40), 128);
}

TEST(AppToastLayoutTest, LongMessageIsCutToFourLinesWithAnEllipsis)
{
    QFont font = QApplication::font();
    font.setPixelSize(14);
    // Two hundred words at 14 px into 200 px need far more than four lines, so the text is cut and
    // its last line ends with the ellipsis character.
    const QString longMessage = QStringLiteral("word ").repeated(200);
    const QStringList lines = appToastTextLines(longMessage, font, 200);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));

    const QStringList shortLines = appToastTextLines(QStringLiteral("Saved"), font, 200);
    EXPECT_EQ(shortLines, QStringList{QStringLiteral("Saved")});
}

class AppToastHostTest : public testing::Test
{
protected:
    AppToastHostTest()
    {
        // The window is sized before the host is made; the host is the window's child, so the
        // window deletes it, and because window is declared after controller the host goes first
        // and can still clear the controller.
        window.resize(1000, 700);
        host = new AppToastHost(controller, AppThemeCatalog::of(AppThemeId::neon).theme, &window);
        window.show();
    }

    // The card of a new toast, slid fully in.
    AppToastCard* showSettled(const QString& message)
    {
        controller.show(message);
        AppToastCard* card = host->currentCard();
        // Jumps the card's first QVariantAnimation child to 220 ms, where revealProgress reaches
        // 1, so the card sits at its resting place.
        card->findChild<QVariantAnimation*>()->setCurrentTime(220);
        return card;
    }

    test::ManualClock clock;
    AppToastController controller{clock};
    QWidget window;
    AppToastHost* host = nullptr;
};

TEST_F(AppToastHostTest, DrawsOneCardAtTheBottomCentreAndLetsClicksThrough)
{
    EXPECT_EQ(host->currentCard(), nullptr);
    // While no toast is shown, the placeholder named appToastEmpty is what the host displays.
    EXPECT_TRUE(host->findChild<QWidget*>(QStringLiteral("appToastEmpty"))->isVisibleTo(host));

    controller.show(QStringLiteral("Prompt copied for Claude Code CLI"));
    AppToastCard* card = host->currentCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->objectName(), u"appToast");
    EXPECT_EQ(card->visibleLines(),
              QStringList{QStringLiteral("Prompt copied for Claude Code CLI")});
    EXPECT_LE(card->cardRect().width(), AppToastCard::maxWidth);
    // Where it rests once it has slid in.
    card->findChild<QVariantAnimation*>()->setCurrentTime(220);
    EXPECT_EQ(card->revealProgress(), 1.0);
    // Centred in the 1000 px window (x near 500); QRect::bottom is inclusive, hence the +1 when
    // checking the 16 px gap above the 700 px bottom edge.
    EXPECT_NEAR(card->cardGeometry().center().x(), 500, 1);
    EXPECT_EQ(card->cardGeometry().bottom() + 1, 700 - 16);
    // The host spans the whole window but lets mouse events pass to the widgets beneath it.
    EXPECT_TRUE(host->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(host->geometry(), window.rect());

    controller.show(QStringLiteral("Second"));
    // A new entry gets a new card rather than reusing the old one.
    EXPECT_NE(host->currentCard(), card);
    EXPECT_EQ(host->currentCard()->entry().message, u"Second");

    clock.advance(5000);
    EXPECT_EQ(host->currentCard(), nullptr);
}

TEST_F(AppToastHostTest, CardStaysWithinTheHeightLimitOfASmallWindow)
{
    // Resizing after the host exists checks that the limits follow the window's current size.
    window.resize(400, 100);
    controller.show(QStringLiteral("word ").repeated(300), 5000, AppToastTone::error);
    AppToastCard* card = host->currentCard();
    ASSERT_NE(card, nullptr);
    // 68 is appToastMaxHeight(100), and the width stays at least 32 px narrower than the 400 px
    // window.
    EXPECT_LE(card->cardRect().height(), 68);
    EXPECT_LE(card->cardRect().width(), 400 - 32);
    EXPECT_EQ(card->visibleLines().size(), 4);
}

TEST_F(AppToastHostTest, RemovedHostClearsTheToastWithoutNotifying)
{
    controller.show(QStringLiteral("Saved"));
    QSignalSpy changes(&controller, &AppToastController::changed);
    // Destroying the host clears the controller's entry silently, so no dangling toast outlives
    // its host.
    delete host;
    EXPECT_FALSE(controller.current());
    EXPECT_EQ(changes.count(), 0);
}

// The card's fill, near its right edge.
QRgb cardFill(const QImage& image, const AppToastCard& card)
{
    // right() is inclusive, so right() - 8 falls inside the card's fill at its vertical middle.
    const QRect cardRect = card.cardRect();
    return image.pixel(cardRect.right() - 8, cardRect.center().y());
}

// How many pixels of the picture lie within a few steps of `color` on every channel.
int pixelsNear(const QImage& image, quint32 color)
{
    // Only red, green and blue are compared, each within 6; alpha is ignored.
    const QColor wanted = QColor::fromRgba(color);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - wanted.red()) <= 6 &&
                std::abs(pixel.green() - wanted.green()) <= 6 &&
                std::abs(pixel.blue() - wanted.blue()) <= 6)
                ++count;
        }
    }
    return count;
}

TEST_F(AppToastHostTest, CardIsInTheSnackBarColoursAndBodyStyleOfTheTheme)
{
    // Neon is dark: the toast is its deep blue highlight with light blue text, not a light grey
    // inverse of the window. Prism keeps a dark toast on a light theme.
    const struct
    {
        AppThemeId theme;
        quint32 background;
        quint32 foreground;
    } cases[] = {
        {AppThemeId::neon, 0xFF1C2B44, 0xFFA8C3FF},
        {AppThemeId::prism, 0xFF313033, 0xFFF4EFF4},
    };
    AppToastCard* card = showSettled(QStringLiteral("Library exported to Documents"));
    for (const auto& c : cases) {
        SCOPED_TRACE(toStorageName(c.theme).toStdString());
        // Switching theme restyles the same card in place, as the next line checks.
        host->setTheme(AppThemeCatalog::of(c.theme).theme);
        ASSERT_EQ(host->currentCard(), card);
        const QImage image = card->grab().toImage();
        EXPECT_EQ(cardFill(image, *card), c.background);
        // More than ten matching pixels are needed to show text and icon are drawn in the
        // foreground colour.
        EXPECT_GT(pixelsNear(image, c.foreground), 10) << "text and icon in the foreground";
        EXPECT_EQ(card->font().pixelSize(), 13) << "body medium";
        EXPECT_EQ(card->font().weight(), QFont::Normal);
    }
    // A toast shown later starts in the theme of the moment.
    AppToastCard* next = showSettled(QStringLiteral("Copied"));
    const QImage image = next->grab().toImage();
    EXPECT_EQ(cardFill(image, *next), 0xFF313033u);
}

// The shell sits inside the program's window, whose sheets and docked panels are the window's
// own children: a toast must show over them, whether it came before or after them.
TEST(AppToastStackingTest, ToastsShowAboveTheSheetsOfTheWindowTheShellSitsIn)
{
    test::ManualClock clock;
    AppToastController controller{clock};
    QWidget window;
    window.resize(1000, 700);
    auto* shell = new QWidget;
    // The host is made on the shell before the shell joins the window, as when a window takes its
    // central widget.
    auto* host = new AppToastHost(controller, AppThemeCatalog::of(AppThemeId::neon).theme, shell);
    // As the program's window takes its central widget.
    shell->setParent(&window);
    shell->setGeometry(window.rect());
    window.show();
    // Each sheet is an opaque green child of the window raised to the top; posted events are
    // flushed so the stacking change applies before grabbing.
    const auto openSheet = [&window] {
        auto* sheet = new QWidget(&window);
        sheet->setGeometry(window.rect());
        sheet->setStyleSheet(u"background: #00ff00;"_s);
        sheet->setAttribute(Qt::WA_StyledBackground);
        sheet->show();
        sheet->raise();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // The pixel at the card's centre in the whole window matches the card's own render only if
    // nothing covers the card.
    const auto toastIsSeen = [&](AppToastCard& card) {
        const QPoint inWindow = card.mapTo(&window, card.cardRect().center());
        return window.grab().toImage().pixel(inWindow) ==
               card.grab().toImage().pixel(card.cardRect().center());
    };

    openSheet();
    controller.show(u"Version text copied."_s);
    AppToastCard* card = host->currentCard();
    ASSERT_NE(card, nullptr);
    card->findChild<QVariantAnimation*>()->setCurrentTime(220);
    EXPECT_TRUE(toastIsSeen(*card)) << "a toast shown over an open sheet";

    // This sheet opens after the toast and is raised above it, so the toast must come back above
    // it to pass.
    openSheet();
    EXPECT_TRUE(toastIsSeen(*card)) << "a sheet opened under a toast on screen";
    EXPECT_EQ(host->geometry(), window.rect());
    // Deleting the shell deletes its child host, which clears the controller.
    delete shell;
    EXPECT_FALSE(controller.current()) << "the toasts go with the shell";
}

TEST_F(AppToastHostTest, CardCastsThePanelShadowInTheThemeShadowColourBelowIt)
{
    // A white, filled window makes the faint shadow measurable against a known colour.
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    AppToastCard* card = showSettled(QStringLiteral("Saved"));
    const struct
    {
        const char* name;
        quint32 shadow;
        bool redKept;
    } cases[] = {{"black", 0xFF000000, false}, {"red", 0xFFFF0000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppThemeData theme = AppThemeCatalog::of(AppThemeId::neon).theme;
        // Only the shadow colour changes between cases, so any tint below the card comes from it.
        theme.colorScheme.shadow = c.shadow;
        host->setTheme(theme);
        const QImage image = window.grab().toImage();
        const QRect cardRect = card->cardGeometry();
        const QColor below = image.pixelColor(cardRect.center().x(), cardRect.bottom() + 6);
        // Faint: the panel shadow is 18/255 of its colour.
        EXPECT_LT(below.green(), 250);
        EXPECT_GT(below.green(), 200);
        EXPECT_EQ(below.blue(), below.green());
        EXPECT_EQ(below.red(), c.redKept ? 255 : below.green());
        // Cast downwards: nothing shows above the card.
        EXPECT_EQ(image.pixelColor(cardRect.center().x(), cardRect.top() - 4), QColor(Qt::white));
    }
}

TEST(AppToastCardTest, ThemeWithoutSnackBarColoursUsesTheInverseSurface)
{
    // A theme with only inverse-surface colours set and no snack bar colours; the card is built
    // directly, sized by fitInto and shown fully with setRevealProgress(1), bypassing the
    // animation.
    AppThemeData bare;
    bare.colorScheme.inverseSurface = 0xFF202020;
    bare.colorScheme.onInverseSurface = 0xFFF0F0F0;
    bare.textTheme = buildAppTextTheme(0xFF000000);
    AppToastCard card(AppToastEntry{0, QStringLiteral("Saved"), AppToastTone::info}, bare, nullptr);
    card.fitInto(400, 160);
    card.setRevealProgress(1);
    const QImage image = card.grab().toImage();
    EXPECT_EQ(cardFill(image, card), 0xFF202020u);
    EXPECT_GT(pixelsNear(image, 0xFFF0F0F0), 10);
}

} // namespace
} // namespace vellora
