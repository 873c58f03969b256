/*
 * Tests for LockedLibraryScreen, the screen shown while the library is locked. The fixture builds
 * the screen inside a themed window. Its callbacks count sign-ins and discards and record notices.
 * Each discard request gets a future from a QPromise that the test finishes or fails by hand. Each
 * test starts a flow with discard() and answers one or two confirmation dialogs found among the
 * window's children. It then checks the busy state, which buttons are enabled, and which notice
 * arrives after the future ends. The unsynced-change count given to makeScreen decides whether a
 * second loss dialog appears, and setBackUp decides whether "Back up first" is offered.
 */
#include "presentation/screens/library_access/locked_library_screen.h"

#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/widgets/painted_text.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPromise>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The locked screen with a discard that waits until the test lets it end.
class LockedLibraryScreenTest : public ::testing::Test
{
protected:
    // The theme is applied to the whole application before any screen exists, and the window is
    // shown so that dialogs parented under it can become visible, which dialog() requires.
    LockedLibraryScreenTest()
    {
        applyAppTheme(*qApp, AppThemeCatalog::of(AppThemeId::neon).theme);
        window.resize(900, 700);
        window.show();
    }

    // Each test calls this once before using button() or dialog(), since both dereference
    // `screen`. The unsynced count is captured by value, so it is fixed for the life of this
    // screen.
    LockedLibraryScreen& makeScreen(int unsyncedChanges = 0)
    {
        screen = new LockedLibraryScreen(
            u"ann@example.org"_s,
            {.openSignIn = [this] { ++signIns; },
             .discardLocalLibrary =
                 [this] {
                     // Each discard request replaces `discarding` with a fresh, started promise.
                     // The returned future stays running until the test calls finish() or
                     // setException(), so the busy state can be observed in between.
                     ++discards;
                     discarding = std::make_unique<QPromise<void>>();
                     discarding->start();
                     return discarding->future();
                 },
             .countUnsyncedChanges = [unsyncedChanges] { return unsyncedChanges; },
             .showNotice =
                 [this](const QString& text, bool isError) {
                     // The prefix records isError, so one comparison checks both the kind and the
                     // text; e.g. a successful discard is stored as "S:Discarded the local library
                     // from this device.".
                     notices << (isError ? u"E:"_s : u"S:"_s) + text;
                 },
             .noticeContext = &window},
            clock, AppThemeCatalog::of(AppThemeId::neon).theme, &window);
        // The screen fills the window, so its buttons are laid out and clickable.
        screen->resize(window.size());
        screen->show();
        return *screen;
    }
    QPushButton* button(const QString& key) const { return screen->findChild<QPushButton*>(key); }
    // The shown dialog of that name (an answered one may wait for its deletion).
    QDialog* dialog(const QString& key = u"libraryAccessResetLocalLibraryDialog"_s) const
    {
        // Searches the window rather than the screen and returns only a visible match, so an
        // answered dialog that still exists under the same name is skipped.
        for (QDialog* shown : window.findChildren<QDialog*>(key)) {
            if (shown->isVisible())
                return shown;
        }
        return nullptr;
    }
    // The second confirmation, which appears only when there are unsynced changes.
    QDialog* lossDialog() const { return dialog(u"libraryAccessDiscardUnsyncedChangesDialog"_s); }
    QStringList buttonTexts(QDialog* shown) const
    {
        QStringList texts;
        // Texts come in findChildren order, and tests compare them with exact ordered lists such
        // as Cancel, then Discard local library.
        for (const QPushButton* button : shown->findChildren<QPushButton*>())
            texts << button->text();
        return texts;
    }

    // Handed to the screen, and advanced only by the test.
    test::ManualClock clock;
    QWidget window;
    LockedLibraryScreen* screen = nullptr;
    // Owns the promise behind the most recent discard request; its future is what the screen waits
    // on.
    std::unique_ptr<QPromise<void>> discarding;
    int signIns = 0;
    int discards = 0;
    // Every notice in arrival order, as "E:" or "S:" plus the text.
    QStringList notices;
};

