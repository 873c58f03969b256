/*
 * Tests that tie the update banner host to the update controller, the URL opening service and the
 * toast controller through UpdateNotificationBinding. Each fixture builds a shown window and host,
 * then the binding over them, and lets the fake update service answer the controller's pending
 * check so the banner's reaction can be checked. A recording URL opener stands in for the desktop
 * and can report failure or throw, which drives the toast cases. The remaining tests cover
 * lifecycle states switching the controller on and off, host deletion stopping it, and an unshown
 * host never starting a check.
 */
#include "app/update_notification_binding.h"

#include "app/app_toast_controller.h"
#include "application/services/update_notification_controller.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/widgets/update_notification_host.h"
#include "support/fake_update_service.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vellora {
namespace {

// Keeps every URL it is asked to open and answers with m_result, or throws when m_throws is set,
// so a test can check both the address and how the binding reacts to a refusing or throwing
// opener.
class RecordingUrlOpener final : public ExternalUrlOpener
{
public:
    ExternalUrlOpenResult open(const QUrl& url) override
    {
        // The URL is recorded before the throw, so a throwing call still counts in m_opened.
        m_opened.push_back(url);
        if (m_throws)
            throw std::runtime_error("no desktop services");
        return m_result;
    }
    std::vector<QUrl> m_opened;
    // Starts as a success that carries no message of its own.
    ExternalUrlOpenResult m_result{true, std::nullopt};
    bool m_throws = false;
};

// The banner host wired to a release check whose answers the test gives.
class UpdateNotificationBindingTest : public ::testing::Test
{
protected:
    // The window is shown and the host sized before the binding exists, and events are drained
    // after it, so the binding finds a visible host past its first frame; the first test relies on
    // the check having started by then.
    UpdateNotificationBindingTest()
    {
        m_window.resize(900, 400);
        m_host = new UpdateNotificationHost(new QLabel(QStringLiteral("workspace")), &m_window);
        m_host->resize(900, 400);
        m_window.show();
        m_binding = new UpdateNotificationBinding(*m_host, m_controller, m_urls, m_toasts);
        test::drainEvents();
    }

    // Fails the test at once if the controller has not asked yet, then answers the waiting check
    // with an offer of the version and drains events so the banner reflects it.
    void offer(const char* version)
    {
        ASSERT_TRUE(m_website.hasPendingCheck());
        m_website.answer(test::offerOf(version));
        test::drainEvents();
    }

    UpdateNoticeBanner* banner() const { return m_host->banner(); }

    test::ManualClock m_clock;
    test::FakeUpdateService m_website;
    InMemoryPreferenceStore m_preferences;
    // The store writes into m_preferences, so m_store.read() shows what the banner's buttons
    // saved.
    SharedPreferencesUpdateNotificationStore m_store{QStringLiteral("root|feed|v"), m_preferences};
    UpdateNotificationController m_controller{std::chrono::seconds(86'400), m_website, m_store,
                                              m_clock};
    RecordingUrlOpener m_opener;
    ExternalUrlOpenService m_urls{m_opener};
    AppToastController m_toasts{m_clock};
    QWidget m_window;
    UpdateNotificationHost* m_host = nullptr;
    UpdateNotificationBinding* m_binding = nullptr;
};

TEST_F(UpdateNotificationBindingTest, ShowsTheOfferAndRemindsLater)
{
    EXPECT_TRUE(m_controller.isActive()) << "a shown host starts the check after its first frame";
    EXPECT_FALSE(banner() && banner()->isVisible());
    offer("2.1.0+7");
    ASSERT_TRUE(banner() && banner()->isVisible());
    EXPECT_EQ(banner()->message()->text(), "Vellora 2.1.0+7 is available.");

    // Remind later hides the banner and records the offered version as postponed in the store.
    QTest::mouseClick(banner()->remindLaterButton(), Qt::LeftButton);
    EXPECT_FALSE(banner()->isVisible());
    EXPECT_EQ(m_store.read().postponedVersion, QStringLiteral("2.1.0+7"));
}

TEST_F(UpdateNotificationBindingTest, OpeningTheDownloadPageDismissesTheOffer)
{
    offer("2.1.0+7");
    QTest::mouseClick(banner()->openButton(), Qt::LeftButton);
    ASSERT_EQ(m_opener.m_opened.size(), 1u);
    EXPECT_EQ(m_opener.m_opened[0],
              QUrl(QStringLiteral("https://example.org/download-windows.html")));
    EXPECT_FALSE(banner()->isVisible());
    // A successful open hides the banner, leaves its button enabled for a later offer and raises
    // no toast.
    EXPECT_TRUE(banner()->openButton()->isEnabled());
    EXPECT_FALSE(m_toasts.current());
}

TEST_F(UpdateNotificationBindingTest, AFailedOpeningKeepsTheOfferAndToastsTheError)
{
    const QString ownMessage = QStringLiteral("Could not open the page in a browser.");
    // A refusal with its own message toasts that message; a refusal without one, or a throwing
    // opener, falls back to openFailedMessage; in every case the banner stays up with its button
    // enabled.
    const struct
    {
        ExternalUrlOpenResult result;
        bool throws;
        QString toast;
    } cases[] = {
        {{false, ownMessage}, false, ownMessage},
        {{false, std::nullopt}, false, UpdateNotificationBinding::openFailedMessage},
        {{true, std::nullopt}, true, UpdateNotificationBinding::openFailedMessage},
    };
    offer("2.1.0+7");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        // Clearing first makes current() show only the toast from this round's click.
        m_toasts.clear();
        m_opener.m_result = c.result;
        m_opener.m_throws = c.throws;
        QTest::mouseClick(banner()->openButton(), Qt::LeftButton);
        EXPECT_TRUE(banner()->isVisible());
        EXPECT_TRUE(banner()->openButton()->isEnabled());
        ASSERT_TRUE(m_toasts.current());
        EXPECT_EQ(m_toasts.current()->message, c.toast);
        EXPECT_EQ(m_toasts.current()->tone, AppToastTone::error);
    }
}

TEST_F(UpdateNotificationBindingTest, LifecycleDrivesTheControllerAndRemovalStopsIt)
{
    // Inactive stops the controller and resumed starts it again; deleting the host afterwards
    // stops it as well.
    m_binding->setLifecycleState(AppLifecycleState::inactive);
    EXPECT_FALSE(m_controller.isActive());
    m_binding->setLifecycleState(AppLifecycleState::resumed);
    EXPECT_TRUE(m_controller.isActive());
    delete m_host;
    EXPECT_FALSE(m_controller.isActive());
}

TEST(UpdateNotificationBindingStartTest, AHostThatIsNotShownStartsNoCheck)
{
    test::ManualClock clock;
    test::FakeUpdateService website;
    InMemoryPreferenceStore preferences;
    SharedPreferencesUpdateNotificationStore store{QStringLiteral("root|feed|v"), preferences};
    UpdateNotificationController controller{std::chrono::seconds(86'400), website, store, clock};
    RecordingUrlOpener opener;
    ExternalUrlOpenService urls{opener};
    AppToastController toasts{clock};
    // A host with no parent is never shown, so the binding never reaches the first-frame start:
    // the controller stays inactive and the fake service counts no check.
    UpdateNotificationHost host(nullptr);
    new UpdateNotificationBinding(host, controller, urls, toasts);
    test::drainEvents();
    EXPECT_FALSE(controller.isActive());
    EXPECT_EQ(website.checkCount(), 0);
}

} // namespace
} // namespace vellora
