/*
 * Integration tests for the application shell, which loads the storage layout through a loader
 * given a worker thread, shows a loading page, and then either the workspace or an error page with
 * the failure's text. A fixture shares one AppScope over in-memory preferences and secure values,
 * and makeShell builds shells over a library folder in a temporary directory while counting layout
 * loads. The library tests cover database creation, unreadable or newer files left byte-for-byte
 * unchanged, reloads and backup imports that rebuild the storage and workspace scopes, and state
 * restored across a restart. The remaining tests drive the shown workspace through clicks and key
 * chords: layout width breakpoints, notepad mode, the board, the drawer, the shortcut guide and
 * where keyboard focus lands.
 */
#include "app/app_pages.h"
#include "app/app_scope.h"
#include "app/app_toast_controller.h"
#include "app/background/app_background_image_controller.h"
#include "app/storage_scope.h"
#include "app/theme/app_theme_controller.h"
#include "app/vellora_app_shell.h"
#include "app/workspace_scope.h"
#include "app/workspace_screen.h"
#include "application/services/app_data_import_service.h"
#include "application/services/backup_import_fixtures.h"
#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "presentation/kanban/conversation_kanban_board.h"
#include "presentation/screens/attachment_preview/zoomable_image_view.h"
#include "presentation/screens/notepad_mode/notepad_mode_screen.h"
#include "presentation/screens/workspace_drawer/workspace_drawer_host.h"
#include "presentation/screens/workspace_pane/composer_tag_editor_dialog.h"
#include "presentation/screens/workspace_pane/dialog_timeline_view.h"
#include "presentation/screens/workspace_pane/dialog_version_history_sheet.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_screen/desktop_left_pane_toggle_handle.h"
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"
#include "presentation/screens/workspace_sidebar/conversation_tile.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"
#include "presentation/shortcuts/workspace_shortcuts_overlay.h"
#include "presentation/status_colors/status_color_settings_controller.h"
#include "presentation/widgets/app_page_navigator.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_root.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class VelloraAppShellTest : public testing::Test
{
protected:
    // Members are built in declaration order, so preferences and secureValues exist before app
    // takes references to them; app must stay declared after both.
    VelloraAppShellTest()
        : app(preferences, nullptr, nullptr, &secureValues)
    {}

    // A shell over a library root in the temporary folder.
    std::unique_ptr<VelloraAppShell> makeShell(SyncBuildSettings sync = {})
    {
        // The lambda copies source, so it stays valid after makeShell returns; layoutLoads counts
        // each call the shell makes to the loader, which the reload test expects to be one in
        // total.
        const AppStorageRootSource source{root, QString()};
        return std::make_unique<VelloraAppShell>(
            app,
            [this, source](WorkerThread& thread) {
                ++layoutLoads;
                return startLoadingConfiguredAppStorageLayout(thread, source);
            },
            SyncEndpointsConfiguration(sync));
    }

    // Waits (without a deadline that a slow machine could miss) for the shell to leave loading.
    static AppShellPage settledPage(VelloraAppShell& shell)
    {
        // Returns the page current after the wait, so a timed-out wait hands back loading and the
        // caller's comparison fails instead of hanging.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return shell.currentPage() != AppShellPage::loading; }, 60'000));
        return shell.currentPage();
    }

    static QString shownErrorText(VelloraAppShell& shell)
    {
        // Checks the fixed headline on the shown page and returns the detail label's text, or an
        // empty string when there is no page or no detail label.
        QWidget* page = shell.currentPageWidget();
        if (!page)
            return {};
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("appBootstrapErrorHeadline"))->text(),
                  AppBootstrapErrorScreen::headline());
        const auto* detail = page->findChild<QLabel*>(QStringLiteral("appBootstrapErrorDetail"));
        return detail ? detail->text() : QString();
    }

    // The workspace of a shown, active window 1200 by 800, on every project.
    static WorkspaceScreen& activeWorkspace(VelloraAppShell& shell)
    {
        EXPECT_EQ(settledPage(shell), AppShellPage::workspace);
        // Sized, shown and activated so key clicks reach the window; clearing the project filter
        // lets tasks from any project appear in the sidebar.
        shell.resize(1200, 800);
        shell.show();
        shell.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shell));
        shell.workspaceScope()->editor().setProjectFilter(std::nullopt);
        return *shell.workspaceScreen();
    }

    // Enough turns of the event loop for every after-the-frame step to have run.
    static void settle()
    {
        // A fixed ten rounds, each delivering posted events and then processing the rest, rather
        // than waiting for a condition.
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    static bool composerHasFocus()
    {
        // True only when the focus widget is a ComposerTextEditor itself, not a child of one.
        return qobject_cast<ComposerTextEditor*>(QApplication::focusWidget()) != nullptr;
    }

    test::TempDir temp;
    const QString root = temp.filePath(QStringLiteral("library"));
    InMemoryPreferenceStore preferences;
    // No test reaches the user's keyring.
    test::InMemorySecureValueStore secureValues;
    AppScope app;
    int layoutLoads = 0;
};

TEST_F(VelloraAppShellTest, FreshLibraryOpensTheWorkspaceAndCreatesTheDatabase)
{
    auto shell = makeShell();
    EXPECT_EQ(shell->currentPage(), AppShellPage::loading);
    EXPECT_EQ(settledPage(*shell), AppShellPage::workspace);
    EXPECT_TRUE(QFile::exists(root + u"/data.sqlite"));
    EXPECT_TRUE(shell->storageScope()->database().isOpen());
    // The key is the root followed by a generation suffix, 0 here; the reload test sees 1 and then
    // 2.
    EXPECT_EQ(shell->storageScope()->key(), root + u"#0");
}

