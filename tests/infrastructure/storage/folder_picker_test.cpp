/*
 * Drives the real folder and archive pickers by answering their modal QFileDialog from a polling
 * timer, while the test waits on the picker's future. The checks cover the dialog's text, its
 * start folder and the chosen path. They also cover what the future holds when the dialog is
 * cancelled, and when the window it was opened over is destroyed. Cancelling gives a finished
 * future holding nullopt; losing the window gives a finished future with no result at all.
 */
#include "infrastructure/storage/qt_app_storage_manager.h"

#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/qt_backup_archive_picker.h"
#include "support/future_wait.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Answers the folder dialog once it is up, as a person would.
void whenTheDialogShows(std::function<void(QFileDialog&)> answer)
{
    // Parented to qApp so it outlives this call. It polls every 10 ms because the dialog appears
    // only after the picker is called, which happens after this returns.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // Stopped and queued for deletion before answering, so the answer runs exactly once even
        // if it spins the event loop itself.
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

TEST(QtAppStorageManagerTest, ReturnsTheChosenFolder)
{
    test::TempDir dir;
    QDir(dir.path()).mkdir(u"Backups"_s);
    QString confirmLabel;
    QString title;
    QString startFolder;
    whenTheDialogShows([&](QFileDialog& dialog) {
        confirmLabel = dialog.labelText(QFileDialog::Accept);
        title = dialog.windowTitle();
        startFolder = dialog.directory().absolutePath();
        QApplication::processEvents(); // the folder listing loads in the background
        static_cast<QDialog&>(dialog).accept();
    });
    QtAppStorageManager manager;
    const auto chosen = test::awaitResult(
        manager.pickRootDirectory(u"Save backup here"_s, dir.filePath(u"Backups"_s)));
    // The prompt doubles as the accept-button label and the window title; the second argument sets
    // the start folder, and accepting without picking returns that folder.
    EXPECT_EQ(confirmLabel, u"Save backup here"_s);
    EXPECT_EQ(title, u"Save backup here"_s);
    EXPECT_EQ(startFolder, dir.filePath(u"Backups"_s));
    EXPECT_EQ(chosen, dir.filePath(u"Backups"_s));
}

TEST(QtAppStorageManagerTest, CancellingChoosesNothing)
{
    whenTheDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    QtAppStorageManager manager;
    // A rejected dialog is an answer: the future carries nullopt, unlike the window-closing case
    // below.
    EXPECT_EQ(test::awaitResult(manager.pickRootDirectory(u"Save backup here"_s)), std::nullopt);
}

// The window a picker was opened over went: the picker goes with it, and nobody waits for an
// answer that can no longer come.
TEST(QtBackupPickersTest, APickerClosesWithItsWindowWithoutAnAnswer)
{
    // Both picker kinds are put through the same check: true for the folder picker, false for the
    // archive picker.
    for (const bool folder : {true, false}) {
        auto window = std::make_unique<QWidget>();
        // The parent is given as a callable returning the window, and the dialog is then looked up
        // among the window's children.
        const auto parent = [&window] {
            return window.get();
        };
        QtAppStorageManager folders(parent);
        QtBackupArchivePicker archives(parent);
        const QFuture<std::optional<QString>> answer =
            folder ? folders.pickRootDirectory(u"Save backup here"_s) : archives.pickArchive({});
        // QPointer turns null when the dialog is destroyed, so its deletion can be checked after
        // the window goes.
        const QPointer<QFileDialog> dialog = window->findChild<QFileDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(answer.isFinished());

        window.reset();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_TRUE(answer.isFinished());
        // Finished with zero results, as opposed to one nullopt result.
        EXPECT_EQ(answer.resultCount(), 0) << "cancelled, not answered";
    }
}

} // namespace
} // namespace vellora
