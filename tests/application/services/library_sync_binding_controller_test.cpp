/*
 * Checks LibrarySyncBindingController, which decides which sync account a local library is bound
 * to and stores that binding through the fixture's repository. restore() loads the binding; when
 * no row is stored, it derives one from the accounts in the sync bookkeeping that syncedBefore()
 * leaves. compatibilityForCurrentSession() compares the bound account with the signed-in one.
 * ensureBoundToCurrentSessionIfNeeded() writes a binding for the signed-in account, and recheck()
 * reloads it. Each state change emits `changed`, which the fixture counts, so the tests check the
 * number of notifications as well as the outcomes, concurrent callers, failures and disposal.
 */
#include "application/services/library_sync_binding_controller.h"

#include "library_binding_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;
using Status = LibrarySyncBindingStatus;
using Compatibility = LibrarySyncCompatibility;

// The stored binding as the tests compare it: account id, user id, e-mail, account name.
struct StoredBinding
{
    QString accountId;
    std::optional<QString> userId;
    std::optional<QString> userEmail;
    std::optional<QString> accountName;
    bool operator==(const StoredBinding&) const = default;
};

// Reduces a row to the four fields the tests compare, so other columns of the binding are left out
// of the comparison.
std::optional<StoredBinding> stored(const std::optional<LibrarySyncBinding>& row)
{
    if (!row)
        return std::nullopt;
    return StoredBinding{row->accountId, row->userId, row->userEmail, row->accountName};
}

// What a binding derived or written with account A signed in holds.
const StoredBinding detailsOfA{u"acc-A"_s, u"user-A"_s, u"a@example.org"_s, u"Home"_s};
// Only the account id, as stored when the binding is derived while account A is not the signed-in
// account.
const StoredBinding bareA{u"acc-A"_s, std::nullopt, std::nullopt, std::nullopt};

class LibrarySyncBindingControllerTest : public LibraryBindingTest
{
protected:
    std::unique_ptr<LibrarySyncBindingController> makeController()
    {
        auto made = std::make_unique<LibrarySyncBindingController>(repository, session, clock);
        // The controller is the connection's context, so the counter stops counting once the
        // controller is destroyed.
        QObject::connect(made.get(), &LibrarySyncBindingController::changed, made.get(),
                         [this] { ++changes; });
        return made;
    }

    int changes = 0;
};

TEST_F(LibrarySyncBindingControllerTest, TheFirstLoadDecidesTheBindingFromTheBookkeeping)
{
    // As an example, in "one account, another signed in" the history names acc-A and B is signed
    // in: the library binds to acc-A with a bare row, because B's details are not A's, and the
    // session is a mismatch.
    const struct
    {
        const char* name;
        std::vector<QString> history;
        std::optional<QString> boundTo;
        std::optional<TestAccount> signedIn;
        Status status;
        std::optional<StoredBinding> row;
        Compatibility compatibility;
    } cases[] = {
        {"nothing, signed out", {}, {}, {}, Status::unbound, {}, Compatibility::signedOut},
        {"nothing, signed in",
         {},
         {},
         accountA,
         Status::unbound,
         {},
         Compatibility::unboundWillBind},
        {"one account, nobody signed in",
         {u"acc-A"_s},
         {},
         {},
         Status::bound,
         bareA,
         Compatibility::signedOut},
        {"one account, signed in",
         {u"acc-A"_s},
         {},
         accountA,
         Status::bound,
         detailsOfA,
         Compatibility::matching},
        {"one account, another signed in",
         {u"acc-A"_s},
         {},
         accountB,
         Status::bound,
         bareA,
         Compatibility::mismatch},
        {"two accounts",
         {u"acc-A"_s, u"acc-B"_s},
         {},
         accountA,
         Status::legacyConflict,
         {},
         Compatibility::legacyConflict},
        {"bound with another in the bookkeeping",
         {u"acc-B"_s},
         u"acc-A"_s,
         accountA,
         Status::legacyConflict,
         bareA,
         Compatibility::legacyConflict},
        {"bound with its own history",
         {u"acc-A"_s},
         u"acc-A"_s,
         accountA,
         Status::bound,
         bareA,
         Compatibility::matching},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn)
            signIn(*c.signedIn);
        for (const QString& account : c.history)
            syncedBefore(account);
        if (c.boundTo)
            bindTo(*c.boundTo);
        const auto controller = makeController();
        // Reset after construction so that only what restore() emits is counted; every case
        // expects exactly one change.
        changes = 0;

        waitForFinished(controller->restore());

        EXPECT_EQ(controller->status(), c.status);
        EXPECT_EQ(stored(controller->binding()), c.row);
        EXPECT_EQ(stored(repository.readBinding()), c.row);
        EXPECT_EQ(controller->compatibilityForCurrentSession(), c.compatibility);
        EXPECT_EQ(controller->isSyncAllowedForCurrentSession(),
                  c.compatibility == Compatibility::matching);
        EXPECT_EQ(changes, 1);

        // Cleared for the next case.
        signOut();
        // Clears both the binding row and the history, so the next case starts unbound with
        // nothing to derive from.
        database->connection().executeScript(
            u"DELETE FROM library_sync_binding; DELETE FROM entity_sync_meta;"_s);
    }
}