// Counts the moves of the workspace screen from one parent to another.
class WorkspaceScreenMoves final : public QObject
{
public:
    // Incremented once for each parent change seen on an object named workspaceScreen.
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returns false in every case, so the event still reaches its target.
        if (event->type() == QEvent::ParentChange && watched->objectName() == u"workspaceScreen"_s)
            ++count;
        return false;
    }
};

TEST_F(VelloraAppShellTest, TheWorkspaceScreenIsBuiltWhereItIsShown)
{
    // Moving a built screen into another widget styles every one of its widgets once more, all
    // of it before the first frame.
    WorkspaceScreenMoves moves;
    // Installed on the application before the shell exists, so any reparenting during loading and
    // the first frames is counted; it is removed again after settle().
    qApp->installEventFilter(&moves);
    auto shell = makeShell();
    shell->resize(1200, 800);
    shell->show();
    EXPECT_EQ(settledPage(*shell), AppShellPage::workspace);
    settle();
    qApp->removeEventFilter(&moves);
    ASSERT_TRUE(shell->workspaceScreen());
    EXPECT_TRUE(shell->workspaceScreen()->isVisible());
    EXPECT_EQ(moves.count, 0);
}

TEST_F(VelloraAppShellTest, LayoutThatCannotBeLoadedShowsTheErrorView)
{
    VelloraAppShell shell(
        app,
        [](WorkerThread&) {
            // A future that has already failed with AppStorageException; its message becomes the
            // error page's detail, and no storage scope is made.
            return QtFuture::makeExceptionalFuture<AppStorageLayout>(
                std::make_exception_ptr(AppStorageException(QStringLiteral("Disk full."))));
        },
        SyncEndpointsConfiguration(SyncBuildSettings{}));
    EXPECT_EQ(settledPage(shell), AppShellPage::error);
    EXPECT_EQ(shownErrorText(shell), u"Disk full.");
    EXPECT_EQ(shell.storageScope(), nullptr);
}

TEST_F(VelloraAppShellTest, BadSyncSettingEndsOnTheErrorViewWithItsText)
{
    // An ftp push URL fails the sync settings check, and the shell shows that error before any
    // database file is made in the root.
    auto shell = makeShell(SyncBuildSettings{QStringLiteral("ftp://h/api/v1/sync/push"), {}, {}});
    EXPECT_EQ(settledPage(*shell), AppShellPage::error);
    EXPECT_EQ(shownErrorText(*shell), u"VELLORA_SYNC_PUSH_URL must be an absolute http(s) URL.");
    // Nothing of the library was opened for it.
    EXPECT_FALSE(QFile::exists(root + u"/data.sqlite"));
}

QByteArray fileDigest(const QString& path)
{
    // SHA-256 of the whole file, compared before and after a shell ran on it.
    return QCryptographicHash::hash(test::readFileBytes(path), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writeDatabaseOfVersion(const QString& path, int version)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql = "CREATE TABLE future_things(id TEXT); PRAGMA user_version = " +
                           QByteArray::number(version) + ";";
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(VelloraAppShellTest, LibraryFileThatCannotBeOpenedShowsItsErrorAndStaysUntouched)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& path)> prepare;
        const char* expectedText;
    };
    // One case fills the file with a fixed, repeatable run of 4096 non-SQLite bytes; the other
    // writes a valid database stamped with schema version 99.
    const Case cases[] = {
        {"randomBytes",
         [](const QString& path) {
             QByteArray noise;
             for (int i = 0; i < 4096; ++i)
                 noise.append(static_cast<char>((i * 7919 + 13) % 251));
             writeFile(path, noise);
         },
         "The local database could not be opened as plaintext or decrypted with the legacy "
         "compatibility keys."},
        {"newerSchema", [](const QString& path) { writeDatabaseOfVersion(path, 99); },
         "The local database was written by a newer version of Vellora (schema version 99; this "
         "version reads up to 16) and cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is emptied and rebuilt each round so one case's files never reach the next.
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root));
        const QString databasePath = root + u"/data.sqlite";
        c.prepare(databasePath);
        const QByteArray before = fileDigest(databasePath);

        auto shell = makeShell();
        EXPECT_EQ(settledPage(*shell), AppShellPage::error);
        EXPECT_EQ(shownErrorText(*shell), QString::fromUtf8(c.expectedText));
        // The shell is destroyed before the digest check, so anything it wrote while closing would
        // show up as a changed digest or a -wal file.
        shell.reset();

        EXPECT_EQ(fileDigest(databasePath), before);
        EXPECT_FALSE(QFile::exists(databasePath + u"-wal"));
    }
}

TEST_F(VelloraAppShellTest, ReadOnlyLibraryFolderShowsTheErrorView)
{
    // A process running as root ignores the folder's missing write bit, so the test cannot fail
    // the way it needs to.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    ASSERT_TRUE(QDir().mkpath(root + u"/attachments"));
    ASSERT_TRUE(QDir().mkpath(root + u"/thumbnails"));
    // Subfolders are made first, then the root is left readable and enterable but not writable;
    // write permission is given back at the end so the temporary folder can be removed, and the
    // EXPECTs before it do not stop the test early.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner);
    auto shell = makeShell();
    EXPECT_EQ(settledPage(*shell), AppShellPage::error);
    EXPECT_FALSE(shownErrorText(*shell).isEmpty());
    EXPECT_FALSE(QFile::exists(root + u"/data.sqlite"));
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(VelloraAppShellTest, ReloadsBuildTheStorageScopeAnewOverTheSameLayout)
{
    auto shell = makeShell();
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    int workspaceShown = 0;
    // Counts arrivals at the workspace page so each reload's end can be awaited by count.
    QObject::connect(shell.get(), &VelloraAppShell::pageChanged, shell.get(),
                     [&](AppShellPage page) { workspaceShown += page == AppShellPage::workspace; });

    for (int reload = 1; reload <= 2; ++reload) {
        // The QPointer goes null when the old database object is destroyed.
        const QPointer<AppDatabase> previous = &shell->storageScope()->database();
        shell->reloadLocalData();
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceShown == reload; }, 60'000));
        // The old scope's database is gone; a new one is open on the same file.
        EXPECT_TRUE(previous.isNull());
        EXPECT_TRUE(shell->storageScope()->database().isOpen());
        // After reload n the key suffix is n, for example root#2 after the second.
        EXPECT_EQ(shell->storageScope()->key(), root + u'#' + QString::number(reload));
    }
    // Both generations advance once per reload, yet the loader ran once: reloads reuse the loaded
    // layout and rebuild only the storage scope.
    EXPECT_EQ(shell->storageGeneration(), 2);
    EXPECT_EQ(shell->restoreResetGeneration(), 2);
    EXPECT_EQ(layoutLoads, 1);
}

