/*
 * Tests DeadlineSecureValueStore, which wraps another secure value store and fails any read, write
 * or remove that the inner store has not answered by a deadline measured on a clock. A manual
 * clock is advanced by hand, and a silent inner store that answers only when told lets each test
 * choose whether the answer comes before or after the deadline. The last test places the wrapper
 * under a session store and AuthSessionManager to check start-up against a keyring that never
 * answers.
 */
#include "infrastructure/preferences/deadline_secure_value_store.h"

#include "application/services/auth_session_manager.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/silent_secure_value_store.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Three seconds; every test advances the clock relative to this value.
constexpr std::chrono::milliseconds deadline{3'000};

// The platform failure a finished future ended with, or none.
std::optional<PlatformSecureStorageError> platformFailureOf(QFuture<void> future)
{
    // Waits first, then calls waitForFinished on the finished future so that a stored
    // PlatformSecureStorageError is rethrown here; other exception types propagate out of the
    // helper.
    test::waitForFinished(future);
    try {
        future.waitForFinished();
    } catch (const PlatformSecureStorageError& failure) {
        return failure;
    }
    return std::nullopt;
}

TEST(DeadlineSecureValueStoreTest, ACallTheKeyringNeverAnswersCountsAsUnavailableAtItsDeadline)
{
    test::ManualClock clock;
    auto silent = std::make_unique<test::SilentSecureValueStore>();
    test::SilentSecureValueStore& keyring = *silent;
    DeadlineSecureValueStore store(std::move(silent), clock, deadline);

    const struct
    {
        const char* name;
        std::function<QFuture<void>()> call;
    } calls[] = {
        {"read",
         [&] {
             // Converting to QFuture<void> drops the read's result, so all three calls fit one
             // table.
             return QFuture<void>(store.read(u"auth.refresh_token"_s));
         }},
        {"write",
         [&] {
             return store.write(u"auth.refresh_token"_s, u"secret"_s);
         }},
        {"delete",
         [&] {
             return store.remove(u"auth.refresh_token"_s);
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        const QFuture<void> waiting = c.call();
        // One millisecond short of the deadline, the call must still be pending; the event loop
        // runs so that a timer that had fired would have taken effect.
        clock.advance(deadline.count() - 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(waiting.isFinished()) << "ended before its deadline";

        // The last millisecond ends the call with the timed-out code, which the unavailable rule
        // accepts.
        clock.advance(1);
        const std::optional<PlatformSecureStorageError> failure = platformFailureOf(waiting);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), DeadlineSecureValueStore::timedOutCode);
        EXPECT_TRUE(isSecureStorageUnavailablePlatformException(*failure));
    }
    // What the keyring answers after all is dropped.
    keyring.answerAll(u"late"_s);
    QCoreApplication::processEvents();
    // Each of the three calls reached the inner store exactly once.
    EXPECT_EQ(keyring.reads() + keyring.writes() + keyring.removes(), 3);
}

TEST(DeadlineSecureValueStoreTest, AnAnswerInTimeIsPassedOnAsItCame)
{
    test::ManualClock clock;
    auto silent = std::make_unique<test::SilentSecureValueStore>();
    test::SilentSecureValueStore& keyring = *silent;
    DeadlineSecureValueStore slow(std::move(silent), clock, deadline);
    const QFuture<std::optional<QString>> read = slow.read(u"auth.refresh_token"_s);
    // The answer arrives one millisecond before the deadline and is returned as given.
    clock.advance(deadline.count() - 1);
    keyring.answerAll(u"refresh-1"_s);
    EXPECT_EQ(test::awaitResult(read), u"refresh-1"_s);
    clock.advance(deadline.count());
    EXPECT_EQ(read.result(), u"refresh-1"_s) << "the deadline of an answered call does nothing";

    auto memory = std::make_unique<test::InMemorySecureValueStore>();
    test::InMemorySecureValueStore& values = *memory;
    DeadlineSecureValueStore quick(std::move(memory), clock, deadline);
    test::waitForFinished(quick.write(u"k"_s, u"v"_s));
    EXPECT_EQ(test::awaitResult(quick.read(u"k"_s)), u"v"_s);
    // An error from the inner store passes through with its own code, not the timed-out one.
    values.failure = PlatformSecureStorageError(u"OtherError"_s, u"bus hiccup"_s, 7);
    const std::optional<PlatformSecureStorageError> failure =
        platformFailureOf(quick.remove(u"k"_s));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), u"OtherError"_s);
    // No deadline timer from either wrapper is left running once their calls have ended.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

// Start-up with a keyring that never answers: the saved session's read gives up at the deadline
// and the device counts as signed out for this run, without deleting the token it could not
// read.
TEST(DeadlineSecureValueStoreTest,
     ARestoreOnAKeyringThatNeverAnswersEndsAtTheDeadlineAndKeepsTheToken)
{
    test::ManualClock clock;
    auto silent = std::make_unique<test::SilentSecureValueStore>();
    test::SilentSecureValueStore& keyring = *silent;
    DeadlineSecureValueStore secure(std::move(silent), clock, deadline);
    InMemoryPreferenceStore preferences;
    PersistentAuthSessionStore store{secure, preferences};
    IdGenerator ids;
    SharedPreferencesSyncDeviceIdProvider deviceIds{ids, preferences, u"device-1"_s};
    // A logger that writes nowhere.
    AppLogger logger{[] { return nullptr; },
                     [](const QString&) {
                     }};
    AuthSessionManager manager{store, deviceIds, nullptr, clock, logger};

    const QFuture<void> restored = manager.restore();
    QCoreApplication::processEvents();
    // Before the deadline, the restore is still waiting on the token read.
    EXPECT_EQ(manager.status(), AuthSessionStatus::restoring);
    clock.advance(deadline.count());
    test::waitForFinished(restored);
    EXPECT_EQ(manager.status(), AuthSessionStatus::signedOut);
    // The timed-out read leaves persistence marked unavailable.
    EXPECT_EQ(manager.persistenceStatus(), AuthSessionPersistenceStatus::unavailable);
    QCoreApplication::processEvents();
    // No remove reached the keyring, so the unread token stays stored.
    EXPECT_EQ(keyring.removes(), 0);
}

} // namespace
} // namespace vellora
