/*
 * Drives two simulated devices against one FakeSyncService on a shared manual clock, each device
 * with its own database, editor, repositories and sync engines. Every reply passes through a
 * seeded FaultyNetwork. The parameterised test makes 300 random edits with sync runs in between,
 * then turns faults off and syncs until nothing is sent. It then checks four things: the outboxes
 * are empty, the cursors reach the last commit, a fresh third device pulls the same library, and
 * every token not knowingly removed is on the service. OpenPromptPullTest checks, without faults,
 * what a pull does to a prompt open in a composer.
 */
#include "app/recording_log_sink.h"
#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/local_sync_pull_service.h"
#include "application/services/local_sync_push_service.h"
#include "application/services/stale_push_conflict_resolver.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_engine_collaborators.h"
#include "core/utils/future_watch.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/repositories/visibility_rule.h"

#include "editor_test_support.h"
#include "support/fake_sync_service.h"
#include "support/fake_sync_token_provider.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora::test {
namespace {

using Json = nlohmann::ordered_json;

// The single account both devices and the service share.
const QString account = u"acc"_s;
// Far past every retry time the push sets and the claim lease of an entry left `processing`.
constexpr qint64 cleanRunGapMs = 130'000;

// Ids that never meet those of the other device, safe to issue from the worker thread too.
class PrefixedIdGenerator final : public IdGenerator
{
public:
    explicit PrefixedIdGenerator(QString prefix)
        : m_prefix(std::move(prefix))
    {}
    // Issues the prefix followed by a counter starting at 1, e.g. "a-1" then "a-2" for prefix
    // "a-". The atomic pre-increment keeps ids distinct across threads, and mutable lets the const
    // override count.
    QString newId() const override { return m_prefix + QString::number(++m_issued); }

private:
    QString m_prefix;
    mutable std::atomic<int> m_issued = 0;
};

// What goes wrong with one request, as a flaky network or server does it.
enum class Fault
{
    none,
    // The service does the work, but the reply is held, so the client only sees the transport's
    // time-out.
    timeout,
    // Half of the served body is sent, and the connection closes mid-reply.
    closedHalfway,
    serverErrorPage,
    malformedJson,
    truncatedJson,
    unauthorized,
    // Push only: the results come back in a random order.
    shuffledResults,
    // Push only: one result appears twice.
    duplicatedResult,
    // Push only: one result is left out.
    missingResult,
    // Pull only: one change of the page appears twice in a row.
    repeatedCommitId,
    // Pull only: the reported next commit id is one past the real one.
    wrongNextCommitId,
    // Pull only: an empty page whose next commit id is the requested one while hasMore stays true.
    hasMoreOnEmptyPage,
};

// Gives every request a fault drawn from its seed while on: half of the requests pass
// untouched, the rest meet one of the faults that fit their route. A request held for the
// time-out is counted, so that the driver moves the clock past the transport's time-out.
class FaultyNetwork
{
public:
    // All faults come from this one generator, shared by both devices' requests, so a seed repeats
    // a run only if the requests arrive in the same order.
    explicit FaultyNetwork(unsigned seed)
        : m_random(seed)
    {}

    // When off, every request is served untouched and no random number is drawn.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int stalls() const { return m_stalls; }

    // Decides per request. A draw of 2 passes half the requests untouched; otherwise one of nine
    // faults is drawn uniformly, the six common ones plus three for the route. Example: a push
    // request meets truncatedJson with chance 1/2 × 1/9 = 1/18.
    FakeSyncService::Reply answer(const FakeSyncService::Request& request,
                                  const std::function<FakeSyncService::Reply()>& serve)
    {
        if (!m_enabled)
            return serve();
        // Routes are told apart only by a path ending in "/push"; every other route gets the pull
        // faults.
        const bool push = request.rawPath.ends_with("/push");
        const std::vector<Fault> common{Fault::timeout,         Fault::closedHalfway,
                                        Fault::serverErrorPage, Fault::malformedJson,
                                        Fault::truncatedJson,   Fault::unauthorized};
        std::vector<Fault> possible = common;
        if (push) {
            possible.insert(possible.end(), {Fault::shuffledResults, Fault::duplicatedResult,
                                             Fault::missingResult});
        } else {
            possible.insert(possible.end(), {Fault::repeatedCommitId, Fault::wrongNextCommitId,
                                             Fault::hasMoreOnEmptyPage});
        }
        if (draw(2) == 0)
            return serve();
        FakeSyncService::Reply reply = apply(possible[draw(possible.size())], request, serve);
        if (reply.hold) {
            // The test's event loop sleeps until something happens: this is what happens.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        }
        return reply;
    }

private:
    // Uniform over [0, bound). bound must be at least 1, since 0 would wrap the upper end; every
    // caller here passes a non-empty size.
    std::size_t draw(std::size_t bound)
    {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_random);
    }

