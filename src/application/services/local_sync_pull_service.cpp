/*
 * Pulls an account's changes page by page and applies them through the canonical snapshot applier.
 * pullChanges reads the account's sync state on the database worker into a shared Pass.
 * requestPage, applyPage and finish then alternate between this object's thread, where requests
 * are sent and counts merged, and the worker, whose jobs receive copies of the cursor and the
 * waiting prompts. Each page is checked before any of it is applied. Prompts whose task is missing
 * wait in the Pass and hold the stored cursor back until their task arrives or finish settles them
 * and records the pull.
 */
#include "application/services/local_sync_pull_service.h"

#include "application/services/canonical_sync_snapshot_applier.h"
#include "application/services/sync_context_purge.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_collaborators.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/network/sync_wire_records.h"
#include "infrastructure/repositories/sync_entity_rows.h"
#include "infrastructure/repositories/sync_snapshot_fields.h"
#include "infrastructure/repositories/sync_state_repository.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// The value of a finished step; a step that ended cancelled was dropped by the worker's stop.
template<typename T>
T valueOf(QFuture<T> finished)
{
    std::optional<T> value = resultOf(std::move(finished));
    // Stopped unwinds the whole continuation chain as a failed pass.
    if (!value)
        throw SyncDatabaseWorker::Stopped();
    return std::move(*value);
}

// Adds `changes` both to changeCount and to the disposition's own count: two waiting prompts
// replaced at once add 2 to each of changeCount and skippedStaleCount, and zero adds nothing.
void countOutcome(LocalSyncPullResult& counts, SyncPullApplyDisposition disposition,
                  std::size_t changes = 1)
{
    const int added = int(changes);
    counts.changeCount += added;
    switch (disposition) {
    case SyncPullApplyDisposition::applied:
        counts.appliedCount += added;
        break;
    case SyncPullApplyDisposition::stagedConflict:
        counts.stagedConflictCount += added;
        break;
    case SyncPullApplyDisposition::skippedStale:
        counts.skippedStaleCount += added;
        break;
    case SyncPullApplyDisposition::skippedUnsupported:
        counts.skippedUnsupportedCount += added;
        break;
    }
}

// Counts what applying `change` came to, telling this device's own changes apart.
void countApplied(LocalSyncPullResult& counts, const SyncPullChange& change,
                  const SyncApplyingDevice& device, SyncPullApplyDisposition disposition)
{
    countOutcome(counts, disposition);
    // Only applied changes are checked for coming from this device.
    if (disposition == SyncPullApplyDisposition::applied && change.comesFromDevice(device.id))
        ++counts.ownAppliedCount;
}

// requestCount, pageCount and lastAppliedCommitId are left alone: they belong to the pass, not to
// a page.
void addCounts(LocalSyncPullResult& total, const LocalSyncPullResult& page)
{
    total.changeCount += page.changeCount;
    total.appliedCount += page.appliedCount;
    total.stagedConflictCount += page.stagedConflictCount;
    total.skippedStaleCount += page.skippedStaleCount;
    total.skippedUnsupportedCount += page.skippedUnsupportedCount;
    total.ownAppliedCount += page.ownAppliedCount;
}

} // namespace

// With cursor 10, changes 11, 13, 20 and nextCommitId 20 pass; 11, 11 fails at the second change;
// nextCommitId 21 fails at the end. An empty page passes only with hasMore false and nextCommitId
// 10.
void checkSyncPullPage(const SyncPullResponse& page, qint64 cursor)
{
    const auto number = [](qint64 value) {
        return QString::number(value);
    };
    if (page.changes.empty()) {
        if (page.hasMore)
            throw SyncPullProtocolException(
                u"hasMore cannot be true when no changes were returned"_s);
        if (page.nextCommitId != cursor) {
            throw SyncPullProtocolException(
                u"empty page nextCommitId "_s + number(page.nextCommitId) +
                u" does not match requested cursor "_s + number(cursor));
        }
        return;
    }
    qint64 previous = cursor;
    for (const SyncPullChange& change : page.changes) {
        // The first change is compared with the cursor itself, so a change at or before the cursor
        // is refused.
        if (change.commitId <= previous) {
            throw SyncPullProtocolException(u"commitId "_s + number(change.commitId) +
                                            u" did not advance beyond "_s + number(previous));
        }
        previous = change.commitId;
    }
    if (page.nextCommitId != previous) {
        throw SyncPullProtocolException(u"nextCommitId "_s + number(page.nextCommitId) +
                                        u" does not match the final change commitId "_s +
                                        number(previous));
    }
}

