/*
 * Tests how the library access controller combines the library's sync binding and the auth session
 * into one access state, and when it publishes a change. Each test builds a binding controller on
 * the fixture's repository and session, then an access controller on that binding. It then follows
 * refresh and recheck futures to the states that get published. The cases cover which account the
 * library is bound to, which account is signed in, and which accounts appear in the sync
 * bookkeeping. They also cover failures, collapsed notifications, dispose and a keyring that does
 * not answer. CapturedFailure equality is tested at the end, since it decides whether a repeated
 * failure counts as news.
 */
#include "application/services/library_access_controller.h"
#include "application/services/library_sync_binding_controller.h"

#include "library_binding_test_support.h"
#include "support/silent_secure_value_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;
using Access = LibraryAccessStatus;

// The state without its failure, which the tests check apart.
struct Fields
{
    Access status;
    // Defaulted optionals let a table row list only the leading fields it expects.
    std::optional<QString> boundAccountId{};
    std::optional<QString> boundAccountEmail{};
    std::optional<QString> currentAccountId{};
    std::optional<QString> currentUserEmail{};
    bool operator==(const Fields&) const = default;
};

Fields fieldsOf(const LibraryAccessState& state)
{
    return {state.status, state.boundAccountId, state.boundAccountEmail, state.currentAccountId,
            state.currentUserEmail};
}

// Lets gtest print Fields when a comparison fails: the status as its integer, and each missing
// optional as a dash.
void PrintTo(const Fields& fields, std::ostream* out)
{
    const auto text = [](const std::optional<QString>& value) {
        return value ? value->toStdString() : std::string("-");
    };
    *out << int(fields.status) << ' ' << text(fields.boundAccountId) << ' '
         << text(fields.boundAccountEmail) << ' ' << text(fields.currentAccountId) << ' '
         << text(fields.currentUserEmail);
}

const QString boundEmail = u"old-a@example.org"_s;

class LibraryAccessControllerTest : public LibraryBindingTest
{
protected:
    // Builds the controllers in dependency order. It then waits for the first refresh and drains
    // events, so that refresh's notification has been delivered before the test looks.
    void start()
    {
        binding = std::make_unique<LibrarySyncBindingController>(repository, session, clock);
        // Built on *binding, so it has to be destroyed before binding.
        access = std::make_unique<LibraryAccessController>(*binding, session);
        QObject::connect(access.get(), &LibraryAccessController::changed, access.get(),
                         [this] { published.push_back(access->state()); });
        waitForFinished(access->refresh());
        drainEvents();
    }

    // Held by pointer so a test can build the controllers after arranging the database and the
    // session, and can tear them down between table rows.
    std::unique_ptr<LibrarySyncBindingController> binding;
    std::unique_ptr<LibraryAccessController> access;
    std::vector<LibraryAccessState> published;
};

TEST_F(LibraryAccessControllerTest, TheStateCarriesTheAccountsBehindTheDecision)
{
    // Each row arranges history, binding and sign-in, starts fresh controllers and expects exactly
    // one publication. A bound library with a different current account is a mismatch. It becomes
    // a legacy conflict when that other account already appears in the sync bookkeeping. An
    // unbound library with two accounts in its history is also a conflict. The unbound, signed-in
    // row reports no accounts at all.
    const struct
    {
        const char* name;
        std::vector<QString> history;
        bool boundToA;
        std::optional<TestAccount> signedIn;
        Fields expected;
    } cases[] = {
        {"bound, its account signed in",
         {},
         true,
         accountA,
         {Access::boundAvailable, u"acc-A"_s, boundEmail, u"acc-A"_s, u"a@example.org"_s}},
        {"bound, nobody signed in",
         {},
         true,
         {},
         {Access::lockedSignedOut, u"acc-A"_s, boundEmail}},
        {"bound, another account signed in",
         {},
         true,
         accountB,
         {Access::blockedAccountMismatch, u"acc-A"_s, boundEmail, u"acc-B"_s, u"b@example.org"_s}},
        {"bound, another account in the history",
         {u"acc-B"_s},
         true,
         accountB,
         {Access::blockedLegacyConflict, u"acc-A"_s, boundEmail, u"acc-B"_s, u"b@example.org"_s}},
        {"unbound, two accounts in the history",
         {u"acc-A"_s, u"acc-B"_s},
         false,
         {},
         {Access::blockedLegacyConflict}},
        {"unbound, signed in", {}, false, accountA, {Access::unboundAvailable}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& account : c.history)
            syncedBefore(account);
        if (c.boundToA)
            bindTo(u"acc-A"_s, u" "_s + boundEmail);
        if (c.signedIn)
            signIn(*c.signedIn);
        published.clear();

        start();

        EXPECT_EQ(fieldsOf(access->state()), c.expected);
        EXPECT_EQ(access->state().error, std::nullopt);
        ASSERT_EQ(published.size(), 1u);

        // The access controller goes first because it was built on the binding controller. Then
        // the session and both tables are cleared for the next row.
        access.reset();
        binding.reset();
        signOut();
        database->connection().executeScript(
            u"DELETE FROM library_sync_binding; DELETE FROM entity_sync_meta;"_s);
    }
}

