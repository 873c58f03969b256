// Two devices of one account: two real programs, each with its own per-user folders, desktop and
// session bus, syncing through the tests' sync service, driven as their users would drive them.
// What one device writes must reach the other, also while the other has it open. And what a
// device holds that the server has not got yet is never dropped without a word: not at a log
// out, not at a discard, not when the server ends the device's session. When both devices edit
// one snippet or project name, the text that loses stays where its user can find it.

#include "e2e_test.h"
#include "program_names.h"
#include "synced_program_fixture.h"

#include "infrastructure/database/sql/connection.h"

#include <QRegularExpression>
#include <QStringList>

#include <atomic>

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

// The composer's name on a screen reader while it edits a prompt not yet done.
const QString notepadEditorName = u"Write a prompt"_s;
const QString taskTitle = u"Shared plan"_s;
const QString lockedLibrary = u"Log in to open library"_s;

using Reply = test::FakeSyncService::Reply;

// The service's side of a session it ends: once revoked, it refuses the device's sync calls and
// its refresh, as a server does after a sign-out elsewhere. Its first refusals wait until
// `answer`, so that a test can set the scene while the program's run is under way.
class RevocableSession
{
public:
    SyncedProgram::SyncHook hook()
    {
        return [this](const test::FakeSyncService::Request& request) -> std::optional<Reply> {
            if (!m_revoked || (request.rawPath != "/api/v1/auth/refresh" &&
                               !request.rawPath.starts_with("/api/v1/sync/")))
                return std::nullopt;
            ++m_refusals;
            return Reply{.status = 401,
                         .body = R"({"code":"invalid_refresh_token","message":"Session revoked."})",
                         .hold = m_holding};
        };
    }
    void revokeHoldingTheRefusals()
    {
        m_holding = true;
        m_revoked = true;
    }
    void answer(test::FakeSyncService& service)
    {
        m_holding = false;
        service.release();
    }
    int refusals() const { return m_refusals; }

private:
    std::atomic<bool> m_revoked = false;
    std::atomic<bool> m_holding = false;
    std::atomic<int> m_refusals = 0;
};

// A device without a connection: while offline, the service refuses every push it sends, as
// an unreachable server would, and serves everything else.
class OfflineDevice
{
public:
    explicit OfflineDevice(std::string deviceId)
        : m_marker(R"("deviceId":")" + deviceId + '"')
    {}

    test::FakeSyncService::ReplyHook hook()
    {
        return [this](const test::FakeSyncService::Request& request,
                      const std::function<Reply()>& serve) {
            if (!m_offline || request.rawPath != "/api/v1/sync/push" ||
                request.body.find(m_marker) == std::string::npos)
                return serve();
            ++m_refusals;
            return Reply{.status = 503};
        };
    }
    void goOffline() { m_offline = true; }
    void goOnline() { m_offline = false; }
    int refusals() const { return m_refusals; }

private:
    const std::string m_marker;
    std::atomic<bool> m_offline = false;
    std::atomic<int> m_refusals = 0;
};

// A warning that names changes the server has not got yet.
const QRegularExpression
    unsentChanges(u"\\d+ local changes? (has|have) not reached the server yet\\."_s);

class TwoDevicesE2eTest : public E2eTest
{
protected:
    // Whether any commit on the service carries `text`.
    static bool serviceHolds(const test::FakeSyncService& service, const QString& text)
    {
        const std::string wanted = text.toStdString();
        for (const nlohmann::ordered_json& commit : service.commits()) {
            if (commit.dump().find(wanted) != std::string::npos)
                return true;
        }
        return false;
    }

    // Clicks the button with that name once it shows.
    static bool press(const VelloraSession& session, const QString& name)
    {
        const std::optional<AccessibleNode> button =
            session.waitForAccessible(name, accessible_role::pushButton);
        return button && session.click(*button);
    }

    // Presses Sync now and waits until the run has ended: its toast shows.
    static bool syncNow(const VelloraSession& session)
    {
        if (!press(session, u"Sync now"_s))
            return false;
        // A run that kept a conflict may say that alone.
        static const QRegularExpression ended(u"^(Synced|Pulled|You're up to date|Preserved)"_s);
        return session.waitUntil([&] {
            return session.accessibility()
                .findNamed([&](const QString& name) { return ended.match(name).hasMatch(); })
                .has_value();
        });
    }

