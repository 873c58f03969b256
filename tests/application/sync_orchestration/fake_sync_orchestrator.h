#pragma once

#include "application/sync_orchestration/sync_orchestrator.h"

#include "support/future_wait.h"

#include <QPromise>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vellora::test {

// Records every run it is asked for. `startRun` decides each run's result when the run starts
// (and may change the library as a push would); the result is handed back at once, or only on
// `finishHeldRun()` while `holdRuns` is set.
class FakeSyncOrchestrator final : public SyncOrchestrator
{
public:
    QFuture<SyncOrchestratorRunResult> run(const SyncOrchestratorRequest& request) override
    {
        requests.push_back(request);
        auto promise = std::make_shared<QPromise<SyncOrchestratorRunResult>>();
        promise->start();
        m_held.push_back({promise, startRun(request)});
        QFuture<SyncOrchestratorRunResult> future = promise->future();
        if (!holdRuns)
            releaseOldest();
        return future;
    }

    // Hands the oldest held run its result and lets its listeners hear of it.
    void finishHeldRun()
    {
        releaseOldest();
        drainEvents();
    }

    int runCount() const { return int(requests.size()); }
    int heldRunCount() const { return int(m_held.size()); }

    std::function<SyncOrchestratorRunResult(const SyncOrchestratorRequest&)> startRun =
        [](const SyncOrchestratorRequest&) {
            return SyncOrchestratorRunResult{};
        };
    bool holdRuns = false;
    std::vector<SyncOrchestratorRequest> requests;

private:
    struct HeldRun
    {
        std::shared_ptr<QPromise<SyncOrchestratorRunResult>> promise;
        SyncOrchestratorRunResult result;
    };

    void releaseOldest()
    {
        if (m_held.empty())
            return;
        HeldRun next = std::move(m_held.front());
        m_held.pop_front();
        next.promise->addResult(next.result);
        next.promise->finish();
    }

    std::deque<HeldRun> m_held;
};

} // namespace vellora::test