TEST_F(LibraryAccessControllerTest, AFailureShowsUnavailableUntilARecheckSucceeds)
{
    bindTo(u"acc-A"_s, boundEmail);
    // Renaming the table makes every binding read fail, so the first refresh fails.
    breakBindingTable();
    start();

    EXPECT_EQ(access->state().status, Access::unavailable);
    ASSERT_TRUE(access->state().error);
    EXPECT_TRUE(access->state().error->error());
    EXPECT_FALSE(access->state().error->text().isEmpty());
    // On failure only the status is set, and no account is reported.
    EXPECT_EQ(fieldsOf(access->state()), Fields{Access::unavailable});

    // Failing the same way again is not news.
    published.clear();
    waitForFinished(access->refresh());
    // CapturedFailure compares by type and text, so the same failure again changes nothing.
    EXPECT_TRUE(published.empty());

    restoreBindingTable();
    waitForFinished(access->recheck());
    // Recheck first publishes the default state, which stands for loading. It then publishes the
    // lockedSignedOut result of the successful read, with the error cleared.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0], LibraryAccessState{});
    EXPECT_EQ(fieldsOf(published[1]), (Fields{Access::lockedSignedOut, u"acc-A"_s, boundEmail}));
    EXPECT_EQ(published[1].error, std::nullopt);
}

TEST_F(LibraryAccessControllerTest, RecheckShowsLoadingOnlyForALockedLibrary)
{
    bindTo(u"acc-A"_s, boundEmail);
    start();
    ASSERT_EQ(access->state().status, Access::lockedSignedOut);
    published.clear();

    const QFuture<void> locked = access->recheck();
    // A locked library drops to the default state as soon as the recheck starts.
    EXPECT_EQ(access->state(), LibraryAccessState{});
    waitForFinished(locked);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].status, Access::lockedSignedOut);

    signIn(accountA);
    waitForFinished(access->refresh());
    drainEvents();
    ASSERT_EQ(access->state().status, Access::boundAvailable);
    published.clear();

    const QFuture<void> open = access->recheck();
    // An available library keeps its status during the recheck, and the unchanged result publishes
    // nothing.
    EXPECT_EQ(access->state().status, Access::boundAvailable);
    waitForFinished(open);
    EXPECT_TRUE(published.empty());
}

TEST_F(LibraryAccessControllerTest, NotificationsDuringARunCollapseIntoOneMorePass)
{
    start();
    const int before = access->refreshPasses();

    const QFuture<void> run = access->refresh();
    // Three session changes and a second refresh call during the run collapse into a single
    // further pass, two passes in all.
    for (int i = 0; i < 3; ++i)
        emit session.changed();
    const QFuture<void> joined = access->refresh();
    waitForFinished(run);
    waitForFinished(joined);
    drainEvents();

    EXPECT_EQ(access->refreshPasses() - before, 2);
}

