/*
 * Gathers the per-user folders into one PlatformDirectories value. The application-support and log
 * folders come from the app's own helpers, and the rest from QStandardPaths' writable locations. A
 * location Qt cannot determine becomes an absent member rather than an empty path.
 */
#include "infrastructure/storage/platform_directories.h"

#include "core/logging/file_app_log_sink.h"
#include "core/utils/app_support_directory.h"

#include <QStandardPaths>

namespace vellora {
namespace {

std::optional<QString> standardLocation(QStandardPaths::StandardLocation location)
{
    // writableLocation returns an empty string when Qt cannot determine the location; that case is
    // reported as no folder.
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

PlatformDirectories currentPlatformDirectories()
{
    return PlatformDirectories{
        .applicationSupport = applicationSupportDirectoryPath(),
        .logs = defaultAppLogDirectoryPath(),
        .downloads = standardLocation(QStandardPaths::DownloadLocation),
        .documents = standardLocation(QStandardPaths::DocumentsLocation),
        .temporary = standardLocation(QStandardPaths::TempLocation),
    };
}

} // namespace vellora