TEST_F(VelloraAppShellTest, AnImportedBackupReplacesTheOpenLibraryAndTheWorkspaceReopensOnIt)
{
    auto shell = makeShell();
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    const QString archive = temp.filePath(u"backup.zip"_s);
    // The archive holds one entry, library/data.sqlite, taken from the fixture library, whose
    // project p_1 and task c_1 are checked below.
    test::writeZip(archive, {{u"library/data.sqlite"_s, test::libraryDatabaseBytes(temp.path())}});
    int workspaceShown = 0;
    QObject::connect(shell.get(), &VelloraAppShell::pageChanged, shell.get(),
                     [&](AppShellPage page) { workspaceShown += page == AppShellPage::workspace; });
    const QPointer<WorkspaceScreen> oldScreen = shell->workspaceScreen();
    const QPointer<AppDatabase> oldDatabase = &shell->storageScope()->database();

    // The future ends finished and not cancelled once the workspace shows again over the imported
    // library.
    const QFuture<void> handedOver =
        shell->storageScope()->backupImport().importBackupArchive(archive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceShown == 1; }, 60'000));

    EXPECT_TRUE(handedOver.isFinished() && !handedOver.isCanceled());
    EXPECT_TRUE(oldScreen.isNull());
    EXPECT_TRUE(oldDatabase.isNull());
    EXPECT_EQ(shell->storageScope()->database().connection().selectValue<QString>(
                  u"SELECT name FROM projects WHERE id = 'p_1';"_s),
              std::optional<QString>(u"Alpha"_s));
    ASSERT_TRUE(app.toastController().current());
    EXPECT_EQ(app.toastController().current()->message, u"Imported backup.zip."_s);
    // The marker is read from the library on disk: its phase says the local data was replaced and
    // the backend still needs a reset, and the shell's restore-reset generation is 1.
    const std::optional<RestoreResetMarker> marker =
        LocalRestoreResetMarkerStore(AppStorageLayout(root)).read();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->phase, RestoreResetMarker::localReplacedBackendResetRequired);
    EXPECT_EQ(shell->restoreResetGeneration(), 1);
    // The imported library opens on all projects with its latest task, not on the project
    // filter saved for the fresh library it replaced.
    const ConversationEditorService& editor = shell->workspaceScope()->editor();
    EXPECT_EQ(editor.projectFilterId(), std::nullopt);
    EXPECT_EQ(editor.selectedConversationId(), std::optional<QString>(u"c_1"_s));
    // The old library goes on a worker.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Waits until no hidden .vellora_restore_* folder is left in the temporary folder.
            return QDir(temp.path())
                .entryList({u".vellora_restore_*"_s}, QDir::Dirs | QDir::Hidden)
                .isEmpty();
        },
        60'000));
}

TEST_F(VelloraAppShellTest, AnOpenedImageCoversTheWindowUntilTheLibraryIsReloaded)
{
    auto shell = makeShell();
    shell->resize(800, 600);
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    QDir().mkpath(root + u"/attachments/ab"_s);
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(root + u"/attachments/ab/red.png"_s));
    // The row needs only a file name and a storage path relative to the library root.
    Attachment row;
    row.originalFilename = u"red.png"_s;
    row.storagePath = u"attachments/ab/red.png"_s;

    auto* pane = shell->currentPageWidget()->findChild<WorkspacePane*>();
    ASSERT_NE(pane, nullptr);
    // The open request pushes one page onto the navigator, which covers the whole shell; a reload
    // then empties the navigator.
    emit pane->openAttachmentRequested(row);
    AppPageNavigator* navigator = shell->pageNavigator();
    ASSERT_EQ(navigator->depth(), 1);
    EXPECT_EQ(navigator->geometry(), shell->rect());
    EXPECT_NE(navigator->topPage()->findChild<ZoomableImageView*>(), nullptr);

    shell->reloadLocalData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 0; }, 60'000));
}

