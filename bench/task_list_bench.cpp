// The task list on a large library (10,000 tasks, 100,000 prompts): the list-order stream's first
// result, and its re-emission after one prompt edit, each beside the bare SQL query of the list
// run with plain sqlite3 calls on the same file in the same run. The counter "vs_bare" is the
// stream's time over the bare query's.

#include "library_generator.h"

#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/repositories/conversation_repository.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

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
        return made;
    }();
    return *instance;
}

// The list's SQL through sqlite3 alone: every row stepped and every column read, nothing mapped.
double bareQueryMs(sqlite3* handle)
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray sql = ConversationRepository::listOrderQuery().toUtf8();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr);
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

void reportAgainstBare(benchmark::State& state, double streamTotalMs, double bareTotalMs)
{
    state.counters["bare_ms"] = bareTotalMs / double(state.iterations());
    state.counters["vs_bare"] = streamTotalMs / bareTotalMs;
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
    reportAgainstBare(state, streamTotal, bareTotal);
}

void BM_TaskListReemissionAfterPromptEdit(benchmark::State& state)
{
    Library& lib = library();
    ConversationRepository repository(*lib.database, lib.ids, lib.clock);
    auto stream = repository.watchConversationListOrder();
    waitForAnswer(*stream); // the first one
    sqlite3* bare = openBare();
    vellora::sql::Connection& connection = lib.database->connection();
    double streamTotal = 0;
    double bareTotal = 0;
    // Across the runs the framework makes, so that every edit writes new values.
    static qint64 edit = 0;
    for (auto _ : state) {
        // One autosave of a prompt as the editor writes it: the text, and the task's preview and
        // activity, in one transaction.
        ++edit;
        const QStringList& prompts = lib.content.visiblePromptIds;
        const QString promptId = prompts.at(qsizetype(edit * 7919) % prompts.size());
        const QString taskId = promptId.section(u"-prompt-"_s, 0, 0);
        connection.transaction([&] {
            connection.execute(u"UPDATE dialogs SET draft_text = ?, updated_at = ? WHERE id = ?"_s,
                               {vellora::sql::updatedIn(vellora::DialogsTable::tableId)},
                               u"edited text %1"_s.arg(edit), 1'800'000'000'000 + edit, promptId);
            connection.execute(u"UPDATE conversations SET preview_text = ?, updated_at = ?,"
                               u" last_activity_at = ? WHERE id = ?"_s,
                               {vellora::sql::updatedIn(vellora::ConversationsTable::tableId)},
                               u"edited text %1"_s.arg(edit), 1'800'000'000'000 + edit,
                               1'800'000'000'000 + edit, taskId);
        });
        QElapsedTimer timer;
        timer.start();
        if (!waitForAnswer(*stream)) {
            state.SkipWithError("the list did not re-emit after the edit");
            break;
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        streamTotal += ms;
        bareTotal += bareQueryMs(bare);
    }
    sqlite3_close(bare);
    reportAgainstBare(state, streamTotal, bareTotal);
}

} // namespace

BENCHMARK(BM_TaskListFirstResult)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskListReemissionAfterPromptEdit)->UseManualTime()->Unit(benchmark::kMillisecond);
