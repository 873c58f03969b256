/*
 * Pushes one batch of outbox entries to the sync service in three stages. On the database worker,
 * pushReadyMutations claims ready entries, permanently fails those that cannot become requests,
 * and reads the account's sync generation. On this object's side, send hands the requests to the
 * transport. Back on the worker, applyResults, retryAll or release write the outcome. Every stage
 * shares the same read-only Batch, whose entries and requests stay at matching indexes, and each
 * stage's counts start from the batch's local-check counts.
 */
#include "application/services/local_sync_push_service.h"

#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_collaborators.h"
#include "application/services/sync_push_outcome_writer.h"
#include "application/services/sync_push_request.h"
#include "core/utils/captured_failure.h"
#include "core/utils/future_watch.h"
#include "core/utils/json_payload.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/sync_state_repository.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Used when resultsMatchRequests rejects a response; the whole batch is then retried instead of
// being partly applied.
const QString invalidTransportResponseMessage =
    u"Transport response must contain exactly one result for every pushed mutation."_s;

// Only these four operations are turned into requests; any other operation is failed for good as
// unsupported_operation while the batch is prepared.
bool isPushable(PendingMutationOperation operation)
{
    switch (operation) {
    case PendingMutationOperation::create:
    case PendingMutationOperation::update:
    case PendingMutationOperation::deleteEntity:
    case PendingMutationOperation::setDirectConversationStatus:
        return true;
    default:
        return false;
    }
}

// What the entry goes back to the outbox with when the server refused its whole batch.
struct Rejection
{
    QString code;
    QString message;
};

// The refusal's own code and message win. Without a message, defaultMessage is used, and without
// that the exception's what() text. Refusal must offer code() and message() returning optionals,
// plus what().
template<typename Refusal>
Rejection rejectionOf(const Refusal& refusal, const QString& defaultCode,
                      const std::optional<QString>& defaultMessage = std::nullopt)
{
    return {refusal.code().value_or(defaultCode),
            refusal.message().value_or(defaultMessage.value_or(QString::fromUtf8(refusal.what())))};
}

// The batch-wide refusals of the sync service; none for any other failure.
std::optional<Rejection> protocolRejectionOf(const std::exception_ptr& error)
{
    // Rethrows only to sort the exception by type. Any exception not listed yields nullopt, which
    // tells send to retry instead of release. error must not be null, since rethrowing a null
    // exception_ptr is undefined behaviour.
    try {
        std::rethrow_exception(error);
    } catch (const SyncLegalAcceptanceRequiredException& refusal) {
        return rejectionOf(refusal, u"legal_acceptance_required"_s,
                           u"Legal acceptance is required before sync can continue."_s);
    } catch (const SyncAuthContextMismatchException& refusal) {
        return rejectionOf(refusal, u"auth_context_mismatch"_s);
    } catch (const SyncRestoreBaselineIncompleteException& refusal) {
        return rejectionOf(refusal, u"restore_baseline_incomplete"_s);
    } catch (const SyncClientUpdateRequiredException& refusal) {
        return rejectionOf(refusal, u"client_update_required"_s);
    } catch (const SyncRestoreInProgressException& refusal) {
        return rejectionOf(refusal, u"restore_in_progress"_s);
    } catch (const SyncGenerationMismatchException& refusal) {
        return rejectionOf(refusal, u"sync_generation_mismatch"_s);
    } catch (...) {
        return std::nullopt;
    }
}

// One result for every request, and no id twice on either side.
bool resultsMatchRequests(const std::vector<SyncPushMutationRequest>& requests,
                          const std::vector<SyncPushMutationResult>& results)
{
    // Example: two requests answered with ids A, A fail even though the sizes match, because
    // answered holds one id; two requests both with id A fail on the sent side the same way. A
    // valid response therefore gives applyResults exactly one result per request id, so its
    // resultById lookups always find an entry.
    if (results.size() != requests.size())
        return false;
    QSet<QString> sent;
    for (const SyncPushMutationRequest& request : requests)
        sent.insert(request.clientMutationId);
    QSet<QString> answered;
    for (const SyncPushMutationResult& result : results)
        answered.insert(result.clientMutationId);
    return qsizetype(sent.size()) == qsizetype(requests.size()) &&
           qsizetype(answered.size()) == qsizetype(results.size()) && sent == answered;
}