TEST_F(VelloraAppShellTest, AReloadDisposesTheWorkspaceBeforeTheDatabaseLeavingNothingPending)
{
    test::ManualClock clock;
    // This scope gets the manual clock, so time-driven work such as the autosave and the search
    // debounce only runs when the test advances the clock.
    AppScope clocked(preferences, nullptr, &clock, &secureValues);
    VelloraAppShell shell(
        clocked,
        [this](WorkerThread& thread) {
            return startLoadingConfiguredAppStorageLayout(thread, {root, QString()});
        },
        SyncEndpointsConfiguration(SyncBuildSettings{}));
    ASSERT_EQ(settledPage(shell), AppShellPage::workspace);
    ASSERT_NE(shell.workspaceScope(), nullptr);
    sql::Connection& db = shell.storageScope()->database().connection();
    db.execute(QStringLiteral("INSERT INTO projects (id, name, normalized_name, created_at,"
                              " updated_at) VALUES ('p1', 'P', 'p', 1, 1)"),
               {});
    db.execute(QStringLiteral("INSERT INTO conversations (id, project_id, created_at, updated_at,"
                              " last_activity_at) VALUES ('c1', 'p1', 1, 1, 1)"),
               {});

    // Typing and a search query leave an autosave and a search debounce waiting on the clock.
    ConversationEditorService& editor = shell.workspaceScope()->editor();
    editor.selectConversation(QStringLiteral("c1"));
    const QString text = QStringLiteral("typed before the reload");
    // The composer holds the text with the caret collapsed at its end.
    editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
    WorkspaceSearchService& search = shell.workspaceScope()->searchService();
    search.queryController().setText(QStringLiteral("typed"));
    const QPointer<ConversationEditorService> oldEditor = &editor;
    const QPointer<WorkspaceSearchService> oldSearch = &search;
    const QPointer<AppDatabase> oldDatabase = &shell.storageScope()->database();

    int workspaceShown = 0;
    QObject::connect(&shell, &VelloraAppShell::pageChanged, &shell,
                     [&](AppShellPage page) { workspaceShown += page == AppShellPage::workspace; });
    shell.reloadLocalData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceShown == 1; }, 60'000));
    EXPECT_TRUE(oldEditor.isNull());
    EXPECT_TRUE(oldSearch.isNull());
    EXPECT_TRUE(oldDatabase.isNull());
    // The new workspace opened the latest task afresh: nothing of the old composer came along
    // in memory.
    EXPECT_TRUE(shell.workspaceScope()->editor().composer().text().isEmpty());

    // The old workspace saved what was typed as it closed, once; whatever else it had
    // scheduled is gone with it: nothing fires later, into the closed library or the new one.
    const auto savedPrompts = [&] {
        return shell.storageScope()->database().connection().selectValue<qint64>(
            QStringLiteral("SELECT count(*) FROM dialogs WHERE draft_text = ?"), text);
    };
    // Exactly one dialog holds the typed text after the reload: the old workspace saved it once
    // while closing.
    EXPECT_EQ(savedPrompts(), std::optional<qint64>(1));
    // Advancing the clock and running posted events would fire any timer left over from the old
    // workspace; the counts below prove none did.
    clock.advance(60'000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(savedPrompts(), std::optional<qint64>(1));
    // The dialogs table still has just one row, so nothing extra was written into the new library.
    EXPECT_EQ(shell.storageScope()->database().connection().selectValue<qint64>(
                  QStringLiteral("SELECT count(*) FROM dialogs")),
              std::optional<qint64>(1));
}

// A sync run that reloads the library (a repair, a reload from the cloud) rebuilds the
// workspace: it must reopen on the task shown last, also when that task was made after the view
// state was last written, or the next keys go into the previous task's prompt.
TEST_F(VelloraAppShellTest, AReloadReopensTheTaskMadeJustBeforeItAndTypingGoesThere)
{
    auto shell = makeShell();
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    sql::Connection& db = shell->storageScope()->database().connection();
    db.execute(QStringLiteral("INSERT INTO projects (id, name, normalized_name, created_at,"
                              " updated_at) VALUES ('p1', 'P', 'p', 1, 1)"),
               {});
    db.execute(QStringLiteral("INSERT INTO conversations (id, project_id, created_at, updated_at,"
                              " last_activity_at) VALUES ('c1', 'p1', 1, 1, 1)"),
               {});
    db.execute(QStringLiteral("INSERT INTO dialogs (id, conversation_id, draft_text, sort_order,"
                              " created_at, updated_at) VALUES ('d1', 'c1', 'first', 0, 1, 1)"),
               {});
    ConversationEditorService& editor = shell->workspaceScope()->editor();
    editor.setProjectFilter(std::nullopt);
    editor.selectConversation(QStringLiteral("c1"), QStringLiteral("d1"));
    // The view state is written here, with the old task selected.
    shell->didChangeAppLifecycleState(AppLifecycleState::paused);
    shell->didChangeAppLifecycleState(AppLifecycleState::resumed);
    editor.createConversation();
    const std::optional<QString> created = editor.selectedConversationId();
    ASSERT_TRUE(created);
    ASSERT_NE(*created, u"c1"_s);

    int workspaceShown = 0;
    QObject::connect(shell.get(), &VelloraAppShell::pageChanged, shell.get(),
                     [&](AppShellPage page) { workspaceShown += page == AppShellPage::workspace; });
    shell->reloadLocalData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceShown == 1; }, 60'000));

    ConversationEditorService& reopened = shell->workspaceScope()->editor();
    EXPECT_EQ(reopened.selectedConversationId(), created);
    const QString text = u"for the new task"_s;
    reopened.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
    // flush writes the draft at once instead of waiting for the autosave, so the queries below see
    // it.
    reopened.flush();
    sql::Connection& reloaded = shell->storageScope()->database().connection();
    // The old task's dialog d1 keeps its text, and the new text belongs to the created task.
    EXPECT_EQ(reloaded.selectValue<QString>(u"SELECT draft_text FROM dialogs WHERE id = 'd1'"_s),
              std::optional(u"first"_s));
    EXPECT_EQ(reloaded.selectValue<QString>(
                  u"SELECT conversation_id FROM dialogs WHERE draft_text = ?"_s, text),
              created);
}

