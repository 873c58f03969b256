/*
 * Tests the gate that decides whether a library bound to a sync account opens or shows the locked
 * screen. The fixture builds a real app shell over a library in a temporary directory, with
 * in-memory preferences and secret store. It lets the shell settle on the workspace, then writes a
 * binding to an account and rechecks it, so the shell moves to the locked page. The tests then
 * drive that screen: the masked account facts, sign-in, discarding with its confirmation and
 * unsent-change dialogs, and releasing the library from its account. Loading and rechecks finish
 * asynchronously, so every step polls with QTest::qWaitFor.
 */
#include "app/app_scope.h"
#include "app/app_toast_controller.h"
#include "app/library_account_release.h"
#include "app/storage_scope.h"
#include "app/vellora_app_shell.h"
#include "application/services/library_access_controller.h"
#include "application/services/library_sync_binding_controller.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/storage/app_storage_root.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "presentation/screens/library_access/locked_library_screen.h"
#include "presentation/screens/sync_account/sync_account_screen.h"
#include "presentation/widgets/app_page_navigator.h"
#include "support/in_memory_secure_value_store.h"
#include "support/temp_dir.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A library bound to an account that nobody is signed in to here.
class LibraryAccessGateTest : public testing::Test
{
protected:
    // Members are built in declaration order, so preferences and secureValues exist before app
    // receives them; moving app above them would hand it unbuilt objects.
    LibraryAccessGateTest()
        : app(preferences, nullptr, nullptr, &secureValues)
    {}

    std::unique_ptr<VelloraAppShell> makeShell()
    {
        // The library lives in its own subfolder of the temporary directory; the second field is
        // left empty.
        const AppStorageRootSource source{temp.filePath(u"library"_s), QString()};
        return std::make_unique<VelloraAppShell>(
            app,
            [source](WorkerThread& thread) {
                // The loader is started on the worker thread the shell passes in, so the layout
                // loads asynchronously.
                return startLoadingConfiguredAppStorageLayout(thread, source);
            },
            SyncEndpointsConfiguration(SyncBuildSettings{}));
    }
    // Waits up to 60 s for the shell to leave the loading page. It uses EXPECT because
    // googletest's ASSERT cannot be used in a function that returns a value.
    static AppShellPage settledPage(VelloraAppShell& shell)
    {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return shell.currentPage() != AppShellPage::loading; }, 60'000));
        return shell.currentPage();
    }
    // Returns a shown shell on the locked page, with the library bound to "acc-A" and the given
    // address, or none.
    std::unique_ptr<VelloraAppShell> lockedShell(const std::optional<QString>& boundEmail)
    {
        auto shell = makeShell();
        shell->resize(1000, 760);
        shell->show();
        // The library first opens unbound; only the binding written next locks it.
        EXPECT_EQ(settledPage(*shell), AppShellPage::workspace);
        StorageScope& storage = *shell->storageScope();
        // Writes the binding row straight into the database, beside the controller that caches it.
        LibrarySyncBindingRepository(StoreContext(storage.database(), app.clock()))
            .upsertBinding(u"acc-A"_s, std::nullopt, 1, boundEmail, std::nullopt);
        // The recheck makes the binding controller read the new row; only after it finishes does
        // the shell switch to the locked page.
        QFuture<void> rechecked = storage.librarySyncBinding().recheck();
        EXPECT_TRUE(QTest::qWaitFor([&] { return rechecked.isFinished(); }, 60'000));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return shell->currentPage() == AppShellPage::locked; }, 60'000));
        return shell;
    }
    // Null whenever the current page is not the locked screen.
    static LockedLibraryScreen* lockedScreen(VelloraAppShell& shell)
    {
        return qobject_cast<LockedLibraryScreen*>(shell.currentPageWidget());
    }
    // Presses "Discard local library" and answers the dialog with the given button, after
    // `inspect` looked at it.
    static void discardAnswering(VelloraAppShell& shell, bool confirm,
                                 const std::function<void(QDialog&)>& inspect = {})
    {
        lockedScreen(shell)
            ->findChild<QPushButton*>(u"libraryAccessResetLocalLibraryButton"_s)
            ->click();
        QDialog* dialog = nullptr;
        // ASSERT returns early from this void helper when no visible dialog appears, so the dialog
        // is never used while null.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dialog = shell.window()->findChild<QDialog*>(u"libraryAccessResetLocalLibraryDialog"_s);
            return dialog && dialog->isVisible();
        }));
        // Runs while the dialog is still open, before it is answered.
        if (inspect)
            inspect(*dialog);
        if (confirm) {
            dialog->findChild<QPushButton*>(u"libraryAccessConfirmResetLocalLibraryButton"_s)
                ->click();
        } else {
            // Rejecting stands for Cancel.
            dialog->reject();
        }
    }

    test::TempDir temp;
    InMemoryPreferenceStore preferences;
    // No test reaches the user's keyring.
    test::InMemorySecureValueStore secureValues;
    AppScope app;
};

