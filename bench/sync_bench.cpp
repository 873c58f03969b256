// Two-way sync at volume, against a sync service on 127.0.0.1 that answers from bytes encoded
// before the clock starts:
// - pull: 10,000 snippet changes in 50 pages of 200 into an empty library, through
//   LocalSyncPullService on the sync database worker (page checks, the applier, one transaction
//   per change with its cursor), beside its two baselines in the same run: the same 50 request
//   bodies sent through the same QtHttpClient with nothing done to the replies, and the bare
//   writes each change must make through sqlite3 (snippet row, metadata row, full-text row), one
//   transaction per change;
// - push: 10,000 outbox entries in 100 batches through LocalSyncPushService (claim, requests,
//   outcomes), beside the same 100 request bodies sent bare and the bare outcome writes (the
//   metadata update and the outbox delete), one transaction per entry.
// Each is timed over interleaved rounds; the least time of the rounds counts. The peak heap of
// each (every heap block of the process, counted at malloc) is printed beside, with a one-page pull
// (200 changes), whose peak the 50-page pull's must stay within twice. A bare round trip (an
// empty page) is timed last, beside one through a server with Nagle's algorithm on.

#include "application/services/local_sync_pull_service.h"
#include "application/services/local_sync_push_service.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_collaborators.h"
#include "application/services/sync_push_engine_collaborators.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_access_token_provider.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <httplib.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The counting allocator: every heap block of the process, on any thread, whoever asks for it
// (C++ new, Qt's containers, SQLite), through glibc's own allocator underneath.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<std::int64_t> liveHeapBytes{0};
std::atomic<std::int64_t> peakHeapBytes{0};

[[maybe_unused]] void noteAllocated(void* block)
{
    if (!block)
        return;
    const auto size = std::int64_t(malloc_usable_size(block));
    const std::int64_t live = liveHeapBytes.fetch_add(size) + size;
    std::int64_t peak = peakHeapBytes.load();
    while (live > peak && !peakHeapBytes.compare_exchange_weak(peak, live)) {
    }
}

[[maybe_unused]] void noteReleased(void* block)
{
    if (block)
        liveHeapBytes.fetch_sub(std::int64_t(malloc_usable_size(block)));
}

} // namespace

// A sanitizer build keeps its own allocator: no peaks are counted there.
#ifndef __SANITIZE_ADDRESS__
extern "C" {
void* malloc(std::size_t size)
{
    void* block = __libc_malloc(size);
    noteAllocated(block);
    return block;
}
void* calloc(std::size_t count, std::size_t size)
{
    void* block = __libc_calloc(count, size);
    noteAllocated(block);
    return block;
}
void* realloc(void* block, std::size_t size)
{
    noteReleased(block);
    void* moved = __libc_realloc(block, size);
    // A failed resize keeps the old block.
    noteAllocated(moved ? moved : (size == 0 ? nullptr : block));
    return moved;
}
void* memalign(std::size_t alignment, std::size_t size)
{
    void* block = __libc_memalign(alignment, size);
    noteAllocated(block);
    return block;
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}
void free(void* block)
{
    noteReleased(block);
    __libc_free(block);
}
}
#endif

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

constexpr int changeCount = 10'000;
constexpr int pageSize = 200;
constexpr int batchSize = 100;
constexpr int rounds = 3;
const QString account = u"acc"_s;

std::string entityId(int index)
{
    char text[16];
    std::snprintf(text, sizeof text, "s-%05d", index);
    return text;
}
std::string mutationId(int index)
{
    char text[16];
    std::snprintf(text, sizeof text, "m-%05d", index);
    return text;
}

// A few sentences of ordinary prose, different per index.
std::string contentOf(int index)
{
    static const char* const words[] = {"parser",   "window",  "review", "summary", "branch",
                                        "request",  "token",   "layout", "history", "cursor",
                                        "refactor", "fixture", "prompt", "session", "library"};
    std::string text;
    for (int word = 0; word < 48; ++word) {
        text += words[(index * 7 + word * 3) % 15];
        text += word % 12 == 11 ? ". " : " ";
    }
    return text;
}

