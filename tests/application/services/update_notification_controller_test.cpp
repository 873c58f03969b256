/*
 * Tests the update-notification controller with a fake website update service, an in-memory
 * preference store and a manual clock, so time, network answers and stored reminders are all
 * driven by hand. Each test builds a controller through makeController, activates it or calls
 * checkForUpdates, then answers the fake's pending check and drains events so the result reaches
 * the controller. The reminder store sits on fixture-owned preferences, so a second controller in
 * the same test reads what the first wrote, which is how a restart is simulated. Assertions read
 * the shown offer, the fake's check count and flags, and the clock's live timer count.
 */
#include "application/services/update_notification_controller.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "support/fake_update_service.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using test::awaitResult;
using test::drainEvents;
using test::offerOf;
using test::outcomeOnly;

constexpr qint64 hourMs = 3'600'000;
// 86,400,000 ms, the same span as makeController's default interval of 86,400 seconds, so
// advancing dayMs reaches the next daily check.
constexpr qint64 dayMs = 24 * hourMs;

class UpdateNotificationControllerTest : public ::testing::Test
{
protected:
    // A null selfUpdater leaves the website service as the only source of checks.
    std::unique_ptr<UpdateNotificationController>
    makeController(std::chrono::seconds interval = std::chrono::seconds(86'400),
                   UpdateService* selfUpdater = nullptr)
    {
        return std::make_unique<UpdateNotificationController>(interval, m_website, m_store, m_clock,
                                                              selfUpdater);
    }

    // Lets the controller reach the website call, answers it, and lets the result land.
    void answer(UpdateCheckResult result)
    {
        // The first drain lets the controller issue its asynchronous call; without it
        // hasPendingCheck would be false. A failed ASSERT here returns only from this helper, not
        // from the calling test.
        drainEvents();
        ASSERT_TRUE(m_website.hasPendingCheck());
        m_website.answer(std::move(result));
        drainEvents();
    }

    // Yields nullopt when no offer is shown, so tests can compare against an expected version in
    // one EXPECT_EQ.
    static std::optional<QString> shownVersion(const UpdateNotificationController& controller)
    {
        if (!controller.offer())
            return std::nullopt;
        return controller.offer()->version;
    }

    test::ManualClock m_clock;
    test::FakeUpdateService m_website;
    InMemoryPreferenceStore m_preferences;
    // Bound to m_preferences, which outlives any controller in a test, so postponements survive a
    // controller being destroyed and rebuilt.
    SharedPreferencesUpdateNotificationStore m_store{QStringLiteral("root|feed|2.0.0%2B4"),
                                                     m_preferences};
};

TEST_F(UpdateNotificationControllerTest, FirstActivationChecksAtOnceThenOncePerInterval)
{
    auto controller = makeController();
    controller->setActive(true);
    answer(offerOf("2.1.0+7"));
    EXPECT_EQ(m_website.checkCount(), 1);
    EXPECT_EQ(shownVersion(*controller), QStringLiteral("2.1.0+7"));

    // Back in the foreground an hour later: no check, the next one stays timed from the last.
    controller->setActive(false);
    // An inactive controller keeps no timer running.
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
    m_clock.advance(hourMs);
    controller->setActive(true);
    drainEvents();
    EXPECT_EQ(m_website.checkCount(), 1);
    // With the earlier hour this reaches one millisecond short of a day since the first check, so
    // no check fires yet.
    m_clock.advance(dayMs - hourMs - 1);
    drainEvents();
    EXPECT_EQ(m_website.checkCount(), 1);
    // Exactly 24 hours after the first check: the timed check fires and is answered.
    m_clock.advance(1);
    answer(outcomeOnly(UpdateCheckOutcome::upToDate));
    EXPECT_EQ(m_website.checkCount(), 2);
    // Both checks were automatic, so neither is flagged user-initiated.
    EXPECT_EQ(m_website.m_checkFlags, (std::vector<bool>{false, false}));
    EXPECT_FALSE(controller->offer());
}

TEST_F(UpdateNotificationControllerTest, IntervalZeroMeansNoAutomaticChecksButUserChecksRun)
{
    // Zero disables the timer entirely rather than checking continuously.
    auto controller = makeController(std::chrono::seconds(0));
    controller->setActive(true);
    drainEvents();
    EXPECT_EQ(m_website.checkCount(), 0);
    EXPECT_EQ(m_clock.activeTimerCount(), 0);

    QFuture<UpdateCheckResult> check = controller->checkForUpdates(true);
    answer(offerOf("2.1.0+7"));
    EXPECT_EQ(awaitResult(check).outcome, UpdateCheckOutcome::updateAvailable);
    // The true passed to checkForUpdates reaches the service as the user-initiated flag.
    EXPECT_EQ(m_website.m_checkFlags, std::vector<bool>{true});
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(UpdateNotificationControllerTest, RemindLaterHidesTheVersionForADayAcrossRestarts)
{
    {
        auto controller = makeController();
        controller->setActive(true);
        answer(offerOf("2.1.0+7"));
        QSignalSpy changed(controller.get(), &UpdateNotificationController::changed);
        // Waits for the reminder write so the destroyed controller's postponement is stored.
        test::waitForFinished(controller->remindLater());
        EXPECT_FALSE(controller->offer());
        EXPECT_EQ(changed.count(), 1);
    }

    // A new process an hour later (checking hourly): its first automatic check finds the
    // postponed version.
    m_clock.advance(hourMs);
    // Hourly interval, so each later advance of an hour triggers one automatic check.
    auto restarted = makeController(std::chrono::seconds(3600));
    restarted->setActive(true);
    answer(offerOf("2.1.0+7"));
    // The postponement written by the first controller, still within its day, hides the version
    // from automatic checks.
    EXPECT_FALSE(restarted->offer());

    // The user asks: a postponed offer shows.
    restarted->checkForUpdates(true);
    answer(offerOf("2.1.0+7"));
    EXPECT_EQ(shownVersion(*restarted), QStringLiteral("2.1.0+7"));
    // Dismissing here sets up the check that the version stays hidden on the next automatic check.
    restarted->dismissOffer();

    // The next automatic check keeps it hidden; a newer release shows at once.
    m_clock.advance(hourMs);
    answer(offerOf("2.1.0+7"));
    EXPECT_FALSE(restarted->offer());
    m_clock.advance(hourMs);
    // The postponement covers only its own version string, so a different one is shown.
    answer(offerOf("2.1.1+8"));
    EXPECT_EQ(shownVersion(*restarted), QStringLiteral("2.1.1+8"));
}

TEST_F(UpdateNotificationControllerTest, APostponedVersionShowsAgainAfterTheDay)
{
    auto controller = makeController();
    controller->setActive(true);
    answer(offerOf("2.1.0+7"));
    controller->remindLater();

    // One day later both the postponement expires and the daily interval fires the next check.
    m_clock.advance(dayMs);
    answer(offerOf("2.1.0+7"));
    EXPECT_EQ(shownVersion(*controller), QStringLiteral("2.1.0+7"));
}

TEST_F(UpdateNotificationControllerTest, ARefusedReminderWriteStillHidesTheVersionInThisProcess)
{
    // Every preference write fails; the postponement must still hold in memory.
    m_preferences.setFailing(true);
    auto controller = makeController(std::chrono::seconds(3600));
    controller->setActive(true);
    answer(offerOf("2.1.0+7"));
    test::waitForFinished(controller->remindLater());
    m_clock.advance(hourMs);
    answer(offerOf("2.1.0+7"));
    EXPECT_FALSE(controller->offer());
}

TEST_F(UpdateNotificationControllerTest, DismissalDuringACheckKeepsThatVersionHidden)
{
    auto controller = makeController();
    controller->setActive(true);
    answer(offerOf("2.1.0+7"));

    // The next check runs while the user dismisses the banner.
    controller->checkForUpdates(true);
    // Lets the check reach the website so the dismissal lands while it is pending.
    drainEvents();
    controller->dismissOffer();
    answer(offerOf("2.1.0+7"));
    EXPECT_FALSE(controller->offer());

    // A check that finds another version shows it.
    controller->checkForUpdates(true);
    drainEvents();
    answer(offerOf("2.2.0+9"));
    EXPECT_EQ(shownVersion(*controller), QStringLiteral("2.2.0+9"));
}

TEST_F(UpdateNotificationControllerTest, FailedCheckKeepsTheBannerUpToDateRemovesIt)
{
    auto controller = makeController();
    controller->setActive(true);
    answer(offerOf("2.1.0+7"));

    controller->checkForUpdates(true);
    answer(outcomeOnly(UpdateCheckOutcome::checkFailed));
    EXPECT_EQ(shownVersion(*controller), QStringLiteral("2.1.0+7"));

    controller->checkForUpdates(true);
    answer(outcomeOnly(UpdateCheckOutcome::upToDate));
    EXPECT_FALSE(controller->offer());
}

TEST_F(UpdateNotificationControllerTest, CallersShareTheRunningCheckAndAUserJoinShowsPostponed)
{
    // A postponement of this version lasting one more hour.
    m_store.write({QStringLiteral("2.1.0+7"), m_clock.nowMs() + hourMs});
    auto controller = makeController();
    controller->setActive(true);
    drainEvents();
    QFuture<UpdateCheckResult> automatic = controller->checkForUpdates(false);
    // Joins the automatic check already running instead of starting another; the user flag on the
    // join makes the postponed version show.
    QFuture<UpdateCheckResult> joined = controller->checkForUpdates(true);
    answer(offerOf("2.1.0+7"));

    EXPECT_EQ(m_website.checkCount(), 1);
    EXPECT_EQ(awaitResult(automatic), awaitResult(joined));
    EXPECT_EQ(shownVersion(*controller), QStringLiteral("2.1.0+7"));
}

TEST_F(UpdateNotificationControllerTest, AfterDisposeEveryCallIsSkippedAndNothingChanges)
{
    auto controller = makeController();
    controller->setActive(true);
    drainEvents();
    QSignalSpy changed(controller.get(), &UpdateNotificationController::changed);
    QFuture<UpdateCheckResult> running = controller->checkForUpdates(false);
    // Disposed while a check is pending; the future still completes with the website's answer, but
    // the controller neither shows it nor emits changed.
    controller->dispose();
    answer(offerOf("2.1.0+7"));
    EXPECT_EQ(awaitResult(running).outcome, UpdateCheckOutcome::updateAvailable);
    EXPECT_FALSE(controller->offer());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m_clock.activeTimerCount(), 0);

    // After dispose even a user check is skipped without reaching the service.
    EXPECT_EQ(awaitResult(controller->checkForUpdates(true)).outcome,
              UpdateCheckOutcome::skippedNonUserInitiated);
    controller->setActive(true);
    drainEvents();
    // Still only the check started before dispose.
    EXPECT_EQ(m_website.checkCount(), 1);
}

TEST_F(UpdateNotificationControllerTest, ANotReadyServiceAnswersWithItsStatus)
{
    // A not-ready status stops automatic checks and is returned as the outcome of a user check.
    m_website.m_status = UpdateServiceStatus::disabledForBuild;
    auto controller = makeController();
    controller->setActive(true);
    drainEvents();
    EXPECT_EQ(m_website.checkCount(), 0);
    EXPECT_EQ(awaitResult(controller->checkForUpdates(true)).outcome,
              UpdateCheckOutcome::disabledForBuild);
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(UpdateNotificationControllerTest, ASelfUpdaterTakesUserChecksAndStarts)
{
    test::FakeUpdateService selfUpdater;
    auto controller = makeController(std::chrono::seconds(86'400), &selfUpdater);

    QFuture<UpdateCheckResult> first = controller->checkForUpdates(true);
    // Shares the first user check, so the self-updater is asked once.
    QFuture<UpdateCheckResult> second = controller->checkForUpdates(true);
    drainEvents();
    ASSERT_TRUE(selfUpdater.hasPendingCheck());
    selfUpdater.answer(outcomeOnly(UpdateCheckOutcome::updateAvailable));
    EXPECT_EQ(awaitResult(first).outcome, UpdateCheckOutcome::updateAvailable);
    EXPECT_EQ(awaitResult(second).outcome, UpdateCheckOutcome::updateAvailable);
    EXPECT_EQ(selfUpdater.checkCount(), 1);
    EXPECT_EQ(selfUpdater.m_preparations, 1);
    EXPECT_EQ(m_website.checkCount(), 0);
    // Self-updater results do not create a website banner offer.
    EXPECT_FALSE(controller->offer());

    EXPECT_EQ(awaitResult(controller->startUpdate(false)).outcome, UpdateCheckOutcome::started);
    // The fake records the flag the controller passes to its start call, which here is true.
    EXPECT_EQ(selfUpdater.m_startFlags, std::vector<bool>{true});

    // Automatic checks still go to the website.
    controller->setActive(true);
    drainEvents();
    // Only user checks go to the self-updater; the timed check still uses the website.
    EXPECT_EQ(m_website.checkCount(), 1);
}

} // namespace
} // namespace vellora
