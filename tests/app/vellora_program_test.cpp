#include "app/main_window.h"
#include "app/storage_scope.h"
#include "app/vellora_app_shell.h"
#include "app/vellora_program.h"
#include "app/workspace_scope.h"
#include "app/workspace_screen.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/sync_activity_controller.h"
#include "application/sync_orchestration/sync_orchestrator.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/storage/backup_archive_layout.h"
#include "infrastructure/storage/platform_directories.h"
#include "presentation/screens/sync_account/library_binding_resolution_sheet.h"
#include "presentation/screens/sync_account/sync_account_screen.h"
#include "presentation/screens/workspace_screen/sync_repair_choice_button.h"
#include "presentation/screens/workspace_screen/sync_repair_dialog.h"
#include "presentation/screens/workspace_screen/workspace_backup_commands.h"
#include "presentation/widgets/app_page_navigator.h"
#include "presentation/widgets/painted_text.h"
#include "support/fake_sync_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/signed_in_account_replies.h"
#include "support/sync_service_rows.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The whole program on a manual clock and an in-memory keyring, built against the fake sync
// service, over a library of account "acc" with one task that this installation is signed in
// to.
class VelloraProgramTest : public testing::Test
{
protected:
    VelloraProgramTest()
    {
        // The account calls share the host: a fresh token on refresh, the legal terms accepted.
        service.setReplyHook([this](const test::FakeSyncService::Request& request,
                                    const std::function<test::FakeSyncService::Reply()>& serve)
                                 -> test::FakeSyncService::Reply {
            if (revoked && (request.rawPath == "/api/v1/auth/refresh" ||
                            request.rawPath == "/api/v1/sync/state"))
                return {401, R"({"code":"invalid_refresh_token","message":"Session revoked."})"};
            if (std::optional<test::FakeSyncService::Reply> reply =
                    test::signedInAccountReply(request))
                return *reply;
            if (cloudState && request.rawPath == "/api/v1/sync/state")
                return {200, *cloudState};
            return serve();
        });
        QDir().mkpath(support);
        prepareLibrary();
        signIn();
    }

    ~VelloraProgramTest() override { program.reset(); }

    void prepareLibrary()
    {
        QDir().mkpath(library);
        AppDatabase database(AppStorageLayout(library).databaseFilePath(), clock);
        database.waitForOpen();
        database.connection().executeScript(
            u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
            u" VALUES ('p1', 'Work', 'work', 1, 1);"
            u"INSERT INTO conversations (id, project_id, created_at, updated_at, last_activity_at)"
            u" VALUES ('c1', 'p1', 1, 1, 1);"_s);
        const StoreContext context(database, clock);
        LibrarySyncBindingRepository(context).upsertBinding(u"acc"_s, std::nullopt, 1,
                                                            u"me@example.org"_s, u"user-1"_s);
        SyncStateRepository(context).upsertSyncState(u"acc"_s, SyncBootstrapState::ready,
                                                     std::optional<QString>(u"gen-1"_s));
    }

    // Runs `script` on the library before the program opens it.
    void changeLibrary(const QString& script)
    {
        AppDatabase database(AppStorageLayout(library).databaseFilePath(), clock);
        database.waitForOpen();
        database.connection().executeScript(script);
    }

    // The session a previous run kept, in the preferences file the program reads.
    void signIn()
    {
        SettingsPreferenceStore preferences(QDir(support).filePath(u"preferences.ini"_s));
        PersistentAuthSessionStore saved(secureValues, preferences);
        AuthStoredSession stored;
        stored.refreshToken = u"refresh-0"_s;
        stored.user = {{"id", "user-1"}, {"email", "me@example.org"}};
        stored.account = {{"id", "acc"}};
        stored.device = {{"clientDeviceId", "dev-1"}};
        test::waitForFinished(saved.write(stored));
        preferences.sync();
    }