// The pages of the pull, encoded once: 50 pages of 200 snippet changes, and the first page alone
// ending the pass.
struct PullPages
{
    std::vector<std::string> pages;
    std::string onlyPage;

    PullPages()
    {
        for (int page = 0; page < changeCount / pageSize; ++page)
            pages.push_back(encode(page, page + 1 < changeCount / pageSize));
        onlyPage = encode(0, false);
    }

    static std::string encode(int page, bool hasMore)
    {
        Json changes = Json::array();
        for (int index = page * pageSize; index < (page + 1) * pageSize; ++index) {
            changes.push_back({{"commitId", index + 1},
                               {"entityType", "snippet"},
                               {"entityId", entityId(index)},
                               {"operation", "upsert"},
                               {"rowVersion", 1},
                               {"deletedAt", nullptr},
                               {"snapshot",
                                {{"id", entityId(index)},
                                 {"title", "Snippet " + std::to_string(index)},
                                 {"content", contentOf(index)},
                                 {"includeInNewPrompts", false},
                                 {"createdAt", 1'700'000'000'000LL},
                                 {"updatedAt", 1'700'000'000'000LL},
                                 {"rowVersion", 1}}},
                               {"originClientDeviceId", "dev-2"},
                               {"committedAt", 1'700'000'000'000LL + index}});
        }
        return Json{
            {"changes", changes}, {"nextCommitId", (page + 1) * pageSize}, {"hasMore", hasMore}}
            .dump();
    }
};

// The push replies, encoded once: every entry of batch k succeeds at row version 2.
std::vector<std::string> encodePushReplies()
{
    std::vector<std::string> replies;
    for (int batch = 0; batch < changeCount / batchSize; ++batch) {
        Json results = Json::array();
        for (int index = batch * batchSize; index < (batch + 1) * batchSize; ++index) {
            results.push_back({{"status", "success"},
                               {"clientMutationId", mutationId(index)},
                               {"resolvedRowVersion", 2}});
        }
        replies.push_back(Json{{"results", results}}.dump());
    }
    return replies;
}

// Replies go out uncompressed, as a sync service sends them from memory: httplib compresses a
// body of type "application/json" (that exact text) with Brotli at its slowest quality when
// the client accepts "br", as Qt does, which costs it 100-200 ms for a page of 200 changes.
constexpr const char* jsonContentType = "application/json; charset=utf-8";