TEST_F(VelloraAppShellTest, ReloadQueuedWhenTheShellGoesAwayDoesNothing)
{
    auto shell = makeShell();
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    shell->reloadLocalData();
    shell.reset();
    // The queued reload runs, or is dropped, after the shell is gone; the test passes by not
    // crashing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(AppScopeTest, ControllersRestoreTheSavedChoicesWhenCreated)
{
    InMemoryPreferenceStore preferences;
    // The saved theme string maps to AppThemeId::pineaple and the string none maps to no
    // background image; the empty store below gives neon and coralFlow.
    preferences.setString(QStringLiteral("app.selectedTheme"), QStringLiteral("pineaple"));
    preferences.setString(QStringLiteral("app.selectedBackgroundImage"), QStringLiteral("none"));
    AppScope scope(preferences, nullptr);
    EXPECT_EQ(scope.themeController().selectedThemeId(), AppThemeId::pineaple);
    EXPECT_EQ(scope.backgroundImageController().selectedImageId(), std::nullopt);
    EXPECT_TRUE(scope.statusColorSettingsController().hasRestored());

    InMemoryPreferenceStore fresh;
    AppScope freshScope(fresh, nullptr);
    EXPECT_EQ(freshScope.themeController().selectedThemeId(), AppThemeId::neon);
    EXPECT_EQ(freshScope.backgroundImageController().selectedImageId(),
              std::optional(AppBackgroundImageId::coralFlow));
}

TEST(ScopedServiceTest, CreatesAtFirstLookupOnlyOnce)
{
    int creations = 0;
    // The factory runs only at the first get(), and later calls return the same object.
    ScopedService<int> entry([&] {
        ++creations;
        return std::make_unique<int>(7);
    });
    EXPECT_FALSE(entry.isCreated());
    EXPECT_EQ(entry.get(), 7);
    EXPECT_EQ(&entry.get(), &entry.get());
    EXPECT_EQ(creations, 1);
}

TEST(ScopedServiceTest, FailedCreationIsTriedAgainAtTheNextLookup)
{
    bool fail = true;
    ScopedService<int> entry([&] {
        if (fail)
            throw std::runtime_error("not yet");
        return std::make_unique<int>(1);
    });
    // The exception from the factory reaches the caller and nothing is kept, so the next get()
    // runs the factory again.
    EXPECT_THROW(entry.get(), std::runtime_error);
    fail = false;
    EXPECT_EQ(entry.get(), 1);
}

TEST_F(VelloraAppShellTest, ARestartReturnsToTheSavedTaskPromptOffsetAndComposerSize)
{
    QString secondDialog;
    {
        auto shell = makeShell();
        ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
        sql::Connection& db = shell->storageScope()->database().connection();
        db.execute(QStringLiteral("INSERT INTO projects (id, name, normalized_name, created_at,"
                                  " updated_at) VALUES ('p1', 'P', 'p', 1, 1)"),
                   {});
        for (const char* task : {"c1", "c2"}) {
            db.execute(QStringLiteral("INSERT INTO conversations (id, project_id, created_at,"
                                      " updated_at, last_activity_at) VALUES (?, 'p1', 1, 1, 1)"),
                       {}, QString::fromLatin1(task));
        }
        // Thirty dialogs, each with six copies of a long sentence, make the timeline taller than
        // 900 plus the view, so jumpTo(900) is reachable.
        for (int i = 0; i < 30; ++i) {
            db.execute(QStringLiteral("INSERT INTO dialogs (id, conversation_id, draft_text,"
                                      " sort_order, created_at, updated_at)"
                                      " VALUES (?, 'c1', ?, ?, 1, 1)"),
                       {}, QStringLiteral("d%1").arg(i),
                       QStringLiteral("A prompt long enough to take some room. ").repeated(6), i);
        }
        auto* page = shell->workspaceScreen();
        ASSERT_NE(page, nullptr);
        ConversationEditorService& editor = shell->workspaceScope()->editor();
        // The tasks' project is not the one a first start shows.
        editor.setProjectFilter(std::nullopt);
        editor.selectConversation(QStringLiteral("c1"), QStringLiteral("d7"));
        shell->resize(1100, 700);
        shell->show();
        // The timeline's resolver appears only after the view is laid out; the scroll extent is
        // read only once it exists.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->pane().timeline()->resolver(); }));
        ExactExtentListView& list = page->pane().timeline()->list();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.maxScrollOffset() > 900; }));
        list.jumpTo(900);
        page->paneController().toggleComposerMinimized();
        // Pausing saves the view state; the shell is destroyed as this block ends, and the second
        // shell reads the same preferences and library.
        shell->didChangeAppLifecycleState(AppLifecycleState::paused);
        // The dialog the editor shows at pause time, which the restarted shell must reopen.
        secondDialog = editor.editorContext()->dialogId;
    }
    auto shell = makeShell();
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    auto* page = shell->workspaceScreen();
    ASSERT_NE(page, nullptr);
    shell->resize(1100, 700);
    shell->show();
    const ConversationEditorService& editor = shell->workspaceScope()->editor();
    EXPECT_EQ(editor.selectedConversationId(), QStringLiteral("c1"));
    EXPECT_EQ(editor.editorContext()->dialogId, secondDialog);
    EXPECT_TRUE(page->pane().composerSize().isInputMinimized);
    ExactExtentListView& list = page->pane().timeline()->list();
    // The restored offset must land within half a unit of 900.
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(list.scrollOffset() - 900) < 0.5; }));
}

