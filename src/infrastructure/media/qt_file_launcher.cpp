/*
 * Checks that a local file exists and is readable before handing it to the desktop's default
 * application, so a missing file, a permission problem and a launch failure each get their own
 * outcome. The MIME type is ignored.
 */
#include "infrastructure/media/qt_file_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vellora {

FileLaunchOutcome launchFileWithDesktopServices(const QString& path,
                                                const std::optional<QString>& /*mimeType*/)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {FileLaunchOutcome::Kind::fileNotFound, {}};
    if (!file.isReadable())
        return {FileLaunchOutcome::Kind::permissionDenied, {}};
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return {FileLaunchOutcome::Kind::opened, {}};
    return {FileLaunchOutcome::Kind::failed, {}};
}

} // namespace vellora