// The sync service: pull pages by the cursor asked for, push replies by the batch's first id.
// Keeps the request bodies it was sent, for the bare round trips.
class BenchSyncService
{
public:
    explicit BenchSyncService(bool noDelay = true)
        : m_pushReplies(encodePushReplies())
    {
        m_server.set_tcp_nodelay(noDelay);
        m_server.Post("/api/v1/sync/pull", [this](const httplib::Request& request,
                                                  httplib::Response& response) {
            remember(m_pullBodies, request.body);
            const long long after = Json::parse(request.body).value("afterCommitId", 0LL);
            const std::size_t page = std::size_t(after / pageSize);
            if (m_onePage)
                response.set_content(after == 0 ? m_pages.onlyPage : emptyPage(after),
                                     jsonContentType);
            else
                response.set_content(page < m_pages.pages.size() ? m_pages.pages[page]
                                                                 : emptyPage(after),
                                     jsonContentType);
        });
        m_server.Post("/api/v1/sync/push", [this](const httplib::Request& request,
                                                  httplib::Response& response) {
            remember(m_pushBodies, request.body);
            const std::size_t at = request.body.find("\"m-");
            const int first =
                at == std::string::npos ? 0 : std::atoi(request.body.c_str() + at + 3);
            response.set_content(m_pushReplies.at(std::size_t(first / batchSize)), jsonContentType);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~BenchSyncService()
    {
        m_server.stop();
        m_thread.join();
    }

    QUrl url(const char* route) const
    {
        return QUrl(u"http://127.0.0.1:%1/api/v1/sync/"_s.arg(m_port) + QString::fromUtf8(route));
    }
    void serveOnePage(bool onePage) { m_onePage = onePage; }
    // The bodies sent since the last call.
    std::vector<std::string> takePullBodies() { return take(m_pullBodies); }
    std::vector<std::string> takePushBodies() { return take(m_pushBodies); }

private:
    static std::string emptyPage(long long after)
    {
        return Json{{"changes", Json::array()}, {"nextCommitId", after}, {"hasMore", false}}.dump();
    }
    void remember(std::vector<std::string>& bodies, const std::string& body)
    {
        const std::lock_guard lock(m_mutex);
        bodies.push_back(body);
    }
    std::vector<std::string> take(std::vector<std::string>& bodies)
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(bodies, {});
    }

    PullPages m_pages;
    std::vector<std::string> m_pushReplies;
    std::atomic<bool> m_onePage = false;
    std::mutex m_mutex;
    std::vector<std::string> m_pullBodies;
    std::vector<std::string> m_pushBodies;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

class BenchTokens final : public vellora::SyncAccessTokenProvider
{
public:
    QFuture<std::optional<QString>> getAccessToken() override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>(u"t1"_s));
    }
    QFuture<std::optional<QString>> refreshAccessToken() override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
};

// Every entry of the bench is a snippet update: no deletes, no stale rows, no files.
class NothingElseToSettle final : public vellora::AcknowledgedDeleteRecorder,
                                  public vellora::StalePushConflictHandler,
                                  public vellora::PendingAttachmentCleanup
{
public:
    std::vector<vellora::SyncEntityReference>
    currentLineageInCurrentTransaction(const vellora::StoreContext&, const QString& rootId,
                                       vellora::SyncEntityType rootType) override
    {
        return {{rootType, rootId}};
    }
    void acknowledgeRootInCurrentTransaction(const vellora::StoreContext&, const QString&, qint64,
                                             const QString&, vellora::SyncEntityType,
                                             std::optional<qint64>) override
    {}
    bool handleStaleRowVersionConflict(const vellora::StoreContext&,
                                       const vellora::StalePushConflict&, QSet<QString>&) override
    {
        return false;
    }
    void cleanupPendingAttachmentFiles(const vellora::StoreContext&) override {}
};

// Sleeps in an event loop until the future is done, as the program's event loop does: a loop
// of processEvents() would spin a core beside the measured work.
template<typename T>
T await(const QFuture<T>& future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future.result();
}

// A fresh library of the program's schema whose account syncs under "gen-1"; `seedOutbox` adds
// the 10,000 snippets with their metadata and a waiting update each.
struct Library
{
    explicit Library(bool seedOutbox)
    {
        database = std::make_unique<vellora::AppDatabase>(dir.filePath(u"data.sqlite"_s), clock);
        database->waitForOpen();
        QString script = u"INSERT INTO sync_state (account_id, sync_generation_id, bootstrap_state,"
                         u" created_at, updated_at) VALUES ('acc', 'gen-1', 'ready', 1, 1);"_s;
        if (seedOutbox) {
            const QString numbers = u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1"
                                    u" FROM n WHERE i < %1) "_s.arg(changeCount - 1);
            script += u"INSERT INTO snippets (id, title, content, created_at, updated_at) "_s +
                      numbers +
                      u"SELECT printf('s-%05d', i), 'Snippet ' || i, 'Content ' || i, 1, 1"
                      u" FROM n;"
                      u"INSERT INTO entity_sync_meta (entity_type, entity_id, account_id,"
                      u" last_known_server_row_version, dirty, last_queued_mutation_id,"
                      u" updated_at) "_s +
                      numbers +
                      u"SELECT 'snippet', printf('s-%05d', i), 'acc', 1, 1,"
                      u" printf('m-%05d', i), 1 FROM n;"
                      u"INSERT INTO pending_mutations (client_mutation_id, account_id,"
                      u" device_id, entity_type, entity_id, operation, changed_fields_json,"
                      u" base_row_version, local_enqueue_seq, status, created_at,"
                      u" updated_at) "_s +
                      numbers +
                      u"SELECT printf('m-%05d', i), 'acc', 'dev-1', 'snippet',"
                      u" printf('s-%05d', i), 'update',"
                      u" '{\"title\":\"Renamed ' || i || '\"}', 1, i + 1, 'queued', 1, 1"
                      u" FROM n;"_s;
        }
        database->connection().transaction([&] { database->connection().executeScript(script); });
    }