    // Waits until the service holds `text` as the device's automatic sync sends it; presses Sync
    // now when it takes long (the autosave may not have run yet when a run started).
    static bool sendUntilHeld(const VelloraSession& session, const test::FakeSyncService& service,
                              const QString& text)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (session.waitUntil([&] { return serviceHolds(service, text); },
                                  std::chrono::milliseconds(5000)))
                return true;
            syncNow(session);
        }
        return serviceHolds(service, text);
    }

    // The composer, clicked into, with the caret at the end of its text.
    static std::optional<AccessibleNode> focusComposerAtEnd(const VelloraSession& session)
    {
        std::optional<AccessibleNode> composer =
            session.waitForAccessible(draftComposer, accessible_role::text);
        if (!composer || !session.click(*composer) ||
            !session.waitUntil([&] { return composer->isFocused(); }))
            return std::nullopt;
        session.keys(u"ctrl+End"_s);
        return composer;
    }

    static bool composerShows(const AccessibleNode& composer, const QString& text)
    {
        return composer.text().value_or(QString()) == text;
    }

    // Notepad mode's editor, found anew: a refresh may build it again.
    static bool notepadShows(const VelloraSession& session, const QString& text)
    {
        const std::optional<AccessibleNode> editor =
            session.findAccessible(notepadEditorName, accessible_role::text);
        return editor && composerShows(*editor, text);
    }
    static QString notepadText(const VelloraSession& session)
    {
        const std::optional<AccessibleNode> editor =
            session.findAccessible(notepadEditorName, accessible_role::text);
        return editor ? editor->text().value_or(QString()) : u"(no notepad editor)"_s;
    }

    // Creates the task `taskTitle` with a prompt of `text` and gives its composer.
    static std::optional<AccessibleNode> writeTask(const VelloraSession& session,
                                                   const QString& text)
    {
        if (!press(session, u"New task"_s) ||
            !session.waitForAccessible(u"Title"_s, accessible_role::text))
            return std::nullopt;
        session.type(taskTitle);
        session.keys(u"Return"_s);
        if (!session.waitForAccessible(taskTitle, accessible_role::listItem))
            return std::nullopt;
        std::optional<AccessibleNode> composer = focusComposerAtEnd(session);
        if (!composer)
            return std::nullopt;
        session.type(text);
        if (!session.waitUntil([&] { return composerShows(*composer, text); }))
            return std::nullopt;
        return composer;
    }

    // Device A writes a task with a prompt of `text` and sends it; device B pulls it and opens
    // the task. Gives A's composer.
    static std::optional<AccessibleNode> shareTask(TwoSyncedDevices& devices, const QString& text)
    {
        std::optional<AccessibleNode> composer = writeTask(devices.a(), text);
        if (!composer || !sendUntilHeld(devices.a(), devices.service(), text) ||
            !syncNow(devices.b()))
            return std::nullopt;
        const std::optional<AccessibleNode> tile =
            devices.b().waitForAccessible(taskTitle, accessible_role::listItem);
        if (!tile || !devices.b().click(*tile))
            return std::nullopt;
        return composer;
    }

    // The first showing object whose name holds a match of `pattern`, once there is one.
    static std::optional<AccessibleNode> waitForNameMatching(const VelloraSession& session,
                                                             const QRegularExpression& pattern)
    {
        std::optional<AccessibleNode> found;
        session.waitUntil([&] {
            found = session.accessibility().findNamed(
                [&](const QString& name) { return pattern.match(name).hasMatch(); });
            return found.has_value();
        });
        return found;
    }

    // The dialog `title` shows and names changes the server has not got yet; it is cancelled.
    static void expectUnsentChangesNamedThenCancel(const VelloraSession& session,
                                                   const QString& title, const QString& shot)
    {
        EXPECT_TRUE(waitForNameMatching(session, unsentChanges))
            << session.accessibility().outline().toStdString();
        session.screenshot(shot);
        ASSERT_TRUE(press(session, u"Cancel"_s));
        ASSERT_TRUE(session.waitUntil([&] { return !session.findAccessible(title); }));
    }

    // What the library the program left behind holds for its user: projects, tasks and prompts,
    // one line each, without what each device stamps or derives for itself.
    static QStringList libraryOf(const VelloraSession& session)
    {
        sql::Connection library(session.home().filePath(u"data/Vellora/data.sqlite"_s),
                                {.createIfMissing = false});
        QStringList lines;
        for (const QString& query :
             {u"SELECT 'project '||quote(name) FROM projects ORDER BY name"_s,
              u"SELECT 'task '||quote(c.id)||' '||quote(p.name)||' '||quote(c.title)||' '||"
              u"quote(c.status)||' '||quote(c.priority)||' '||quote(c.pinned)||' '||"
              u"quote(c.task_notes)||' '||quote(c.archived_at IS NULL) "
              u"FROM conversations c JOIN projects p ON p.id = c.project_id ORDER BY c.id"_s,
              u"SELECT 'prompt '||quote(id)||' '||quote(conversation_id)||' '||quote(status)||' '||"
              u"quote(sort_order)||' '||quote(draft_text) FROM dialogs ORDER BY id"_s}) {
            for (const QString& line : library.select(
                     query, [](const sql::Statement& row) { return row.get<QString>(0); }))
                lines.append(line);
        }
        return lines;
    }

    // --- snippets ----------------------------------------------------------------------
    // The snippet library, opened from the composer's toolbar.
    static bool openSnippetLibrary(const VelloraSession& session)
    {
        return press(session, u"Snippets"_s) &&
               session.waitForAccessible(u"Snippet library"_s, accessible_role::label);
    }

    static bool closeSnippetLibrary(const VelloraSession& session)
    {
        session.keys(u"Escape"_s);
        return session.waitUntil([&] { return !session.findAccessible(u"Snippet library"_s); });
    }

    // In the open library: types `title` and `content` into the editor that `opener` opens, and
    // saves.
    static bool fillSnippetEditor(const VelloraSession& session, const QString& opener,
                                  const QString& title, const QString& content)
    {
        if (!press(session, opener))
            return false;
        const std::optional<AccessibleNode> titleField =
            session.waitForAccessible(u"Title"_s, accessible_role::text);
        if (!titleField || !session.click(*titleField))
            return false;
        session.keys(u"ctrl+End"_s);
        session.type(title);
        const std::optional<AccessibleNode> contentField =
            session.waitForAccessible(u"Snippet content"_s, accessible_role::text);
        if (!contentField || !session.click(*contentField))
            return false;
        session.keys(u"ctrl+End"_s);
        session.type(content);
        return press(session, u"Save"_s) &&
               session.waitUntil([&] { return !session.findAccessible(u"Snippet content"_s); });
    }

    // The snippets the library the program left behind holds, one line each.
    static QStringList snippetsOf(const VelloraSession& session)
    {
        sql::Connection library(session.home().filePath(u"data/Vellora/data.sqlite"_s),
                                {.createIfMissing = false});
        QStringList lines;
        for (const QString& line : library.select(
                 u"SELECT 'snippet '||quote(title)||' '||quote(content)||' '||"
                 u"quote(include_in_new_prompts) FROM snippets WHERE archived_at IS NULL "
                 u"ORDER BY title"_s,
                 [](const sql::Statement& row) { return row.get<QString>(0); }))
            lines.append(line);
        return lines;
    }

    // --- projects ----------------------------------------------------------------------
    // Renames the only project but the default one to `name` through the navigation drawer.
    static bool renameProject(const VelloraSession& session, const QString& name)
    {
        session.keys(u"ctrl+u"_s);
        if (!press(session, u"Rename a project"_s))
            return false;
        const std::optional<AccessibleNode> field =
            session.waitForAccessible(u"Project name"_s, accessible_role::text);
        if (!field || !session.click(*field))
            return false;
        session.keys(u"ctrl+a"_s);
        session.type(name);
        if (!press(session, u"Rename"_s) ||
            !session.waitUntil([&] { return !session.findAccessible(u"Project name"_s); }))
            return false;
        session.keys(u"Escape"_s);
        return session.waitUntil([&] { return !session.findAccessible(u"Rename a project"_s); });
    }

    // The names of the projects the library the program left behind holds.
    static QStringList projectNamesOf(const VelloraSession& session)
    {
        sql::Connection library(session.home().filePath(u"data/Vellora/data.sqlite"_s),
                                {.createIfMissing = false});
        QStringList names;
        for (const QString& name :
             library.select(u"SELECT name FROM projects ORDER BY name"_s,
                            [](const sql::Statement& row) { return row.get<QString>(0); }))
            names.append(name);
        return names;
    }

    // Ends the program as its user does and waits for it.
    static ::testing::AssertionResult closeProgram(VelloraSession& session)
    {
        session.closeWindow();
        return session.waitForProgramEnd();
    }
};

