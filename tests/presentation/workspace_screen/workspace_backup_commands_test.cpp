/*
 * Drives the workspace backup and import commands over scripted services, records every overlay
 * change, service call and toast as text in call order, then compares the whole list.
 * BackupFixture is both the toast sink and the owner of the screen object that parents the
 * commands; tests reset that screen to check that answers arriving afterwards show nothing. Before
 * calling backupData or importBackup, each test changes one fixture field: it empties a picker
 * answer, refuses the confirmation, or sets an exception for a service. It then settles the event
 * loop so the chained continuations run.
 */
#include "presentation/screens/workspace_screen/workspace_backup_commands.h"

#include "infrastructure/storage/app_storage_exception.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace vellora::workspace_backup_commands_test {

using Tone = PromptCopyToastTone;

// The commands over scripted pickers and services; records what the user would see, in order.
struct BackupFixture final : CommandToasts
{
    // An empty optional stands for a cancelled picker; tests reset these fields to cancel.
    std::optional<QString> folder = u"/backups"_s;
    std::optional<QString> archive = u"/backups/vellora_backup_1.zip"_s;
    // Answer of the import confirmation; false declines it.
    bool confirms = true;
    // A set pointer makes the matching service fail: backupError and importError through an
    // exceptional future, archivePickerError by throwing before any future exists.
    std::exception_ptr backupError;
    std::exception_ptr importError;
    std::exception_ptr archivePickerError;
    QStringList events;
    // Counts importArchive calls so a test can show that none happened.
    int imports = 0;

    void show(const QString& message, Tone tone, qint64) override
    {
        // The tone is logged as its integer value; the expectations below use 1 for the success
        // toast and 2 for failures.
        events << u"toast %1: %2"_s.arg(int(tone)).arg(message);
    }
    // There is never a current toast id here, and clearIfCurrent does nothing.
    std::optional<int> currentId() const override { return std::nullopt; }
    void clearIfCurrent(int, bool) override {}

    // Declared before commands, so it already exists when commands is built; as the QObject parent
    // it deletes the commands when reset.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    // Raw pointer owned by screen through the QObject parent.
    WorkspaceBackupCommands* commands = new WorkspaceBackupCommands(
        {
            .pickDestination = [this] { return QtFuture::makeReadyFuture(folder); },
            .createBackup =
                [this](const QString& destination) {
                    events << u"backup into "_s + destination;
                    if (backupError)
                        return QtFuture::makeExceptionalFuture<AppDataBackupResult>(backupError);
                    // The result carries the full path and the file name; the success toast names
                    // only the file name.
                    return QtFuture::makeReadyFuture(AppDataBackupResult{
                        destination + u"/vellora_backup_2026.zip"_s, u"vellora_backup_2026.zip"_s});
                },
            .pickArchive =
                [this] {
                    if (archivePickerError)
                        std::rethrow_exception(archivePickerError);
                    return QtFuture::makeReadyFuture(archive);
                },
            .confirmImport = [this] { return QtFuture::makeReadyFuture(confirms); },
            .importArchive =
                [this](const QString& path) {
                    ++imports;
                    events << u"import "_s + path;
                    if (importError)
                        return QtFuture::makeExceptionalFuture<void>(importError);
                    return QtFuture::makeReadyFuture();
                },
            .reloadLocalData = [this] { events << u"reload"_s; },
            .setProgressLabel =
                [this](const std::optional<QString>& label) {
                    events << (label ? u"overlay "_s + *label : u"overlay off"_s);
                },
            .toasts = *this,
        },
        screen.get());

    // Lets every continuation that is ready run; chained answers take a round each.
    void settle()
    {
        // Ten rounds cover the longest chain in these tests: picker, confirmation, service, then
        // toast or reload.
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }
};

TEST(WorkspaceBackupCommandsTest, BackupShowsTheOverlayWhileItRunsThenNamesTheArchive)
{
    BackupFixture f;
    f.commands->backupData();
    f.settle();
    // The overlay goes on before the service runs and off again before the success toast.
    EXPECT_EQ(f.events,
              (QStringList{u"overlay Creating backup..."_s, u"backup into /backups"_s,
                           u"overlay off"_s, u"toast 1: Created vellora_backup_2026.zip."_s}));
}

TEST(WorkspaceBackupCommandsTest, BackupIntoAFolderWithTheSameArchiveToastsTheServiceMessage)
{
    BackupFixture f;
    f.backupError = std::make_exception_ptr(AppStorageException(
        u"A backup archive named vellora_backup_2026.zip already exists in the selected folder."_s));
    f.commands->backupData();
    f.settle();
    // A service error keeps its own message after the fixed prefix, and the overlay still goes off
    // first.
    EXPECT_EQ(f.events, (QStringList{u"overlay Creating backup..."_s, u"backup into /backups"_s,
                                     u"overlay off"_s,
                                     u"toast 2: Unable to backup app data: A backup archive named "
                                     "vellora_backup_2026.zip already exists in the selected "
                                     "folder."_s}));
}

TEST(WorkspaceBackupCommandsTest, CancellingAPickerOrTheConfirmationShowsNothing)
{
    BackupFixture f;
    // Both pickers are cancelled in one fixture; neither command shows an overlay or calls a
    // service.
    f.folder.reset();
    f.commands->backupData();
    f.archive.reset();
    f.commands->importBackup();
    f.settle();
    EXPECT_TRUE(f.events.isEmpty());

    BackupFixture declined;
    // A declined confirmation stops the import before the overlay appears.
    declined.confirms = false;
    declined.commands->importBackup();
    declined.settle();
    EXPECT_TRUE(declined.events.isEmpty());
}

