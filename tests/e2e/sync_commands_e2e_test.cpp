// The workspace's sync commands in the real program against the tests' sync service: Sync now
// and its toast, the banner of a paused sync, the progress overlay that blocks the screen while
// an import waits behind a running sync, and the account deletion request. Some run in the light
// theme, so that the screenshots show both.

#include "e2e_test.h"
#include "synced_program_fixture.h"

#include "support/sync_service_rows.h"

#include <QDir>
#include <QDirIterator>
#include <QRect>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

using Reply = test::FakeSyncService::Reply;

// The changes the program asks for in one pull, and the pulls a held sync run may take.
constexpr int pullPageSize = 200;
constexpr int heldPullPages = 10;

class SyncCommandsE2eTest : public E2eTest
{};

// The first showing object whose name starts with `prefix`, once there is one.
std::optional<AccessibleNode> waitForNameStarting(const VelloraSession& session,
                                                  const QString& prefix)
{
    std::optional<AccessibleNode> found;
    session.waitUntil([&] {
        found = session.accessibility().findNamed(
            [&](const QString& name) { return name.startsWith(prefix); });
        return found.has_value();
    });
    if (!found)
        ADD_FAILURE() << "nothing shows a name starting with " << prefix.toStdString() << "\n"
                      << session.accessibility().outline().toStdString();
    return found;
}

// Switches the theme through its menu (Ctrl+Shift+0, which opens the drawer) and closes the
// drawer again. The menu opens with a glide: a click that lands before it settled is tried again.
void chooseTheme(const VelloraSession& session, const QString& name)
{
    session.keys(u"ctrl+shift+0"_s);
    const std::optional<AccessibleNode> entry = session.waitForAccessible(name);
    ASSERT_TRUE(entry);
    const QString active = name + u" is active"_s;
    for (int attempt = 0; attempt < 5 && !session.findAccessible(active); ++attempt) {
        if (const std::optional<AccessibleNode> shown = session.findAccessible(name))
            session.click(*shown);
        session.waitUntil([&] { return session.findAccessible(active).has_value(); },
                          std::chrono::milliseconds(2000));
    }
    ASSERT_TRUE(session.findAccessible(active));
    // A click on the shade beside the drawer closes it: the window's margin at its bottom left.
    const std::optional<AccessibleNode> window = session.findAccessible({}, accessible_role::frame);
    ASSERT_TRUE(window);
    const QRect frame = window->extents().value_or(QRect());
    session.click(QPoint(frame.left() + 4, frame.bottom() - 4));
    ASSERT_TRUE(session.waitUntil([&] { return !session.findAccessible(active); }));
}

// The cloud already holds another library's history: a library with data of its own must
// choose which one to keep.
std::optional<Reply> cloudWithHistory(const test::FakeSyncService::Request& request)
{
    if (request.rawPath != "/api/v1/sync/state")
        return std::nullopt;
    return Reply{200, R"({"syncProtocolVersion":2,"activeGenerationId":"gen-1",)"
                      R"("latestCommitId":42,"isPristine":false,"hasCloudHistory":true,)"
                      R"("visibleCounts":{"projects":3,"conversations":5,"dialogs":9,)"
                      R"("snippets":0},"restore":{"status":"none","restoreId":null,)"
                      R"("initiatingDeviceId":null},"requiredAction":"none"})"};
}

TEST_F(SyncCommandsE2eTest, SyncNowAsksTheServiceAndSaysHowItWentInAToast)
{
    SyncedProgram program({});
    VelloraSession& session = program.session();
    const std::optional<AccessibleNode> syncNow =
        session.waitForAccessible(u"Sync now"_s, accessible_role::pushButton);
    ASSERT_TRUE(syncNow);
    const auto pulls = [&] {
        return program.service().requestsTo("pull").size();
    };
    const size_t pullsBefore = pulls();
    ASSERT_TRUE(session.click(*syncNow));

    // An empty library against an empty account: asked, and nothing to tell.
    const std::optional<AccessibleNode> toast = session.waitForAccessible(u"You're up to date."_s);
    ASSERT_TRUE(toast);
    EXPECT_GT(pulls(), pullsBefore);
    EXPECT_TRUE(program.service().requestsTo("push").empty());
    session.screenshot(u"sync-now-toast-dark"_s);
    chooseTheme(session, u"Lumen"_s);
    session.screenshot(u"sync-now-toast-light"_s);
}

