/*
 * Runs the backup and import flows by chaining futures from the injected services, handling each
 * step's result in a whenFinished continuation bound to this object. A backup picks a destination
 * folder and then creates the backup; an import picks an archive, asks for confirmation, and then
 * imports it. Each run sets a progress label before its work and clears it when the work ends, and
 * every failure is logged and shown as an error toast with its prefix.
 */
#include "presentation/screens/workspace_screen/workspace_backup_commands.h"

#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"

#include <utility>

namespace vellora {

namespace {

// The user-facing text of a failure; the service's own messages are meant for the user.
QString messageOf(const std::exception_ptr& error)
{
    // Rethrows to sort the error by type: a storage message, a standard what(), or the fallback
    // text for anything else.
    try {
        std::rethrow_exception(error);
    } catch (const AppStorageException& storageError) {
        return storageError.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error.");
}

// Only an AppDataImportException counts as having closed the database.
bool closedTheDatabase(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppDataImportException&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

WorkspaceBackupCommands::WorkspaceBackupCommands(WorkspaceBackupServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

void WorkspaceBackupCommands::backupData()
{
    whenFinished(this, m_services.pickDestination(),
                 [this](QFuture<std::optional<QString>> picked) {
                     // A picker that went without an answer chose nothing.
                     if (const std::optional<QString> folder =
                             resultOf(std::move(picked)).value_or(std::nullopt))
                         startBackup(*folder);
                 });
}

void WorkspaceBackupCommands::startBackup(const QString& folder)
{
    m_services.setProgressLabel(creatingLabel);
    const QFuture<AppDataBackupResult> backup =
        startedFuture<AppDataBackupResult>([&] { return m_services.createBackup(folder); });
    whenFinished(this, backup, [this](QFuture<AppDataBackupResult> done) {
        // Cleared before the outcome is read, on success and failure alike.
        m_services.setProgressLabel(std::nullopt);
        try {
            // resultOf rethrows a failed backup, which the catch below turns into an error toast.
            if (const std::optional<AppDataBackupResult> result = resultOf(std::move(done)))
                m_services.toasts.show(QStringLiteral("Created ") + result->archiveFileName +
                                           QLatin1Char('.'),
                                       PromptCopyToastTone::success);
        } catch (...) {
            showError(QStringLiteral("Unable to backup app data: "), std::current_exception());
        }
    });
}

void WorkspaceBackupCommands::importBackup()
{
    const QFuture<std::optional<QString>> picking =
        startedFuture<std::optional<QString>>([&] { return m_services.pickArchive(); });
    whenFinished(this, picking, [this](QFuture<std::optional<QString>> picked) {
        std::optional<QString> archive;
        try {
            // A failing picker shows an error and ends the flow before any confirmation.
            archive = resultOf(std::move(picked)).value_or(std::nullopt);
        } catch (...) {
            showError(QStringLiteral("Unable to choose backup file: "), std::current_exception());
            return;
        }
        if (!archive)
            return;
        whenFinished(this, m_services.confirmImport(),
                     [this, path = *archive](QFuture<bool> answered) {
                         // Only an answer of true goes on; false or no answer at all stops here.
                         if (resultOf(std::move(answered)) == true)
                             startImport(path);
                     });
    });
}

void WorkspaceBackupCommands::startImport(const QString& archivePath)
{
    m_services.setProgressLabel(importingLabel);
    const QFuture<void> import =
        startedFuture<void>([&] { return m_services.importArchive(archivePath); });
    whenFinished(this, import, [this](QFuture<void> done) {
        m_services.setProgressLabel(std::nullopt);
        try {
            // waitForFinished rethrows the exception stored in a failed future.
            done.waitForFinished();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            showError(QStringLiteral("Unable to import backup: "), error);
            // When the failed import closed the database, local data is reloaded so the screen has
            // a library again.
            if (closedTheDatabase(error))
                m_services.reloadLocalData();
        }
        // Success: the shell swaps the library in, rebuilds this screen and says so.
    });
}

void WorkspaceBackupCommands::showError(const QString& prefix, const std::exception_ptr& error)
{
    // The same prefixed text goes to the storage log and to the toast.
    AppLogger::instance().warning(prefix + messageOf(error), LogCategory::storage);
    m_services.toasts.show(prefix + messageOf(error), PromptCopyToastTone::error);
}

} // namespace vellora
