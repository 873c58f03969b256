/*
 * Tests two parts of the workspace sync status. The first is a pure mapping from library access
 * and an optional pending sync resolution to a banner, plus the width rule for the account-history
 * banner. The second is SyncAlertFlag, whose refresh asks an injected listing for a QFuture<bool>.
 * The fixture keeps each listing's promise, so a test decides when every answer arrives and in
 * which order, and counts the flag's changed signals.
 */
#include "presentation/screens/workspace_screen/workspace_sync_status.h"

#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QPromise>

#include <deque>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::workspace_sync_status_test {

using Access = LibraryAccessStatus;
using Banner = WorkspaceSyncBanner;

// Builds a pending resolution with the given reason; the account id is fixed because no case here
// depends on it.
std::optional<SyncResolutionState> pending(SyncResolutionStateReason reason)
{
    return SyncResolutionState{.reason = reason, .accountId = u"acct-1"_s};
}

struct BannerCase
{
    Access access;
    std::optional<SyncResolutionState> resolution;
    Banner banner;
};

TEST(WorkspaceSyncBannerTest, AccountHistoryWinsOverAPausedSync)
{
    using Reason = SyncResolutionStateReason;
    // The first two rows show that the account-mismatch and legacy-conflict access states give the
    // account-history banner even when a resolution is pending. In the other rows the resolution's
    // reason alone picks the paused banner, whatever the access state, and with no resolution the
    // banner is none.
    const std::vector<BannerCase> cases{
        {Access::blockedAccountMismatch, pending(Reason::sourceChoice), Banner::accountHistory},
        {Access::blockedLegacyConflict, std::nullopt, Banner::accountHistory},
        {Access::boundAvailable, pending(Reason::sourceChoice), Banner::pausedForSourceChoice},
        {Access::unboundAvailable, pending(Reason::syncRecovery), Banner::pausedForRecovery},
        {Access::lockedSignedOut, pending(Reason::syncRecovery), Banner::pausedForRecovery},
        {Access::boundAvailable, std::nullopt, Banner::none},
        {Access::loading, std::nullopt, Banner::none},
    };
    for (const BannerCase& c : cases)
        EXPECT_EQ(workspaceSyncBannerFor(c.access, c.resolution), c.banner)
            << "access " << int(c.access);
}

TEST(WorkspaceSyncBannerTest, TheAccountHistoryBannerKeepsTwelvePixelsFreeAtMost680Wide)
{
    // Each expectation fits the width minus 24, twelve free on each side, kept between 0 and 680.
    // For example, 500 gives 476 and 704 gives exactly the cap of 680, while 20 is held at 0
    // instead of going negative.
    EXPECT_EQ(accountHistoryBannerMaxWidth(500), 476);
    EXPECT_EQ(accountHistoryBannerMaxWidth(20), 0);
    EXPECT_EQ(accountHistoryBannerMaxWidth(24), 0);
    EXPECT_EQ(accountHistoryBannerMaxWidth(704), 680);
    EXPECT_EQ(accountHistoryBannerMaxWidth(1600), 680);
}

// A flag whose listings the test answers, in any order.
struct FlagFixture
{
    // Each refresh's promise is appended in call order, so listings[i] is the answer to the i-th
    // refresh.
    std::deque<std::shared_ptr<QPromise<bool>>> listings;
    int changes = 0;
    // The promise is started before its future is returned, so the refresh stays unfinished until
    // the test answers it through this promise.
    SyncAlertFlag flag{[this] {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        listings.push_back(promise);
        return promise->future();
    }};

    FlagFixture()
    {
        // Passing the flag as the context object ties the connection's life to the flag.
        QObject::connect(&flag, &SyncAlertFlag::changed, &flag, [this] { ++changes; });
    }

    static void answer(QPromise<bool>& listing, bool any)
    {
        // The result is added before finish so the future carries the value when it reports
        // finished.
        listing.addResult(any);
        listing.finish();
    }
};

TEST(SyncAlertFlagTest, TheLastRefreshStartedWinsWhateverOrderTheAnswersCome)
{
    FlagFixture f;
    const QFuture<void> first = f.flag.refresh();
    const QFuture<void> second = f.flag.refresh();
    // The second refresh is answered first, with true; the older answer of false then arrives late
    // and must not overwrite it.
    FlagFixture::answer(*f.listings[1], true);
    test::waitForFinished(second);
    FlagFixture::answer(*f.listings[0], false);
    test::waitForFinished(first);
    EXPECT_TRUE(f.flag.hasVisibleAlerts());
    // Only one changed signal means the stale answer neither flipped the flag nor emitted
    // anything.
    EXPECT_EQ(f.changes, 1);
}

TEST(SyncAlertFlagTest, AFailingListingKeepsTheFlag)
{
    FlagFixture f;
    QFuture<void> refresh = f.flag.refresh();
    FlagFixture::answer(*f.listings[0], true);
    test::waitForFinished(refresh);
    ASSERT_TRUE(f.flag.hasVisibleAlerts());

    refresh = f.flag.refresh();
    // The listing fails with an exception instead of a result; the flag must keep its earlier true
    // value and emit nothing.
    f.listings[1]->setException(std::make_exception_ptr(std::runtime_error("database is locked")));
    f.listings[1]->finish();
    test::waitForFinished(refresh);
    EXPECT_TRUE(f.flag.hasVisibleAlerts());
    EXPECT_EQ(f.changes, 1);
}

TEST(SyncAlertFlagTest, ClearsOnceEveryAlertIsGone)
{
    FlagFixture f;
    QFuture<void> refresh = f.flag.refresh();
    FlagFixture::answer(*f.listings[0], true);
    test::waitForFinished(refresh);
    refresh = f.flag.refresh();
    FlagFixture::answer(*f.listings[1], false);
    test::waitForFinished(refresh);
    EXPECT_FALSE(f.flag.hasVisibleAlerts());
    // One change for going true and one for going back false.
    EXPECT_EQ(f.changes, 2);
}

} // namespace vellora::workspace_sync_status_test