    QString path() const { return dir.filePath(u"data.sqlite"_s); }

    QTemporaryDir dir;
    vellora::SystemClock clock;
    std::unique_ptr<vellora::AppDatabase> database;
};

// The sync engine over one library, as the storage scope builds it.
struct Engine
{
    explicit Engine(Library& library, BenchSyncService& service)
        : worker(*library.database, library.clock)
        , http(library.clock)
        , layout(library.dir.path())
        , storage(ids, layout)
        , attachmentCleanup(storage)
        , logger([] { return std::shared_ptr<vellora::AppLogSink>(); }, [](const QString&) {})
        , pullTransport(http, service.url("pull"), tokens)
        , pushTransport(http, service.url("push"), tokens)
        , pull(worker, pullTransport, attachmentCleanup, storage, ids, logger, library.clock)
        , push(worker, pushTransport, settle, settle, settle)
    {}
    ~Engine() { worker.stop(); }

    vellora::SyncDatabaseWorker worker;
    vellora::QtHttpClient http;
    BenchTokens tokens;
    vellora::IdGenerator ids;
    vellora::AppStorageLayout layout;
    vellora::AttachmentStorageService storage;
    vellora::PurgeServiceAttachmentCleanup attachmentCleanup;
    vellora::AppLogger logger;
    NothingElseToSettle settle;
    vellora::HttpSyncPullTransport pullTransport;
    vellora::HttpSyncPushTransport pushTransport;
    vellora::LocalSyncPullService pull;
    vellora::LocalSyncPushService push;
};

// The same bodies through the same client, with the headers a sync request carries; the
// replies are only received.
void bareRoundTrips(const QUrl& url, const std::vector<std::string>& bodies)
{
    vellora::SystemClock clock;
    vellora::QtHttpClient http(clock);
    for (const std::string& body : bodies) {
        vellora::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"accept", "application/json"},
                           {"content-type", "application/json; charset=utf-8"},
                           {"authorization", "Bearer t1"}};
        request.body = QByteArray::fromStdString(body);
        request.timeout = std::chrono::seconds(10);
        const vellora::HttpResponse response = await(http.send(request));
        if (response.statusCode != 200)
            std::fprintf(stderr, "bare round trip failed with %d\n", response.statusCode);
    }
}

// The median of `count` bare round trips: a pull request for the page after the last one (an
// empty page) through the client, one at a time.
double bareRoundTripMs(const QUrl& url, int count)
{
    vellora::SystemClock clock;
    vellora::QtHttpClient http(clock);
    std::vector<double> times;
    for (int trip = 0; trip < count; ++trip) {
        vellora::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"accept", "application/json"},
                           {"content-type", "application/json; charset=utf-8"},
                           {"authorization", "Bearer t1"}};
        request.body = QByteArray("{\"afterCommitId\":") + QByteArray::number(changeCount) +
                       ",\"limit\":200,\"syncProtocolVersion\":2,\"syncGenerationId\":\"gen-1\"}";
        request.timeout = std::chrono::seconds(10);
        QElapsedTimer timer;
        timer.start();
        const vellora::HttpResponse response = await(http.send(request));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (response.statusCode != 200)
            std::fprintf(stderr, "bare round trip failed with %d\n", response.statusCode);
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