TEST_F(TwoDevicesE2eTest, AnEditPulledIntoTheOpenPromptReachesTheComposerAndTheNextKeyKeepsIt)
{
    TwoSyncedDevices devices;
    VelloraSession& a = devices.a();
    VelloraSession& b = devices.b();

    // Device A writes a task with a prompt and sends it; device B pulls it and opens it.
    const QString fromA = u"Plan from A."_s;
    const std::optional<AccessibleNode> composerA = shareTask(devices, fromA);
    ASSERT_TRUE(composerA);
    const std::optional<AccessibleNode> composerB = focusComposerAtEnd(b);
    ASSERT_TRUE(composerB);
    ASSERT_TRUE(b.waitUntil([&] { return composerShows(*composerB, fromA); }))
        << composerB->text().value_or(QString()).toStdString();

    // B adds a sentence and sends it while A still has the prompt open.
    const QString withB = fromA + u" Edit from B."_s;
    b.type(u" Edit from B."_s);
    ASSERT_TRUE(b.waitUntil([&] { return composerShows(*composerB, withB); }));
    ASSERT_TRUE(sendUntilHeld(b, devices.service(), withB));

    // A pulls: its open composer shows B's sentence, and A's next words keep it.
    ASSERT_TRUE(syncNow(a));
    EXPECT_TRUE(a.waitUntil([&] { return composerShows(*composerA, withB); }))
        << composerA->text().value_or(QString()).toStdString();
    a.screenshot(u"pulled-into-the-composer"_s);
    ASSERT_TRUE(focusComposerAtEnd(a));
    const QString withBoth = withB + u" And A."_s;
    a.type(u" And A."_s);
    ASSERT_TRUE(a.waitUntil([&] { return composerShows(*composerA, withBoth); }))
        << composerA->text().value_or(QString()).toStdString();
    ASSERT_TRUE(sendUntilHeld(a, devices.service(), withBoth));

    // And B, still on the prompt, ends with the same text.
    ASSERT_TRUE(syncNow(b));
    EXPECT_TRUE(b.waitUntil([&] { return composerShows(*composerB, withBoth); }))
        << composerB->text().value_or(QString()).toStdString();
    b.screenshot(u"both-edits-kept"_s);
}

