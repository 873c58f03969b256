#pragma once

#include <QString>
#include <QStringList>

namespace vellora {

// What one copy strategy decided for one prompt.
struct PromptClipboardCopyPlan
{
    // Goes on the clipboard when there are no image or file paths, or when they were put on
    // the clipboard natively.
    QString text;
    // Goes on the clipboard when the image and file paths could not be put there.
    QString fallbackText;
    QStringList imagePaths;
    QStringList filePaths;
    int attachmentCount = 0;
    int inlineAttachmentCount = 0;

    int externalAttachmentCount() const
    {
        return static_cast<int>(imagePaths.size() + filePaths.size());
    }
    bool hasExternalAttachments() const { return externalAttachmentCount() > 0; }
    bool copiedAllAttachments(bool copiedExternally) const
    {
        return inlineAttachmentCount + (copiedExternally ? externalAttachmentCount() : 0) >=
               attachmentCount;
    }
    const QString& textForClipboard(bool copiedExternally) const
    {
        return externalAttachmentCount() < 1 || copiedExternally ? text : fallbackText;
    }

    bool operator==(const PromptClipboardCopyPlan& other) const = default;
};

// What a copy reports to the view that asked for it.
struct PromptClipboardCopyResult
{
    bool copiedAllAttachments = false;
    bool hasExternalAttachments = false;
    // The image and file paths went on the clipboard, or there were none.
    bool copiedExternalItems = false;
    // A Codex Web text step was done; the attachments step comes next.
    bool awaitingMoreCopySteps = false;

    bool operator==(const PromptClipboardCopyResult& other) const = default;
};

} // namespace vellora
