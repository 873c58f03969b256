#include "application/services/foreground_sync_push_coordinator.h"

#include "application/services/legal_cloud_access_controller.h"
#include "application/services/local_sync_push_service.h"
#include "application/services/sync_access_token_provider.h"
#include "application/services/sync_push_context_provider.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/sync_protocol_errors.h"

namespace vellora {

namespace {

QFuture<ForegroundSyncPushOutcome> outcome(ForegroundSyncPushDisposition disposition)
{
    return QtFuture::makeReadyFuture(ForegroundSyncPushOutcome{disposition});
}

} // namespace

QFuture<ForegroundSyncPushOutcome> DisabledForegroundSyncPushCoordinator::pushNowIfConfigured(bool)
{
    return outcome(ForegroundSyncPushDisposition::skippedMissingContext);
}

LocalSyncForegroundPushCoordinator::LocalSyncForegroundPushCoordinator(
    LocalSyncPushService& push, SyncPushContextProvider& contexts, SyncAccessTokenProvider& tokens,
    LegalCloudAccessGate& legal, QObject* parent)
    : QObject(parent)
    , m_push(push)
    , m_contexts(contexts)
    , m_tokens(tokens)
    , m_legal(legal)
{}

QFuture<ForegroundSyncPushOutcome>
LocalSyncForegroundPushCoordinator::pushNowIfConfigured(bool ignoreRetryAfter)
{
    return continueOn(
        this, m_contexts.getCurrentContext(),
        [this, ignoreRetryAfter](QFuture<std::optional<SyncPushContext>> found) {
            const std::optional<SyncPushContext> context = resultOf(found).value_or(std::nullopt);
            if (!context || context->accountId.trimmed().isEmpty() ||
                context->deviceId.trimmed().isEmpty()) {
                return outcome(ForegroundSyncPushDisposition::skippedMissingContext);
            }
            return continueOn(
                this, m_legal.checkCloudAccess(false),
                [this, context = *context,
                 ignoreRetryAfter](QFuture<LegalCloudAccessResult> checked) {
                    switch (resultOf(checked).value().disposition) {
                    case LegalCloudAccessDisposition::allowed:
                        break;
                    case LegalCloudAccessDisposition::acceptanceRequired:
                        return outcome(
                            ForegroundSyncPushDisposition::blockedLegalAcceptanceRequired);
                    case LegalCloudAccessDisposition::statusUnavailable:
                        return outcome(
                            ForegroundSyncPushDisposition::blockedLegalStatusUnavailable);
                    }
                    return continueOn(
                        this, m_tokens.getAccessToken(),
                        [this, context,
                         ignoreRetryAfter](QFuture<std::optional<QString>> tokenFound) {
                            const std::optional<QString> token =
                                resultOf(tokenFound).value_or(std::nullopt);
                            if (!token || token->trimmed().isEmpty())
                                return outcome(ForegroundSyncPushDisposition::skippedMissingToken);
                            // The transport asks the provider for the token itself.
                            return continueOn(
                                this,
                                m_push.pushReadyMutations(context.accountId, context.deviceId,
                                                          context.deviceDisplayName,
                                                          ignoreRetryAfter),
                                [this](QFuture<LocalSyncPushResult> pushed) {
                                    try {
                                        return ForegroundSyncPushOutcome{
                                            ForegroundSyncPushDisposition::pushed,
                                            resultOf(pushed).value()};
                                    } catch (const SyncLegalAcceptanceRequiredException&) {
                                        m_legal.markAcceptanceRequired(std::current_exception());
                                        return ForegroundSyncPushOutcome{
                                            ForegroundSyncPushDisposition::
                                                blockedLegalAcceptanceRequired};
                                    } catch (const SyncGenerationMismatchException&) {
                                        return ForegroundSyncPushOutcome{
                                            ForegroundSyncPushDisposition::
                                                blockedGenerationMismatch};
                                    }
                                });
                        });
                });
        });
}

} // namespace vellora