// A sign-in click counts before any discard. While the discard future runs, the screen is busy,
// both buttons are disabled and no notice has arrived. Once it finishes, a single success notice
// appears and sign-in is enabled again.
TEST_F(LockedLibraryScreenTest, bothButtonsWaitWhileTheDiscardRuns)
{
    makeScreen();
    button(u"libraryAccessSignInButton"_s)->click();
    EXPECT_EQ(signIns, 1);

    const QFuture<void> discarded = screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>(u"libraryAccessConfirmResetLocalLibraryButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return discards == 1; }));
    // Lets queued updates reach the buttons before their enabled state is read.
    test::drainEvents();
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(button(u"libraryAccessSignInButton"_s)->isEnabled());
    EXPECT_FALSE(button(u"libraryAccessResetLocalLibraryButton"_s)->isEnabled());
    EXPECT_TRUE(notices.isEmpty());

    discarding->finish();
    test::waitForFinished(discarded);
    EXPECT_EQ(notices, QStringList{u"S:Discarded the local library from this device."_s});
    EXPECT_TRUE(button(u"libraryAccessSignInButton"_s)->isEnabled());
}

// Deletes the screen while its discard is still running. The error notice must still arrive, with
// the exception's message appended, because notices are tied to the window rather than to the
// screen.
TEST_F(LockedLibraryScreenTest, theToastOutlivesTheScreenTheGateReplaced)
{
    makeScreen();
    screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>(u"libraryAccessConfirmResetLocalLibraryButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return discards == 1; }));

    delete screen;
    // The exception is set before finish(), so the future ends as failed and its message "restore
    // pending" shows up in the notice.
    discarding->setException(std::make_exception_ptr(std::runtime_error("restore pending")));
    discarding->finish();
    ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{u"E:Unable to discard the local library: restore pending"_s});
}

// Rejecting the confirmation still lets the future returned by discard() finish, but the discard
// callback is never called and the screen is not left busy.
TEST_F(LockedLibraryScreenTest, dismissingTheDialogDiscardsNothing)
{
    makeScreen();
    const QFuture<void> declined = screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->reject();
    test::waitForFinished(declined);
    EXPECT_EQ(discards, 0);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(notices.isEmpty());
}

// With changes the server has not received, the confirmation says how many, and a second one
// names the loss before anything is discarded; cancelling either keeps the library.
TEST_F(LockedLibraryScreenTest, unsyncedChangesAreNamedTwiceBeforeTheyAreDiscarded)
{
    // Three unsynced changes: the body names the count. With no backup callback set, only Cancel
    // and Discard are offered.
    makeScreen(3);
    QFuture<void> declined = screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->findChild<QLabel*>(u"libraryAccessResetLocalLibraryDialogBody"_s)->text(),
              u"This removes the local library from this device and starts the app from "
              u"scratch.\nYou can then sign in to load your account data, or continue with an "
              u"empty workspace.\n\n3 local changes have not reached the server yet. They are not "
              u"in your account data and go with this library."_s);
    EXPECT_EQ(buttonTexts(dialog()), (QStringList{u"Cancel"_s, u"Discard local library"_s}))
        << "no backup offered where none can be made";
    dialog()->findChild<QPushButton*>(u"libraryAccessConfirmResetLocalLibraryButton"_s)->click();
    // Confirming the first dialog does not discard yet; it opens the loss dialog, whose title,
    // message and button all carry the count 3.
    ASSERT_TRUE(test::waitUntil([&] { return lossDialog() != nullptr; }));
    EXPECT_EQ(lossDialog()->windowTitle(), u"Discard 3 unsynced changes?"_s);
    EXPECT_EQ(qobject_cast<DeleteConfirmationDialog*>(lossDialog())->messageText()->text(),
              u"3 local changes have not reached the server yet. Discarding the local library "
              u"deletes them for good: signing in again cannot bring them back."_s);
    EXPECT_EQ(buttonTexts(lossDialog()), (QStringList{u"Cancel"_s, u"Discard 3 changes"_s}));
    EXPECT_EQ(discards, 0);
    // Rejecting the second dialog ends the whole request with nothing discarded, just as rejecting
    // the first one does.
    lossDialog()->reject();
    test::waitForFinished(declined);
    EXPECT_EQ(discards, 0);
    EXPECT_FALSE(screen->isBusy());

    // A second request goes through both dialogs, and only then is the discard callback called,
    // once.
    const QFuture<void> discarded = screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>(u"libraryAccessConfirmResetLocalLibraryButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return lossDialog() != nullptr; }));
    lossDialog()
        ->findChild<QPushButton*>(u"libraryAccessConfirmDiscardUnsyncedChangesButton"_s)
        ->click();
    ASSERT_TRUE(test::waitUntil([&] { return discards == 1; }));
    discarding->finish();
    test::waitForFinished(discarded);
    EXPECT_EQ(notices, QStringList{u"S:Discarded the local library from this device."_s});
}

TEST_F(LockedLibraryScreenTest, withoutUnsyncedChangesOneConfirmationDiscards)
{
    // With zero changes the body leaves out the unsynced paragraph, and confirming once discards
    // with no loss dialog.
    makeScreen(0);
    const QFuture<void> discarded = screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_FALSE(dialog()
                     ->findChild<QLabel*>(u"libraryAccessResetLocalLibraryDialogBody"_s)
                     ->text()
                     .contains(u"reached the server"_s));
    dialog()->findChild<QPushButton*>(u"libraryAccessConfirmResetLocalLibraryButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return discards == 1; }));
    EXPECT_EQ(lossDialog(), nullptr);
    discarding->finish();
    test::waitForFinished(discarded);
}

// "Back up first" runs the backup and nothing else; the screen stays busy while its progress
// shows.
TEST_F(LockedLibraryScreenTest, backUpFirstRunsTheBackupInsteadOfTheDiscard)
{
    // One unsynced change plus a backup callback gives three buttons; "Back up first" is placed
    // between Cancel and Discard.
    makeScreen(1);
    int backups = 0;
    screen->setBackUp([&] { ++backups; });
    const QFuture<void> answered = screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(buttonTexts(dialog()),
              (QStringList{u"Cancel"_s, u"Back up first"_s, u"Discard local library"_s}));
    // Choosing backup ends the discard future after calling the backup once, with no discard and
    // no loss dialog.
    dialog()->findChild<QPushButton*>(u"libraryAccessBackUpFirstButton"_s)->click();
    test::waitForFinished(answered);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(discards, 0);
    EXPECT_EQ(lossDialog(), nullptr);

    // A progress label alone makes the screen busy and disables reset; std::nullopt clears the
    // busy state again.
    screen->setProgressLabel(u"Creating backup..."_s);
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(button(u"libraryAccessResetLocalLibraryButton"_s)->isEnabled());
    screen->setProgressLabel(std::nullopt);
    EXPECT_FALSE(screen->isBusy());
}

} // namespace
} // namespace vellora
