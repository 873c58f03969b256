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
// for the next start. A crash at any point leaves the backup for the next start, which puts the
// original library back before it tries again; the import is committed by renaming the staging
// folder, so a crash while cleaning up never mistakes the imported library for a half copy.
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
    // The staging folder after the import was committed, until the clean-up has finished.
    QString appliedDirectoryPath() const;

    // Why a staged database must not replace the live one, or nothing when it may: it must
    // open as a database, pass "PRAGMA quick_check" and hold the library's tables.
    static std::optional<QString> stagedDatabaseProblem(const QString& databasePath);

private:
    // Brings the folders back to a state without an import in progress: finishes the clean-up of
    // a committed import, or puts a library moved aside by an interrupted one back into the root.
    // False when a backup must stay because it may hold the only copy of a library and what the
    // root holds is not known to be a copy of the staged library.
    bool recoverInterruptedImport() const;
    bool rootHoldsOnlyStagedCopies(const AppStorageLayout& backup) const;
    QString copyStartedMarkerPath() const;

    QString m_applicationSupportPath;
    AppStorageLayout m_liveLayout;
    LibraryCopier m_copier;
};

} // namespace vellora
