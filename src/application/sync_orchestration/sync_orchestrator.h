#pragma once

#include "application/sync_orchestration/sync_orchestrator_types.h"

#include <QFuture>

namespace vellora {

// The one way any part of the program starts a sync run. Runs never overlap and the future
// never holds an error: every failure is a `failed` result.
class SyncOrchestrator
{
public:
    virtual ~SyncOrchestrator() = default;
    virtual QFuture<SyncOrchestratorRunResult> run(const SyncOrchestratorRequest& request) = 0;
};

} // namespace vellora
