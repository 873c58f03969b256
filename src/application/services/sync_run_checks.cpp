/*
 * Decides whether a sync run may start, checking in order for a context with non-blank account and
 * device ids, legal cloud access, and a non-blank access token. The first check that fails yields
 * a blocked clearance as a normal value rather than a failure. blockOfRefusedRun maps the failure
 * of a run the server refused to a block kind, updating the legal gate when acceptance is missing.
 */
#include "application/services/sync_run_checks.h"

#include "application/services/legal_cloud_access_controller.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/sync_access_token_provider.h"
#include "infrastructure/network/sync_protocol_errors.h"

namespace vellora {

namespace {

QFuture<SyncRunClearance> blocked(SyncRunBlock block)
{
    // A ready future lets a blocked outcome be returned from the same continuation as the
    // asynchronous steps.
    return QtFuture::makeReadyFuture(SyncRunClearance(block));
}

} // namespace

QFuture<SyncRunClearance> checkSyncRunAllowed(QObject* context, SyncPushContextProvider& contexts,
                                              LegalCloudAccessGate& legal,
                                              SyncAccessTokenProvider& tokens)
{
    return continueOn(
        context, contexts.getCurrentContext(),
        [context, &legal, &tokens](QFuture<std::optional<SyncPushContext>> found) {
            // A lookup that yields no result is treated the same as an absent context.
            const std::optional<SyncPushContext> current = resultOf(found).value_or(std::nullopt);
            if (!current || current->accountId.trimmed().isEmpty() ||
                current->deviceId.trimmed().isEmpty()) {
                return blocked(SyncRunBlock::missingContext);
            }
            return continueOn(
                context, legal.checkCloudAccess(false),
                [context, &tokens, current = *current](QFuture<LegalCloudAccessResult> checked) {
                    // Only allowed falls through to the token step; the other two dispositions end
                    // the check here.
                    switch (resultOf(checked).value().disposition) {
                    case LegalCloudAccessDisposition::allowed:
                        break;
                    case LegalCloudAccessDisposition::acceptanceRequired:
                        return blocked(SyncRunBlock::legalAcceptanceRequired);
                    case LegalCloudAccessDisposition::statusUnavailable:
                        return blocked(SyncRunBlock::legalStatusUnavailable);
                    }
                    return continueOn(context, tokens.getAccessToken(),
                                      [current](QFuture<std::optional<QString>> tokenFound) {
                                          const std::optional<QString> token =
                                              resultOf(tokenFound).value_or(std::nullopt);
                                          // A missing token and a whitespace-only token both block
                                          // with missingToken.
                                          if (!token || token->trimmed().isEmpty())
                                              return SyncRunClearance(SyncRunBlock::missingToken);
                                          return SyncRunClearance(current);
                                      });
                });
        });
}

// The failure is rethrown to match on its type. Exception types other than the two caught here
// leave the function as thrown.
SyncRunBlock blockOfRefusedRun(LegalCloudAccessGate& legal, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SyncLegalAcceptanceRequiredException&) {
        // The gate is told acceptance is now required, with the original failure, before the block
        // is reported.
        legal.markAcceptanceRequired(failure);
        return SyncRunBlock::legalAcceptanceRequired;
    } catch (const SyncGenerationMismatchException&) {
        return SyncRunBlock::generationMismatch;
    }
}

} // namespace vellora
