#include "app/app_scope.h"
#include "app/storage_scope.h"
#include "app/workspace_scope.h"

#include "recording_log_sink.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/sync_activity_controller.h"
#include "application/sync_orchestration/sync_orchestrator.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "support/fake_sync_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/signed_in_account_replies.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Where the library and the cloud stand when the program starts signed in to "acc" with an
// unbound library.
enum class StartingPoint
{
    // Nothing here, nothing there: the run binds and adopts the cloud's generation.
    bothEmpty,
    // A task here, nothing there: the run binds and uploads this library as the cloud's.
    localTask,
    // Nothing here, a task there: the run binds and pulls the cloud's library.
    cloudTask,
};

// One request of the start-up run held by the service while the user writes.
struct HeldRequest
{
    const char* name;
    StartingPoint start;
    // The request's path holds this text.
    std::string route;
    // Its occurrence among the requests of that route, from 0.
    int occurrence = 0;
    // The edit makes both libraries hold data before the run looks: the library stays unbound
    // and the user is asked which one wins, the edit kept in the outbox meanwhile.
    bool asksForSourceChoice = false;
};

// A fresh device signed in to "acc", its library not yet bound, the workspace open on a manual
// clock, against the fake sync service on this machine.
class StartupBindingEditTest : public testing::TestWithParam<HeldRequest>
{
protected:
    StartupBindingEditTest()
        : app(preferences, nullptr, &clock, &secureValues)
    {
        clock.setNowMs(QDateTime::currentMSecsSinceEpoch());
        directories.applicationSupport = temp.filePath(u"support"_s);
        directories.temporary = temp.filePath(u"tmp"_s);
        QDir().mkpath(*directories.temporary);
        service.setReplyHook([this](const test::FakeSyncService::Request& request,
                                    const std::function<test::FakeSyncService::Reply()>& serve)
                                 -> test::FakeSyncService::Reply {
            if (std::optional<test::FakeSyncService::Reply> reply =
                    test::signedInAccountReply(request))
                return *reply;
            test::FakeSyncService::Reply reply = serve();
            const HeldRequest& held = GetParam();
            std::lock_guard lock(m_seenMutex);
            if (request.rawPath.find(held.route) != std::string::npos &&
                m_seen++ == held.occurrence) {
                reply.hold = true;
                m_holding = true;
            }
            return reply;
        });
    }

    ~StartupBindingEditTest() override
    {
        service.release();
        workspace.reset();
        if (storage)
            storage->dispose();
    }

    void saveSignedInSession()
    {
        PersistentAuthSessionStore saved(secureValues, preferences);
        AuthStoredSession stored;
        stored.refreshToken = u"refresh-0"_s;
        stored.user = {{"id", "user-1"}, {"email", "me@example.org"}};
        stored.account = {{"id", "acc"}};
        stored.device = {{"clientDeviceId", "dev-1"}};
        test::waitForFinished(saved.write(stored));
    }

    void open()
    {
        SyncBuildSettings sync;
        sync.pushUrl = service.pushUri().toString();
        sync.pullUrl = service.pullUri().toString();
        storage = std::make_unique<StorageScope>(app, layout, 0, SyncEndpointsConfiguration(sync),
                                                 log.logger(), directories);
        storage->database().waitForOpen();
        workspace = std::make_unique<WorkspaceScope>(*storage, &storage->syncOrchestrator());
    }

    void prepare(StartingPoint start)
    {
        saveSignedInSession();
        if (start == StartingPoint::cloudTask)
            service.putRow("conversation", "c-cloud", 1,
                           {{"projectId", nullptr},
                            {"title", "From the cloud"},
                            {"status", "OPEN"},
                            {"pinned", false},
                            {"priority", 3},
                            {"createdAt", 1},
                            {"updatedAt", 1},
                            {"lastActivityAt", 1}});
        open();
        if (start == StartingPoint::localTask)
            workspace->editor().createConversation();
    }