TEST_F(TwoDevicesE2eTest, AnEditPulledIntoNotepadModeReachesItsEditorAndBothLibrariesEndTheSame)
{
    // Pulls wait while `holdPulls` is set, until the service's release().
    std::atomic<bool> holdPulls = false;
    TwoSyncedDevices devices([&holdPulls](const test::FakeSyncService::Request& request,
                                          const std::function<Reply()>& serve) {
        Reply reply = serve();
        reply.hold = holdPulls && request.rawPath == "/api/v1/sync/pull";
        return reply;
    });
    VelloraSession& a = devices.a();
    VelloraSession& b = devices.b();
    const QString fromA = u"Plan from A."_s;
    const std::optional<AccessibleNode> composerA = shareTask(devices, fromA);
    ASSERT_TRUE(composerA);

    // A adds a sentence and sends it. B's Sync now is under way when B turns to notepad mode,
    // whose editor then shows the pulled sentence.
    ASSERT_TRUE(focusComposerAtEnd(a));
    const QString withA = fromA + u" Edit from A."_s;
    a.type(u" Edit from A."_s);
    ASSERT_TRUE(a.waitUntil([&] { return composerShows(*composerA, withA); }));
    ASSERT_TRUE(sendUntilHeld(a, devices.service(), withA));
    holdPulls = true;
    const size_t pulls = devices.service().requestsTo("pull").size();
    ASSERT_TRUE(press(b, u"Sync now"_s));
    ASSERT_TRUE(b.waitUntil([&] { return devices.service().requestsTo("pull").size() > pulls; }));
    ASSERT_TRUE(press(b, u"Enter Notepad mode"_s));
    ASSERT_TRUE(b.waitForAccessible(notepadEditorName, accessible_role::text));
    ASSERT_TRUE(b.waitUntil([&] { return notepadShows(b, fromA); }))
        << notepadText(b).toStdString();
    holdPulls = false;
    devices.service().release();
    EXPECT_TRUE(b.waitUntil([&] { return notepadShows(b, withA); }))
        << notepadText(b).toStdString();
    b.screenshot(u"pulled-into-notepad"_s);

    // B's next words in notepad mode keep A's sentence, and reach A's open composer.
    const std::optional<AccessibleNode> editorB =
        b.waitForAccessible(notepadEditorName, accessible_role::text);
    ASSERT_TRUE(editorB && b.click(*editorB));
    ASSERT_TRUE(b.waitUntil([&] { return editorB->isFocused(); }));
    b.keys(u"ctrl+End"_s);
    const QString withBoth = withA + u" And B."_s;
    b.type(u" And B."_s);
    ASSERT_TRUE(b.waitUntil([&] { return notepadShows(b, withBoth); }))
        << notepadText(b).toStdString();
    // Notepad mode has no Sync now: the automatic sync sends it.
    ASSERT_TRUE(b.waitUntil([&] { return serviceHolds(devices.service(), withBoth); }));
    ASSERT_TRUE(syncNow(a));
    EXPECT_TRUE(a.waitUntil([&] { return composerShows(*composerA, withBoth); }))
        << composerA->text().value_or(QString()).toStdString();

    // A clean run: both devices end with the same library.
    ASSERT_TRUE(closeProgram(a));
    ASSERT_TRUE(closeProgram(b));
    const QStringList libraryA = libraryOf(a);
    EXPECT_TRUE(libraryA.join(u'\n').contains(withBoth)) << libraryA.join(u'\n').toStdString();
    EXPECT_EQ(libraryA, libraryOf(b));
}

