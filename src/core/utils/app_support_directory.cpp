/*
 * Builds the per-user support folder path by joining the program's folder name onto Qt's generic
 * data location and cleaning the result.
 */
#include "core/utils/app_support_directory.h"

#include <QDir>
#include <QStandardPaths>

namespace vellora {

QString applicationSupportDirectoryPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir::cleanPath(QDir(base).filePath(QString::fromUtf16(applicationFolderName)));
}

} // namespace vellora
