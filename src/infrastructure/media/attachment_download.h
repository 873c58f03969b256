#pragma once

#include "infrastructure/media/attachment_file_copy.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/platform_directories.h"

#include <QString>
#include <QStringList>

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