TEST_F(VelloraAppShellTest, TheScreenSwitchesLayoutAt980AndTheHandleHidesTheSidebar)
{
    auto shell = makeShell();
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    WorkspaceScreen* screen = shell->workspaceScreen();
    ASSERT_NE(screen, nullptr);
    shell->show();
    screen->resize(1200, 800);
    DesktopLeftPaneToggleHandle& handle = screen->leftPaneHandle();
    ASSERT_TRUE(handle.isVisible());
    EXPECT_EQ(handle.accessibleName(), u"Hide left pane"_s);
    // At width 1200 the sidebar starts at the 10 margin and is 286 wide, so the pane starts at 10
    // + 286 + 10 = 306; with the sidebar hidden it starts at the 10 margin.
    EXPECT_EQ(screen->sidebar().geometry(), QRect(10, 10, 286, 780));
    EXPECT_EQ(screen->pane().geometry().left(), 306);

    handle.click();
    EXPECT_FALSE(screen->sidebar().isVisible());
    EXPECT_EQ(screen->pane().geometry().left(), 10);
    EXPECT_EQ(handle.accessibleName(), u"Show left pane"_s);
    handle.click();
    EXPECT_TRUE(screen->sidebar().isVisible());

    // Narrow: the task list alone until a task is opened from it.
    screen->resize(979, 800);
    EXPECT_FALSE(handle.isVisible());
    EXPECT_TRUE(screen->sidebar().isVisible());
    EXPECT_FALSE(screen->pane().isVisible());
    EXPECT_EQ(screen->sidebar().width(), 979);
    ConversationEditorService& editor = shell->workspaceScope()->editor();
    editor.setProjectFilter(std::nullopt);
    editor.createConversation();
    screen->controller().showWorkspaceInNarrowLayout();
    EXPECT_TRUE(screen->pane().isVisible());
    EXPECT_FALSE(screen->sidebar().isVisible());
    // The pane's back request swaps back to the task list.
    emit screen->pane().backRequested();
    EXPECT_TRUE(screen->sidebar().isVisible());
    EXPECT_FALSE(screen->pane().isVisible());
}

TEST_F(VelloraAppShellTest, NotepadModeEnteredFromTheBoardCoversItUntilItIsLeft)
{
    auto shell = makeShell();
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    WorkspaceScreen* screen = shell->workspaceScreen();
    ASSERT_NE(screen, nullptr);
    shell->show();
    screen->resize(1200, 800);
    const auto visibleBoard = [&] {
        const auto* board = screen->findChild<QWidget*>(u"workspaceKanbanBoard"_s);
        // isVisibleTo(screen) ignores whether the shell window itself is shown.
        return board && board->isVisibleTo(screen);
    };
    WorkspaceScreenController& controller = screen->controller();
    controller.openKanbanBoard();
    ASSERT_TRUE(visibleBoard());

    controller.toggleNotepadMode();
    ASSERT_TRUE(controller.isNotepadMode());
    // The board is hidden only once the switch to notepad mode has finished, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visibleBoard(); }));

    controller.toggleNotepadMode();
    ASSERT_FALSE(controller.isNotepadMode());
    EXPECT_TRUE(QTest::qWaitFor(visibleBoard));
}

TEST_F(VelloraAppShellTest, LeavingNotepadModeForTheBoardTakesTheNotepadScreenAway)
{
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    ConversationEditorService& editor = shell->workspaceScope()->editor();
    editor.createConversation();
    const QString task = *editor.selectedConversationId();
    WorkspaceScreenController& controller = screen.controller();
    controller.openKanbanBoard();
    controller.toggleNotepadMode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isSwitchingPresentationMode(); }));
    settle();
    ASSERT_NE(screen.findChild<NotepadModeScreen*>(), nullptr);

    controller.toggleNotepadMode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isSwitchingPresentationMode(); }));
    settle();
    ASSERT_EQ(controller.presentation(), WorkspacePresentation::kanban);
    // The notepad screen is removed by deferred deletion, which these events deliver before the
    // lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen.findChild<NotepadModeScreen*>(), nullptr)
        << "nothing of notepad mode lives on under the board";
    EXPECT_EQ(*editor.selectedConversationId(), task);
}

TEST_F(VelloraAppShellTest, InNotepadModeTheTaskSearchKeyOpensAndFocusesTheTaskBarsSearch)
{
    auto shell = makeShell();
    ASSERT_EQ(settledPage(*shell), AppShellPage::workspace);
    WorkspaceScreen* screen = shell->workspaceScreen();
    ASSERT_NE(screen, nullptr);
    shell->resize(1200, 800);
    shell->show();
    shell->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    // Ctrl+L is checked only after the mode switch has finished, and the search row must not hold
    // focus beforehand.
    screen->controller().toggleNotepadMode();
    // The task bar starts on top, and its search row with it.
    const auto searchRow = [&] {
        return screen->findChild<QWidget*>(u"notepadHorizontalSearchRow"_s);
    };
    const auto searchHasFocus = [&] {
        QWidget* row = searchRow();
        return row && row->isVisible() && row->isAncestorOf(QApplication::focusWidget());
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return searchRow() && !screen->controller().isSwitchingPresentationMode(); }));
    EXPECT_FALSE(searchHasFocus());

    QTest::keyClick(shell->windowHandle(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor(searchHasFocus));
    // Pressed again it only keeps the field open and focused.
    QTest::keyClick(shell->windowHandle(), Qt::Key_L, Qt::ControlModifier);
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    EXPECT_TRUE(searchHasFocus());
}

TEST_F(VelloraAppShellTest, TheSidebarTitleIsBoldAndTitleSizedFromTheFirstFrame)
{
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    settle();
    const QLabel* title = nullptr;
    // The sidebar title is found by its text; the last match wins.
    for (const QLabel* label : screen.sidebar().findChildren<QLabel*>())
        if (label->text() == u"Vellora"_s)
            title = label;
    ASSERT_NE(title, nullptr);
    // The title's pixel size is the theme's titleMedium size rounded, for example 16 for a size of
    // 16.0.
    const AppTextStyle& style = app.themeController().materialTheme().textTheme.titleMedium;
    EXPECT_EQ(title->font().weight(), QFont::Bold);
    EXPECT_EQ(title->font().pixelSize(), qRound(style.size));
}