TEST_F(TwoDevicesE2eTest, ASnippetEditedOnBothDevicesKeepsBothTextsAndSaysSo)
{
    OfflineDevice offlineB("dev-b");
    TwoSyncedDevices devices(offlineB.hook());
    VelloraSession& a = devices.a();
    VelloraSession& b = devices.b();

    // A writes a snippet; B pulls it.
    const QString text = u"Greet the reader."_s;
    ASSERT_TRUE(shareTask(devices, u"Plan from A."_s));
    ASSERT_TRUE(openSnippetLibrary(a));
    ASSERT_TRUE(fillSnippetEditor(a, u"New snippet"_s, u"Greeting"_s, text));
    ASSERT_TRUE(sendUntilHeld(a, devices.service(), text));
    ASSERT_TRUE(syncNow(b));
    ASSERT_TRUE(openSnippetLibrary(b));
    ASSERT_TRUE(b.waitForAccessible(u"Greeting"_s, accessible_role::label));

    // B edits it offline; A edits it too and sends its text first.
    offlineB.goOffline();
    const QString withB = text + u" Edit from B."_s;
    ASSERT_TRUE(fillSnippetEditor(b, u"Edit snippet"_s, {}, u" Edit from B."_s));
    ASSERT_TRUE(b.waitUntil([&] { return offlineB.refusals() > 0; }));
    const QString withA = text + u" Edit from A."_s;
    ASSERT_TRUE(fillSnippetEditor(a, u"Edit snippet"_s, {}, u" Edit from A."_s));
    ASSERT_TRUE(closeSnippetLibrary(a));
    ASSERT_TRUE(sendUntilHeld(a, devices.service(), withA));

    // B is back: its Sync now keeps its text as a conflict copy beside A's and says so.
    offlineB.goOnline();
    ASSERT_TRUE(closeSnippetLibrary(b));
    ASSERT_TRUE(press(b, u"Sync now"_s));
    EXPECT_TRUE(
        b.waitForAccessible(u"Synced 1 local change. Preserved 1 local conflict as a new copy."_s));
    const QString copyTitle = u"Greeting (Conflict copy from dev-b)"_s;
    ASSERT_TRUE(openSnippetLibrary(b));
    EXPECT_TRUE(b.waitForAccessible(copyTitle, accessible_role::label));
    EXPECT_TRUE(b.waitForAccessible(withB, accessible_role::label));
    EXPECT_TRUE(b.waitForAccessible(withA, accessible_role::label));
    b.screenshot(u"snippet-conflict-copy"_s);

    // A's next Sync now brings the copy: both devices hold both texts.
    ASSERT_TRUE(syncNow(a));
    ASSERT_TRUE(openSnippetLibrary(a));
    EXPECT_TRUE(a.waitForAccessible(copyTitle, accessible_role::label));
    ASSERT_TRUE(closeProgram(a));
    ASSERT_TRUE(closeProgram(b));
    const QStringList expected{u"snippet 'Greeting' '%1' 0"_s.arg(withA),
                               u"snippet '%1' '%2' 0"_s.arg(copyTitle, withB)};
    EXPECT_EQ(snippetsOf(b).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(snippetsOf(a).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(TwoDevicesE2eTest, AProjectRenamedOnBothDevicesKeepsTheLosingNameInASyncAlert)
{
    OfflineDevice offlineB("dev-b");
    TwoSyncedDevices devices(offlineB.hook());
    VelloraSession& a = devices.a();
    VelloraSession& b = devices.b();

    // A makes a project; B pulls it.
    ASSERT_TRUE(press(a, u"Project menu"_s));
    ASSERT_TRUE(press(a, u"Create new project"_s));
    ASSERT_TRUE(a.waitForAccessible(u"Project name"_s, accessible_role::text));
    a.type(u"Garden"_s);
    a.keys(u"Return"_s);
    ASSERT_TRUE(a.waitForAccessible(u"Garden (0/0)"_s, accessible_role::pushButton));
    ASSERT_TRUE(sendUntilHeld(a, devices.service(), u"Garden"_s));
    ASSERT_TRUE(syncNow(b));

    // B renames it offline; A renames it too and sends its name first.
    offlineB.goOffline();
    ASSERT_TRUE(renameProject(b, u"Garden of B"_s));
    ASSERT_TRUE(b.waitUntil([&] { return offlineB.refusals() > 0; }));
    ASSERT_TRUE(renameProject(a, u"Garden of A"_s));
    ASSERT_TRUE(sendUntilHeld(a, devices.service(), u"Garden of A"_s));

    // B is back: A's name wins, and B's name is kept in a sync alert.
    offlineB.goOnline();
    ASSERT_TRUE(syncNow(b));
    b.keys(u"ctrl+u"_s);
    ASSERT_TRUE(press(b, u"Sync alerts"_s));
    EXPECT_TRUE(b.waitForAccessible(u"Project sync alert"_s, accessible_role::label));
    EXPECT_TRUE(b.waitForAccessible(u"Stale change"_s, accessible_role::label));
    EXPECT_TRUE(waitForNameMatching(
        b, QRegularExpression(QRegularExpression::escape(u"\"name\": \"Garden of B\""_s))))
        << b.accessibility().outline().toStdString();
    b.screenshot(u"project-name-alert"_s);

    // Both libraries end with A's name; nothing else is lost or added.
    ASSERT_TRUE(syncNow(a));
    ASSERT_TRUE(closeProgram(a));
    ASSERT_TRUE(closeProgram(b));
    EXPECT_EQ(projectNamesOf(b).join(u", ").toStdString(), "Garden of A, [No project]");
    EXPECT_EQ(projectNamesOf(a).join(u", ").toStdString(), "Garden of A, [No project]");
}

TEST_F(TwoDevicesE2eTest, LoggingOutNamesTheChangesNotSentAndCancelKeepsThem)
{
    std::atomic<bool> refusePushes = true;
    SyncedProgram program({}, [&](const test::FakeSyncService::Request& request) {
        return refusePushes && request.rawPath == "/api/v1/sync/push"
                   ? std::optional(Reply{.status = 503})
                   : std::nullopt;
    });
    VelloraSession& session = program.session();
    const QString text = u"Not on the server yet."_s;
    ASSERT_TRUE(writeTask(session, text));
    ASSERT_TRUE(session.waitUntil([&] { return !program.service().requestsTo("push").empty(); }));

    session.keys(u"ctrl+u"_s);
    ASSERT_TRUE(press(session, u"Sync account"_s));
    ASSERT_TRUE(press(session, u"Log out"_s));
    expectUnsentChangesNamedThenCancel(session, u"Log out?"_s, u"log-out-warning"_s);

    // Still signed in: once the server takes pushes again, the edit reaches it.
    refusePushes = false;
    ASSERT_TRUE(press(session, u"Back"_s));
    ASSERT_TRUE(sendUntilHeld(session, program.service(), text));
}

TEST_F(TwoDevicesE2eTest, ASessionEndedWhileTextIsUnsavedLocksTheLibraryWithTheTextKept)
{
    RevocableSession revocable;
    SyncedProgram program({}, revocable.hook());
    VelloraSession& session = program.session();
    const std::optional<AccessibleNode> composer = writeTask(session, u"Kept"_s);
    ASSERT_TRUE(composer);
    ASSERT_TRUE(sendUntilHeld(session, program.service(), u"Kept"_s));

    // The server ends the session while a Sync now is under way, and the user goes on typing.
    revocable.revokeHoldingTheRefusals();
    ASSERT_TRUE(press(session, u"Sync now"_s));
    ASSERT_TRUE(session.waitUntil([&] { return revocable.refusals() > 0; }));
    ASSERT_TRUE(focusComposerAtEnd(session));
    session.type(u" and typed on"_s);
    ASSERT_TRUE(
        session.waitUntil([&] { return composerShows(*composer, u"Kept and typed on"_s); }));
    revocable.answer(program.service());
    ASSERT_TRUE(session.waitForAccessible(lockedLibrary, accessible_role::pushButton));

    // Discarding the library says what would go; cancelled, the typed text is in the library.
    ASSERT_TRUE(press(session, u"Discard local library"_s));
    expectUnsentChangesNamedThenCancel(session, u"Discard local library?"_s, u"discard-warning"_s);
    ASSERT_TRUE(closeProgram(session));
    EXPECT_TRUE(libraryOf(session).join(u'\n').contains(u"'Kept and typed on'"_s))
        << libraryOf(session).join(u'\n').toStdString();
}

TEST_F(TwoDevicesE2eTest, ASessionEndedWhileABackupFolderPickerIsOpenClosesItWithoutACrash)
{
    RevocableSession revocable;
    SyncedProgram program({}, revocable.hook());
    VelloraSession& session = program.session();
    ASSERT_TRUE(session.waitForAccessible(u"Sync now"_s, accessible_role::pushButton));

    revocable.revokeHoldingTheRefusals();
    ASSERT_TRUE(press(session, u"Sync now"_s));
    ASSERT_TRUE(session.waitUntil([&] { return revocable.refusals() > 0; }));
    session.keys(u"ctrl+u"_s);
    ASSERT_TRUE(press(session, u"Backup data"_s));
    ASSERT_TRUE(session.waitForAccessible(u"Save backup here"_s, accessible_role::pushButton));
    revocable.answer(program.service());

    // The library locks and the picker goes with the workspace it was opened for.
    ASSERT_TRUE(session.waitForAccessible(lockedLibrary, accessible_role::pushButton));
    EXPECT_TRUE(session.waitUntil([&] { return !session.findAccessible(u"Save backup here"_s); }));
    session.screenshot(u"locked-after-picker"_s);
    ASSERT_TRUE(closeProgram(session));
}

} // namespace
} // namespace vellora::e2e
