#include "presentation/widgets/update_notification_host.h"

#include "app/app_toast_controller.h"
#include "application/services/update_notification_controller.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include "support/fake_update_service.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vellora {
namespace {

class RecordingUrlOpener final : public ExternalUrlOpener
{
public:
    ExternalUrlOpenResult open(const QUrl& url) override
    {
        m_opened.push_back(url);
        return m_result;
    }
    std::vector<QUrl> m_opened;
    ExternalUrlOpenResult m_result{true, std::nullopt};
};

class UpdateNotificationHostTest : public ::testing::Test
{
protected:
    UpdateNotificationHostTest()
    {
        m_window.resize(900, 400);
        m_host =
            new UpdateNotificationHost(new QLabel(QStringLiteral("workspace")), m_urls, &m_window);
        m_host->resize(900, 400);
        m_window.show();
        m_host->setController(&m_controller);
        test::drainEvents();
    }

    void offer(const char* version)
    {
        ASSERT_TRUE(m_website.hasPendingCheck());
        m_website.answer(test::offerOf(version));
        test::drainEvents();
    }

    test::ManualClock m_clock;
    test::FakeUpdateService m_website;
    InMemoryPreferenceStore m_preferences;
    SharedPreferencesUpdateNotificationStore m_store{QStringLiteral("root|feed|v"), m_preferences};
    UpdateNotificationController m_controller{std::chrono::seconds(86'400), m_website, m_store,
                                              m_clock};
    RecordingUrlOpener m_opener;
    ExternalUrlOpenService m_urls{m_opener};
    QWidget m_window;
    UpdateNotificationHost* m_host = nullptr;
};

TEST_F(UpdateNotificationHostTest, ShowsTheOfferAndRemindsLater)
{
    EXPECT_TRUE(m_controller.isActive());
    EXPECT_FALSE(m_host->banner()->isVisible());
    offer("2.1.0+7");
    UpdateNoticeBanner* banner = m_host->banner();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->objectName(), "websiteUpdateNotice");
    EXPECT_EQ(banner->message()->text(), "Vellora 2.1.0+7 is available.");
    EXPECT_EQ(banner->remindLaterButton()->text(), "Remind me later");
    EXPECT_EQ(banner->openButton()->text(), "Open download page");

    QTest::mouseClick(banner->remindLaterButton(), Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(m_store.read().postponedVersion, QStringLiteral("2.1.0+7"));
}

TEST_F(UpdateNotificationHostTest, OpeningTheDownloadPageDismissesTheOffer)
{
    offer("2.1.0+7");
    QTest::mouseClick(m_host->banner()->openButton(), Qt::LeftButton);
    ASSERT_EQ(m_opener.m_opened.size(), 1u);
    EXPECT_EQ(m_opener.m_opened[0],
              QUrl(QStringLiteral("https://example.org/download-windows.html")));
    EXPECT_FALSE(m_host->banner()->isVisible());
    EXPECT_TRUE(m_host->banner()->openButton()->isEnabled());
}

TEST_F(UpdateNotificationHostTest, AFailedOpeningKeepsTheOfferAndSaysSo)
{
    m_opener.m_result = {
        false, QStringLiteral("Could not open https://example.org/download-windows.html.")};
    offer("2.1.0+7");
    QTest::mouseClick(m_host->banner()->openButton(), Qt::LeftButton);
    EXPECT_TRUE(m_host->banner()->isVisible());
    ASSERT_TRUE(AppToastController::instance().current());
    EXPECT_EQ(AppToastController::instance().current()->message,
              "Could not open https://example.org/download-windows.html.");
    EXPECT_EQ(AppToastController::instance().current()->tone, AppToastTone::error);
    EXPECT_TRUE(m_host->banner()->openButton()->isEnabled());
}

TEST_F(UpdateNotificationHostTest, WideBannersStandInOneRowNarrowOnesStack)
{
    offer("2.1.0+7");
    UpdateNoticeBanner* banner = m_host->banner();
    for (const int width : {900, 500}) {
        m_host->resize(width, 400);
        test::drainEvents();
        const QRect message = banner->message()->parentWidget()->geometry();
        const QRect buttons = banner->openButton()->parentWidget()->geometry();
        if (width >= 720) {
            EXPECT_LT(message.right(), buttons.left()) << width;
            EXPECT_LE(buttons.width(), (width - 24) / 2) << width;
        } else {
            EXPECT_LT(message.bottom(), buttons.top()) << width;
        }
    }
}

TEST_F(UpdateNotificationHostTest, LifecycleDrivesTheControllerAndRemovalStopsIt)
{
    m_host->setLifecycleResumed(false);
    EXPECT_FALSE(m_controller.isActive());
    m_host->setLifecycleResumed(true);
    EXPECT_TRUE(m_controller.isActive());
    delete m_host;
    EXPECT_FALSE(m_controller.isActive());
}

} // namespace
} // namespace vellora
