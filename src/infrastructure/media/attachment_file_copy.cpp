/*
 * Settles a background copy as finished or cancelled through one atomic state, and streams a
 * source into a target in chunks that check that state between reads. cancel and finish race
 * through compare-exchange from running, so only the first of them takes effect.
 */
#include "infrastructure/media/attachment_file_copy.h"

#include <QFileDevice>

namespace vellora {

bool AttachmentCopyGate::cancel()
{
    int expected = running;
    // Cancelling twice returns true; cancelling after finish leaves expected at finished and
    // returns false.
    return m_state.compare_exchange_strong(expected, cancelled) || expected == cancelled;
}

bool AttachmentCopyGate::isCancelled() const
{
    return m_state.load() == cancelled;
}

bool AttachmentCopyGate::finish()
{
    int expected = running;
    return m_state.compare_exchange_strong(expected, finished) || expected == finished;
}

ChunkCopyResult copyInChunks(QIODevice& source, QFileDevice& target, AttachmentCopyGate* gate,
                             const std::function<void(QByteArrayView chunk)>& onChunk)
{
    qint64 written = 0;
    while (!source.atEnd()) {
        if (gate && gate->isCancelled())
            return ChunkCopyResult::cancelled;
        const QByteArray chunk = source.read(attachmentCopyChunkBytes);
        // Only a file device can tell a read error from a plain end of data.
        if (chunk.isEmpty()) {
            const auto* file = qobject_cast<const QFileDevice*>(&source);
            if (file && file->error() != QFileDevice::NoError)
                return ChunkCopyResult::failed;
            break;
        }
        if (target.write(chunk) != chunk.size())
            return ChunkCopyResult::failed;
        written += chunk.size();
        if (onChunk)
            onChunk(chunk);
        if (gate)
            gate->chunkWritten(written);
    }
    return target.flush() ? ChunkCopyResult::copied : ChunkCopyResult::failed;
}

} // namespace vellora
