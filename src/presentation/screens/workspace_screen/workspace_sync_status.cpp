/*
 * Picks which sync banner the workspace shows, sizes the account-history banner to the window, and
 * keeps a flag for whether the "Sync alerts" entry is shown. workspaceSyncBannerFor lets a blocked
 * library-access status override any paused resolution. SyncAlertFlag calls its lister on each
 * refresh and handles the answer on this object's thread through continueOn. It emits changed only
 * when the newest refresh flips the flag.
 */
#include "presentation/screens/workspace_screen/workspace_sync_status.h"

#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"

#include <algorithm>
#include <utility>

namespace vellora {

namespace {

constexpr int bannerSideRoom = 24;
constexpr int bannerWidestWidth = 680;

} // namespace

WorkspaceSyncBanner workspaceSyncBannerFor(LibraryAccessStatus access,
                                           const std::optional<SyncResolutionState>& resolution)
{
    // Both blocked statuses win even when a resolution is also present, so a paused sync is never
    // shown over them.
    if (access == LibraryAccessStatus::blockedAccountMismatch ||
        access == LibraryAccessStatus::blockedLegacyConflict)
        return WorkspaceSyncBanner::accountHistory;
    if (!resolution)
        return WorkspaceSyncBanner::none;
    return resolution->reason == SyncResolutionStateReason::sourceChoice
               ? WorkspaceSyncBanner::pausedForSourceChoice
               : WorkspaceSyncBanner::pausedForRecovery;
}

int accountHistoryBannerMaxWidth(int windowWidth)
{
    // The window is reduced by 24 px of side room, capped at 680 and floored at 0. For example,
    // 500 gives 476, 2000 gives 680, and 10 gives -14, which is clamped to 0.
    return std::max(0, std::min(windowWidth - bannerSideRoom, bannerWidestWidth));
}

SyncAlertFlag::SyncAlertFlag(Lister listAny, QObject* parent)
    : QObject(parent)
    , m_listAny(std::move(listAny))
{}

QFuture<void> SyncAlertFlag::refresh()
{
    // Each refresh takes a new generation. A continuation that finishes after a later refresh has
    // started sees a mismatch and drops its answer.
    const quint64 generation = ++m_generation;
    QFuture<bool> listing;
    try {
        listing = m_listAny();
    } catch (...) {
        // A lister that throws before returning a future is turned into a failed future, so the
        // one continuation below logs it like any other failure.
        listing = QtFuture::makeExceptionalFuture<bool>(std::current_exception());
    }
    return continueOn(this, listing, [this, generation](QFuture<bool> answered) {
        bool visible = m_visible;
        try {
            // An empty result keeps the current value. A failed one also leaves visible at its
            // starting value, so only a warning is logged.
            visible = resultOf(std::move(answered)).value_or(m_visible);
        } catch (...) {
            AppLogger::instance().warning(QStringLiteral("sync alerts could not be listed"),
                                          LogCategory::sync, {},
                                          errorLogValue(std::current_exception()));
        }
        // Stale answers and unchanged values return without emitting, so listeners hear changed
        // only on a real flip.
        if (generation != m_generation || visible == m_visible)
            return;
        m_visible = visible;
        emit changed();
    });
}

} // namespace vellora