    // Most faults call serve first, so the service commits the work and only the reply is damaged.
    // serverErrorPage and unauthorized answer without calling serve, so the service does nothing
    // for those requests.
    FakeSyncService::Reply apply(Fault fault, const FakeSyncService::Request& request,
                                 const std::function<FakeSyncService::Reply()>& serve)
    {
        switch (fault) {
        case Fault::none:
            return serve();
        case Fault::serverErrorPage:
            return {500, "<html><body><h1>Internal Server Error</h1></body></html>", "text/html"};
        case Fault::unauthorized:
            return {401, R"({"errorCode":"unauthorized","message":"Token expired."})"};
        case Fault::timeout: {
            // The server did the work; its answer comes too late.
            FakeSyncService::Reply reply = serve();
            reply.hold = true;
            ++m_stalls;
            return reply;
        }
        case Fault::closedHalfway: {
            FakeSyncService::Reply reply = serve();
            // Cuts the body to half its length, rounding down, and asks for the connection to
            // close mid-reply.
            reply.body.resize(reply.body.size() / 2);
            reply.closeMidway = true;
            return reply;
        }
        case Fault::malformedJson: {
            FakeSyncService::Reply reply = serve();
            // A fixed body that cannot be parsed, whatever the route.
            reply.body = R"({"results": [ {"status": success}, )";
            return reply;
        }
        case Fault::truncatedJson: {
            // The same half-length cut as closedHalfway, but the connection is not closed
            // mid-reply.
            FakeSyncService::Reply reply = serve();
            reply.body.resize(reply.body.size() / 2);
            return reply;
        }
        default:
            break;
        }
        // The route faults below rewrite the parsed served body, so they rely on the service
        // answering with JSON.
        FakeSyncService::Reply reply = serve();
        Json body = Json::parse(reply.body);
        if (request.rawPath.ends_with("/push")) {
            Json& results = body["results"];
            // An empty results array is returned unchanged, since draw needs a bound of at least
            // 1.
            if (results.empty())
                return reply;
            if (fault == Fault::shuffledResults)
                std::shuffle(results.begin(), results.end(), m_random);
            else if (fault == Fault::duplicatedResult)
                results.push_back(results[draw(results.size())]);
            else
                results.erase(results.begin() + std::ptrdiff_t(draw(results.size())));
        } else {
            Json& changes = body["changes"];
            if (fault == Fault::hasMoreOnEmptyPage) {
                // Replaces the whole page: no changes, a nextCommitId equal to the afterCommitId
                // the client sent (0 when absent), and hasMore true. Example: asked for changes
                // after 12, the reply says the next commit is 12 with more to come.
                const Json asked = Json::parse(request.body);
                body = {{"changes", Json::array()},
                        {"nextCommitId", asked.value("afterCommitId", 0LL)},
                        {"hasMore", true}};
            } else if (fault == Fault::wrongNextCommitId) {
                // Example: a real next commit id of 40 is reported as 41.
                body["nextCommitId"] = body["nextCommitId"].get<long long>() + 1;
            } else if (!changes.empty()) {
                // The remaining pull fault, repeatedCommitId, inserts a copy of a randomly chosen
                // change right before it; an empty page is left as it is.
                const auto at = changes.begin() + std::ptrdiff_t(draw(changes.size()));
                changes.insert(at, *at);
            }
        }
        reply.body = body.dump();
        return reply;
    }