// sqlite3 alone on the library file, with the program's settings.
class BareWriter
{
public:
    explicit BareWriter(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_handle, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;", nullptr,
                     nullptr, nullptr);
    }
    ~BareWriter()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_handle);
    }
    BareWriter(const BareWriter&) = delete;
    BareWriter& operator=(const BareWriter&) = delete;

    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr);
        m_statements.push_back(statement);
        return statement;
    }
    void exec(const char* sql) { sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr); }
    static void run(sqlite3_stmt* statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            std::fprintf(stderr, "bare write failed\n");
        sqlite3_reset(statement);
    }
    static void text(sqlite3_stmt* statement, int index, const std::string& value)
    {
        sqlite3_bind_text(statement, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3* m_handle = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// Each pulled change's row, metadata row and full-text row, a transaction per change.
void barePullWrites(const QString& path)
{
    BareWriter writer(path);
    sqlite3_stmt* row = writer.prepare(
        "INSERT INTO snippets (id, title, content, include_in_new_prompts, created_at, updated_at)"
        " VALUES (?, ?, ?, 0, 1700000000000, 1700000000000)");
    sqlite3_stmt* meta =
        writer.prepare("INSERT INTO entity_sync_meta (entity_type, entity_id, account_id,"
                       " last_known_server_row_version, dirty, pending_delete, updated_at)"
                       " VALUES ('snippet', ?, 'acc', 1, 0, 0, 1)");
    // The full-text row is found by its rowid (here the change's number), as the program finds it
    // by the slots of its id.
    sqlite3_stmt* unindex = writer.prepare("DELETE FROM snippet_fts WHERE rowid = ?");
    sqlite3_stmt* index = writer.prepare(
        "INSERT INTO snippet_fts (rowid, snippet_id, title, content) VALUES (?, ?, ?, ?)");
    for (int change = 0; change < changeCount; ++change) {
        const std::string id = entityId(change);
        const std::string title = "Snippet " + std::to_string(change);
        const std::string content = contentOf(change);
        writer.exec("BEGIN");
        BareWriter::text(row, 1, id);
        BareWriter::text(row, 2, title);
        BareWriter::text(row, 3, content);
        BareWriter::run(row);
        BareWriter::text(meta, 1, id);
        BareWriter::run(meta);
        sqlite3_bind_int64(unindex, 1, change + 1);
        BareWriter::run(unindex);
        sqlite3_bind_int64(index, 1, change + 1);
        BareWriter::text(index, 2, id);
        BareWriter::text(index, 3, title);
        BareWriter::text(index, 4, content);
        BareWriter::run(index);
        writer.exec("COMMIT");
    }
}

// Each pushed entry's outcome: its metadata settled and its outbox row gone, a transaction each.
void barePushWrites(const QString& path)
{
    BareWriter writer(path);
    sqlite3_stmt* meta = writer.prepare(
        "UPDATE entity_sync_meta SET last_known_server_row_version = 2, dirty = 0,"
        " last_queued_mutation_id = NULL, updated_at = 2 WHERE entity_type = 'snippet'"
        " AND entity_id = ?");
    sqlite3_stmt* done =
        writer.prepare("DELETE FROM pending_mutations WHERE client_mutation_id = ?");
    for (int entry = 0; entry < changeCount; ++entry) {
        writer.exec("BEGIN");
        BareWriter::text(meta, 1, entityId(entry));
        BareWriter::run(meta);
        BareWriter::text(done, 1, mutationId(entry));
        BareWriter::run(done);
        writer.exec("COMMIT");
    }
}

struct Measure
{
    double ms = 0;
    std::int64_t peakBytes = 0;
};

// Times `work`, and the most heap it held above what was live before it.
Measure measure(const std::function<void()>& work)
{
    const std::int64_t before = liveHeapBytes.load();
    peakHeapBytes.store(before);
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, peakHeapBytes.load() - before};
}

struct Best
{
    double ms = std::numeric_limits<double>::max();
    std::int64_t peakBytes = 0;

    void add(const Measure& taken)
    {
        ms = std::min(ms, taken.ms);
        peakBytes = std::max(peakBytes, taken.peakBytes);
    }
};

double megabytes(std::int64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

void report(const char* name, const Best& program, const Best& roundTrips, const Best& writes)
{
    const double baseline = roundTrips.ms + writes.ms;
    const double ratio = program.ms / baseline;
    std::printf("%s: %.0f ms / (round trips %.0f ms + bare writes %.0f ms = %.0f ms) = %.2fx"
                " (goal <= 2x: %s); peak heap %.1f MB (round trips %.1f MB, bare writes %.1f MB)\n",
                name, program.ms, roundTrips.ms, writes.ms, baseline, ratio,
                ratio <= 2.0 ? "holds" : "missed", megabytes(program.peakBytes),
                megabytes(roundTrips.peakBytes), megabytes(writes.peakBytes));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    BenchSyncService service;
    Best pull;
    Best onePagePull;
    Best pullRoundTrips;
    Best pullWrites;
    Best push;
    Best pushRoundTrips;
    Best pushWrites;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> pullBodies;
        {
            Library library(false);
            Engine engine(library, service);
            pull.add(measure([&] {
                const vellora::LocalSyncPullResult result =
                    await(engine.pull.pullChanges(account, pageSize, u"dev-1"_s, u"Desk"_s));
                if (result.appliedCount != changeCount)
                    std::fprintf(stderr, "pull applied %d changes\n", result.appliedCount);
            }));
            pullBodies = service.takePullBodies();
        }
        pullRoundTrips.add(measure([&] { bareRoundTrips(service.url("pull"), pullBodies); }));
        service.takePullBodies();
        {
            Library library(false);
            library.database.reset();
            pullWrites.add(measure([&] { barePullWrites(library.path()); }));
        }
        {
            Library library(false);
            Engine engine(library, service);
            service.serveOnePage(true);
            onePagePull.add(measure(
                [&] { await(engine.pull.pullChanges(account, pageSize, u"dev-1"_s, u"Desk"_s)); }));
            service.serveOnePage(false);
            service.takePullBodies();
        }

        std::vector<std::string> pushBodies;
        {
            Library library(true);
            Engine engine(library, service);
            push.add(measure([&] {
                int sent = 0;
                for (;;) {
                    const vellora::LocalSyncPushResult batch = await(
                        engine.push.pushReadyMutations(account, u"dev-1"_s, u"Desk"_s, false));
                    if (batch.readyCount == 0)
                        break;
                    sent += batch.successCount;
                }
                if (sent != changeCount)
                    std::fprintf(stderr, "push settled %d entries\n", sent);
            }));
            pushBodies = service.takePushBodies();
        }
        pushRoundTrips.add(measure([&] { bareRoundTrips(service.url("push"), pushBodies); }));
        service.takePushBodies();
        {
            Library library(true);
            library.database.reset();
            pushWrites.add(measure([&] { barePushWrites(library.path()); }));
        }
    }
    // A bare round trip: an empty page asked for, one at a time, beside the same through a
    // server that leaves Nagle's algorithm on (as httplib does unless told).
    {
        BenchSyncService delaying(false);
        const double quick = bareRoundTripMs(service.url("pull"), 50);
        const double delayed = bareRoundTripMs(delaying.url("pull"), 50);
        std::printf("bare round trip (median of 50): %.2f ms (goal <= 5 ms: %s); with Nagle on"
                    " the server's side %.2f ms\n",
                    quick, quick <= 5.0 ? "holds" : "missed", delayed);
    }
    report("pull of 10,000 changes in 50 pages", pull, pullRoundTrips, pullWrites);
    std::printf("pull of 10,000 changes: %.1f s (goal <= 5 s: %s)\n", pull.ms / 1000.0,
                pull.ms <= 5000.0 ? "holds" : "missed");
    report("push of 10,000 entries in 100 batches", push, pushRoundTrips, pushWrites);
    const double heapRatio =
        double(pull.peakBytes) / double(std::max<std::int64_t>(1, onePagePull.peakBytes));
    std::printf("peak heap of the 50-page pull %.1f MB / a one-page pull %.1f MB (%.0f ms) ="
                " %.2fx (goal <= 2x: %s)\n",
                megabytes(pull.peakBytes), megabytes(onePagePull.peakBytes), onePagePull.ms,
                heapRatio, heapRatio <= 2.0 ? "holds" : "missed");
    return 0;
}