    // Starts the program and waits until its workspace is shown and the start-up sync is over.
    void launch()
    {
        VelloraProgramOptions options;
        options.applicationSupportPath = support;
        options.storageRoot = {library, support};
        options.sync = {.pushUrl = service.pushUri().toString(),
                        .pullUrl = service.pullUri().toString(),
                        .sessionKeyNamespace = {}};
        options.routeErrorsToLog = false;
        options.clock = &clock;
        options.secureValues = &secureValues;
        program = std::make_unique<VelloraProgram>(options);
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return program->shell() && program->shell()->workspaceScope(); }, 60'000));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !service.requestsTo("state").empty() &&
                       !program->shell()->storageScope()->syncActivity().isSyncing();
            },
            60'000));
    }

    // Starts the program and waits until the start-up sync (which has nothing to send) is over.
    void start()
    {
        launch();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !service.requestsTo("pull").empty() &&
                       !program->shell()->storageScope()->syncActivity().isSyncing();
            },
            60'000));
        EXPECT_EQ(service.requestsTo("state").size(), 1u) << "one start-up sync";
        ASSERT_TRUE(service.requestsTo("push").empty());
    }

    // Types `text` into a new prompt of task c1, then lets the program's own timers run: the
    // autosave, the editor's checkpoint into the outbox and the automatic sync's wait.
    void editPromptAndLetTimePass(const QString& text)
    {
        ConversationEditorService& editor = program->shell()->workspaceScope()->editor();
        editor.setProjectFilter(std::nullopt);
        editor.selectConversation(u"c1"_s);
        ASSERT_TRUE(editor.editorContext());
        editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
        for (int second = 0; second < 10; ++second) {
            clock.advance(1'000);
            test::drainEvents();
        }
    }

    bool pushed(const std::string& text) const
    {
        for (const test::FakeSyncService::Request& request : service.requestsTo("push")) {
            if (request.body.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Shown widgets of the window and its dialogs, by key.
    template<typename T = QWidget>
    T* shownWidget(const QString& key) const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (T* widget : top->findChildren<T*>(key))
                if (widget->isVisible())
                    return widget;
        return nullptr;
    }

    template<typename T = QWidget>
    T* waitForShown(const QString& key) const
    {
        T* found = nullptr;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (found = shownWidget<T>(key)) != nullptr; }, 60'000))
            << key.toStdString();
        return found;
    }

    SyncRepairDialog* waitForRepairDialog() const
    {
        SyncRepairDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* shown = qobject_cast<SyncRepairDialog*>(top);
                        shown && shown->isVisible())
                        dialog = shown;
                return dialog != nullptr;
            },
            60'000));
        return dialog;
    }

    // The toast shown now; empty while none is.
    QString toast() const
    {
        const QWidget* card = shownWidget(u"appToast"_s);
        return card ? card->accessibleName() : QString();
    }

    // Keeps the window and the dialog for a look when VELLORA_SYNC_REPAIR_GRAB_DIR is set.
    void grab(const QString& name, QWidget& widget) const
    {
        if (const QString dir = qEnvironmentVariable("VELLORA_SYNC_REPAIR_GRAB_DIR");
            !dir.isEmpty())
            widget.grab().save(QDir(dir).filePath(name + u".png"_s));
    }

    // The service has revoked this device's session: it refuses the token and its refresh.
    void revokeSessionAndSyncInTheBackground()
    {
        revoked = true;
        program->shell()->storageScope()->syncOrchestrator().run(
            {.trigger = SyncOrchestratorTrigger::foregroundAuto});
    }

    bool revoked = false;
    // What the state call answers instead of an empty account's state; set before `launch`.
    std::optional<std::string> cloudState;
    test::TempDir temp;
    QString support = temp.filePath(u"support"_s);
    QString library = temp.filePath(u"library"_s);
    test::ManualClock clock;
    test::InMemorySecureValueStore secureValues;
    test::FakeSyncService service;
    std::unique_ptr<VelloraProgram> program;
};

