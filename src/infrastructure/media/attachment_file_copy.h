#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <atomic>
#include <functional>

class QFileDevice;
class QIODevice;

namespace vellora {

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

enum class ChunkCopyResult
{
    copied,
    failed,
    cancelled,
};

// Streams what is left of `source` into `target` chunk by chunk, handing every chunk to
// `onChunk` once it is written, and flushes `target` at the end. Stops as soon as `gate` (may be
// null) is cancelled; what was written stays for the caller to remove.
ChunkCopyResult copyInChunks(QIODevice& source, QFileDevice& target, AttachmentCopyGate* gate,
                             const std::function<void(QByteArrayView chunk)>& onChunk = {});

} // namespace vellora
