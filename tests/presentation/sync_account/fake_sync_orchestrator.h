/*
 * Stands in for the sync orchestrator in screen tests. `requests` keeps each request so tests can
 * check its trigger and resolution action.
 */
#pragma once

#include "application/sync_orchestration/sync_orchestrator.h"

#include <QPromise>

#include <memory>
#include <vector>

namespace vellora::test {

// Answers every run with `result`, or holds the runs until `finish()` while `hold` is set.
class FakeSyncOrchestrator final : public SyncOrchestrator
{
public:
    QFuture<SyncOrchestratorRunResult> run(const SyncOrchestratorRequest& request) override
    {
        requests.push_back(request);
        if (!hold)
            return QtFuture::makeReadyFuture(result);
        // Each held run replaces the previous promise, so only the latest held future can be
        // finished.
        held = std::make_unique<QPromise<SyncOrchestratorRunResult>>();
        held->start();
        return held->future();
    }
    void finish()
    {
        // Reads `result` now rather than at run time, so a test may change it in between.
        held->addResult(result);
        held->finish();
    }

    SyncOrchestratorRunResult result{.disposition = SyncOrchestratorResultDisposition::synced};
    std::vector<SyncOrchestratorRequest> requests;
    bool hold = false;
    std::unique_ptr<QPromise<SyncOrchestratorRunResult>> held;
};

} // namespace vellora::test