// Lists every status and its page. Only a signed-out binding locks the library; a mismatched
// account or a legacy conflict still opens the workspace.
TEST(LibraryAccessGatePageTest, OnlyASignedOutBindingLocksTheLibrary)
{
    using S = LibraryAccessStatus;
    const std::pair<S, AppShellPage> cases[] = {
        {S::loading, AppShellPage::loading},
        {S::unavailable, AppShellPage::error},
        {S::lockedSignedOut, AppShellPage::locked},
        {S::unboundAvailable, AppShellPage::workspace},
        {S::boundAvailable, AppShellPage::workspace},
        {S::blockedAccountMismatch, AppShellPage::workspace},
        {S::blockedLegacyConflict, AppShellPage::workspace},
    };
    for (const auto& [status, page] : cases)
        EXPECT_EQ(libraryAccessPageFor(status), page) << int(status);
}

TEST_F(LibraryAccessGateTest, LockedLibraryShowsTheMaskedAccountAndOpensTheSignIn)
{
    auto shell = lockedShell(u"ann.lee@example.org"_s);
    LockedLibraryScreen* screen = lockedScreen(*shell);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), u"libraryAccessLockedScreen"_s);
    EXPECT_EQ(screen->findChild<QLabel*>(u"libraryAccessFacts"_s)->text(),
              u"Library account: an***@e***.org"_s);
    EXPECT_EQ(shell->storageScope()->libraryAccess().state().status,
              LibraryAccessStatus::lockedSignedOut);

    // Signing in pushes the account screen onto the navigator in login mode, and the locked page
    // stays beneath it.
    screen->findChild<QPushButton*>(u"libraryAccessSignInButton"_s)->click();
    ASSERT_EQ(shell->pageNavigator()->depth(), 1);
    auto* account = qobject_cast<SyncAccountScreen*>(shell->pageNavigator()->topPage());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->controller().mode(), SyncAccountFormMode::login);
    // Saves a picture of the locked page only when the variable names a folder. popAll and a short
    // wait let the page show again first.
    if (const QString dir = qEnvironmentVariable("VELLORA_SYNC_ACCOUNT_GRAB_DIR"); !dir.isEmpty()) {
        shell->pageNavigator()->popAll();
        QTest::qWait(50);
        shell->grab().save(QDir(dir).filePath(u"locked-library.png"_s));
    }
}

TEST_F(LibraryAccessGateTest, WithoutABoundAddressTheFactsBoxIsLeftOut)
{
    auto shell = lockedShell(std::nullopt);
    ASSERT_NE(lockedScreen(*shell), nullptr);
    // With no address bound, the facts label is not created at all, rather than being created and
    // left empty.
    EXPECT_EQ(lockedScreen(*shell)->findChild<QLabel*>(u"libraryAccessFacts"_s), nullptr);
}

TEST_F(LibraryAccessGateTest, ConfirmedDiscardOpensTheEmptiedLibraryInTheSameScope)
{
    auto shell = lockedShell(u"ann@example.org"_s);
    const StorageScope* scopeBefore = shell->storageScope();

    // After the confirmation, the discard runs in the same storage scope. The binding is dropped
    // and the workspace opens without the shell being rebuilt.
    discardAnswering(*shell, true);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shell->currentPage() == AppShellPage::workspace; }, 60'000));
    EXPECT_EQ(shell->storageScope(), scopeBefore) << "no rebuild of the storage scope";
    EXPECT_EQ(shell->storageScope()->librarySyncBinding().binding(), std::nullopt);
    // The toast appears asynchronously, once the discard has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.toastController().current().has_value(); }));
    EXPECT_EQ(app.toastController().current()->message,
              u"Discarded the local library from this device."_s);
    EXPECT_EQ(app.toastController().current()->tone, AppToastTone::success);
}

TEST_F(LibraryAccessGateTest, CancelledOrRefusedDiscardKeepsTheLibraryLocked)
{
    auto shell = lockedShell(u"ann@example.org"_s);
    // Cancelling the confirmation leaves everything as it was. The short wait gives queued work a
    // chance to run before that is checked.
    discardAnswering(*shell, false);
    QTest::qWait(20);
    EXPECT_EQ(shell->currentPage(), AppShellPage::locked);
    EXPECT_FALSE(lockedScreen(*shell)->isBusy());
    EXPECT_FALSE(app.toastController().current());

    // A started restore marker makes the confirmed discard fail. The error toast and the locked
    // page show the failure path.
    RestoreResetMarker marker;
    marker.restoreResetRequired = true;
    marker.clientRestoreId = u"restore-1"_s;
    marker.phase = u"started"_s;
    shell->storageScope()->restoreResetMarkers().write(marker);
    discardAnswering(*shell, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.toastController().current().has_value(); }));
    EXPECT_TRUE(app.toastController().current()->message.startsWith(
        u"Unable to discard the local library: "_s));
    EXPECT_EQ(app.toastController().current()->tone, AppToastTone::error);
    EXPECT_EQ(shell->currentPage(), AppShellPage::locked);
    // The screen leaves its busy state after a failure, so signing in is offered again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lockedScreen(*shell)->isBusy(); }));
    EXPECT_TRUE(
        lockedScreen(*shell)->findChild<QPushButton*>(u"libraryAccessSignInButton"_s)->isEnabled());
}