TEST_F(VelloraProgramTest, AnEditedPromptReachesTheServerWithoutACommand)
{
    start();

    editPromptAndLetTimePass(u"reach the cloud"_s);

    EXPECT_TRUE(QTest::qWaitFor([this] { return pushed("reach the cloud"); }, 60'000));
}

TEST_F(VelloraProgramTest, QuittingWhileASyncWaitsForTheServerEndsAtOnceAndKeepsTheEdit)
{
    start();
    service.script("push", {.hold = true});

    editPromptAndLetTimePass(u"still mine"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return pushed("still mine"); }, 60'000));
    program->window().close();
    program.reset();
    // Reached while the server still holds its answer: the end did not wait for the run.
    service.release();

    AppDatabase database(AppStorageLayout(library).databaseFilePath(), clock);
    database.waitForOpen();
    EXPECT_EQ(database.connection().selectValue<QString>(
                  u"SELECT group_concat(entity_type) FROM pending_mutations"_s),
              u"dialog"_s)
        << "the unanswered change goes out with the next run";
}

// The cloud moved on to another generation: the start-up sync stops for a recovery, which the
// banner leads to.
TEST_F(VelloraProgramTest, APausedSyncIsResolvedFromItsBannerThroughTheDialog)
{
    cloudState = test::stateReplyWithCloudData("gen-9");
    launch();
    auto* resolve = waitForShown<QPushButton>(u"syncPausedResolveButton"_s);
    ASSERT_TRUE(resolve);
    EXPECT_EQ(waitForShown(u"syncPausedResolutionBanner"_s)->accessibleName(),
              u"Sync is paused: recovery needed."_s);
    grab(u"program-paused-banner"_s, program->window());

    resolve->click();
    SyncRepairDialog* dialog = waitForRepairDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Sync needs recovery"_s);
    EXPECT_TRUE(dialog->contextBlock());
    grab(u"program-repair-dialog"_s, *dialog);
    dialog->choiceButton(SyncRepairDialogAction::keepWorkingOffline)->click();
    const QString paused = u"Sync is paused. Use Sync Now when you are ready to resolve it."_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast() == paused; }, 60'000));
    clock.advance(9'999);
    test::drainEvents();
    EXPECT_EQ(toast(), paused) << "shown for ten seconds";
    clock.advance(1);
    test::drainEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast().isEmpty(); }, 60'000));
    EXPECT_TRUE(shownWidget(u"syncPausedResolutionBanner"_s)) << "the need stays";
    EXPECT_TRUE(service.requestsTo("restore-reset/start").empty());

    waitForShown<QPushButton>(u"syncPausedResolveButton"_s)->click();
    dialog = waitForRepairDialog();
    ASSERT_TRUE(dialog);
    dialog->choiceButton(SyncRepairDialogAction::useLocalLibraryAsCloud)->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return toast() == u"Cloud data was replaced with this local library."_s; }, 60'000))
        << toast().toStdString();
    EXPECT_EQ(service.requestsTo("restore-reset/start").size(), 1u);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !shownWidget(u"syncPausedResolutionBanner"_s); }, 60'000));
}

// The replacement from the cloud reloads the library; its toast stays over the new screen.
TEST_F(VelloraProgramTest, ReplacingFromTheCloudRebuildsTheWorkspaceUnderItsToast)
{
    // The safety backup lands in the platform's support folder, named by the manual clock's
    // fixed time: the one this run writes goes with it, so that the next run can write it again.
    const QDir safetyBackups(QDir(currentPlatformDirectories().applicationSupport)
                                 .filePath(backup_archive::safetyBackupFolderName));
    const QStringList earlierBackups = safetyBackups.entryList(QDir::Files);
    const auto removeThisRunsBackup = qScopeGuard([&] {
        for (const QString& name : safetyBackups.entryList(QDir::Files))
            if (!earlierBackups.contains(name))
                QFile::remove(safetyBackups.filePath(name));
    });
    cloudState = test::stateReplyWithCloudData("gen-9");
    launch();
    const QPointer<WorkspaceScreen> before = program->shell()->workspaceScreen();
    waitForShown<QPushButton>(u"syncPausedResolveButton"_s)->click();
    SyncRepairDialog* dialog = waitForRepairDialog();
    ASSERT_TRUE(dialog);
    dialog->choiceButton(SyncRepairDialogAction::replaceLibraryFromCloud)->click();

    const QString replaced = u"Replaced this library from cloud."_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast() == replaced; }, 60'000))
        << toast().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return before.isNull() && program->shell()->workspaceScreen() &&
                   program->shell()->currentPage() == AppShellPage::workspace;
        },
        60'000));
    EXPECT_EQ(toast(), replaced);
    EXPECT_FALSE(shownWidget(u"syncPausedResolutionBanner"_s));
}

// A library that never synced meets an account with a cloud library: Sync now asks which one
// wins, with what the shared state knows of both.
TEST_F(VelloraProgramTest, SyncNowThatNeedsASourceChoiceOpensTheDialogWithWhatIsKnown)
{
    changeLibrary(u"DELETE FROM library_sync_binding; DELETE FROM sync_state;"_s);
    cloudState = test::stateReplyWithCloudData("gen-9");
    launch();
    ASSERT_TRUE(waitForShown(u"syncPausedResolutionBanner"_s));

    waitForShown<QAbstractButton>(u"workspaceSidebarSyncNowButton"_s)->click();
    SyncRepairDialog* dialog = waitForRepairDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Sync needs your choice"_s);
    ASSERT_TRUE(dialog->contextBlock());
    QStringList lines;
    for (const PaintedText* line : dialog->contextBlock()->findChildren<PaintedText*>())
        lines << line->text();
    EXPECT_EQ(lines,
              (QStringList{u"Account: me@example.org"_s,
                           u"Local library: 1 project, 1 conversation, 0 dialogs, 0 snippets."_s,
                           u"Cloud library: 1 project, 1 conversation, 1 dialog, 0 snippets."_s,
                           u"Cloud history: established."_s}));
    EXPECT_TRUE(toast().isEmpty()) << "a run that asks for a choice shows no toast";
    grab(u"program-source-choice-dialog"_s, *dialog);

    dialog->cancelButton()->click();
    test::drainEvents();
    EXPECT_FALSE(qobject_cast<SyncRepairDialog*>(QApplication::activeModalWidget()));
    EXPECT_TRUE(toast().isEmpty());
    EXPECT_TRUE(shownWidget(u"syncPausedResolutionBanner"_s));
    EXPECT_TRUE(service.requestsTo("restore-reset/start").empty());
}