    std::mt19937 m_random;
    bool m_enabled = true;
    // Only grows; drive() compares it with the count it has already handled.
    std::atomic<int> m_stalls = 0;
};

// One device: its own library, the editor and the repositories the program edits through, and
// the sync engine over the shared service, all on the shared manual clock.
class Device
{
public:
    // Members are initialised in declaration order, not in the order of this list. dir must stay
    // declared before database, which opens its file inside dir. autoSync must stay before editor,
    // and log before stalePushes and puller, which take them here. Moving a field changes which
    // objects exist when each initialiser runs.
    Device(const QString& label, ManualClock& clock, FakeSyncService& service)
        : name(label)
        , deviceId(u"device-"_s + label)
        , ids(label.toLower() + u"-"_s)
        , database(std::make_unique<AppDatabase>(dir.filePath(u"data.sqlite"_s), clock))
        , services(*database, ids, clock, dir.path())
        , editor(services.editorDependencies(autoSync))
        , worker(*database, clock)
        , http(clock)
        , tokens(u"t1"_s, std::deque<std::optional<QString>>(10'000, u"t2"_s))
        , pushTransport(http, service.pushUri(), tokens)
        , pullTransport(http, service.pullUri(), tokens)
        , cleanup(services.storage)
        , deletes(services.storage)
        , stalePushes(services.storage, ids, log.logger())
        , pusher(worker, pushTransport, cleanup, deletes, stalePushes)
        , puller(worker, pullTransport, cleanup, services.storage, ids, log.logger(), clock)
    {
        // The database must be open before the sync state is seeded, and the editor is initialised
        // only once the account is ready on "gen-1".
        database->waitForOpen();
        SyncStateRepository(StoreContext(*database, clock))
            .upsertSyncState(account, SyncBootstrapState::ready, std::optional(u"gen-1"_s));
        editor.initialize();
    }

    // The editor is disposed in the destructor body, before any member is destroyed.
    ~Device() { editor.dispose(); }

    sql::Connection& db() { return database->connection(); }

    // Lets the library's change notices reach the views and the editor, with the answers of the
    // database worker (the open prompt's row is compared there).
    void settle()
    {
        // Three rounds of event processing, each followed by waiting on an empty job of the
        // database worker. A notice handled in one round can queue worker work whose answer only
        // arrives in a later round. The last processEvents delivers what the final wait let
        // through.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            database->runOnWorker([](sql::Connection&) {}).waitForFinished();
        }
        QCoreApplication::processEvents();
    }

    // Reads the first column of every row as text, in the order the query returns.
    QStringList column(const QString& query)
    {
        const auto values =
            db().select(query, [](const sql::Statement& row) { return row.text(0); });
        return QStringList(values.begin(), values.end());
    }

    QString name;
    QString deviceId;
    PrefixedIdGenerator ids;
    TempDir dir;
    // Held by pointer, built in the initialiser list and kept alive for the services and engines
    // below, which refer to it.
    std::unique_ptr<AppDatabase> database;
    EditorServices services;
    // The editor's wake-ups of the sync run are only counted: the test runs the engine itself.
    FakeAutoSyncDispatcher autoSync;
    ConversationEditorService editor;
    SyncDatabaseWorker worker;
    QtHttpClient http;
    FakeSyncTokenProvider tokens;
    HttpSyncPushTransport pushTransport;
    HttpSyncPullTransport pullTransport;
    RecordingLogger log;
    PurgeServiceAttachmentCleanup cleanup;
    LifecycleAcknowledgedDeleteRecorder deletes;
    StalePushConflictResolver stalePushes;
    // The push and pull engines share the worker and the cleanup; their other collaborators are
    // built from this device's own storage, ids and logger.
    LocalSyncPushService pusher;
    LocalSyncPullService puller;
};

// The texts a test types are tokens like "<A-17>": unique, and found again inside a conflict
// copy's title or a longer prompt.
QStringList tokensIn(const QString& text)
{
    // Matches tokens of devices A and B only; the third device in the main test never types.
    static const QRegularExpression token(u"<[AB]-\\d+>"_s);
    QStringList found;
    for (auto match = token.globalMatch(text); match.hasNext();)
        found.append(match.next().captured());
    return found;
}

// Two devices over one service, with the loop that drives their sync runs.
class TwoDevices
{
protected:
    explicit TwoDevices(unsigned seed)
        : network(seed)
    {
        // From here on every reply of the service passes through the network. The hook is set
        // before the devices exist, so none of their requests escapes it.
        service.setReplyHook([this](const FakeSyncService::Request& request,
                                    const std::function<FakeSyncService::Reply()>& serve) {
            return network.answer(request, serve);
        });
        // The devices are built after clock, service and network, whose references they keep.
        a = std::make_unique<Device>(u"A"_s, clock, service);
        b = std::make_unique<Device>(u"B"_s, clock, service);
    }

    ~TwoDevices()
    {
        // Nothing may answer into a destroyed device.
        service.setReplyHook({});
        // Held replies are let go while both devices still exist; the members, devices first, are
        // destroyed only after this body.
        service.release();
    }

    // Runs the event loop until `future` ends; a request held by the network costs the
    // transport's time-out on the manual clock, never on the wall clock. Nothing when the future
    // failed or was cancelled. The loop sleeps until an event comes (the future's end, a held
    // request, a reply): polling would take a core from the threads doing the work.
    template<typename T>
    std::optional<T> drive(QFuture<T> future)
    {
        // The watcher posts an event when the future ends, which wakes the blocking processEvents
        // below.
        QFutureWatcher<T> watcher;
        watcher.setFuture(future);
        // Only wakes the loop to look at the guard.
        QTimer heartbeat;
        // Wakes the loop every real second, so the 60-second guard is checked even when nothing
        // else happens.
        heartbeat.start(std::chrono::seconds(1));
        const QDeadlineTimer guard(std::chrono::seconds(60));
        while (!future.isFinished()) {
            if (guard.hasExpired())
                throw std::runtime_error("a sync step did not finish");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // Each newly held request is handled once: the manual clock moves by the push
            // transport's time-out and held replies are released, so the waiting client times out.
            // When several stalls pile up, one is handled per pass; the rest wait for later passes
            // or later drives.
            if (network.stalls() > m_stallsHandled) {
                clock.advance(HttpSyncPushTransport::timeout.count());
                service.release();
                ++m_stallsHandled;
            }
        }
        try {
            // A failed or cancelled future throws here and is caught as a missed step.
            return resultOf(future);
        } catch (...) {
            return std::nullopt; // a fault met on the way: the next run tries again
        }
    }