// Orders the acknowledged-delete pass: projects (0), then conversations (1), then every other type
// (2), so a wider delete is handled before the narrower deletes its lineage can cover.
int deletePassRank(SyncEntityType type)
{
    switch (type) {
    case SyncEntityType::project:
        return 0;
    case SyncEntityType::conversation:
        return 1;
    default:
        return 2;
    }
}

} // namespace

// One claimed batch, as the worker prepared it.
struct LocalSyncPushService::Batch
{
    QString accountId;
    QString deviceName;
    // Worker clock time when the batch was claimed. It is the base for the stale-claim cutoff, the
    // default retry time and the release of rejected claims.
    qint64 start = 0;
    // Ready, permanent and unsupported counts of the local checks.
    LocalSyncPushResult counts;
    // The entries sent, in claim order, beside their requests.
    std::vector<PendingMutation> entries;
    // Parallel to entries: requests[i] belongs to entries[i]. Both are appended together, and only
    // once a request was built.
    std::vector<SyncPushMutationRequest> requests;
    // Trimmed sync generation of the account. It is only read when there are requests, and it is
    // never empty by the time send runs.
    QString generation;

    // Example: start 1,000,000 with the 30,000 ms retry delay gives 1,030,000.
    qint64 defaultRetryAt() const { return start + retryDelayMs; }
};

