/*
 * Names backup archives by local time and lists the root names kept out of archives. The list is a
 * function-local static built on the first call. isLeftOutRootName matches a name exactly and
 * case-sensitively, so "Logs" is not left out.
 */
#include "infrastructure/storage/backup_archive_layout.h"

namespace vellora::backup_archive {

// "zzz" adds milliseconds, so two exports in one second get different names unless they start in
// the same millisecond.
QString timestampFor(const QDateTime& localTime)
{
    return localTime.toString(u"yyyy-MM-dd_HH-mm-ss_zzz");
}

QString fileNameFor(const QDateTime& localTime)
{
    return QStringLiteral("vellora_backup_") + timestampFor(localTime) + QStringLiteral(".zip");
}

const QStringList& leftOutRootNames()
{
    static const QStringList names = {
        QStringLiteral("data.sqlite"),
        QStringLiteral("data.sqlite-wal"),
        QStringLiteral("data.sqlite-shm"),
        QStringLiteral("preferences.ini"),
        QStringLiteral("logs"),
        QStringLiteral(".vellora_start_as_new_install"),
        QStringLiteral("app_storage_selection.json"),
        QStringLiteral(".vellora_legacy_import"),
        QStringLiteral(".vellora_legacy_import_backup"),
        safetyBackupFolderName,
        QStringLiteral(".vellora_import_in_progress"),
        QStringLiteral("backup_exports_in_progress.json"),
    };
    return names;
}

bool isLeftOutRootName(const QString& name)
{
    return leftOutRootNames().contains(name);
}

} // namespace vellora::backup_archive
