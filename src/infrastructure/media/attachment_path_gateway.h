#pragma once

#include "infrastructure/storage/app_storage_layout.h"

#include <QString>

#include <optional>

namespace vellora {

// The one way from a stored attachment path to a file that may be read. Attachment rows can
// arrive from another device or a backup, so a stored path counts only as a relative path under
// the attachments folder that, with links followed, still lies inside it. Absolute paths, URIs
// ("file://", "indexeddb://") and paths that leave the folder are treated as not found, as is
// a file that does not exist. A relative path that climbs out of the library root raises
// StoragePathOutsideRootError, as resolving it does.
std::optional<QString> resolveReadableAttachmentPath(const AppStorageLayout& layout,
                                                     const QString& storedPath);

// The same rules for the entry itself, for deleting it: its folder, with links followed, must lie
// inside the attachments folder, but a link at the path is the entry (its target is not). The
// entry need not exist.
std::optional<QString> resolveManagedAttachmentEntry(const AppStorageLayout& layout,
                                                     const QString& storedPath);

} // namespace vellora