namespace {

// The applier over the worker's connection, with the purge and the task summary upkeep it
// writes through on that same connection. Made for one job.
class PulledChangeApplication
{
public:
    // m_purge is declared before m_applier, so it is built first and its service exists when the
    // applier receives it.
    PulledChangeApplication(const StoreContext& context, const AttachmentStorageService& storage,
                            const IdGenerator& idGenerator, AppLogger& logger)
        : m_purge(context, storage)
        , m_applier(context, m_purge.service(), idGenerator, logger)
    {}

    const CanonicalSyncSnapshotApplier& applier() const { return m_applier; }

private:
    SyncContextPurge m_purge;
    CanonicalSyncSnapshotApplier m_applier;
};

} // namespace

namespace {

// Whether the change is a prompt snapshot whose task is not in the library. A task id that is no
// text is left to the applier, which refuses it.
bool waitsForItsTask(const StoreContext& context, const SyncPullChange& change)
{
    // Only live prompt snapshots can wait; a deletion goes to the applier whatever its task.
    if (change.entityType != SyncEntityType::dialog || change.deletedAt)
        return false;
    const std::optional<QString> task =
        SyncSnapshotFields(change.snapshot).stringIfPresent("conversationId");
    // A snapshot without a task id does not wait.
    return task && !syncEntityRowExists(context.connection(), SyncEntityType::conversation, *task);
}

// The cursor to store once the changes through `through` are handled: never past a prompt that
// still waits.
qint64 storableCursor(const SyncPullWaitingPrompts& waiting, qint64 through)
{
    // `waiting` is in commit order, so its front is the earliest: through 20 with a waiting prompt
    // at 15 gives 14, and with none waiting gives 20.
    return waiting.empty() ? through : std::min(through, waiting.front().commitId - 1);
}

} // namespace

LocalSyncPullResult applySyncPullPage(const StoreContext& context, const SyncPullApplyParts& parts,
                                      const QString& accountId, const SyncApplyingDevice& device,
                                      qint64 cursor, const SyncPullResponse& page,
                                      SyncPullWaitingPrompts& waiting)
{
    const SyncStateRepository state(context);
    // The watermark tells a later pass that this page was under way.
    state.updateCursor(accountId, page.nextCommitId, storableCursor(waiting, cursor));
    const PulledChangeApplication application(context, parts.attachmentStorage, parts.idGenerator,
                                              parts.logger);
    LocalSyncPullResult counts;
    for (const SyncPullChange& change : page.changes) {
        // Each change gets its own cursor mover, which uses that change's commit id; it is handed
        // to the applier and also used when a change starts waiting.
        const auto moveCursor = [&] {
            state.updateCursor(accountId, page.nextCommitId,
                               storableCursor(waiting, change.commitId));
        };
        // A later change of a waiting prompt says what the server holds now.
        if (change.entityType == SyncEntityType::dialog) {
            // erase_if returns how many earlier versions it dropped, and those are counted as
            // stale changes; the current change then goes on and may itself wait.
            countOutcome(counts, SyncPullApplyDisposition::skippedStale,
                         std::erase_if(waiting, [&](const SyncPullChange& earlier) {
                             return earlier.entityId == change.entityId;
                         }));
        }
        // The cursor moves on, but the cap keeps it below this prompt now that it waits.
        if (waitsForItsTask(context, change)) {
            waiting.push_back(change);
            moveCursor();
            continue;
        }
        countApplied(
            counts, change, device,
            application.applier().applyChange(accountId, change, device, moveCursor).disposition);
        // Only a task change can let waiting prompts through.
        if (change.entityType != SyncEntityType::conversation)
            continue;
        // The prompts that waited for this task, in the order they came.
        for (auto arrived = waiting.begin(); arrived != waiting.end();) {
            if (waitsForItsTask(context, *arrived)) {
                ++arrived;
                continue;
            }
            // Copied before erase, which invalidates the element.
            const SyncPullChange prompt = *arrived;
            arrived = waiting.erase(arrived);
            // The mover still uses the task's commit id, and with this prompt gone from `waiting`
            // the cap can rise.
            countApplied(counts, prompt, device,
                         application.applier()
                             .applyChange(accountId, prompt, device, moveCursor)
                             .disposition);
        }
    }
    return counts;
}