TEST_F(LibrarySyncBindingControllerTest, AnOwnerBoundWhileSignedOutMatchesOnlyItself)
{
    syncedBefore(u"acc-A"_s);
    const auto controller = makeController();
    waitForFinished(controller->restore());
    ASSERT_EQ(controller->compatibilityForCurrentSession(), Compatibility::signedOut);

    // The binding was derived while signed out, and it still matches account A once A signs in.
    signIn(accountA);
    EXPECT_EQ(controller->compatibilityForCurrentSession(), Compatibility::matching);
    signIn(accountB);
    EXPECT_EQ(controller->compatibilityForCurrentSession(), Compatibility::mismatch);
    // Signing out never unbinds.
    signOut();
    EXPECT_EQ(controller->status(), Status::bound);
    EXPECT_EQ(controller->compatibilityForCurrentSession(), Compatibility::signedOut);
}

TEST_F(LibrarySyncBindingControllerTest, AccountIdsAreComparedTrimmedButCaseSensitive)
{
    bindTo(u"acc-A"_s);
    const auto controller = makeController();
    waitForFinished(controller->restore());

    const struct
    {
        const char* sessionId;
        Compatibility compatibility;
    } cases[] = {
        {" acc-A ", Compatibility::matching},
        {"ACC-A", Compatibility::mismatch},
        {"acc-A-2", Compatibility::mismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessionId);
        signIn({c.sessionId, "user-A", "a@example.org", "Home"});
        EXPECT_EQ(controller->compatibilityForCurrentSession(), c.compatibility);
    }
}

