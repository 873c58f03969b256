/*
 * Widget tests for UpdateNotificationHost, which wraps a content widget and shows an update banner
 * above it once it is given an offer version. The host re-emits the banner's button clicks as its
 * own request signals. It takes an opening flag that disables the download button. It builds the
 * banner only when the first offer arrives, applying any state set before then. Each test drives
 * the host through its setters and pumps events before reading geometry.
 */
#include "presentation/widgets/update_notification_host.h"

#include "support/future_wait.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vellora {
namespace {

class UpdateNotificationHostTest : public ::testing::Test
{
protected:
    // The window is shown and events are pumped before each test, so layouts have real sizes when
    // geometry is read.
    UpdateNotificationHostTest()
    {
        m_window.resize(900, 400);
        m_content = new QLabel(QStringLiteral("workspace"));
        // The window parents the host, so the host is deleted along with the window member.
        m_host = new UpdateNotificationHost(m_content, &m_window);
        m_host->resize(900, 400);
        m_window.show();
        test::drainEvents();
    }

    QWidget m_window;
    UpdateNotificationHost* m_host = nullptr;
    QLabel* m_content = nullptr;
};

TEST_F(UpdateNotificationHostTest, ShowsTheOfferAndSaysWhatTheUserAskedFor)
{
    m_host->setOfferVersion(QStringLiteral("2.1.0+7"));
    UpdateNoticeBanner* banner = m_host->banner();
    ASSERT_TRUE(banner && banner->isVisible());
    EXPECT_EQ(banner->objectName(), "websiteUpdateNotice");
    EXPECT_EQ(banner->message()->text(), "Vellora 2.1.0+7 is available.");
    EXPECT_EQ(banner->remindLaterButton()->text(), "Remind me later");
    EXPECT_EQ(banner->openButton()->text(), "Open download page");

    QSignalSpy remindLater(m_host, &UpdateNotificationHost::remindLaterRequested);
    QSignalSpy open(m_host, &UpdateNotificationHost::openDownloadPageRequested);
    // Each click emits one request signal; the host does not hide the banner in response.
    QTest::mouseClick(banner->remindLaterButton(), Qt::LeftButton);
    QTest::mouseClick(banner->openButton(), Qt::LeftButton);
    EXPECT_EQ(remindLater.count(), 1);
    EXPECT_EQ(open.count(), 1);
    EXPECT_TRUE(banner->isVisible()) << "the banner goes when the offer does, not on a click";

    // While opening, the button is disabled and swallows the click, so the open count stays at 1.
    m_host->setOpening(true);
    EXPECT_FALSE(banner->openButton()->isEnabled());
    QTest::mouseClick(banner->openButton(), Qt::LeftButton);
    EXPECT_EQ(open.count(), 1);
    m_host->setOpening(false);
    EXPECT_TRUE(banner->openButton()->isEnabled());

    m_host->setOfferVersion(std::nullopt);
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(UpdateNotificationHostTest, WideBannersStandInOneRowNarrowOnesStack)
{
    m_host->setOfferVersion(QStringLiteral("2.1.0+7"));
    UpdateNoticeBanner* banner = m_host->banner();
    // 900 lies above the 720 cut-off and 500 below it, so both layouts are checked on the same
    // banner.
    for (const int width : {900, 500}) {
        m_host->resize(width, 400);
        test::drainEvents();
        const QRect message = banner->message()->parentWidget()->geometry();
        const QRect buttons = banner->openButton()->parentWidget()->geometry();
        if (width >= 720) {
            EXPECT_LT(message.right(), buttons.left()) << width;
            // At 900 the button group may take at most (900 − 24) / 2 = 438 px.
            EXPECT_LE(buttons.width(), (width - 24) / 2) << width;
        } else {
            EXPECT_LT(message.bottom(), buttons.top()) << width;
        }
    }
}

TEST_F(UpdateNotificationHostTest, NoBannerIsBuiltUntilAnOfferComesAndThenItTakesWhatCameBefore)
{
    // Most starts have no offer; the banner's widgets, icon and style sheet would only delay
    // the first frame.
    const auto widgetsInHost = [this] {
        return m_host->findChildren<QWidget*>().size();
    };
    // Counting child widgets before and after shows that none of the pre-offer calls built any
    // widget.
    const qsizetype before = widgetsInHost();
    m_host->setOfferVersion(std::nullopt);
    // The opening flag set here, before any banner exists, must reach the banner once it is built.
    m_host->setOpening(true);
    m_host->setTheme(nullptr);
    test::drainEvents();
    EXPECT_EQ(m_host->banner(), nullptr);
    EXPECT_EQ(widgetsInHost(), before);

    m_host->setOfferVersion(QStringLiteral("2.1.0+7"));
    test::drainEvents();
    UpdateNoticeBanner* banner = m_host->banner();
    ASSERT_TRUE(banner && banner->isVisible());
    EXPECT_FALSE(banner->openButton()->isEnabled()) << "the opening began before the banner";
    EXPECT_LT(banner->geometry().bottom(), m_content->geometry().top())
        << "the banner stands above the content";
    m_host->setOfferVersion(std::nullopt);
    EXPECT_FALSE(banner->isVisible());
}

} // namespace
} // namespace vellora