// An edit still in the outbox is counted in the confirmation, named again before the discard,
// and survives a Cancel there; the backup is offered first.
TEST_F(LibraryAccessGateTest, DiscardNamesTheUnsentEditAndCancelKeepsIt)
{
    auto shell = lockedShell(u"ann@example.org"_s);
    sql::Connection& connection = shell->storageScope()->database().connection();
    // One outbox row is written straight into the database, as if an edit had not been sent yet.
    connection.executeScript(
        u"INSERT INTO pending_mutations (client_mutation_id, entity_type, entity_id, operation,"
        u" changed_fields_json, local_enqueue_seq, created_at, updated_at)"
        u" VALUES ('m1', 'project', 'project_no_project', 'update', '{}', 1, 1, 1)"_s);

    // Confirms the first dialog after checking that its body counts the unsent change and that it
    // offers a backup.
    discardAnswering(*shell, true, [](QDialog& dialog) {
        EXPECT_TRUE(dialog.findChild<QLabel*>(u"libraryAccessResetLocalLibraryDialogBody"_s)
                        ->text()
                        .endsWith(u"1 local change has not reached the server yet. It is not in "
                                  u"your account data and goes with this library."_s));
        EXPECT_NE(dialog.findChild<QPushButton*>(u"libraryAccessBackUpFirstButton"_s), nullptr);
    });
    // Confirming brings up a second dialog that names the loss before anything is discarded.
    QDialog* loss = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        loss = shell->window()->findChild<QDialog*>(u"libraryAccessDiscardUnsyncedChangesDialog"_s);
        return loss && loss->isVisible();
    }));
    // The title uses the singular for a count of one.
    EXPECT_EQ(loss->windowTitle(), u"Discard 1 unsynced change?"_s);
    // Cancelling here stops the discard, even though the first dialog was confirmed.
    loss->reject();
    QTest::qWait(20);
    EXPECT_EQ(shell->currentPage(), AppShellPage::locked);
    EXPECT_FALSE(lockedScreen(*shell)->isBusy());
    // The outbox row is still there.
    EXPECT_EQ(connection.selectValue<qint64>(u"SELECT count(*) FROM pending_mutations"_s), 1);
}

// After an account deletion request the library is released from that account: bound to it,
// it would stay locked for good, since nobody can sign in to a deleted account.
TEST_F(LibraryAccessGateTest, ReleasingTheLibraryFromItsAccountOpensItAsALocalLibrary)
{
    auto shell = lockedShell(u"ann@example.org"_s);
    StorageScope& storage = *shell->storageScope();
    sql::Connection& connection = storage.database().connection();
    // A local project with dirty sync metadata for acc-A, used to check what the release keeps and
    // what it drops.
    connection.executeScript(
        u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
        u" VALUES ('p1', 'Kept', 'kept', 1, 1);"
        u"INSERT INTO entity_sync_meta (entity_type, entity_id, account_id, dirty, updated_at)"
        u" VALUES ('project', 'p1', 'acc-A', 1, 1);"_s);

    // A restore of the cloud copy holds the library: nothing is released.
    RestoreResetMarker marker;
    marker.restoreResetRequired = true;
    marker.clientRestoreId = u"restore-1"_s;
    marker.phase = u"started"_s;
    storage.restoreResetMarkers().write(marker);
    // With the restore marker in place, the release fails: the future finishes with an exception,
    // which waitForFinished rethrows, and the binding stays on acc-A.
    QFuture<void> refused = releaseLibraryFromAccount(storage, shell.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.isFinished(); }, 60'000));
    EXPECT_ANY_THROW(refused.waitForFinished());
    EXPECT_EQ(storage.librarySyncBinding().binding()->accountId, u"acc-A"_s);

    // Without the marker, the same release goes through.
    storage.restoreResetMarkers().clear();
    QFuture<void> released = releaseLibraryFromAccount(storage, shell.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return released.isFinished(); }, 60'000));
    // Rethrows if the release failed, which fails the test here.
    released.waitForFinished();
    // The access state is rechecked so that the gate reads the now unbound library.
    QFuture<void> rechecked = storage.libraryAccess().recheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rechecked.isFinished(); }, 60'000));

    EXPECT_EQ(storage.libraryAccess().state().status, LibraryAccessStatus::unboundAvailable);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shell->currentPage() == AppShellPage::workspace; }, 60'000));
    EXPECT_EQ(storage.librarySyncBinding().binding(), std::nullopt);
    // The project itself survives the release, but every row of its sync metadata is removed.
    EXPECT_EQ(connection.selectValue<QString>(u"SELECT name FROM projects WHERE id = 'p1'"_s),
              u"Kept"_s);
    EXPECT_EQ(connection.selectValue<qint64>(u"SELECT count(*) FROM entity_sync_meta"_s), 0);
}

} // namespace
} // namespace vellora