    // A sync run of one device: batches while they claim entries, then one pull pass.
    // True when anything was sent.
    bool syncRun(Device& device)
    {
        // Up to 50 push batches; a failed push or one with nothing ready ends the batching.
        // Example: batches reporting 4 ready and then 0 ready stop after the second, and sent is
        // true if the first sent anything.
        bool sent = false;
        for (int batch = 0; batch < 50; ++batch) {
            const std::optional<LocalSyncPushResult> result = drive(
                device.pusher.pushReadyMutations(account, device.deviceId, device.name, false));
            if (!result || result->readyCount == 0)
                break;
            sent = sent || result->sentCount > 0;
        }
        // One pull pass with pages of 25, whatever the pushes did. A pull failure is ignored, and
        // settle then lets the library's notices reach the editor.
        drive(device.puller.pullChanges(account, 25, device.deviceId, device.name));
        device.settle();
        return sent;
    }

    // Lets the composer's save and the prompt's hand-over to the outbox happen.
    void settleEditor(Device& device)
    {
        // flush hands the composer's text over to be saved. The clock then passes the editor's
        // checkpoint delay by half a second, so the delayed hand-over to the outbox falls due
        // before settle.
        device.editor.flush();
        clock.advance(ConversationEditorService::checkpointDelayMs + 500);
        device.settle();
    }

    ManualClock clock;
    FakeSyncService service;
    FaultyNetwork network;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;

private:
    int m_stallsHandled = 0;
};

class TwoDeviceSyncTest : public ::testing::TestWithParam<unsigned>, protected TwoDevices
{
protected:
    // The edit script gets its own generator, so edits and faults draw from separate streams. Seed
    // 3, for example, seeds the script with 3 × 7919 + 1 = 23758.
    TwoDeviceSyncTest()
        : TwoDevices(GetParam())
        , script(GetParam() * 7919u + 1u)
    {}

    // Same rule as FaultyNetwork::draw: bound must be at least 1.
    std::size_t draw(std::size_t bound)
    {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(script);
    }

    // --- the edits, through the editor and the repositories the program uses -------------------

    void removedKnowingly(const QString& text)
    {
        // Tokens a device removed while it could see them are left out of what the service must
        // keep.
        for (const QString& token : tokensIn(text))
            m_removed.insert(token);
    }
    // The titles and prompt texts of the tasks whose `column` is `id`, as `device` shows them.
    void removeTasksKnowingly(Device& device, const QString& column, const QString& id)
    {
        // column is a conversations column of the query, c.project_id or c.id. The left join keeps
        // tasks with no prompts, and all rows are joined into one text for the token search.
        removedKnowingly(
            device
                .column(u"SELECT COALESCE(c.title, '') || ' ' || COALESCE(d.draft_text, '')"
                        u" FROM conversations c LEFT JOIN dialogs d ON d.conversation_id = c.id"
                        u" WHERE "_s +
                        column + u" = '"_s + id + u"'"_s)
                .join(u" "_s));
    }
    // A new token typed on `device`; only task and prompt texts must reach the service, since
    // the remote side wins a snippet's conflict.
    QString typed(Device& device, bool mustSurvive = true)
    {
        // The counter is shared by both devices, so tokens are unique, e.g. "<A-4>" followed by
        // "<B-5>". Tokens typed with mustSurvive false still appear in the texts but are never
        // checked.
        const QString token =
            u"<"_s + device.name + u"-"_s + QString::number(++m_typedCount) + u">"_s;
        if (mustSurvive)
            m_typed.insert(token);
        return token;
    }
    std::optional<QString> pick(Device& device, const QString& query)
    {
        // An empty result gives nullopt without drawing. The ORDER BY in every caller's query
        // keeps a seed's choice repeatable.
        const QStringList ids = device.column(query);
        if (ids.isEmpty())
            return std::nullopt;
        return ids[qsizetype(draw(std::size_t(ids.size())))];
    }
    // Only what the library shows can be edited.
    std::optional<QString> pickProject(Device& device)
    {
        // Leaves out the default project, archived projects and those waiting on a synced delete.
        return pick(device, u"SELECT p.id FROM projects p WHERE p.is_default_no_project = 0"
                            u" AND p.archived_at IS NULL AND NOT EXISTS (SELECT 1 FROM"
                            u" entity_sync_meta m WHERE m.entity_type = 'project'"
                            u" AND m.entity_id = p.id AND m.pending_delete = 1) ORDER BY p.id"_s);
    }
    std::optional<QString> pickTask(Device& device)
    {
        return pick(device, u"SELECT c.id FROM conversations c WHERE "_s +
                                visibility::visibleConversation() + u" ORDER BY c.id"_s);
    }
    std::optional<QString> pickPrompt(Device& device)
    {
        return pick(device, u"SELECT d.id FROM dialogs d JOIN conversations c"
                            u" ON c.id = d.conversation_id WHERE "_s +
                                visibility::visibleDialog() + u" ORDER BY d.id"_s);
    }
    std::optional<QString> pickSnippet(Device& device)
    {
        return pick(device, u"SELECT s.id FROM snippets s WHERE NOT EXISTS (SELECT 1 FROM"
                            u" entity_sync_meta m WHERE m.entity_type = 'snippet'"
                            u" AND m.entity_id = s.id AND m.pending_delete = 1) ORDER BY s.id"_s);
    }

