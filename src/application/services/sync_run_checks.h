#pragma once

#include "application/services/sync_push_context_provider.h"

#include <QFuture>

#include <exception>
#include <variant>

class QObject;

namespace vellora {

class LegalCloudAccessGate;
class SyncAccessTokenProvider;

// Why a coordinator did not run, or stopped, a push or pull.
enum class SyncRunBlock
{
    missingContext,
    missingToken,
    legalAcceptanceRequired,
    legalStatusUnavailable,
    generationMismatch,
};

// The context to run a push or pull for, or why none may run.
using SyncRunClearance = std::variant<SyncPushContext, SyncRunBlock>;

// The checks before a push or pull, each only once the one before passed: a context whose
// account and device are not blank, the legal gate's consent (without a forced refresh) and an
// access token that is not blank. The token is not handed on: the transports ask the provider
// themselves. Failures of the three reach the caller. Call it on `context`'s thread; nothing is
// called once `context` is gone.
QFuture<SyncRunClearance> checkSyncRunAllowed(QObject* context, SyncPushContextProvider& contexts,
                                              LegalCloudAccessGate& legal,
                                              SyncAccessTokenProvider& tokens);

// The server's refusals of a run that a coordinator reports as blocks: legal acceptance (the
// legal gate is told) and the sync generation. Rethrows every other failure.
SyncRunBlock blockOfRefusedRun(LegalCloudAccessGate& legal, const std::exception_ptr& failure);

} // namespace vellora