TEST_F(LibraryAccessControllerTest, ChangesOfTheSessionAndTheBindingAreFollowed)
{
    signIn(accountA);
    start();
    ASSERT_EQ(access->state().status, Access::unboundAvailable);

    // The first sync binds the library; the binding's notice opens it as bound.
    waitForFinished(binding->ensureBoundToCurrentSessionIfNeeded());
    ASSERT_TRUE(waitUntil([&] { return access->state().status == Access::boundAvailable; }));

    // A sign-out while a run is going is still reflected by the end of it.
    const QFuture<void> run = access->refresh();
    signOut();
    waitForFinished(run);
    ASSERT_TRUE(waitUntil([&] { return access->state().status == Access::lockedSignedOut; }));
    // Signed out, the state names no current account.
    EXPECT_EQ(access->state().currentAccountId, std::nullopt);
}

TEST_F(LibraryAccessControllerTest, DisposedItNeitherListensNorPublishes)
{
    bindTo(u"acc-A"_s);
    binding = std::make_unique<LibrarySyncBindingController>(repository, session, clock);
    access = std::make_unique<LibraryAccessController>(*binding, session);
    int changes = 0;
    QObject::connect(access.get(), &LibraryAccessController::changed, access.get(),
                     [&changes] { ++changes; });

    const QFuture<void> run = access->refresh();
    // Disposed right after a run starts. Neither the end of that run nor the later sign-in may
    // reach changed.
    access->dispose();
    waitForFinished(run);
    signIn(accountA);
    drainEvents();

    EXPECT_EQ(changes, 0);
    EXPECT_EQ(access->state(), LibraryAccessState{});
    // After dispose, refresh returns a future that is already finished.
    EXPECT_TRUE(access->refresh().isFinished());
}

// The saved session is read from the keyring, which may take long to answer or never answer.
// A library bound to no account opens whoever is signed in, so it does not wait for that read;
// a bound one must.
TEST_F(LibraryAccessControllerTest, AnUnboundLibraryOpensWithoutWaitingForTheKeyring)
{
    // A secure store that answers no read until answerAll, so the waiting session stays in
    // restoring.
    SilentSecureValueStore keyring;
    InMemoryPreferenceStore keyringPreferences;
    PersistentAuthSessionStore waitingStore{keyring, keyringPreferences};
    AuthSessionManager waitingSession{waitingStore, deviceIds, &client, clock, logger};
    LibrarySyncBindingController waitingBinding(repository, waitingSession, clock);
    LibraryAccessController waitingAccess(waitingBinding, waitingSession);

    const QFuture<void> unbound = waitingAccess.refresh();
    ASSERT_TRUE(waitUntil([&] { return unbound.isFinished(); }))
        << "the unbound library waited for the keyring";
    // No binding exists yet, so access is decided without the session.
    EXPECT_EQ(waitingAccess.state().status, Access::unboundAvailable);
    EXPECT_EQ(waitingSession.status(), AuthSessionStatus::restoring);

    bindTo(u"acc-A"_s, boundEmail);
    const QFuture<void> bound = waitingBinding.recheck();
    // The binding's recheck reads the new binding row. The access recheck then depends on the
    // session, which is still restoring.
    const QFuture<void> decided = waitingAccess.recheck();
    drainEvents();
    EXPECT_FALSE(decided.isFinished()) << "a bound library is decided by the session";
    // Answering every pending read with no value restores no session, so the bound library ends
    // locked and signed out.
    keyring.answerAll(std::nullopt);
    waitForFinished(bound);
    waitForFinished(decided);
    EXPECT_EQ(fieldsOf(waitingAccess.state()),
              (Fields{Access::lockedSignedOut, u"acc-A"_s, boundEmail}));
}

TEST(CapturedFailureTest, FailuresAreEqualByTypeAndText)
{
    const auto captured = [](auto exception) {
        return CapturedFailure(std::make_exception_ptr(exception));
    };
    EXPECT_EQ(captured(std::runtime_error("gone")), captured(std::runtime_error("gone")));
    EXPECT_NE(captured(std::runtime_error("gone")), captured(std::runtime_error("lost")));
    EXPECT_NE(captured(std::runtime_error("gone")), captured(std::logic_error("gone")));
    EXPECT_EQ(captured(std::runtime_error("gone")).text(), u"gone"_s);
    // A thrown value not derived from std::exception has no message, so its text falls back to
    // "Unknown error".
    EXPECT_EQ(captured(42).text(), u"Unknown error"_s);
}

} // namespace
} // namespace vellora
