#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vellora {

// One file to import as an attachment, from a picker, a drop or memory.
struct AttachmentImportSource
{
    // Handed to the attachment store; guesses the MIME type when there is no path.
    QString fileName;
    std::optional<QString> sourcePath = std::nullopt;
    // The content when there is no path.
    std::optional<QByteArray> bytes = std::nullopt;
    std::optional<QString> mimeType = std::nullopt;
    // "drag_drop", "file_picker" or "photo_picker".
    std::optional<QString> sourceType = std::nullopt;

    bool operator==(const AttachmentImportSource& other) const = default;
};

} // namespace vellora
