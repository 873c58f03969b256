#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace vellora {

class AppLogger;
class AttachmentStorageService;
class Clock;
class IdGenerator;
class PendingAttachmentCleanup;
class SyncDatabaseWorker;
class StoreContext;
class SyncPullTransport;
struct SyncApplyingDevice;
struct SyncPullChange;
struct SyncPullResponse;

// A page is accepted only when it continues the cursor that was sent: strictly rising commit
// ids ending at its next commit id, or, without changes, no more pages and the cursor itself.
// Throws SyncPullProtocolException naming the broken rule.
void checkSyncPullPage(const SyncPullResponse& page, qint64 cursor);

// The counts of one pull pass. The four outcome counts add up to `changeCount`; a pass that
// returns has asked for every page it received.
struct LocalSyncPullResult
{
    int requestCount = 0;
    int pageCount = 0;
    int changeCount = 0;
    int appliedCount = 0;
    int stagedConflictCount = 0;
    int skippedStaleCount = 0;
    int skippedUnsupportedCount = 0;
    // Of the applied changes, those this device sent itself, coming back from the server: no
    // other device changed anything with them.
    int ownAppliedCount = 0;
    qint64 lastAppliedCommitId = 0;

    bool operator==(const LocalSyncPullResult&) const = default;
};

// What applying pulled changes is built from.
struct SyncPullApplyParts
{
    const AttachmentStorageService& attachmentStorage;
    const IdGenerator& idGenerator;
    AppLogger& logger;
};

// Prompts pulled before their task, in commit order. A service may send a prompt before its
// task (one that hands out each row's latest change in the order of its last commit does, when
// the task changed after the prompt was written): such a prompt waits within the pass for its
// task, and the stored cursor stays before it meanwhile, so that a pass that ends early brings
// it again.
using SyncPullWaitingPrompts = std::vector<SyncPullChange>;

// Applies a checked page on the context's connection: the cursor's watermark first, then each
// change in a transaction of its own together with the cursor that moves past it. A prompt whose
// task is not here joins `waiting`; one that waits is written as soon as its task is, and a
// later change of it takes its place. Fails with the first error of applying a change; what was
// applied before it stays.
LocalSyncPullResult applySyncPullPage(const StoreContext& context, const SyncPullApplyParts& parts,
                                      const QString& accountId, const SyncApplyingDevice& device,
                                      qint64 cursor, const SyncPullResponse& page,
                                      SyncPullWaitingPrompts& waiting);
// Hands the prompts still waiting when a pass ends to the applier, which skips what still has
// no task; counted like the page's changes.
LocalSyncPullResult settleWaitingPrompts(const StoreContext& context,
                                         const SyncPullApplyParts& parts, const QString& accountId,
                                         const SyncApplyingDevice& device,
                                         SyncPullWaitingPrompts& waiting);
// One page as a whole pass would apply it: its waiting prompts are settled at its end.
LocalSyncPullResult applySyncPullPage(const StoreContext& context, const SyncPullApplyParts& parts,
                                      const QString& accountId, const SyncApplyingDevice& device,
                                      qint64 cursor, const SyncPullResponse& page);

// Runs one pull pass for an account: asks the sync service for the changes committed after the
// library's cursor, page by page, refuses a page that breaks the paging rules before anything of
// it is applied, applies each change in a transaction of its own together with the cursor that
// moves past it, and records a successful pull at the end. A pass that stops early resumes with
// the next one after the last change applied. The database work runs on the sync database
// worker, the requests on this object's thread.
class LocalSyncPullService final : public QObject
{
    Q_OBJECT

public:
    // The longest wait from the start of a pass (or the end of a non-empty page) to the next
    // request.
    static constexpr std::chrono::milliseconds passTimeLimit{30'000};

    // Everything given must outlive the service; `clock` is the worker's. A pass first has
    // `attachmentCleanup` delete the attachment files still waiting for it.
    LocalSyncPullService(SyncDatabaseWorker& worker, SyncPullTransport& transport,
                         PendingAttachmentCleanup& attachmentCleanup,
                         const AttachmentStorageService& attachmentStorage,
                         const IdGenerator& idGenerator, AppLogger& logger, Clock& clock,
                         QObject* parent = nullptr);
    ~LocalSyncPullService() override;

    // The device values only reach the applier: they recognise this device's own changes and
    // label conflict copies. Fails with the first error met: SyncGenerationMismatchException
    // before any request when the library has no sync generation, the transport's errors,
    // SyncPullProtocolException for a page that breaks the paging rules, SyncTimeoutException
    // when the pass waited too long for its first request, or an error of applying a change.
    QFuture<LocalSyncPullResult> pullChanges(const QString& accountId, int pageSize,
                                             const QString& deviceId, const QString& deviceName);

private:
    struct Pass;

    QFuture<LocalSyncPullResult> requestPage(std::shared_ptr<Pass> pass);
    QFuture<LocalSyncPullResult> applyPage(std::shared_ptr<Pass> pass, SyncPullResponse page);
    QFuture<LocalSyncPullResult> finish(std::shared_ptr<const Pass> pass);

    SyncDatabaseWorker& m_worker;
    SyncPullTransport& m_transport;
    PendingAttachmentCleanup& m_attachmentCleanup;
    std::shared_ptr<const SyncPullApplyParts> m_parts;
    Clock& m_clock;
};

} // namespace vellora
