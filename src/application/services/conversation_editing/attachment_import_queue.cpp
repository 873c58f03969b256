/*
 * Runs each import batch as a chain. `copyNext` plans one source and hands its copy to the worker
 * thread. `settle` takes the result back, writes the row through `commit`, and calls `copyNext`
 * again. `finish` ends the batch's promise and erases it. Batches sit in a `std::list`, so the
 * iterators held by pending callbacks stay valid while other batches are added or removed.
 */
#include "application/services/conversation_editing/attachment_import_queue.h"

#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "core/utils/worker_thread.h"
#include "infrastructure/media/attachment_file_copy.h"
#include "infrastructure/storage/app_storage_exception.h"

#include <QPromise>

using namespace Qt::StringLiterals;

namespace vellora {

// `next` indexes the source being copied. `gate` lets a running copy be stopped between chunks.
struct AttachmentImportQueue::Batch
{
    QList<AttachmentImportSource> sources;
    Commit commit;
    qsizetype next = 0;
    QPromise<void> promise;
    // The copy under way, with where it lands; none between copies.
    std::optional<PlannedAttachmentImport> plan;
    std::shared_ptr<AttachmentCopyGate> gate;
};

AttachmentImportQueue::AttachmentImportQueue(const AttachmentStorageService& storage,
                                             AppLogger& logger, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_logger(logger)
    , m_worker(std::make_unique<WorkerThread>(u"attachment imports"_s))
{}

AttachmentImportQueue::~AttachmentImportQueue()
{
    QStringList finishedCopies;
    // Cancelling every gate comes first, so running copies stop; a false return means that copy
    // had already finished.
    for (const std::unique_ptr<Batch>& batch : m_batches) {
        // A copy that finished before it could be cancelled stands until it is deleted here.
        if (batch->gate && !batch->gate->cancel())
            finishedCopies.append(batch->plan->storagePath);
    }
    m_worker.reset();
    // Files are deleted only once the worker is gone, so no copy is still writing them.
    for (const QString& storagePath : finishedCopies)
        deleteCopy(storagePath);
    // Each remaining batch ends cancelled; its promise is finished here because no `settle` will
    // run for it.
    for (const std::unique_ptr<Batch>& batch : m_batches) {
        batch->promise.future().cancel();
        batch->promise.finish();
    }
}

QFuture<void> AttachmentImportQueue::import(const QList<AttachmentImportSource>& sources,
                                            Commit commit)
{
    auto batch = std::make_unique<Batch>();
    batch->sources = sources;
    batch->commit = std::move(commit);
    // The promise is started before its future is handed out.
    batch->promise.start();
    QFuture<void> imported = batch->promise.future();
    m_batches.push_back(std::move(batch));
    // `std::prev(end)` is the batch just appended.
    copyNext(std::prev(m_batches.end()));
    return imported;
}

void AttachmentImportQueue::copyNext(Batches::iterator batch)
{
    Batch& current = **batch;
    // All sources are done, so the batch finishes without failure; an empty source list finishes
    // at once.
    if (current.next == current.sources.size()) {
        finish(batch, nullptr);
        return;
    }
    try {
        // A planning failure fails the batch before any copy starts.
        current.plan = m_storage.planImport(current.sources.at(current.next));
    } catch (...) {
        finish(batch, std::current_exception());
        return;
    }
    current.gate = std::make_shared<AttachmentCopyGate>();
    const QFuture<std::optional<StoredAttachmentFile>> copied =
        m_worker->submit([&storage = m_storage, plan = *current.plan, gate = current.gate] {
            return storage.storeImport(plan, gate.get());
        });
    whenFinished(this, copied,
                 [this, batch](const QFuture<std::optional<StoredAttachmentFile>>& finished) {
                     settle(batch, finished);
                 });
}

void AttachmentImportQueue::settle(Batches::iterator batch,
                                   const QFuture<std::optional<StoredAttachmentFile>>& copied)
{
    Batch& current = **batch;
    // Cleared before anything else, so the destructor only sees copies that are still under way.
    current.plan.reset();
    current.gate.reset();
    std::optional<StoredAttachmentFile> stored;
    try {
        // No result, or a result without a stored file (the gate stopped the copy), ends the batch
        // cancelled below.
        stored = resultOf(copied).value_or(std::nullopt);
    } catch (...) {
        finish(batch, std::current_exception());
        return;
    }
    if (!stored) {
        finish(batch, nullptr, true);
        return;
    }
    const AttachmentImportSource& source = current.sources.at(current.next);
    try {
        // If the row cannot be written, the copy is deleted again and the batch fails with a
        // message naming the file.
        current.commit(source, *stored);
    } catch (const std::exception& error) {
        m_logger.error(u"attachment row could not be written"_s, LogCategory::storage,
                       {{u"storagePath"_s, stored->storagePath}}, QString::fromUtf8(error.what()));
        deleteCopy(stored->storagePath);
        finish(batch, std::make_exception_ptr(
                          AppStorageException(u"Could not attach %1."_s.arg(source.fileName))));
        return;
    }
    // The index advances only after the row is written.
    ++current.next;
    copyNext(batch);
}

void AttachmentImportQueue::finish(Batches::iterator batch, std::exception_ptr failure,
                                   bool cancelled)
{
    Batch& current = **batch;
    // A failure wins over cancellation.
    if (failure)
        current.promise.setException(failure);
    else if (cancelled)
        current.promise.future().cancel();
    current.promise.finish();
    // The iterator is invalid after this, so callers return right away.
    m_batches.erase(batch);
}

void AttachmentImportQueue::deleteCopy(const QString& storagePath) const
{
    // A failed delete is only logged, so the destructor and the error path both run to their end.
    try {
        m_storage.deleteStoredFile(storagePath);
    } catch (const std::exception& error) {
        m_logger.error(u"attachment copy without a row could not be deleted"_s,
                       LogCategory::storage, {{u"storagePath"_s, storagePath}},
                       QString::fromUtf8(error.what()));
    }
}

} // namespace vellora

#include "moc_attachment_import_queue.cpp"