    // One draw picks among fourteen outcomes: renaming a task and editing a prompt each take two,
    // and draw 13 goes to the snippet branch. Each removal records the visible tokens first, while
    // the rows still exist.
    void edit(Device& device)
    {
        ConversationEditorService& editor = device.editor;
        switch (draw(14)) {
        case 0:
            device.services.projects.createProject(u"Project "_s + typed(device, false));
            return;
        case 1:
            if (const auto project = pickProject(device))
                editor.renameProject(*project, u"Renamed "_s + typed(device, false));
            return;
        case 2:
            if (const auto project = pickProject(device)) {
                removeTasksKnowingly(device, u"c.project_id"_s, *project);
                editor.deleteProject(*project);
            }
            return;
        case 3: {
            editor.setProjectFilter(pickProject(device));
            const QString task = editor.createConversationWithoutSelection(3);
            editor.renameConversation(task, u"Task "_s + typed(device));
            return;
        }
        case 4:
        case 5:
            if (const auto task = pickTask(device)) {
                // Renaming knowingly removes the old title's tokens.
                removedKnowingly(device
                                     .column(u"SELECT COALESCE(title, '') FROM conversations"
                                             u" WHERE id = '"_s +
                                             *task + u"'"_s)
                                     .join(u" "_s));
                editor.renameConversation(*task, u"Task "_s + typed(device));
            }
            return;
        case 6:
            if (const auto task = pickTask(device)) {
                if (const auto project = pickProject(device))
                    editor.moveConversationToProject(*task, *project);
            }
            return;
        case 7:
            if (const auto task = pickTask(device)) {
                removeTasksKnowingly(device, u"c.id"_s, *task);
                editor.deleteConversation(*task);
            }
            return;
        case 8:
            if (const auto task = pickTask(device)) {
                // Opens the task, starts a prompt, and types with the caret at the end. It then
                // waits out the editor's save and the hand-over to the outbox.
                editor.selectConversation(*task);
                editor.startNewDialogInSelectedConversation();
                const QString text = u"Prompt "_s + typed(device);
                editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
                settleEditor(device);
            }
            return;
        case 9:
        case 10:
            if (const auto prompt = pickPrompt(device)) {
                // The prompt was just picked from this database, so the query returns a row for
                // front().
                const QString task =
                    device
                        .column(u"SELECT conversation_id FROM dialogs WHERE id = '"_s + *prompt +
                                u"'"_s)
                        .front();
                editor.selectConversation(task, *prompt);
                const QString before = editor.composer().text();
                const QString token = typed(device);
                QString text = before + u" "_s + token;
                // Half the time the token is appended to the prompt's current text. Otherwise the
                // text is replaced, and the replaced tokens count as knowingly removed.
                if (draw(2) == 0) {
                    removedKnowingly(before);
                    text = u"Prompt "_s + token;
                }
                editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
                settleEditor(device);
            }
            return;
        case 11:
            if (const auto prompt = pickPrompt(device)) {
                // The deleted prompt's tokens count as knowingly removed.
                removedKnowingly(
                    device
                        .column(u"SELECT draft_text FROM dialogs WHERE id = '"_s + *prompt + u"'"_s)
                        .join(u" "_s));
                editor.deleteDialog(*prompt);
                settleEditor(device);
            }
            return;
        case 12:
            if (const auto prompt = pickPrompt(device)) {
                if (draw(2) == 0)
                    editor.moveDialogUp(*prompt);
                else
                    editor.moveDialogDown(*prompt);
            }
            return;
        default: {
            const auto snippet = pickSnippet(device);
            // 0 deletes the picked snippet and 1 edits it; 2, or no snippet to pick, creates a new
            // one.
            const std::size_t choice = draw(3);
            if (snippet && choice == 0)
                device.services.snippets.deleteSnippet(*snippet);
            else if (snippet && choice == 1)
                device.services.snippets.saveSnippet(u"Snippet "_s + typed(device, false), snippet,
                                                     false, std::nullopt, u"Edited"_s);
            else
                device.services.snippets.saveSnippet(u"Snippet "_s + typed(device, false),
                                                     std::nullopt, false, std::nullopt, u"New"_s);
            return;
        }
        }
    }

    std::mt19937 script;

private:
    int m_typedCount = 0;
    std::set<QString> m_typed;
    std::set<QString> m_removed;

protected:
    // Typed and never removed by a device that saw it.
    std::set<QString> expectedOnServer() const
    {
        // Both sets are ordered, as set_difference needs. Example: typed {<A-1>, <B-2>} and
        // removed {<A-1>} leave {<B-2>}.
        std::set<QString> expected;
        std::ranges::set_difference(m_typed, m_removed, std::inserter(expected, expected.end()));
        return expected;
    }