// The library belongs to another account than the one signed in: the banner leads to the
// review of the library's binding on the account screen.
TEST_F(VelloraProgramTest, ReviewOptionsOpensTheAccountScreenOnTheBindingReview)
{
    changeLibrary(u"UPDATE library_sync_binding SET account_id = 'acc-other';"_s);
    launch();
    auto* review = waitForShown<QPushButton>(u"accountHistoryReviewOptionsButton"_s);
    ASSERT_TRUE(review);
    EXPECT_FALSE(shownWidget(u"syncPausedResolutionBanner"_s));

    review->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return qobject_cast<SyncAccountScreen*>(program->shell()->pageNavigator()->topPage()) !=
                   nullptr;
        },
        60'000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* sheet = program->window().findChild<LibraryBindingResolutionSheet*>();
            return sheet && sheet->isVisible();
        },
        60'000))
        << "the account screen starts on the review";
}

// The service revokes the session while the composer holds text the autosave has not written
// yet: the library locks, and the text is in the library all the same, on its way to the
// server once the user signs in again.
TEST_F(VelloraProgramTest, TextTypedBeforeARevokedSessionLocksTheLibraryIsKept)
{
    start();
    ConversationEditorService& editor = program->shell()->workspaceScope()->editor();
    editor.setProjectFilter(std::nullopt);
    editor.selectConversation(u"c1"_s);
    ASSERT_TRUE(editor.editorContext());
    const QString typed = u"typed just before the lock"_s;
    editor.composer().setValue({typed, TextSelection::collapsed(typed.size()), {}});

    revokeSessionAndSyncInTheBackground();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return program->shell()->currentPage() == AppShellPage::locked; }, 60'000));

    sql::Connection& stored = program->shell()->storageScope()->database().connection();
    EXPECT_EQ(stored.selectValue<QString>(u"SELECT draft_text FROM dialogs"_s), typed);
    EXPECT_EQ(
        stored.selectValue<QString>(u"SELECT group_concat(entity_type) FROM pending_mutations"_s),
        u"dialog"_s);
}

// "Backup data" or "Import backup" has its file picker open when the library locks: the picker
// closes with the workspace it was opened for; a person who then picks finds nothing to pick
// in, and nothing of the gone workspace runs.
class LockedWhilePickingTest : public VelloraProgramTest, public testing::WithParamInterface<bool>
{};

TEST_P(LockedWhilePickingTest, APickerOpenWhenTheLibraryLocksClosesWithTheWorkspace)
{
    const bool backup = GetParam();
    const QString archive = temp.filePath(u"vellora_backup_1.zip"_s);
    QFile(archive).open(QIODevice::WriteOnly);
    start();
    WorkspaceScreen* screen = program->shell()->workspaceScreen();
    // Asked for from the event loop, as the drawer does; answered only once the library locked,
    // as a person in front of a picker that stayed would.
    QTimer::singleShot(0, screen, [screen, backup] {
        if (backup)
            screen->backupCommands().backupData();
        else
            screen->backupCommands().importBackup();
    });
    bool syncStarted = false;
    bool answered = false;
    bool openOverTheLockedPage = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, &person, [&] {
        QFileDialog* picker = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QFileDialog*>(top); shown && shown->isVisible())
                picker = shown;
        if (!syncStarted && picker) {
            syncStarted = true;
            revokeSessionAndSyncInTheBackground();
        }
        if (syncStarted && program->shell()->currentPage() == AppShellPage::locked) {
            answered = true;
            person.stop();
            openOverTheLockedPage = picker != nullptr;
            if (picker) {
                picker->selectFile(backup ? temp.path() : archive);
                static_cast<QDialog*>(picker)->accept();
            }
        }
    });
    person.start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 60'000));
    test::drainEvents();
    EXPECT_EQ(program->shell()->currentPage(), AppShellPage::locked);
    EXPECT_FALSE(openOverTheLockedPage);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QFileDialog*>(top) && top->isVisible())
            << "a picker outlived the workspace";
}

INSTANTIATE_TEST_SUITE_P(Pickers, LockedWhilePickingTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "BackupData" : "ImportBackup";
                         });

} // namespace
} // namespace vellora
