#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vellora {

struct SavedDialogAttachment
{
    QString originalFilename;
    QString storagePath; // relative to the library root
    std::optional<QString> mimeType;

    bool operator==(const SavedDialogAttachment& other) const = default;
};

// What a copy to an outside tool receives.
struct SavedDialogSnapshot
{
    QString dialogId;
    // The composer's text when the prompt open in it is copied, else the draft text when not
    // empty, else the latest saved text.
    QString text;
    // In the attachment repository's order (by original file name).
    QList<SavedDialogAttachment> attachments;

    bool operator==(const SavedDialogSnapshot& other) const = default;
};

} // namespace vellora