// No cursor mover is passed here; finish stores the pass's cursor once all prompts are settled.
LocalSyncPullResult settleWaitingPrompts(const StoreContext& context,
                                         const SyncPullApplyParts& parts, const QString& accountId,
                                         const SyncApplyingDevice& device,
                                         SyncPullWaitingPrompts& waiting)
{
    LocalSyncPullResult counts;
    // Nothing waits, so no applier is built.
    if (waiting.empty())
        return counts;
    const PulledChangeApplication application(context, parts.attachmentStorage, parts.idGenerator,
                                              parts.logger);
    while (!waiting.empty()) {
        const SyncPullChange prompt = waiting.front();
        // Taken from the front so the prompts are applied in commit order.
        waiting.erase(waiting.begin());
        countApplied(counts, prompt, device,
                     application.applier().applyChange(accountId, prompt, device).disposition);
    }
    return counts;
}

// A fresh waiting list, settled at once, so no prompt outlives this single page.
LocalSyncPullResult applySyncPullPage(const StoreContext& context, const SyncPullApplyParts& parts,
                                      const QString& accountId, const SyncApplyingDevice& device,
                                      qint64 cursor, const SyncPullResponse& page)
{
    SyncPullWaitingPrompts waiting;
    LocalSyncPullResult counts =
        applySyncPullPage(context, parts, accountId, device, cursor, page, waiting);
    addCounts(counts, settleWaitingPrompts(context, parts, accountId, device, waiting));
    return counts;
}

// One pass in progress: filled by the pass's first job, then changed only on the service's
// thread; later jobs get copies of what they need.
struct LocalSyncPullService::Pass
{
    QString accountId;
    int pageSize = 0;
    SyncApplyingDevice device;
    QString generation;
    bool initialSyncPending = false;
    qint64 cursor = 0;
    // Carried from page to page: each worker job gets a copy and hands back the updated list.
    SyncPullWaitingPrompts waiting;
    // When the wait for the next request began.
    qint64 clockStartMs = 0;
    // The sum of all pages so far, merged on the service's thread.
    LocalSyncPullResult counts;
};

