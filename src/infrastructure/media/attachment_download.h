#pragma once

#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/platform_directories.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace vellora {

// The folders a saved copy may go to, in the order tried: downloads, documents, temporary.
QStringList attachmentDownloadDestinationDirectories(const std::optional<QString>& documents,
                                                     const std::optional<QString>& downloads,
                                                     const std::optional<QString>& temporary);

// The name a saved copy gets: the last component of the attachment's original file name, with
// control characters removed and "." or ".." refused, so a name from another device cannot
// reach outside the chosen folder. "attachment" when nothing usable is left.
QString attachmentDownloadFileName(const QString& originalFilename);

// Settles a copy running on another thread exactly once, as finished or as cancelled, whichever
// comes first. A caller that gives up on a slow copy cancels it; the copy then removes what it
// wrote, so "not saved" is never followed by a file that lands after all.
class AttachmentCopyGate
{
public:
    virtual ~AttachmentCopyGate() = default;

    // False when the copy had already finished: its saved file stands.
    bool cancel();
    bool isCancelled() const;
    // Called by the copy once its file is complete; false when it was cancelled first.
    bool finish();

    // Called on the copying thread after each chunk it wrote.
    virtual void chunkWritten(qint64 bytesWritten) { Q_UNUSED(bytesWritten); }

private:
    enum State
    {
        running,
        finished,
        cancelled,
    };
    std::atomic<int> m_state = running;
};

// A copy reads and writes at most this many bytes at a time, and looks at its gate in between.
inline constexpr qint64 attachmentCopyChunkBytes = qint64(1) << 20;

// Saves a copy of a stored attachment into the first of the folders that takes it, never over
// an existing file ('report (1).pdf', 'report (2).pdf', ...). The path of the copy, or nothing
// when there was no file to read, no folder took it or `gate` cancelled it (then no part of
// the copy is left behind).
std::optional<QString>
downloadStoredAttachment(const QString& fileName, const AppStorageLayout& layout,
                         const QString& storedPath,
                         const PlatformDirectories& directories = currentPlatformDirectories(),
                         AttachmentCopyGate* gate = nullptr);

} // namespace vellora
