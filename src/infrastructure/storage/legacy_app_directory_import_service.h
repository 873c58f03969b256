#pragma once

#include "infrastructure/storage/app_storage_layout.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellora {

// Applies, once, an older library folder that something outside the program staged in the
// application-support folder (".vellora_legacy_import/library"): the live library is moved
// aside into ".vellora_legacy_import_backup", the staged one copied in, and the backup removed
// only once that succeeded. A failure puts the live library back and keeps the staging folder
// for the next start.
class LegacyAppDirectoryImportService
{
public:
    // Copies the managed artifacts of one library into another (a missing one is skipped).
    using LibraryCopier =
        std::function<void(const AppStorageLayout& from, const AppStorageLayout& to)>;

    // The live library root is the application-support folder itself. The copier defaults to
    // copyManagedArtifacts.
    explicit LegacyAppDirectoryImportService(const QString& applicationSupportPath,
                                             LibraryCopier copier = {});

    // Files are copied, folders walked without following links; links are skipped.
    static void copyManagedArtifacts(const AppStorageLayout& from, const AppStorageLayout& to);

    // True when a staged library was applied; false when there was none, or when its database
    // failed the checks (then the live library is untouched and the staging folder stays).
    // Throws AppStorageException when moving or copying fails.
    bool applyPendingImportIfPresent() const;

    QString stagingDirectoryPath() const;
    QString stagedLibraryPath() const;
    QString backupDirectoryPath() const;

    // Why a staged database must not replace the live one, or nothing when it may: it must
    // open as a database, pass "PRAGMA quick_check" and hold the library's tables.
    static std::optional<QString> stagedDatabaseProblem(const QString& databasePath);

private:
    // After a crash while the live library was moved aside, the backup holds the only copy of
    // it: put it back before anything replaces or deletes it.
    void restoreInterruptedBackup() const;

    QString m_applicationSupportPath;
    AppStorageLayout m_liveLayout;
    LibraryCopier m_copier;
};

} // namespace vellora