    // Every project, task, prompt and snippet of a library: "type|id|parent|text".
    static std::vector<std::string> localRows(Device& device)
    {
        std::vector<std::string> rows;
        // Projects and snippets have no parent column, hence the empty slot between two bars, e.g.
        // "project|x1||Project <A-3>". Snippets join title and content with a space.
        for (const QString& query :
             {u"SELECT 'project|' || id || '||' || name FROM projects"
              u" WHERE is_default_no_project = 0"_s,
              u"SELECT 'conversation|' || id || '|' || project_id || '|' || COALESCE(title, '')"
              u" FROM conversations"_s,
              u"SELECT 'dialog|' || id || '|' || conversation_id || '|' || draft_text"
              u" FROM dialogs"_s,
              u"SELECT 'snippet|' || id || '||' || title || ' ' || content FROM snippets"_s}) {
            for (const QString& row : device.column(query))
                rows.push_back(row.toStdString());
        }
        std::ranges::sort(rows);
        return rows;
    }

    // The rows without their parents: "type|id|text".
    static std::vector<std::string> withoutParents(const std::vector<std::string>& rows)
    {
        // Keeps the text up to the second bar and from the third bar on. So "dialog|x7|x5|Prompt
        // <A-2>" becomes "dialog|x7|Prompt <A-2>", and "project|x3||Name" becomes
        // "project|x3|Name". Ids must not contain a bar.
        std::vector<std::string> stripped;
        for (const std::string& row : rows) {
            const std::size_t id = row.find('|');
            const std::size_t parent = row.find('|', id + 1);
            const std::size_t text = row.find('|', parent + 1);
            stripped.push_back(row.substr(0, parent) + row.substr(text));
        }
        std::ranges::sort(stripped);
        return stripped;
    }

    // Every live row of the service, "type|id|text". A row may stay live under a deleted
    // parent: a delete of a task or project wins over a concurrent edit below it that the
    // service had already taken, and a library drops the subtree with the parent.
    std::vector<std::string> serverRows() const
    {
        // Later commits overwrite earlier ones for the same type and id, so each entity keeps its
        // latest change.
        std::map<std::pair<std::string, std::string>, Json> latest;
        for (const Json& change : service.commits())
            latest[{change["entityType"].get<std::string>(),
                    change["entityId"].get<std::string>()}] = change;
        const auto text = [](const Json& snapshot, const char* key) {
            const Json value = snapshot.value(key, Json(nullptr));
            return value.is_string() ? value.get<std::string>() : std::string();
        };
        static const std::map<std::string, std::vector<const char*>> texts{
            {"project", {"name"}},
            {"conversation", {"title"}},
            {"dialog", {"draftText"}},
            {"snippet", {"title", "content"}},
        };
        std::vector<std::string> rows;
        for (const auto& [key, change] : latest) {
            const Json& snapshot = change["snapshot"];
            // Deletes, and snapshots with a non-null deletedAt, are not live.
            if (change["operation"] == "delete" ||
                !snapshot.value("deletedAt", Json(nullptr)).is_null())
                continue;
            std::string row = key.first + "|" + key.second + "|";
            // Fields are joined with one space and none after the last, matching localRows: a
            // snippet with title "a" and content "b" gives "snippet|id|a b". A missing or null
            // field reads as empty, like COALESCE.
            for (const char* field : texts.at(key.first))
                row += text(snapshot, field) + (field == texts.at(key.first).back() ? "" : " ");
            rows.push_back(row);
        }
        std::ranges::sort(rows);
        return rows;
    }

    static std::vector<std::string> onlyInFirst(const std::vector<std::string>& first,
                                                const std::vector<std::string>& second)
    {
        std::vector<std::string> only;
        // Both inputs must be sorted; every row list here is.
        std::ranges::set_difference(first, second, std::back_inserter(only));
        return only;
    }

    static std::vector<std::string> unsettledEntries(Device& device)
    {
        std::vector<std::string> entries;
        // Every outbox row counts as unsettled, whatever its status; after a quiet pass both lists
        // must be empty.
        for (const QString& entry : device.column(
                 u"SELECT status || ' ' || entity_type || ' ' || entity_id || ' ' || operation"
                 u" || ' ' || COALESCE(last_error_code, '') || ' ' ||"
                 u" COALESCE(last_error_message, '') FROM pending_mutations"_s))
            entries.push_back(device.name.toStdString() + ": " + entry.toStdString());
        return entries;
    }