// The parts are held behind a shared pointer so that worker jobs capture the pointer and not the
// service itself.
LocalSyncPullService::LocalSyncPullService(SyncDatabaseWorker& worker, SyncPullTransport& transport,
                                           PendingAttachmentCleanup& attachmentCleanup,
                                           const AttachmentStorageService& attachmentStorage,
                                           const IdGenerator& idGenerator, AppLogger& logger,
                                           Clock& clock, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_transport(transport)
    , m_attachmentCleanup(attachmentCleanup)
    , m_parts(std::make_shared<const SyncPullApplyParts>(
          SyncPullApplyParts{attachmentStorage, idGenerator, logger}))
    , m_clock(clock)
{}

LocalSyncPullService::~LocalSyncPullService() = default;

QFuture<LocalSyncPullResult> LocalSyncPullService::pullChanges(const QString& accountId,
                                                               int pageSize,
                                                               const QString& deviceId,
                                                               const QString& deviceName)
{
    // Shared because continuations on two threads keep it alive across the pass.
    auto pass = std::make_shared<Pass>();
    pass->accountId = accountId;
    pass->pageSize = pageSize;
    pass->device = {deviceId, deviceName};
    // Pending attachment files are cleaned before the state is read, and the time limit starts
    // from the worker's context clock.
    QFuture<std::shared_ptr<Pass>> started = m_worker.run([pass, &cleanup = m_attachmentCleanup](
                                                              const StoreContext& context) {
        cleanup.cleanupPendingAttachmentFiles(context);
        pass->clockStartMs = context.nowMs();
        const std::optional<SyncState> state =
            SyncStateRepository(context).getByAccountId(pass->accountId);
        // A missing state, or a blank generation, ends the pass before any request is sent.
        if (!state || !state->syncGenerationId || state->syncGenerationId->trimmed().isEmpty()) {
            throw SyncGenerationMismatchException(
                {.currentGenerationId = QString(),
                 .requiredAction = u"sync_generation_required"_s});
        }
        // Sent as stored.
        pass->generation = *state->syncGenerationId;
        // An account that has never applied a commit starts at cursor 0.
        pass->cursor = state->lastAppliedCommitId.value_or(0);
        pass->initialSyncPending = state->bootstrapState == SyncBootstrapState::initialSyncPending;
        return pass;
    });
    return continueOn(this, started, [this](QFuture<std::shared_ptr<Pass>> finished) {
        return requestPage(valueOf(std::move(finished)));
    });
}

QFuture<LocalSyncPullResult> LocalSyncPullService::requestPage(std::shared_ptr<Pass> pass)
{
    // Checked before each request, not while a response is awaited: starting at 1,000 ms and
    // checking at 31,000 ms gives 30,000, which reaches the limit and throws.
    if (m_clock.nowMs() - pass->clockStartMs >= passTimeLimit.count()) {
        throw SyncTimeoutException(passTimeLimit, u"sync pull pass timed out after "_s +
                                                      formatSyncDuration(passTimeLimit));
    }
    ++pass->counts.requestCount;
    SyncPullRequest request;
    request.afterCommitId = pass->cursor;
    request.limit = pass->pageSize;
    request.syncGenerationId = pass->generation;
    QFuture<SyncPullResponse> answered;
    // A synchronous throw from the transport becomes a failed future, so it reaches the same
    // continuation as an asynchronous failure.
    try {
        answered = m_transport.pullChanges(request);
    } catch (...) {
        answered = QtFuture::makeExceptionalFuture<SyncPullResponse>(std::current_exception());
    }
    return continueOn(this, answered, [this, pass](QFuture<SyncPullResponse> finished) {
        SyncPullResponse page = valueOf(std::move(finished));
        ++pass->counts.pageCount;
        // Checked against the cursor that was sent, before any change of the page reaches the
        // worker.
        checkSyncPullPage(page, pass->cursor);
        return applyPage(pass, std::move(page));
    });
}

QFuture<LocalSyncPullResult> LocalSyncPullService::applyPage(std::shared_ptr<Pass> pass,
                                                             SyncPullResponse page)
{
    // Copied out before the page is moved into the worker's job.
    const bool empty = page.changes.empty();
    const bool hasMore = page.hasMore;
    const qint64 nextCommitId = page.nextCommitId;
    using Applied = std::pair<LocalSyncPullResult, SyncPullWaitingPrompts>;
    // The job works only on copies, so the worker never touches the Pass.
    QFuture<Applied> applied =
        m_worker.run([accountId = pass->accountId, device = pass->device, cursor = pass->cursor,
                      waiting = pass->waiting, page = std::move(page),
                      parts = m_parts](const StoreContext& context) mutable {
            LocalSyncPullResult counts =
                applySyncPullPage(context, *parts, accountId, device, cursor, page, waiting);
            return Applied(counts, std::move(waiting));
        });
    return continueOn(this, applied,
                      [this, pass, empty, hasMore, nextCommitId](QFuture<Applied> finished) {
                          Applied outcome = valueOf(std::move(finished));
                          addCounts(pass->counts, outcome.first);
                          pass->waiting = std::move(outcome.second);
                          // An empty page has passed the check, so hasMore is false and the cursor
                          // already equals nextCommitId.
                          if (empty)
                              return finish(pass);
                          // The check made the last change's commit id the next commit id.
                          pass->cursor = nextCommitId;
                          // Each non-empty page restarts the time limit for the next request.
                          pass->clockStartMs = m_clock.nowMs();
                          return hasMore ? requestPage(pass) : finish(pass);
                      });
}

// Copies the waiting prompts and counts, since the Pass is const here. It settles the prompts,
// records the pull at the pass's cursor, and updates the bootstrap state only when it was pending
// when the pass began.
QFuture<LocalSyncPullResult> LocalSyncPullService::finish(std::shared_ptr<const Pass> pass)
{
    return m_worker.run([pass, parts = m_parts](const StoreContext& context) {
        SyncPullWaitingPrompts waiting = pass->waiting;
        LocalSyncPullResult counts = pass->counts;
        addCounts(counts,
                  settleWaitingPrompts(context, *parts, pass->accountId, pass->device, waiting));
        const SyncStateRepository state(context);
        state.updatePullSuccess(pass->accountId, pass->cursor, context.nowMs());
        if (pass->initialSyncPending)
            state.updateBootstrapState(pass->accountId);
        counts.lastAppliedCommitId = pass->cursor;
        return counts;
    });
}

} // namespace vellora
