/*
 * Keeps, per dialog id, which half of a Codex Web prompt the next copy produces, along with a
 * SHA-256 signature of the snapshot the cursor was recorded for. A cursor counts only while the
 * current snapshot hashes the same. Editing the text or any attachment therefore restarts the
 * cycle at the text. Prompts without attachments never keep a cursor.
 */
#include "infrastructure/clipboard/web_prompt_clipboard_cycle.h"

#include <QCryptographicHash>

namespace vellora {
namespace {

// Length-prefixed, so no two different snapshots feed the hash the same bytes.
void addSignaturePart(QCryptographicHash& hash, const QString& part, bool present = true)
{
    // Example: "abc" feeds "+3:" then "abc". A missing MIME type feeds "-0:", which differs from
    // an empty one ("+0:").
    const QByteArray bytes = part.toUtf8();
    const QByteArray header =
        (present ? QByteArray("+") : QByteArray("-")) + QByteArray::number(bytes.size()) + ':';
    hash.addData(header);
    hash.addData(bytes);
}

} // namespace

QByteArray WebPromptClipboardCycle::signatureOf(const SavedDialogSnapshot& snapshot)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addSignaturePart(hash, snapshot.text);
    // Attachments are hashed in their order, so reordering them changes the signature.
    for (const SavedDialogAttachment& attachment : snapshot.attachments) {
        addSignaturePart(hash, attachment.originalFilename);
        addSignaturePart(hash, attachment.storagePath);
        addSignaturePart(hash, attachment.mimeType.value_or(QString()),
                         attachment.mimeType.has_value());
    }
    return hash.result();
}

WebPromptClipboardSegment WebPromptClipboardCycle::segmentFor(const SavedDialogSnapshot& snapshot,
                                                              bool resetCopyCycle)
{
    // Without attachments there is only text; any stale cursor for the dialog is dropped.
    if (snapshot.attachments.isEmpty()) {
        m_cursors.remove(snapshot.dialogId);
        return WebPromptClipboardSegment::text;
    }
    // A reset leaves the cursor in place; the recordTextCopied that follows the text copy
    // overwrites it.
    if (resetCopyCycle)
        return WebPromptClipboardSegment::text;
    const auto cursor = m_cursors.constFind(snapshot.dialogId);
    // A cursor for different content is ignored but not removed; the next record replaces it.
    if (cursor != m_cursors.constEnd() && cursor->signature == signatureOf(snapshot))
        return cursor->nextSegment;
    return WebPromptClipboardSegment::text;
}

void WebPromptClipboardCycle::recordTextCopied(const SavedDialogSnapshot& snapshot)
{
    record(snapshot, WebPromptClipboardSegment::attachments);
}

void WebPromptClipboardCycle::recordAttachmentsCopied(const SavedDialogSnapshot& snapshot)
{
    record(snapshot, WebPromptClipboardSegment::text);
}

void WebPromptClipboardCycle::clear(const SavedDialogSnapshot& snapshot)
{
    m_cursors.remove(snapshot.dialogId);
}

void WebPromptClipboardCycle::record(const SavedDialogSnapshot& snapshot,
                                     WebPromptClipboardSegment next)
{
    if (snapshot.attachments.isEmpty()) {
        m_cursors.remove(snapshot.dialogId);
        return;
    }
    // insert replaces any earlier cursor for the same dialog id.
    m_cursors.insert(snapshot.dialogId, Cursor{signatureOf(snapshot), next});
}

} // namespace vellora