// Only references are stored. The worker lambdas capture these collaborators by reference, so they
// must still exist whenever a pending stage runs.
LocalSyncPushService::LocalSyncPushService(SyncDatabaseWorker& worker, SyncPushTransport& transport,
                                           PendingAttachmentCleanup& attachmentCleanup,
                                           AcknowledgedDeleteRecorder& deletes,
                                           StalePushConflictHandler& stalePushes,
                                           std::optional<qint64> abandonedClaimsBefore,
                                           QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_transport(transport)
    , m_attachmentCleanup(attachmentCleanup)
    , m_deletes(deletes)
    , m_stalePushes(stalePushes)
    , m_abandonedClaimsBefore(abandonedClaimsBefore)
{}

LocalSyncPushService::~LocalSyncPushService() = default;

QFuture<LocalSyncPushResult> LocalSyncPushService::pushReadyMutations(const QString& accountId,
                                                                      const QString& deviceId,
                                                                      const QString& deviceName,
                                                                      bool ignoreRetryAfter)
{
    // The arguments are captured by value, so the caller's strings need not outlive the call. The
    // collaborators and the abandoned-claims moment are captured from the service.
    QFuture<std::shared_ptr<const Batch>> prepared = m_worker.run(
        [accountId, deviceId, deviceName, ignoreRetryAfter, &cleanup = m_attachmentCleanup,
         &deletes = m_deletes, abandonedBefore = m_abandonedClaimsBefore](
            const StoreContext& context) -> std::shared_ptr<const Batch> {
            // Pending attachment files are cleaned before every claim, even when nothing ends up
            // being pushed.
            cleanup.cleanupPendingAttachmentFiles(context);
            auto batch = std::make_shared<Batch>();
            batch->accountId = accountId;
            batch->deviceName = deviceName;
            batch->start = context.nowMs();
            const PendingMutationRepository outbox(context);
            // A claim is abandoned once its lease ran out, or when no live process made it.
            qint64 staleCutoff = batch->start - outboxClaimLeaseMs;
            // The cutoff becomes the later of the lease cutoff and one millisecond before
            // abandonedBefore, so claims made before that moment become claimable again without
            // waiting out their lease.
            if (abandonedBefore)
                staleCutoff = std::max(staleCutoff, *abandonedBefore - 1);
            const std::vector<PendingMutation> claimed =
                outbox.claimReadyForProcessing(batch->start, ignoreRetryAfter, staleCutoff);
            // readyCount and claimedMutationIds cover every claimed entry, including the ones
            // failed by the checks below.
            batch->counts.readyCount = int(claimed.size());
            for (const PendingMutation& entry : claimed)
                batch->counts.claimedMutationIds.append(entry.clientMutationId);
            const SyncPushOutcomeWriter writer(context, deletes);
            for (const PendingMutation& entry : claimed) {
                // Failure records use the entry's own account and fall back to the caller's.
                // Requests are built with the caller's account, and later writes use the request's
                // account.
                const QString entryAccount = entry.accountId.value_or(accountId);
                // Each failed entry is marked permanent and left out of entries and requests, so
                // it is never sent. The three checks feed different counters: unsupported,
                // permanent, and unsupported again for bad payloads.
                if (!isPushable(entry.operation)) {
                    writer.markPermanentFailure(entry, entryAccount, u"unsupported_operation"_s,
                                                u"Operation "_s + toStorageName(entry.operation) +
                                                    u" is not supported by the v1 push layer."_s);
                    ++batch->counts.unsupportedCount;
                    continue;
                }
                // An operation that needs a base row version cannot be pushed without one, so it
                // fails here rather than at the server.
                if (requiresBaseRowVersion(entry.operation) && !entry.baseRowVersion) {
                    writer.markPermanentFailure(
                        entry, entryAccount, u"missing_base_row_version"_s,
                        u"Mutation requires a known server row version before it can be pushed."_s);
                    ++batch->counts.permanentFailureCount;
                    continue;
                }
                // A payload that cannot be formatted becomes a permanent invalid_payload failure.
                // It is counted as unsupported, not as a permanent failure.
                try {
                    batch->requests.push_back(syncPushRequestFor(entry, accountId, deviceId));
                } catch (const JsonFormatException& error) {
                    writer.markPermanentFailure(entry, entryAccount, u"invalid_payload"_s,
                                                QString::fromUtf8(error.what()));
                    ++batch->counts.unsupportedCount;
                    continue;
                }
                batch->entries.push_back(entry);
            }
            // With nothing to send, the sync state is not read at all; the continuation returns
            // these counts as a ready future.
            if (batch->requests.empty())
                return batch;
            const std::optional<SyncState> state =
                SyncStateRepository(context).getByAccountId(accountId);
            // A missing state, a missing id and an id of only whitespace all end up as an empty
            // generation.
            batch->generation =
                state && state->syncGenerationId ? state->syncGenerationId->trimmed() : QString();
            if (batch->generation.isEmpty()) {
                const SyncGenerationMismatchException missing(
                    {.currentGenerationId = QString(),
                     .requiredAction = u"sync_generation_required"_s});
                // The rejection is built the same way as for a server's generation refusal, so the
                // released claims carry the same kind of reason.
                const Rejection rejection = *protocolRejectionOf(std::make_exception_ptr(missing));
                writer.releaseRejectedClaims(batch->entries, rejection.code, rejection.message,
                                             batch->start);
                // The claims are already back in the outbox when the failure reaches the caller
                // through the returned future.
                throw missing;
            }
            return batch;
        });
    // The continuation captures this, so the service must still exist when the worker stage
    // finishes.
    return continueOn(this, prepared, [this](QFuture<std::shared_ptr<const Batch>> finished) {
        std::shared_ptr<const Batch> batch = *resultOf(finished);
        if (batch->requests.empty())
            return QtFuture::makeReadyFuture(batch->counts);
        return send(std::move(batch));
    });
}

QFuture<LocalSyncPushResult> LocalSyncPushService::send(std::shared_ptr<const Batch> batch)
{
    QFuture<std::vector<SyncPushMutationResult>> sent;
    try {
        // A synchronous throw from the transport becomes an exceptional future, so both kinds of
        // failure take the same path below.
        sent = m_transport.pushMutationsForGeneration(batch->requests, batch->generation);
    } catch (...) {
        sent = QtFuture::makeExceptionalFuture<std::vector<SyncPushMutationResult>>(
            std::current_exception());
    }
    return continueOn(
        this, sent,
        [this, batch](
            QFuture<std::vector<SyncPushMutationResult>> answered) -> QFuture<LocalSyncPushResult> {
            std::optional<std::vector<SyncPushMutationResult>> results;
            try {
                results = resultOf(answered);
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                // A batch-wide refusal releases the claims and fails the push. Every other
                // transport failure reschedules the whole batch with the failure's text.
                if (protocolRejectionOf(error))
                    return release(batch, error);
                return retryAll(batch, u"transport_exception"_s, CapturedFailure(error).text());
            }
            // A finished future with no value is treated as a cancelled push and retried.
            if (!results)
                return retryAll(batch, u"transport_exception"_s, u"sync push was cancelled"_s);
            // A response that does not match the requests one to one is never applied in part.
            if (!resultsMatchRequests(batch->requests, *results))
                return retryAll(batch, u"invalid_transport_response"_s,
                                invalidTransportResponseMessage);
            return applyResults(batch, std::move(*results));
        });
}

QFuture<LocalSyncPushResult> LocalSyncPushService::retryAll(std::shared_ptr<const Batch> batch,
                                                            const QString& code,
                                                            const QString& message)
{
    // Every sent entry is rescheduled at the batch's default retry time under its request's
    // account, with the same code and message.
    return m_worker.run([batch, code, message, &deletes = m_deletes](const StoreContext& context) {
        const SyncPushOutcomeWriter writer(context, deletes);
        for (std::size_t index = 0; index < batch->entries.size(); ++index) {
            writer.scheduleRetry(batch->entries[index], batch->requests[index].accountId, code,
                                 message, batch->defaultRetryAt());
        }
        LocalSyncPushResult counts = batch->counts;
        // sentCount and retryableFailureCount both equal the number of requests. The counts from
        // the local checks are kept.
        counts.sentCount = int(batch->requests.size());
        counts.retryableFailureCount = counts.sentCount;
        return counts;
    });
}

QFuture<LocalSyncPushResult> LocalSyncPushService::release(std::shared_ptr<const Batch> batch,
                                                           std::exception_ptr rejection)
{
    return m_worker.run([batch, rejection,
                         &deletes = m_deletes](const StoreContext& context) -> LocalSyncPushResult {
        // Only reached with errors that protocolRejectionOf recognised in send, so the dereference
        // has a value.
        const Rejection reason = *protocolRejectionOf(rejection);
        SyncPushOutcomeWriter(context, deletes)
            .releaseRejectedClaims(batch->entries, reason.code, reason.message, batch->start);
        // Rethrowing after the release makes the returned future fail with the server's original
        // refusal.
        std::rethrow_exception(rejection);
    });
}

QFuture<LocalSyncPushResult>
LocalSyncPushService::applyResults(std::shared_ptr<const Batch> batch,
                                   std::vector<SyncPushMutationResult> results)
{
    return m_worker.run([batch, results = std::move(results), &deletes = m_deletes,
                         &stalePushes = m_stalePushes](const StoreContext& context) {
        // These pointers point into the results vector captured by this lambda, so they stay valid
        // for the whole run.
        QHash<QString, const SyncPushMutationResult*> resultById;
        for (const SyncPushMutationResult& result : results)
            resultById.insert(result.clientMutationId, &result);
        const SyncPushOutcomeWriter writer(context, deletes);
        LocalSyncPushResult counts = batch->counts;
        counts.sentCount = int(batch->requests.size());

        // Acknowledged deletes first, the widest first: the acknowledgement of a project also
        // settles every entry of its tasks and prompts in this batch.
        std::vector<std::size_t> deletesToAcknowledge;
        // Only root deletes that the server accepted take part in the first pass.
        for (std::size_t index = 0; index < batch->entries.size(); ++index) {
            if (SyncPushOutcomeWriter::isAcknowledgedRootDelete(batch->entries[index]) &&
                resultById.value(batch->requests[index].clientMutationId)->status ==
                    SyncPushMutationResultStatus::success) {
                deletesToAcknowledge.push_back(index);
            }
        }
        // A stable sort keeps claim order among entries of the same rank.
        std::ranges::stable_sort(deletesToAcknowledge, {}, [&](std::size_t index) {
            return deletePassRank(batch->entries[index].entityType);
        });
        QSet<QString> covered;
        QSet<QString> acknowledged;
        // Example: the batch holds a project delete P, an update of a task T under P, and a
        // conversation delete C. P runs first, its lineage contains T, so T is marked covered. C
        // is then skipped if it is also in P's lineage, and acknowledged otherwise.
        for (const std::size_t index : deletesToAcknowledge) {
            const PendingMutation& entry = batch->entries[index];
            if (covered.contains(entry.clientMutationId))
                continue;
            // The lineage is read before this delete is marked successful, in a transaction of its
            // own.
            const std::vector<SyncEntityReference> lineage = context.connection().transaction([&] {
                return deletes.currentLineageInCurrentTransaction(context, entry.entityId,
                                                                  entry.entityType);
            });
            const QSet<SyncEntityReference> lineageSet(lineage.begin(), lineage.end());
            // Other entries are matched by entity type and id, so every outbox entry for an entity
            // in the lineage is covered.
            for (const PendingMutation& other : batch->entries) {
                if (other.clientMutationId != entry.clientMutationId &&
                    lineageSet.contains({other.entityType, other.entityId})) {
                    covered.insert(other.clientMutationId);
                }
            }
            const SyncPushMutationResult& result = *resultById.value(entry.clientMutationId);
            writer.markSuccess(entry, batch->requests[index].accountId, result.resolvedRowVersion);
            acknowledged.insert(entry.clientMutationId);
            ++counts.successCount;
        }

        // One set is carried across every stale-conflict handler call in this batch.
        QSet<QString> forkedOriginals;
        for (std::size_t index = 0; index < batch->entries.size(); ++index) {
            const PendingMutation& entry = batch->entries[index];
            const SyncPushMutationRequest& request = batch->requests[index];
            const SyncPushMutationResult& result = *resultById.value(request.clientMutationId);
            // Already written and counted in the first pass.
            if (acknowledged.contains(entry.clientMutationId))
                continue;
            if (covered.contains(entry.clientMutationId)) {
                // Its ancestor's acknowledgement has already taken it out of the outbox.
                if (result.status == SyncPushMutationResultStatus::success)
                    ++counts.successCount;
                else
                    ++counts.autoHandledConflictCount;
                continue;
            }
            // Each remaining entry gets exactly one write and one counter, chosen by the server's
            // status.
            switch (result.status) {
            case SyncPushMutationResultStatus::success:
                writer.markSuccess(entry, request.accountId, result.resolvedRowVersion);
                ++counts.successCount;
                break;
            case SyncPushMutationResultStatus::retryableFailure: {
                // A retry time at or before the batch's start would be due at once and claimed
                // again in the same sync run, for as long as the server answers so.
                const qint64 retryAt = result.retryAfterAt && *result.retryAfterAt > batch->start
                                           ? *result.retryAfterAt
                                           : batch->defaultRetryAt();
                // Example: with start 1,000,000, a retryAfterAt of 1,000,000 falls back to
                // 1,030,000, while 1,060,000 is used as is. A missing code or message is stored as
                // an empty string.
                writer.scheduleRetry(entry, request.accountId, result.errorCode.value_or(QString()),
                                     result.errorMessage.value_or(QString()), retryAt);
                ++counts.retryableFailureCount;
                break;
            }
            case SyncPushMutationResultStatus::permanentFailure: {
                const QString code = result.errorCode.value_or(QString());
                const QString message = result.errorMessage.value_or(QString());
                // Only stale_row_version goes to the conflict handler. Every other permanent code
                // is recorded as the server sent it.
                if (code != u"stale_row_version"_s) {
                    writer.markPermanentFailure(entry, request.accountId, code, message);
                    ++counts.permanentFailureCount;
                    break;
                }
                const StalePushConflict conflict{
                    .entry = entry,
                    .accountId = request.accountId,
                    .deviceName = batch->deviceName,
                    .errorCode = code,
                    .errorMessage = message,
                    .remoteSnapshot = result.remoteSnapshot,
                    .request = request,
                    .resolvedRowVersion = result.resolvedRowVersion,
                };
                // When the handler resolves the conflict, it counts as auto-handled and nothing
                // else is written here. Otherwise a stale-write conflict is recorded and counted
                // as a permanent failure.
                if (stalePushes.handleStaleRowVersionConflict(context, conflict, forkedOriginals)) {
                    ++counts.autoHandledConflictCount;
                } else {
                    writer.markStaleWriteConflict(conflict);
                    ++counts.permanentFailureCount;
                }
                break;
            }
            }
        }
        // Across the sent entries, success, retryable, permanent and auto-handled counts add up to
        // sentCount.
        return counts;
    });
}

} // namespace vellora