TEST_F(VelloraAppShellTest, ABoardOpenAtStartUpShowsItsControlCaptionsBoldInTheHintColour)
{
    // This saved view state opens the board for the all-projects scope, so the board is present
    // from start-up.
    preferences.setString(u"workspace.viewState.default"_s,
                          uR"({"selectedProjectId":null,"projectStatesByScopeKey":)"
                          uR"({"__all__":{"showKanbanBoard":true}}})"_s);
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    ConversationKanbanBoard* board = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return board = screen.findChild<ConversationKanbanBoard*>(); }));
    settle();
    const AppThemeData& theme = app.themeController().materialTheme();
    for (const QString& caption : {u"Status"_s, u"Search"_s, u"Project"_s}) {
        const QLabel* label = nullptr;
        for (const QLabel* candidate : board->findChildren<QLabel*>())
            if (candidate->text() == caption)
                label = candidate;
        ASSERT_NE(label, nullptr) << caption.toStdString();
        EXPECT_EQ(label->font().weight(), QFont::Bold) << caption.toStdString();
        // Each caption uses the labelMedium size rounded, bold weight and the theme's hint colour
        // as window text.
        EXPECT_EQ(label->font().pixelSize(), qRound(theme.textTheme.labelMedium.size))
            << caption.toStdString();
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor::fromRgba(theme.hintColor))
            << caption.toStdString();
    }
}

TEST_F(VelloraAppShellTest, APickedTileLeavesTheKeyboardInTheComposer)
{
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    ConversationEditorService& editor = shell->workspaceScope()->editor();
    editor.createConversation();
    const QString first = *editor.selectedConversationId();
    editor.createConversation();
    ConversationTile* tile = nullptr;
    // The tile's object name is the key prefix followed by the task id.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return tile = screen.sidebar().findChild<ConversationTile*>(ConversationTile::keyPrefix +
                                                                    first);
    }));
    settle();
    // Looked up again after settling, so the click goes to the tile present at that moment.
    tile = screen.sidebar().findChild<ConversationTile*>(ConversationTile::keyPrefix + first);
    ASSERT_NE(tile, nullptr);
    tile->setFocus();
    // Clicked 40 pixels in and halfway down, while the tile itself holds focus; focus must end in
    // the composer so typed letters go into the prompt.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, tile->height() / 2));
    ASSERT_EQ(editor.selectedConversationId(), first);
    settle();
    EXPECT_TRUE(composerHasFocus()) << "focus on " << QApplication::focusWidget();
    QTest::keyClicks(QApplication::focusWidget(), u"Dig"_s);
    EXPECT_EQ(editor.composer().text(), u"Dig"_s) << "the first letters are the prompt's";
}

TEST_F(VelloraAppShellTest, ATaskMadeWithTheNewTaskKeyLeavesTheKeyboardInTheComposer)
{
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    ConversationEditorService& editor = shell->workspaceScope()->editor();
    editor.createConversation();
    const QString first = *editor.selectedConversationId();
    ConversationTile* tile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return tile = screen.sidebar().findChild<ConversationTile*>(ConversationTile::keyPrefix +
                                                                    first);
    }));
    settle();
    // As after a click on the tile: the sidebar list holds the focus when the key comes.
    tile = screen.sidebar().findChild<ConversationTile*>(ConversationTile::keyPrefix + first);
    ASSERT_NE(tile, nullptr);
    tile->setFocus();

    // Ctrl+N opens the new task dialog, whose title field must take focus before typing; Return
    // creates the task.
    QTest::keyClick(shell->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    QLineEdit* title = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return title = shell->findChild<QLineEdit*>(u"newTaskTitleField"_s); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }));
    QTest::keyClicks(title, u"Plan"_s);
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.selectedConversationId() != first; }));
    settle();
    EXPECT_TRUE(composerHasFocus()) << "focus on " << QApplication::focusWidget();
    QTest::keyClicks(QApplication::focusWidget(), u"Dig"_s);
    EXPECT_EQ(editor.composer().text(), u"Dig"_s) << "the first letters are the prompt's";
}

TEST_F(VelloraAppShellTest, TheTaskListChordsRunWhileTheSidebarListHasTheFocus)
{
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    ConversationEditorService& editor = shell->workspaceScope()->editor();
    QStringList created;
    for (int task = 0; task < 3; ++task) {
        editor.createConversation();
        created.append(*editor.selectedConversationId());
    }
    // The newest task heads the list and is selected.
    ConversationTile* tile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return tile = screen.sidebar().findChild<ConversationTile*>(ConversationTile::keyPrefix +
                                                                    created[2]);
    }));
    settle();
    // The list is the tile's grandparent widget; the chords must work while the list itself has
    // focus.
    auto* list = qobject_cast<ExactExtentListView*>(tile->parentWidget()->parentWidget());
    ASSERT_NE(list, nullptr);
    const auto pressWithListFocused = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        list->setFocus();
        ASSERT_TRUE(list->hasFocus());
        QTest::keyClick(shell->windowHandle(), key, modifiers);
        settle();
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

    // Ctrl+Alt+Shift with Down or Up moves through the list order; Ctrl+Alt with Left or Right
    // moves through the selection history. Starting on the newest task, Down picks created[1] and
    // Up returns to created[2].
    pressWithListFocused(Qt::Key_Down, ctrlAlt | Qt::ShiftModifier);
    EXPECT_EQ(editor.selectedConversationId(), created[1]) << "next task in the list";
    pressWithListFocused(Qt::Key_Up, ctrlAlt | Qt::ShiftModifier);
    EXPECT_EQ(editor.selectedConversationId(), created[2]) << "previous task in the list";
    pressWithListFocused(Qt::Key_Left, ctrlAlt);
    EXPECT_EQ(editor.selectedConversationId(), created[1]) << "back in the history";
    pressWithListFocused(Qt::Key_Right, ctrlAlt);
    EXPECT_EQ(editor.selectedConversationId(), created[2]) << "forward in the history";
    EXPECT_EQ(list->scrollOffset(), 0) << "the chords scroll nothing";
}

