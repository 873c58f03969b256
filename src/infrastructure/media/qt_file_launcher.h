#pragma once

#include "infrastructure/media/attachment_open_service.h"

namespace vellora {

// Opens a local file with its default application through QDesktopServices, which reports only
// success or failure; a file that vanished is told apart beforehand.
FileLaunchOutcome launchFileWithDesktopServices(const QString& path,
                                                const std::optional<QString>& mimeType);

} // namespace vellora