// The safety backups the program left anywhere in its home.
QStringList safetyBackupFolders(const QDir& home)
{
    QStringList found;
    QDirIterator folders(home.path(), {u"Vellora Safety Backups"_s}, QDir::Dirs | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (folders.hasNext())
        found.append(folders.next());
    return found;
}

TEST_F(SyncCommandsE2eTest, ALibraryUploadedAtStartKeepsItsTasksThroughSyncNow)
{
    SyncedProgram program({.library = SessionOptions::Library::demo});
    VelloraSession& session = program.session();
    const QString task = u"Review the login flow"_s;

    // The library with data of its own against an empty account becomes the cloud copy.
    ASSERT_TRUE(session.waitUntil(
        [&] { return !program.service().requestsTo("restore-reset/r-1/complete").empty(); }));
    ASSERT_FALSE(program.service().commits().empty()) << "the library was uploaded";
    const std::optional<AccessibleNode> syncNow =
        session.waitForAccessible(u"Sync now"_s, accessible_role::pushButton);
    ASSERT_TRUE(syncNow);
    ASSERT_TRUE(session.waitForAccessible(task));
    const size_t pullsBefore = program.service().requestsTo("pull").size();
    ASSERT_TRUE(session.click(*syncNow));

    // The cloud now holds this library's own generation: nothing to replace.
    // Its first pull brings back its own baseline, which it already holds.
    EXPECT_TRUE(waitForNameStarting(session, u"You're up to date."_s));
    EXPECT_GT(program.service().requestsTo("pull").size(), pullsBefore);
    EXPECT_TRUE(session.findAccessible(task)) << session.accessibility().outline().toStdString();
    EXPECT_FALSE(session.findAccessible(u"No tasks yet"_s));
    EXPECT_FALSE(session.findAccessible(u"Sync is paused: recovery needed."_s));
    EXPECT_TRUE(safetyBackupFolders(session.home()).isEmpty()) << "nothing was wiped";
    session.screenshot(u"sync-now-after-upload"_s);
}

TEST_F(SyncCommandsE2eTest, ACloudWithAnotherHistoryPausesSyncBehindTheBanner)
{
    SyncedProgram program({.library = SessionOptions::Library::demo}, &cloudWithHistory);
    VelloraSession& session = program.session();
    const std::optional<AccessibleNode> syncNow =
        session.waitForAccessible(u"Sync now"_s, accessible_role::pushButton);
    ASSERT_TRUE(syncNow);
    ASSERT_TRUE(session.click(*syncNow));

    // The run asks at once which library to keep; cancelled, sync stays paused behind the banner.
    EXPECT_TRUE(session.waitForAccessible(u"Sync needs your choice"_s));
    session.screenshot(u"resolution-dialog-dark"_s);
    const std::optional<AccessibleNode> cancel =
        session.waitForAccessible(u"Cancel"_s, accessible_role::pushButton);
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(session.click(*cancel));
    ASSERT_TRUE(
        session.waitUntil([&] { return !session.findAccessible(u"Sync needs your choice"_s); }));
    EXPECT_TRUE(session.waitForAccessible(u"Sync is paused: choose a sync source."_s));
    EXPECT_TRUE(session.waitForAccessible(u"Resolve sync"_s, accessible_role::pushButton));
    EXPECT_TRUE(program.service().requestsTo("push").empty()) << "nothing left for the cloud";
    session.screenshot(u"paused-banner-dark"_s);
    session.waitForFocusedWindow();
    chooseTheme(session, u"Lumen"_s);
    EXPECT_TRUE(session.waitForAccessible(u"Sync is paused: choose a sync source."_s));
    session.screenshot(u"paused-banner-light"_s);
}

TEST_F(SyncCommandsE2eTest, AnImportWaitingBehindASyncRunBlocksClicksUntilItEnds)
{
    std::atomic<bool> holdPulls = false;
    SyncedProgram program({});
    VelloraSession& session = program.session();
    const QDir downloads(session.home().filePath(u"Downloads"_s));
    ASSERT_TRUE(QDir().mkpath(downloads.path()));

    // A backup first, into Downloads where the folder picker opens.
    ASSERT_TRUE(session.waitForAccessible(u"Sync now"_s, accessible_role::pushButton));
    chooseTheme(session, u"Lumen"_s);
    session.keys(u"ctrl+u"_s);
    const std::optional<AccessibleNode> backup =
        session.waitForAccessible(u"Backup data"_s, accessible_role::pushButton);
    ASSERT_TRUE(backup);
    ASSERT_TRUE(session.click(*backup));
    const std::optional<AccessibleNode> saveHere =
        session.waitForAccessible(u"Save backup here"_s, accessible_role::pushButton);
    ASSERT_TRUE(saveHere);
    session.screenshot(u"backup-folder-picker"_s);
    ASSERT_TRUE(session.click(*saveHere));
    ASSERT_TRUE(waitForNameStarting(session, u"Created vellora_backup_"_s));
    const QStringList archives = downloads.entryList({u"*.zip"_s}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);

    // A sync run held in its pull holds the library's operations. A request held past the
    // program's time-out would end the run, so the run pulls many pages, each answered just
    // within it, until the service lets the rest go: it lasts as long as the clicks below need,
    // however slow the machine.
    for (int project = 0; project < heldPullPages * pullPageSize; ++project)
        program.service().putRow("project", "remote-" + std::to_string(project), 1,
                                 test::projectRowFields("Remote " + std::to_string(project)));
    holdPulls = true;
    program.service().setReplyHook([&holdPulls](const test::FakeSyncService::Request& request,
                                                const std::function<Reply()>& serve) {
        if (auto account = test::signedInAccountReply(request))
            return *account;
        Reply reply = serve();
        if (holdPulls && request.rawPath == "/api/v1/sync/pull") {
            reply.hold = true;
            reply.holdAtMost = std::chrono::seconds(6);
        }
        return reply;
    });
    const size_t pullsBefore = program.service().requestsTo("pull").size();
    const std::optional<AccessibleNode> syncNow =
        session.waitForAccessible(u"Sync now"_s, accessible_role::pushButton);
    ASSERT_TRUE(syncNow);
    ASSERT_TRUE(session.click(*syncNow));
    ASSERT_TRUE(session.waitUntil(
        [&] { return program.service().requestsTo("pull").size() > pullsBefore; }));

    session.keys(u"ctrl+u"_s);
    const std::optional<AccessibleNode> import =
        session.waitForAccessible(u"Import backup"_s, accessible_role::pushButton);
    ASSERT_TRUE(import);
    ASSERT_TRUE(session.click(*import));
    const std::optional<AccessibleNode> choose =
        session.waitForAccessible(u"Choose backup"_s, accessible_role::pushButton);
    ASSERT_TRUE(choose);
    session.type(archives.front());
    // The first click may only close the name's completion list.
    for (int attempt = 0; attempt < 3 && session.findAccessible(u"Choose backup"_s); ++attempt) {
        session.click(*choose);
        session.waitUntil([&] { return !session.findAccessible(u"Choose backup"_s); },
                          std::chrono::milliseconds(2000));
    }
    const std::optional<AccessibleNode> confirm =
        session.waitForAccessible(u"Import backup"_s, accessible_role::pushButton);
    ASSERT_TRUE(confirm);
    session.screenshot(u"import-confirmation"_s);
    ASSERT_TRUE(session.click(*confirm));

    const std::optional<AccessibleNode> overlay = session.waitForAccessible(u"Importing data..."_s);
    ASSERT_TRUE(overlay);
    session.screenshot(u"import-overlay-light"_s);
    // A click on "New task" under the overlay opens no dialog. Keys still pass, in order: once
    // Ctrl+U has opened the drawer, a dialog that the click opened would be showing (and would
    // have taken the keys itself).
    const std::optional<AccessibleNode> newTask =
        session.findAccessible(u"New task"_s, accessible_role::pushButton);
    ASSERT_TRUE(newTask);
    ASSERT_TRUE(session.click(*newTask));
    session.keys(u"ctrl+u"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Backup data"_s, accessible_role::pushButton));
    EXPECT_FALSE(session.findAccessible(u"Title"_s, accessible_role::text))
        << "the click went through the overlay";
    session.keys(u"Escape"_s);

    // The run takes its remaining pages before the import goes on.
    holdPulls = false;
    program.service().release();
    EXPECT_TRUE(session.waitForAccessible(u"Imported "_s + archives.front() + u"."_s, {},
                                          std::chrono::seconds(60)));
    EXPECT_FALSE(session.findAccessible(u"Importing data..."_s));
    session.screenshot(u"imported"_s);
}

TEST_F(SyncCommandsE2eTest, AnAcceptedDeletionRequestKeepsTheLibraryOnThisDeviceAsALocalOne)
{
    SyncedProgram program({}, [](const test::FakeSyncService::Request& request) {
        return request.rawPath == "/api/v1/account/deletion-requests"
                   ? std::optional(Reply{200, R"({"status":"queued","requestId":"d-1",)"
                                              R"("requestedAt":null,"dueAt":null})"})
                   : std::nullopt;
    });
    VelloraSession& session = program.session();
    ASSERT_TRUE(session.waitForAccessible(u"Sync now"_s, accessible_role::pushButton));
    chooseTheme(session, u"Lumen"_s);
    session.keys(u"ctrl+u"_s);
    const std::optional<AccessibleNode> legal =
        session.waitForAccessible(u"Legal"_s, accessible_role::checkBox);
    ASSERT_TRUE(legal);
    const std::optional<AccessibleNode> window = session.findAccessible({}, accessible_role::frame);
    ASSERT_TRUE(window);
    const QRect frame = window->extents().value_or(QRect());
    const int windowBottom = frame.bottom();
    // Over the drawer, which stands at the window's right edge.
    const QPoint overDrawer(frame.right() - 150, frame.center().y());
    // The drawer's last section stands below the window: scroll to it a notch at a time.
    const auto scrollTo = [&](const AccessibleNode& node) {
        for (int notch = 0; notch < 40 && node.extents().value_or(QRect()).bottom() > windowBottom;
             ++notch) {
            const int was = node.extents().value_or(QRect()).bottom();
            session.turnWheel(overDrawer, 1);
            session.waitUntil([&] { return node.extents().value_or(QRect()).bottom() != was; },
                              std::chrono::milliseconds(2000));
        }
    };
    scrollTo(*legal);
    ASSERT_TRUE(session.click(*legal));
    const std::optional<AccessibleNode> request =
        session.waitForAccessible(u"Request account deletion"_s, accessible_role::pushButton);
    ASSERT_TRUE(request);
    scrollTo(*request);
    ASSERT_TRUE(session.click(*request));

    const std::optional<AccessibleNode> proceed =
        session.waitForAccessible(u"Continue"_s, accessible_role::pushButton);
    ASSERT_TRUE(proceed);
    EXPECT_TRUE(session.findAccessible(u"Back up first"_s, accessible_role::pushButton));
    session.screenshot(u"deletion-intro"_s);
    ASSERT_TRUE(session.click(*proceed));
    const std::optional<AccessibleNode> confirm =
        session.waitForAccessible(u"Confirm Deletion Request"_s, accessible_role::pushButton);
    ASSERT_TRUE(confirm);
    session.screenshot(u"deletion-confirmation"_s);
    const auto deletionRequests = [&] {
        return std::ranges::count(program.service().requests(), "/api/v1/account/deletion-requests",
                                  &test::FakeSyncService::Request::rawPath);
    };
    EXPECT_EQ(deletionRequests(), 0) << "nothing is sent before the confirmation";
    ASSERT_TRUE(session.click(*confirm));

    // Sent once; then the library is released from the account and opens again as a local
    // one, not behind the lock.
    EXPECT_TRUE(session.waitUntil([&] {
        return deletionRequests() == 1 &&
               session.findAccessible(u"New task"_s, accessible_role::pushButton);
    }));
    EXPECT_FALSE(session.findAccessible(u"Log in to open library"_s, accessible_role::pushButton));
    session.screenshot(u"deletion-requested"_s);
}

} // namespace
} // namespace vellora::e2e
