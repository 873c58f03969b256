#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vellora::backup_archive {

// "2026-06-22_14-05-09_042": the time stamp of archive and working-folder names.
QString timestampFor(const QDateTime& localTime);

// "vellora_backup_2026-06-22_14-05-09_042.zip" for an export started at that local time.
QString fileNameFor(const QDateTime& localTime);

// The database snapshot, last entry of the archive under the top folder.
inline const QString snapshotName = QStringLiteral("data.sqlite");

// The folder of the safety backups, in the application-support folder.
inline const QString safetyBackupFolderName = QStringLiteral("Vellora Safety Backups");

// Names directly below the library root that never travel in an archive, in either direction:
// the live database files (the snapshot stands for them); this installation's own files, which
// the library root holds when it is the application-support folder (preferences with the device
// id and session details, logs, the start-up switches and import bookkeeping, the chosen
// storage); the safety backups, which would otherwise nest every earlier backup in each new one;
// and an import's working state.
const QStringList& leftOutRootNames();
bool isLeftOutRootName(const QString& name);

} // namespace vellora::backup_archive