TEST(WorkspaceBackupCommandsTest, ASuccessfulImportLeavesTheToastAndTheRebuildToTheShell)
{
    BackupFixture f;
    f.commands->importBackup();
    f.settle();
    // A successful import ends with the overlay off; the commands show no toast and call no
    // reload.
    EXPECT_EQ(f.events, (QStringList{u"overlay Importing data..."_s,
                                     u"import /backups/vellora_backup_1.zip"_s, u"overlay off"_s}));
}

TEST(WorkspaceBackupCommandsTest, AnImportRefusedBeforeTheSwapKeepsTheLibrary)
{
    BackupFixture f;
    f.importError = std::make_exception_ptr(
        AppStorageException(u"The selected backup ZIP does not look like a Vellora backup."_s));
    f.commands->importBackup();
    f.settle();
    // An AppStorageException from the import is toasted but does not reload the library.
    EXPECT_EQ(f.events, (QStringList{u"overlay Importing data..."_s,
                                     u"import /backups/vellora_backup_1.zip"_s, u"overlay off"_s,
                                     u"toast 2: Unable to import backup: The selected backup ZIP "
                                     "does not look like a Vellora backup."_s}));
}

TEST(WorkspaceBackupCommandsTest, AnImportThatFailedAfterClosingTheDatabaseReloadsTheLibrary)
{
    BackupFixture f;
    // An AppDataImportException, unlike the storage error above, is followed by a reload of local
    // data after the toast.
    f.importError = std::make_exception_ptr(AppDataImportException(u"Disk full."_s));
    f.commands->importBackup();
    f.settle();
    // The five events are: overlay on, import, overlay off, toast, reload.
    ASSERT_EQ(f.events.size(), 5);
    EXPECT_EQ(f.events[3], u"toast 2: Unable to import backup: Disk full."_s);
    EXPECT_EQ(f.events[4], u"reload"_s);
}

TEST(WorkspaceBackupCommandsTest, AFailingFilePickerIsToastedAndImportsNothing)
{
    BackupFixture f;
    f.archivePickerError = std::make_exception_ptr(
        AppStorageException(u"Choosing a backup file is not available on this platform."_s));
    f.commands->importBackup();
    f.settle();
    // The throwing picker is caught and toasted with its own prefix, and no overlay appears.
    EXPECT_EQ(f.events, QStringList{u"toast 2: Unable to choose backup file: Choosing a backup "
                                    "file is not available on this platform."_s});
    EXPECT_EQ(f.imports, 0);
}

TEST(WorkspaceBackupCommandsTest, AScreenClosedDuringTheBackupShowsNoToast)
{
    BackupFixture f;
    // A started promise keeps the backup running until the test finishes it.
    QPromise<AppDataBackupResult> running;
    running.start();
    // Only the services the backup path reaches are given; the import services stay empty.
    WorkspaceBackupServices services{
        .pickDestination = [] { return QtFuture::makeReadyFuture(std::optional(u"/b"_s)); },
        .createBackup = [&running](const QString&) { return running.future(); },
        .pickArchive = {},
        .confirmImport = {},
        .importArchive = {},
        .reloadLocalData = {},
        .setProgressLabel = [&f](const std::optional<QString>&) { f.events << u"overlay"_s; },
        .toasts = f,
    };
    auto* commands = new WorkspaceBackupCommands(std::move(services), f.screen.get());
    commands->backupData();
    f.settle();
    // The screen, and the commands with it, are deleted while the backup is still running.
    f.screen.reset();
    // The late result must give neither an overlay-off event nor a toast, so only the first
    // overlay event remains.
    running.addResult(AppDataBackupResult{u"/b/x.zip"_s, u"x.zip"_s});
    running.finish();
    f.settle();
    EXPECT_EQ(f.events, QStringList{u"overlay"_s});
}

// A picker still open when the screen goes: what it answers afterwards starts nothing.
TEST(WorkspaceBackupCommandsTest, APickerAnsweredAfterTheScreenClosedStartsNothing)
{
    // Runs once through the destination picker and once through the archive picker; both are
    // answered by the same held promise.
    for (const bool backup : {true, false}) {
        BackupFixture f;
        QPromise<std::optional<QString>> picking;
        picking.start();
        WorkspaceBackupServices services{
            .pickDestination = [&picking] { return picking.future(); },
            .createBackup =
                [&f](const QString&) {
                    f.events << u"backup"_s;
                    return QtFuture::makeReadyFuture(AppDataBackupResult{});
                },
            .pickArchive = [&picking] { return picking.future(); },
            .confirmImport =
                [&f] {
                    f.events << u"confirm"_s;
                    return QtFuture::makeReadyFuture(true);
                },
            .importArchive = {},
            .reloadLocalData = {},
            .setProgressLabel = [&f](const std::optional<QString>&) { f.events << u"overlay"_s; },
            .toasts = f,
        };
        auto* commands = new WorkspaceBackupCommands(std::move(services), f.screen.get());
        if (backup)
            commands->backupData();
        else
            commands->importBackup();
        f.settle();
        f.screen.reset();
        // The late path must not reach createBackup or confirmImport, and must not show the
        // overlay.
        picking.addResult(std::optional(u"/b/vellora_backup_1.zip"_s));
        picking.finish();
        f.settle();
        EXPECT_TRUE(f.events.isEmpty()) << f.events.join(u", "_s).toStdString();
    }
}

} // namespace vellora::workspace_backup_commands_test