// Neither notepad mode nor the board has a drawer: one left open would stay over the board, or
// show through notepad mode's bars, out of the keyboard's reach.
TEST_F(VelloraAppShellTest, TheDrawerClosesWhenItsKeysOpenNotepadModeOrTheBoard)
{
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    WorkspaceScreenController& controller = screen.controller();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(shell->windowHandle(), key, modifiers);
        // Each press waits for any mode switch to finish and settles before the drawer is checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isSwitchingPresentationMode(); }));
        settle();
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

    // Ctrl+U opens the drawer, Ctrl+Shift+A toggles notepad mode and Ctrl+5 opens the board.
    press(Qt::Key_U, Qt::ControlModifier);
    ASSERT_TRUE(screen.drawer().isOpen());
    press(Qt::Key_A, ctrlShift);
    ASSERT_EQ(controller.presentation(), WorkspacePresentation::notepad);
    EXPECT_FALSE(screen.drawer().isOpen()) << "in notepad mode";
    press(Qt::Key_A, ctrlShift);
    ASSERT_EQ(controller.presentation(), WorkspacePresentation::workspace);
    EXPECT_FALSE(screen.drawer().isOpen()) << "back from notepad mode";

    press(Qt::Key_U, Qt::ControlModifier);
    ASSERT_TRUE(screen.drawer().isOpen());
    press(Qt::Key_5, Qt::ControlModifier);
    ASSERT_EQ(controller.presentation(), WorkspacePresentation::kanban);
    EXPECT_FALSE(screen.drawer().isOpen()) << "on the board";
}

TEST_F(VelloraAppShellTest, TheShortcutGuideIsTitledAfterTheViewItLists)
{
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    const auto* guide = screen.findChild<WorkspaceShortcutsOverlay*>();
    ASSERT_NE(guide, nullptr);
    // The guide's title follows the current presentation: main view, board or notepad mode.
    EXPECT_EQ(guide->title(), u"Main view shortcuts"_s);

    WorkspaceScreenController& controller = screen.controller();
    controller.openKanbanBoard();
    settle();
    EXPECT_EQ(guide->title(), u"Kanban shortcuts"_s);
    EXPECT_EQ(guide->accessibleName(), u"Kanban shortcuts"_s);
    controller.closeKanbanBoard();
    settle();
    EXPECT_EQ(guide->title(), u"Main view shortcuts"_s);

    controller.toggleNotepadMode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isSwitchingPresentationMode(); }));
    settle();
    EXPECT_EQ(guide->title(), u"Notepad shortcuts"_s);
}

TEST_F(VelloraAppShellTest, NotepadsPromptChordsActOnWhatItsEditorShows)
{
    auto shell = makeShell();
    WorkspaceScreen& screen = activeWorkspace(*shell);
    ConversationEditorService& editor = shell->workspaceScope()->editor();
    editor.createConversation();
    settle();
    auto* composer = screen.pane().findChild<ComposerTextEditor*>();
    ASSERT_NE(composer, nullptr);
    composer->setFocus();
    // Text typed into the composer before the switch is what the notepad editor shows.
    QTest::keyClicks(composer, u"Draft"_s);
    WorkspaceScreenController& controller = screen.controller();
    controller.toggleNotepadMode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isSwitchingPresentationMode(); }));
    auto* notepad = screen.findChild<NotepadModeScreen*>();
    ASSERT_NE(notepad, nullptr);
    const auto editorHasFocus = [&] {
        return notepad->isAncestorOf(QApplication::focusWidget()) &&
               QApplication::focusWidget()->inherits("QPlainTextEdit");
    };
    ASSERT_TRUE(QTest::qWaitFor(editorHasFocus));
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(shell->windowHandle(), key, modifiers);
        settle();
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

    // Copied at once, before anything was stored.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u" WWW"_s);
    // Cleared first so the check cannot pass on older clipboard content.
    QApplication::clipboard()->clear();
    // Ctrl+Shift+C copies the editor's current text straight away, including the letters just
    // typed.
    press(Qt::Key_C, ctrlShift);
    EXPECT_EQ(QApplication::clipboard()->text(), u"Draft WWW"_s);

    press(Qt::Key_T, Qt::ControlModifier);
    auto* tags = screen.findChild<ComposerTagEditorDialog*>();
    ASSERT_NE(tags, nullptr) << "the tag editor opens";
    // Rejecting the tag editor must hand the keys back to the notepad editor once the window is
    // active again.
    tags->reject();
    // The window manager hands the window the keyboard back.
    shell->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    EXPECT_TRUE(QTest::qWaitFor(editorHasFocus)) << "and gives the editor the keys back";

    // Ctrl+Shift+Alt+C opens the copy target menu, and Escape closes it with focus back in the
    // editor.
    press(Qt::Key_C, ctrlShift | Qt::AltModifier);
    EXPECT_NE(screen.window()->findChild<QWidget*>(u"promptTargetMenu"_s), nullptr)
        << "the copy target menu opens";
    press(Qt::Key_Escape, {});
    EXPECT_TRUE(QTest::qWaitFor(editorHasFocus));

    // Ctrl+Shift+V opens the version history sheet; after Escape it is either destroyed or hidden.
    press(Qt::Key_V, ctrlShift);
    QPointer<DialogVersionHistorySheet> history =
        screen.window()->findChild<DialogVersionHistorySheet*>();
    ASSERT_FALSE(history.isNull()) << "the version history opens";
    press(Qt::Key_Escape, {});
    EXPECT_TRUE(history.isNull() || !history->isVisible()) << "Escape closes it";
    EXPECT_TRUE(QTest::qWaitFor(editorHasFocus));
}

} // namespace
} // namespace vellora
