#pragma once

#include "domain/models/saved_dialog_snapshot.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vellora {

enum class WebPromptClipboardSegment
{
    text,
    attachments,
};

// Which half of a prompt the next Codex Web copy puts on the clipboard, per prompt. Lives in
// memory only, for as long as the workspace does.
class WebPromptClipboardCycle
{
public:
    WebPromptClipboardSegment segmentFor(const SavedDialogSnapshot& snapshot, bool resetCopyCycle);
    void recordTextCopied(const SavedDialogSnapshot& snapshot);
    void recordAttachmentsCopied(const SavedDialogSnapshot& snapshot);
    void clear(const SavedDialogSnapshot& snapshot);

    // Changes with the text and with any attachment's name, path, MIME type or position.
    static QByteArray signatureOf(const SavedDialogSnapshot& snapshot);

private:
    struct Cursor
    {
        QByteArray signature;
        WebPromptClipboardSegment nextSegment = WebPromptClipboardSegment::text;
    };

    void record(const SavedDialogSnapshot& snapshot, WebPromptClipboardSegment next);

    QHash<QString, Cursor> m_cursors;
};

} // namespace vellora