TEST_F(LibrarySyncBindingControllerTest, BindingWritesTheSignedInAccountOnceForConcurrentCallers)
{
    // Spaces around the account id and the e-mail: the stored row equals detailsOfA, so both are
    // trimmed before writing.
    signIn({" acc-A ", "user-A", " a@example.org ", "Home"});
    const auto controller = makeController();
    waitForFinished(controller->restore());
    ASSERT_EQ(controller->status(), Status::unbound);
    int writes = 0;
    QObject::connect(database.get(), &AppDatabase::tablesChanged, controller.get(),
                     [&writes] { ++writes; });
    changes = 0;

    const QFuture<void> first = controller->ensureBoundToCurrentSessionIfNeeded();
    // Asked again while the first bind is still pending, it joins that bind: one table write and
    // one change in all.
    const QFuture<void> second = controller->ensureBoundToCurrentSessionIfNeeded();
    waitForFinished(first);
    waitForFinished(second);
    drainEvents();

    EXPECT_EQ(writes, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(controller->status(), Status::bound);
    EXPECT_EQ(stored(repository.readBinding()), detailsOfA);
    EXPECT_EQ(controller->compatibilityForCurrentSession(), Compatibility::matching);
}

TEST_F(LibrarySyncBindingControllerTest, BindingNeedsAnUnboundLibraryAndASignedInAccount)
{
    const struct
    {
        const char* name;
        std::vector<QString> history;
        bool signedIn;
        Status status;
    } cases[] = {
        {"legacy conflict", {u"acc-A"_s, u"acc-B"_s}, true, Status::legacyConflict},
        {"nobody signed in", {}, false, Status::unbound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& account : c.history)
            syncedBefore(account);
        if (c.signedIn)
            signIn(accountA);
        const auto controller = makeController();

        // No restore() comes first, yet the status ends as the load decides, so binding loads the
        // state itself.
        waitForFinished(controller->ensureBoundToCurrentSessionIfNeeded());

        EXPECT_EQ(controller->status(), c.status);
        EXPECT_EQ(repository.readBinding(), std::nullopt);
        signOut();
        database->connection().executeScript(u"DELETE FROM entity_sync_meta;"_s);
    }
}

TEST_F(LibrarySyncBindingControllerTest, RecheckShowsLoadingAndFindsARemovedBinding)
{
    bindTo(u"acc-A"_s);
    const auto controller = makeController();
    waitForFinished(controller->restore());
    ASSERT_EQ(controller->status(), Status::bound);
    changes = 0;

    database->connection().executeScript(u"DELETE FROM library_sync_binding;"_s);
    // recheck() switches to loading before returning, and a second recheck while it runs joins the
    // first.
    const QFuture<void> first = controller->recheck();
    EXPECT_EQ(controller->status(), Status::loading);
    const QFuture<void> joined = controller->recheck();
    waitForFinished(first);
    waitForFinished(joined);

    EXPECT_EQ(controller->status(), Status::unbound);
    EXPECT_EQ(changes, 2); // loading, then unbound: the joined recheck added nothing
}

TEST_F(LibrarySyncBindingControllerTest, AFailedLoadReachesTheCallerAndTheNextRestoreRetries)
{
    bindTo(u"acc-A"_s);
    // Makes the load fail, so restore()'s future carries the error, while the status stays loading
    // and no change is emitted.
    breakBindingTable();
    const auto controller = makeController();

    const QFuture<void> failed = controller->restore();
    waitForFinished(failed);
    // A copy because waitForFinished() cannot be called on the const future; it rethrows the
    // stored exception.
    EXPECT_ANY_THROW(QFuture<void>(failed).waitForFinished());
    EXPECT_EQ(controller->status(), Status::loading);
    EXPECT_EQ(changes, 0);

    restoreBindingTable();
    // The failed load is not kept, so a fresh restore() reads again and now finds the binding.
    waitForFinished(controller->restore());
    EXPECT_EQ(controller->status(), Status::bound);
}

TEST_F(LibrarySyncBindingControllerTest, DisposedDuringALoadItStaysQuietAndUnchanged)
{
    syncedBefore(u"acc-A"_s);
    const auto controller = makeController();
    const QFuture<void> load = controller->restore();
    // Disposed before the load has settled: the history would derive acc-A, but no row is written,
    // no change is emitted and the status stays loading.
    controller->dispose();
    waitForFinished(load);
    drainEvents();

    EXPECT_EQ(changes, 0);
    EXPECT_EQ(controller->status(), Status::loading);
    EXPECT_EQ(controller->binding(), std::nullopt);
    EXPECT_EQ(repository.readBinding(), std::nullopt);
    // After dispose, restore() hands back an already finished future instead of loading again.
    EXPECT_TRUE(controller->restore().isFinished());
}

} // namespace
} // namespace vellora
