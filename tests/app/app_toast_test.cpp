#include "app/app_toast_controller.h"
#include "app/app_toast_host.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellora {
namespace {

class AppToastControllerTest : public testing::Test
{
protected:
    test::ManualClock clock;
    AppToastController controller{clock};
    QSignalSpy changes{&controller, &AppToastController::changed};
};

TEST_F(AppToastControllerTest, ShowsATrimmedMessageAndClearsItAfterFiveSeconds)
{
    controller.show(QStringLiteral("  Copied \n"), AppToastController::defaultDurationMs,
                    AppToastTone::success);
    ASSERT_TRUE(controller.current());
    EXPECT_EQ(controller.current()->message, u"Copied");
    EXPECT_EQ(controller.current()->tone, AppToastTone::success);
    clock.advance(4999);
    EXPECT_TRUE(controller.current());
    clock.advance(1);
    EXPECT_FALSE(controller.current());
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AppToastControllerTest, BlankMessageKeepsTheCurrentToast)
{
    controller.show(QStringLiteral("Saved"));
    controller.show(QStringLiteral(" \t\n "));
    EXPECT_EQ(controller.current()->message, u"Saved");
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(AppToastControllerTest, SameMessageTwiceGetsConsecutiveIdsAndRestartsTheTime)
{
    controller.show(QStringLiteral("Copied"));
    const int firstId = controller.current()->id;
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
    controller.clear(false);
    EXPECT_FALSE(controller.current());
    EXPECT_EQ(changes.count(), 1);
    controller.clear();
    EXPECT_EQ(changes.count(), 1);
}

TEST(AppToastLayoutTest, MaximumHeightFollowsTheWindow)
{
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
        window.resize(1000, 700);
        host = new AppToastHost(controller, &window);
        window.show();
    }

    test::ManualClock clock;
    AppToastController controller{clock};
    QWidget window;
    AppToastHost* host = nullptr;
};

TEST_F(AppToastHostTest, DrawsOneCardAtTheBottomCentreAndLetsClicksThrough)
{
    EXPECT_EQ(host->currentCard(), nullptr);
    EXPECT_TRUE(host->findChild<QWidget*>(QStringLiteral("appToastEmpty"))->isVisibleTo(host));

    controller.show(QStringLiteral("Prompt copied for Claude Code CLI"));
    AppToastCard* card = host->currentCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->objectName(), u"appToast");
    EXPECT_EQ(card->visibleLines(),
              QStringList{QStringLiteral("Prompt copied for Claude Code CLI")});
    EXPECT_LE(card->width(), AppToastCard::maxWidth);
    // Where it rests once it has slid in.
    card->findChild<QVariantAnimation*>()->setCurrentTime(220);
    EXPECT_EQ(card->revealProgress(), 1.0);
    EXPECT_NEAR(card->geometry().center().x(), 500, 1);
    EXPECT_EQ(card->geometry().bottom() + 1, 700 - 16);
    EXPECT_TRUE(host->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(host->geometry(), window.rect());

    controller.show(QStringLiteral("Second"));
    EXPECT_NE(host->currentCard(), card);
    EXPECT_EQ(host->currentCard()->entry().message, u"Second");

    clock.advance(5000);
    EXPECT_EQ(host->currentCard(), nullptr);
}

TEST_F(AppToastHostTest, CardStaysWithinTheHeightLimitOfASmallWindow)
{
    window.resize(400, 100);
    controller.show(QStringLiteral("word ").repeated(300), 5000, AppToastTone::error);
    AppToastCard* card = host->currentCard();
    ASSERT_NE(card, nullptr);
    EXPECT_LE(card->height(), 68);
    EXPECT_LE(card->width(), 400 - 32);
    EXPECT_EQ(card->visibleLines().size(), 4);
}

TEST_F(AppToastHostTest, RemovedHostClearsTheToastWithoutNotifying)
{
    controller.show(QStringLiteral("Saved"));
    QSignalSpy changes(&controller, &AppToastController::changed);
    delete host;
    EXPECT_FALSE(controller.current());
    EXPECT_EQ(changes.count(), 0);
}

TEST(ShowAppToastTest, AViewThatIsGoneShowsNothing)
{
    AppToastController::instance().clear();
    showAppToast(nullptr, QStringLiteral("late"));
    EXPECT_FALSE(AppToastController::instance().current());
    QWidget view;
    showAppToast(&view, QStringLiteral("Done"), AppToastTone::success);
    EXPECT_EQ(AppToastController::instance().current()->message, u"Done");
    clearAppToast(&view);
    EXPECT_FALSE(AppToastController::instance().current());
}

} // namespace
} // namespace vellora
