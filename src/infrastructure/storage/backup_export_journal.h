#pragma once

#include <QString>

namespace vellora {

class AppLogger;

// The folders that running backup exports write into, recorded in the application-support
// folder before an export writes there: an export stopped by a crash or a kill leaves a hidden
// part file beside its destination and a snapshot folder under the temporary folder, and the
// next start removes both. Without an application-support folder nothing is recorded.
class BackupExportJournal
{
public:
    static inline const QString fileName = QStringLiteral("backup_exports_in_progress.json");

    explicit BackupExportJournal(QString applicationSupportPath);

    // Records an export writing its part file into `destinationFolder` and its snapshot into
    // `snapshotFolder`. Errors are ignored: no export fails for want of its clean-up record.
    void record(const QString& destinationFolder, const QString& snapshotFolder) const noexcept;
    // Drops the record of the export whose snapshot folder this is; errors are ignored.
    void forget(const QString& snapshotFolder) const noexcept;

    // At start, before any export: deletes the part files (".vellora_backup_*.zip.part*") in
    // every recorded destination and every recorded snapshot folder (named "vellora_backup_*"),
    // logs each removal and empties the record. Errors are logged, never thrown.
    void removeLeftovers(AppLogger& logger) const noexcept;

private:
    QString m_path;
};

} // namespace vellora