    qint64 cursorOf(Device& device)
    {
        // No applied commit reads as 0. The state row exists because the device's constructor
        // seeds it.
        return SyncStateRepository(StoreContext(*device.database, clock))
            .getByAccountId(account)
            ->lastAppliedCommitId.value_or(0);
    }
};

TEST_P(TwoDeviceSyncTest, EditsOnBothSidesThroughAFaultyNetworkSettleIntoOneLibrary)
{
    // 300 edits in rounds of 1 to 12, each on a random device. After each round both devices run a
    // sync, in a random order.
    for (int edits = 0; edits < 300;) {
        const std::size_t round = 1 + draw(12);
        for (std::size_t step = 0; step < round && edits < 300; ++step, ++edits)
            edit(draw(2) == 0 ? *a : *b);
        if (draw(2) == 0) {
            syncRun(*a);
            syncRun(*b);
        } else {
            syncRun(*b);
            syncRun(*a);
        }
    }

    // With faults off, up to ten runs follow, each after the clock advances by cleanRunGapMs. A
    // run in which neither device sent anything ends the loop.
    network.setEnabled(false);
    bool quiet = false;
    for (int run = 0; run < 10 && !quiet; ++run) {
        clock.advance(cleanRunGapMs);
        const bool sentByA = syncRun(*a);
        const bool sentByB = syncRun(*b);
        quiet = !sentByA && !sentByB;
    }
    ASSERT_TRUE(quiet);

    EXPECT_EQ(unsettledEntries(*a), std::vector<std::string>());
    EXPECT_EQ(unsettledEntries(*b), std::vector<std::string>());
    // The head is taken as the commit count, so a cursor at the head has applied every commit.
    const qint64 head = qint64(service.commits().size());
    EXPECT_EQ(cursorOf(*a), head);
    EXPECT_EQ(cursorOf(*b), head);

    // A library made from nothing but the service shows what A and B show.
    Device fresh(u"C"_s, clock, service);
    drive(fresh.puller.pullChanges(account, 25, fresh.deviceId, fresh.name));
    EXPECT_EQ(cursorOf(fresh), head);
    const std::vector<std::string> rowsOfA = localRows(*a);
    // Each pair is compared both ways, so a failure names the rows one side lacks.
    EXPECT_EQ(onlyInFirst(rowsOfA, localRows(*b)), std::vector<std::string>());
    EXPECT_EQ(onlyInFirst(localRows(*b), rowsOfA), std::vector<std::string>());
    EXPECT_EQ(onlyInFirst(rowsOfA, localRows(fresh)), std::vector<std::string>());
    EXPECT_EQ(onlyInFirst(localRows(fresh), rowsOfA), std::vector<std::string>());
    const std::vector<std::string> rowsOfServer = serverRows();
    // Only one direction against the service: service rows may stay live under deleted parents,
    // but every local row must be on the service.
    EXPECT_EQ(onlyInFirst(withoutParents(rowsOfA), rowsOfServer), std::vector<std::string>());

    std::string serverTexts;
    // Only task titles and prompt texts are searched, since only those tokens must survive.
    for (const std::string& row : rowsOfServer) {
        if (row.starts_with("conversation|") || row.starts_with("dialog|"))
            serverTexts += row + "\n";
    }
    for (const QString& token : expectedOnServer())
        EXPECT_NE(serverTexts.find(token.toStdString()), std::string::npos) << token.toStdString();
}

// Seeds 1 to 20: twenty runs.
INSTANTIATE_TEST_SUITE_P(Seeds, TwoDeviceSyncTest, ::testing::Range(1u, 21u));

// One prompt open in the composers of both devices while the other device's edit is pulled.
class OpenPromptPullTest : public ::testing::Test, protected TwoDevices
{
protected:
    // Faults stay off. A creates a task whose prompt holds "Base text." and sends it; B pulls it
    // and opens the same prompt, so both composers show it.
    OpenPromptPullTest()
        : TwoDevices(0)
    {
        network.setEnabled(false);
        task = a->editor.createConversationWithoutSelection(3);
        a->editor.selectConversation(task);
        setText(*a, u"Base text."_s);
        settleEditor(*a);
        // The prompt id is read from the editor's context after the save has created the row.
        prompt = a->editor.editorContext()->dialogId;
        syncRun(*a);
        syncRun(*b);
        b->editor.selectConversation(task, prompt);
    }

    static void setText(Device& device, const QString& text)
    {
        device.editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
    }

    // B writes on the prompt and sends it.
    void editOnB(const QString& text)
    {
        setText(*b, text);
        settleEditor(*b);
        syncRun(*b);
    }

    static QString storedText(Device& device, const QString& dialogId)
    {
        const QStringList texts =
            device.column(u"SELECT draft_text FROM dialogs WHERE id = '"_s + dialogId + u"'"_s);
        return texts.isEmpty() ? QString() : texts.front();
    }

    // The prompt texts of the task's conflict copies on `device`.
    static QStringList conflictCopyTexts(Device& device, const QString& taskId)
    {
        return device.column(u"SELECT d.draft_text FROM dialogs d JOIN conversations c"
                             u" ON c.id = d.conversation_id"
                             u" WHERE c.conflict_origin_conversation_id = '"_s +
                             taskId + u"'"_s);
    }

    // Returns the draft text of the last commit for that id, or an empty string when no commit has
    // one.
    std::string serverText(const QString& dialogId) const
    {
        std::string text;
        for (const Json& change : service.commits()) {
            if (change["entityId"] == dialogId.toStdString())
                text = change["snapshot"].value("draftText", std::string());
        }
        return text;
    }

