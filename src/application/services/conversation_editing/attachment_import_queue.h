#pragma once

#include "domain/models/attachment_import_source.h"
#include "infrastructure/media/attachment_storage_service.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace vellora {

class AppLogger;
class WorkerThread;

// Copies the files of attachment imports into the library on a thread of its own, one file
// after another, so that the UI thread never waits on a disk; each stored copy comes back to
// the UI thread and gets its row at once. A copy that fails or is cancelled leaves nothing
// behind, and a copy whose row cannot be written is deleted again: no file stays without a row.
class AttachmentImportQueue final : public QObject
{
    Q_OBJECT

public:
    // Writes the row of one stored copy, on the queue's thread.
    using Commit = std::function<void(const AttachmentImportSource& source,
                                      const StoredAttachmentFile& stored)>;

    AttachmentImportQueue(const AttachmentStorageService& storage, AppLogger& logger,
                          QObject* parent = nullptr);
    // Cancels every import: a copy under way stops at its next chunk and is removed, a copy that
    // finished but has no row yet is deleted, and the imports' futures end cancelled.
    ~AttachmentImportQueue() override;

    // Imports the sources in order. The future finishes once the last one has its row. It fails
    // with the first failure, an AppStorageException naming the file: the files before it keep
    // their rows and those after it are not copied.
    QFuture<void> import(const QList<AttachmentImportSource>& sources, Commit commit);

private:
    struct Batch;
    using Batches = std::list<std::unique_ptr<Batch>>;

    void copyNext(Batches::iterator batch);
    void settle(Batches::iterator batch,
                const QFuture<std::optional<StoredAttachmentFile>>& copied);
    // Ends the batch: with `failure`, else cancelled when asked, else finished.
    void finish(Batches::iterator batch, std::exception_ptr failure, bool cancelled = false);
    void deleteCopy(const QString& storagePath) const;

    const AttachmentStorageService& m_storage;
    AppLogger& m_logger;
    Batches m_batches;
    // Reset first on destruction, so that the copies have stopped before their files are looked at.
    std::unique_ptr<WorkerThread> m_worker;
};

} // namespace vellora
