/*
 * An update service for tests that records the user-initiated flag of every call and keeps each
 * update check open until the test answers it. checkForUpdates starts a promise, queues it and
 * returns its future. answer finishes the oldest queued promise, so answers go out in the order
 * the checks were made. startUpdate and prepare finish at once. offerOf and outcomeOnly build the
 * results a test hands to answer.
 */
#pragma once

#include "infrastructure/update/update_service.h"

#include <QPromise>

#include <memory>
#include <vector>

namespace vellora::test {

// An update service whose checks stay open until the test answers them.
class FakeUpdateService final : public UpdateService
{
public:
    UpdateServiceStatus status() const override { return m_status; }

    QFuture<UpdateCheckResult> checkForUpdates(bool userInitiated) override
    {
        m_checkFlags.push_back(userInitiated);
        // The promise stays in m_pending until answer finishes it, so the returned future stays
        // unfinished until then.
        auto promise = std::make_shared<QPromise<UpdateCheckResult>>();
        promise->start();
        m_pending.push_back(promise);
        return promise->future();
    }
    QFuture<UpdateCheckResult> startUpdate(bool userInitiated) override
    {
        m_startFlags.push_back(userInitiated);
        return QtFuture::makeReadyFuture(UpdateCheckResult{UpdateCheckOutcome::started, {}});
    }
    QFuture<void> prepare() override
    {
        ++m_preparations;
        return QtFuture::makeReadyFuture();
    }

    int checkCount() const { return int(m_checkFlags.size()); }
    bool hasPendingCheck() const { return !m_pending.empty(); }

    // Answers the oldest open check.
    void answer(UpdateCheckResult result)
    {
        // There must be an open check (see hasPendingCheck). The promise leaves the queue before
        // it is finished, so a continuation that starts a new check sees only that new one
        // pending.
        auto promise = m_pending.front();
        m_pending.erase(m_pending.begin());
        promise->addResult(std::move(result));
        promise->finish();
    }

    UpdateServiceStatus m_status = UpdateServiceStatus::ready;
    std::vector<bool> m_checkFlags;
    std::vector<bool> m_startFlags;
    int m_preparations = 0;

private:
    std::vector<std::shared_ptr<QPromise<UpdateCheckResult>>> m_pending;
};

inline UpdateCheckResult offerOf(const char* version)
{
    return {UpdateCheckOutcome::updateAvailable,
            UpdateOffer{QString::fromLatin1(version),
                        QUrl(QStringLiteral("https://example.org/download-windows.html"))}};
}

inline UpdateCheckResult outcomeOnly(UpdateCheckOutcome outcome)
{
    return {outcome, std::nullopt};
}

} // namespace vellora::test
