#pragma once

#include "application/services/legal_cloud_access_controller.h"
#include "application/services/sync_push_context_provider.h"

#include <QFuture>

#include <optional>

namespace vellora::test {

// Answers with the context a test sets; counts the calls.
class ScriptedContextProvider final : public SyncPushContextProvider
{
public:
    QFuture<std::optional<SyncPushContext>> getCurrentContext() override
    {
        ++calls;
        return QtFuture::makeReadyFuture(context);
    }

    std::optional<SyncPushContext> context;
    int calls = 0;
};

// Answers with the disposition a test sets; counts the checks and the refusals it is told of.
class ScriptedLegalGate final : public LegalCloudAccessGate
{
public:
    QFuture<LegalCloudAccessResult> checkCloudAccess(bool forceRefresh) override
    {
        ++checks;
        forcedChecks += forceRefresh ? 1 : 0;
        return QtFuture::makeReadyFuture(LegalCloudAccessResult{disposition});
    }
    void markAcceptanceRequired(std::exception_ptr) override { ++acceptanceRequiredMarks; }

    LegalCloudAccessDisposition disposition = LegalCloudAccessDisposition::allowed;
    int checks = 0;
    int forcedChecks = 0;
    int acceptanceRequiredMarks = 0;
};

} // namespace vellora::test