    QString task;
    QString prompt;
};

// Putting the pulled text into the composer is itself an undo step. Undo shows "Base text." again,
// and redo restores B's text before A types on it.
TEST_F(OpenPromptPullTest, WithoutUnsavedEditsThePulledTextReplacesTheComposersOneUndoAway)
{
    editOnB(u"Base text. Added on B."_s);
    syncRun(*a);

    EXPECT_EQ(a->editor.composer().text(), u"Base text. Added on B."_s);
    EXPECT_EQ(a->editor.composerSaveState(), ComposerSaveState::saved);
    ASSERT_TRUE(a->editor.canUndoComposer());
    a->editor.undoComposer();
    EXPECT_EQ(a->editor.composer().text(), u"Base text."_s);
    a->editor.redoComposer();

    // The next words typed on A stand on B's text: an ordinary update, no conflict.
    setText(*a, a->editor.composer().text() + u" Then A."_s);
    settleEditor(*a);
    syncRun(*a);
    syncRun(*b);
    EXPECT_EQ(serverText(prompt), "Base text. Added on B. Then A.");
    EXPECT_EQ(b->editor.composer().text(), u"Base text. Added on B. Then A."_s);
    EXPECT_EQ(conflictCopyTexts(*a, task), QStringList());
}

TEST_F(OpenPromptPullTest, NotesEditedOnAnOlderVersionKeepBothInAConflictCopy)
{
    // The conversation's last known server row version on a device.
    const auto version = [this](Device& device) {
        return device.services.syncMeta.getByEntity(SyncEntityType::conversation, task)
            ->lastKnownServerRowVersion;
    };
    // A's row version before B's notes arrive. A's later edit claims this version, so the service
    // meets it as stale.
    const std::optional<qint64> typedOn = version(*a);
    b->editor.setConversationTaskNotes(task, u"Notes of B"_s);
    syncRun(*b);
    syncRun(*a);
    ASSERT_NE(version(*a), typedOn);

    a->editor.setConversationTaskNotes(task, u"Notes of A"_s, typedOn);
    syncRun(*a);
    syncRun(*b);
    const auto notesOf = [](Device& device, const QString& where) {
        return device.column(u"SELECT COALESCE(task_notes, '') FROM conversations WHERE "_s +
                             where);
    };
    const QString original = u"id = '"_s + task + u"'"_s;
    const QString copies = u"conflict_origin_conversation_id = '"_s + task + u"'"_s;
    // The original keeps B's notes on both devices, and the conflict copy carries A's.
    EXPECT_EQ(notesOf(*a, original), QStringList{u"Notes of B"_s});
    EXPECT_EQ(notesOf(*b, original), QStringList{u"Notes of B"_s});
    EXPECT_EQ(notesOf(*a, copies), QStringList{u"Notes of A"_s});
    EXPECT_EQ(notesOf(*b, copies), QStringList{u"Notes of A"_s});
}

// Edits still in the composer, or saved but not yet handed to the outbox, when the pull lands.
struct UnsentEditCase
{
    const char* name;
    // True when flush has saved A's text before the pull but the outbox has not yet received it.
    bool savedBeforePull;
};

class OpenPromptUnsentEditTest : public OpenPromptPullTest,
                                 public ::testing::WithParamInterface<UnsentEditCase>
{};

TEST_P(OpenPromptUnsentEditTest, KeepsBothTextsInAConflictCopyAndTheServerKeepsTheOtherDevices)
{
    editOnB(u"Base text. Added on B."_s);
    setText(*a, u"Base text. Typed on A."_s);
    if (GetParam().savedBeforePull)
        a->editor.flush();
    syncRun(*a);

    // The pull did not take the words typed on A away.
    EXPECT_EQ(a->editor.composer().text(), u"Base text. Typed on A."_s);
    settleEditor(*a);
    // After settling, A's stored text is still its own.
    EXPECT_EQ(storedText(*a, prompt), u"Base text. Typed on A."_s);

    syncRun(*a);
    syncRun(*b);
    // The service keeps B's text, and A's text moves into a conflict copy on both devices.
    EXPECT_EQ(serverText(prompt), "Base text. Added on B.");
    EXPECT_EQ(storedText(*a, prompt), u"Base text. Added on B."_s);
    EXPECT_EQ(storedText(*b, prompt), u"Base text. Added on B."_s);
    EXPECT_EQ(conflictCopyTexts(*a, task), QStringList{u"Base text. Typed on A."_s});
    EXPECT_EQ(conflictCopyTexts(*b, task), QStringList{u"Base text. Typed on A."_s});
    // With nothing unsent any more, the composer shows the prompt as the server keeps it.
    EXPECT_EQ(a->editor.composer().text(), u"Base text. Added on B."_s);
}

// Each instance's name suffix comes from its case's name.
INSTANTIATE_TEST_SUITE_P(Moments, OpenPromptUnsentEditTest,
                         ::testing::Values(UnsentEditCase{"TypedOnly", false},
                                           UnsentEditCase{"SavedNotSent", true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vellora::test
