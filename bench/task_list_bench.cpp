// The task list on a large library (10,000 tasks, 100,000 prompts), each beside the bare SQL run
// with plain sqlite3 calls on the same file in the same run:
// - the list-order stream's first result, beside the bare whole query (goal: at most 1.5x);
// - its re-emission after one prompt edit, a status change and a move to another project,
//   beside the bare read of the changed task's row and the bare whole query (goals: under 2 ms,
//   and at most 0.1x the whole query).
// Each prints its ratios and one line saying whether its goals hold.

#include "library_generator.h"

#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/repositories/conversation_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using vellora::AppDatabase;
using vellora::ConversationRepository;

struct Library
{
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;
    vellora::bench::GeneratedLibrary content;
    vellora::SystemClock clock;
    vellora::IdGenerator ids;
};

Library& library()
{
    static Library* instance = [] {
        auto* made = new Library;
        made->database =
            std::make_unique<AppDatabase>(made->dir.filePath(u"data.sqlite"_s), made->clock);
        made->database->waitForOpen();
        made->content = vellora::bench::generateLibrary(*made->database);
        // Closed with the application, so that its temporary folder (hundreds of megabytes)
        // goes with it.
        qAddPostRoutine([] { delete instance; });
        return made;
    }();
    return *instance;
}

// Steps every row of `sql` through sqlite3 alone, every column read, nothing mapped; returns the
// milliseconds it took.
double bareRunMs(sqlite3* handle, const QString& sql, const QString& id = {})
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray text = sql.toUtf8();
    const QByteArray idText = id.toUtf8();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr);
    if (!id.isEmpty())
        sqlite3_bind_text(statement, 1, idText.constData(), int(idText.size()), SQLITE_STATIC);
    std::int64_t sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                sum += sqlite3_column_bytes(statement, i);
            else
                sum += sqlite3_column_int64(statement, i);
        }
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
    return double(timer.nsecsElapsed()) / 1e6;
}

double bareQueryMs(sqlite3* handle)
{
    return bareRunMs(handle, ConversationRepository::listOrderQuery());
}

double bareRowMs(sqlite3* handle, const QString& taskId)
{
    static const QString byId = ConversationRepository::listOrderQuery() + u" AND c.id = ?"_s;
    return bareRunMs(handle, byId, taskId);
}

// Waits in an event loop (not a spinning one, which would take the worker's processor) until
// the stream answers; false after 10 s without an answer.
bool waitForAnswer(vellora::sql::WorkerWatchedQueryBase& stream)
{
    QEventLoop loop;
    bool answered = false;
    QObject::connect(&stream, &vellora::sql::WorkerWatchedQueryBase::resultChanged, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    return answered;
}

const char* holds(bool goal)
{
    return goal ? "holds" : "missed";
}

sqlite3* openBare()
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(library().database->path().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY,
                    nullptr);
    return handle;
}

void BM_TaskListFirstResult(benchmark::State& state)
{
    Library& lib = library();
    ConversationRepository repository(*lib.database, lib.ids, lib.clock);
    sqlite3* bare = openBare();
    double streamTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto stream = repository.watchConversationListOrder();
        waitForAnswer(*stream);
        benchmark::DoNotOptimize(stream->value()->size());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        streamTotal += ms;
        bareTotal += bareQueryMs(bare);
    }
    sqlite3_close(bare);
    const double ratio = streamTotal / bareTotal;
    state.counters["bare_ms"] = bareTotal / double(state.iterations());
    state.counters["vs_bare"] = ratio;
    std::printf("task list first result: %.2f ms, bare query %.2f ms, %.2fx; goal <= 1.5x %s\n",
                streamTotal / double(state.iterations()), bareTotal / double(state.iterations()),
                ratio, holds(ratio <= 1.5));
}

// One write of the program, made on the owner's connection to task `taskId`; `edit` counts the
// writes across every run, so that each writes new values.
using Edit = std::function<void(vellora::sql::Connection&, const ConversationRepository&,
                                const QString& taskId, const QString& promptId, qint64 edit)>;