    // Lets the manual clock run `ms` in steps of a second, with what falls due.
    void letTimePass(qint64 ms)
    {
        for (qint64 passed = 0; passed < ms; passed += 1'000) {
            clock.advance(1'000);
            test::drainEvents();
        }
    }

    // The user types a prompt into the task open, making one first when none is, and stops
    // typing. While the library is locked for an upload, making a task is refused outright.
    QString writeTaskWithPrompt(const QString& text)
    {
        ConversationEditorService& editor = workspace->editor();
        if (!editor.selectedConversationId())
            editor.createConversation();
        const QString taskId = editor.selectedConversationId().value_or(QString());
        if (editor.editorContext())
            editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
        letTimePass(5'000);
        return taskId;
    }

    SyncOrchestratorRunResult run(SyncOrchestratorTrigger trigger)
    {
        QFuture<SyncOrchestratorRunResult> running =
            storage->syncOrchestrator().run({trigger, std::nullopt});
        test::waitForFinished(running);
        return running.resultCount() == 1 ? running.result() : SyncOrchestratorRunResult{};
    }

    // Waits until no sync run is running or queued, letting time pass for those that start by
    // themselves.
    void settle()
    {
        letTimePass(10'000);
        for (int round = 0; round < 30; ++round) {
            letTimePass(1'000);
            if (!storage->syncActivity().isSyncing())
                return;
        }
    }

    bool holding() const { return m_holding; }

    test::TempDir temp;
    AppStorageLayout layout{temp.filePath(u"library"_s)};
    PlatformDirectories directories;
    test::ManualClock clock;
    InMemoryPreferenceStore preferences;
    test::InMemorySecureValueStore secureValues;
    AppScope app;
    test::RecordingLogger log;
    test::FakeSyncService service;
    std::unique_ptr<StorageScope> storage;
    std::unique_ptr<WorkspaceScope> workspace;

private:
    std::mutex m_seenMutex;
    int m_seen = 0;
    std::atomic<bool> m_holding = false;
};

TEST_P(StartupBindingEditTest, WhatIsWrittenWhileTheStartUpRunBindsReachesTheServer)
{
    const HeldRequest& held = GetParam();
    prepare(held.start);

    QFuture<SyncOrchestratorRunResult> startup =
        storage->syncOrchestrator().run({SyncOrchestratorTrigger::startup, std::nullopt});
    ASSERT_TRUE(test::waitUntil([this] { return holding(); }))
        << "the start-up run never sent request " << held.route << " #" << held.occurrence;
    const QString text = u"Typed while the library was being bound"_s;
    const QString taskId = writeTaskWithPrompt(text);
    ASSERT_FALSE(taskId.isEmpty());
    service.release();
    test::waitForFinished(startup);
    settle();

    // The next run the user starts sends whatever is still left.
    const SyncOrchestratorRunResult next = run(SyncOrchestratorTrigger::manualSync);

    const std::optional<QString> dialogId = storage->database().connection().selectValue<QString>(
        u"SELECT id FROM dialogs WHERE conversation_id = ?"_s, taskId);
    ASSERT_TRUE(dialogId) << "the prompt was never stored";
    if (held.asksForSourceChoice) {
        EXPECT_EQ(next.disposition, SyncOrchestratorResultDisposition::needsSourceChoice);
        EXPECT_EQ(storage->database().connection().selectValue<QString>(
                      u"SELECT draft_text FROM dialogs WHERE id = ?"_s, *dialogId),
                  text);
        EXPECT_EQ(storage->database().connection().selectValue<qint64>(
                      u"SELECT count(*) FROM pending_mutations"_s),
                  2);
        return;
    }
    EXPECT_TRUE(service.row("conversation", taskId.toStdString()).contains("rowVersion"))
        << "the task never reached the server";
    EXPECT_EQ(service.row("dialog", dialogId->toStdString()).value("draftText", std::string()),
              text.toStdString())
        << "the prompt's text never reached the server";
    EXPECT_EQ(storage->database().connection().selectValue<qint64>(
                  u"SELECT count(*) FROM pending_mutations"_s),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    EachRequest, StartupBindingEditTest,
    testing::Values(
        HeldRequest{"bothEmpty_state", StartingPoint::bothEmpty, "/sync/state", 0},
        HeldRequest{"localTask_state", StartingPoint::localTask, "/sync/state", 0},
        HeldRequest{"localTask_restoreState", StartingPoint::localTask, "/sync/state", 1},
        HeldRequest{"localTask_restoreStart", StartingPoint::localTask, "/restore-reset/start", 0},
        HeldRequest{"localTask_baseline", StartingPoint::localTask, "/baseline", 0},
        HeldRequest{"localTask_complete", StartingPoint::localTask, "/complete", 0},
        HeldRequest{"cloudTask_state", StartingPoint::cloudTask, "/sync/state", 0, true},
        HeldRequest{"cloudTask_pull", StartingPoint::cloudTask, "/sync/pull", 0}),
    [](const testing::TestParamInfo<HeldRequest>& each) { return std::string(each.param.name); });

} // namespace
} // namespace vellora