// The time from the commit of `write` to the stream's re-emission, beside the bare read of the
// changed row and the bare whole query.
void measureReemission(benchmark::State& state, const char* what, const Edit& write)
{
    Library& lib = library();
    ConversationRepository repository(*lib.database, lib.ids, lib.clock);
    auto stream = repository.watchConversationListOrder();
    waitForAnswer(*stream); // the first one
    sqlite3* bare = openBare();
    vellora::sql::Connection& connection = lib.database->connection();
    double streamTotal = 0;
    double rowTotal = 0;
    double bareTotal = 0;
    static qint64 edit = 0;
    for (auto _ : state) {
        ++edit;
        const QStringList& prompts = lib.content.visiblePromptIds;
        const QString promptId = prompts.at(qsizetype(edit * 7919) % prompts.size());
        const QString taskId = promptId.section(u"-prompt-"_s, 0, 0);
        write(connection, repository, taskId, promptId, edit);
        QElapsedTimer timer;
        timer.start();
        if (!waitForAnswer(*stream)) {
            state.SkipWithError("the list did not re-emit after the write");
            break;
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        streamTotal += ms;
        rowTotal += bareRowMs(bare, taskId);
        bareTotal += bareQueryMs(bare);
    }
    sqlite3_close(bare);
    const double n = double(state.iterations());
    const double streamMs = streamTotal / n;
    const double vsFull = streamTotal / bareTotal;
    state.counters["row_ms"] = rowTotal / n;
    state.counters["bare_ms"] = bareTotal / n;
    state.counters["vs_row"] = streamTotal / rowTotal;
    state.counters["vs_bare"] = vsFull;
    std::printf("task list after %s: %.3f ms, bare row read %.3f ms (%.1fx), bare whole query "
                "%.2f ms (%.3fx); goal < 2 ms and <= 0.1x %s\n",
                what, streamMs, rowTotal / n, streamTotal / rowTotal, bareTotal / n, vsFull,
                holds(streamMs < 2.0 && vsFull <= 0.1));
}

void BM_TaskListReemissionAfterPromptEdit(benchmark::State& state)
{
    // One autosave as the editor writes it: the prompt's text, and its task's preview and
    // activity, in one transaction.
    measureReemission(
        state, "a prompt edit",
        [](vellora::sql::Connection& connection, const ConversationRepository&,
           const QString& taskId, const QString& promptId, qint64 edit) {
            const qint64 at = 1'800'000'000'000 + edit;
            connection.transaction([&] {
                vellora::DialogsCompanion text;
                text.draftText = u"edited text %1"_s.arg(edit);
                text.updatedAt = at;
                vellora::DialogsTable::update(connection, text, u"id = ?"_s, promptId);
                vellora::ConversationsCompanion task;
                task.previewText = u"edited text %1"_s.arg(edit);
                task.updatedAt = at;
                task.lastActivityAt = at;
                vellora::ConversationsTable::update(connection, task, u"id = ?"_s, taskId);
            });
        });
}

void BM_TaskListReemissionAfterStatusChange(benchmark::State& state)
{
    measureReemission(state, "a status change",
                      [](vellora::sql::Connection&, const ConversationRepository& tasks,
                         const QString& taskId, const QString&, qint64 edit) {
                          const qint64 at = 1'800'000'000'000 + edit;
                          tasks.writeDerivedStatus(taskId, edit % 2 ? u"DONE"_s : u"OPEN"_s, at,
                                                   edit % 2 ? std::optional<qint64>(at)
                                                            : std::nullopt);
                      });
}

void BM_TaskListReemissionAfterMove(benchmark::State& state)
{
    measureReemission(
        state, "a move to another project",
        [](vellora::sql::Connection& connection, const ConversationRepository& tasks,
           const QString& taskId, const QString&, qint64) {
            // Any other project of the library.
            const QString current =
                connection
                    .selectValue<QString>(u"SELECT project_id FROM conversations WHERE id = ?"_s,
                                          taskId)
                    .value_or(QString());
            const QString target =
                connection
                    .selectValue<QString>(u"SELECT id FROM projects WHERE id <> ? LIMIT 1"_s,
                                          current)
                    .value_or(QString());
            tasks.moveToProject(taskId, target);
        });
}

} // namespace

// Fixed iterations: each function runs once and prints its goal line once.
BENCHMARK(BM_TaskListFirstResult)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskListReemissionAfterPromptEdit)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskListReemissionAfterStatusChange)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskListReemissionAfterMove)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
