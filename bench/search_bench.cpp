// Full-text search on a large library (10,000 tasks, 100,000 prompts of realistic length), as the
// search worker runs it (its own connection, the tasks kept between searches), for a common and
// for a rare term: warm, right after a prompt edit (what the composer saves every 400 ms) and
// right after a task write (a status change). Beside each runs the baseline: the same ranked
// statement (the same MATCH text, bm25 weights, snippet() call, joins and visibility filter),
// prepared once and stepped through sqlite3 alone on a connection of its own, every column read;
// after the same kind of write when the search ran after one. The ratio is taken over
// interleaved runs in one process, so a loaded machine slows both; each benchmark prints it with
// its goal on one line.

#include "library_generator.h"

#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/repositories/search_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using vellora::AppDatabase;
using vellora::SearchRepository;

// A word the generator never writes, added to a few prompts.
const QString rareTerm = u"quasar"_s;
constexpr int rarePromptCount = 25;
// One of the generator's words: it occurs in nearly every prompt.
const QString commonTerm = u"parser"_s;

struct Library
{
    QTemporaryDir dir;
    vellora::SystemClock clock;
    std::unique_ptr<AppDatabase> database;
    vellora::bench::GeneratedLibrary content;
};

Library& library()
{
    static Library* instance = [] {
        auto* made = new Library;
        made->database =
            std::make_unique<AppDatabase>(made->dir.filePath(u"data.sqlite"_s), made->clock);
        made->database->waitForOpen();
        made->content = vellora::bench::generateLibrary(*made->database);
        const vellora::bench::GeneratedLibrary& content = made->content;
        vellora::sql::Connection& connection = made->database->connection();
        connection.transaction([&] {
            for (int i = 0; i < rarePromptCount; ++i) {
                connection.execute(
                    u"UPDATE dialogs SET draft_text = draft_text || ? WHERE id = ?"_s,
                    {vellora::sql::updatedIn(vellora::DialogsTable::tableId)},
                    QString(u" "_s + rareTerm),
                    content.visiblePromptIds.at(qsizetype(i) * 3001 %
                                                content.visiblePromptIds.size()));
            }
            vellora::bench::indexEveryVisiblePrompt(*made->database);
        });
        QCoreApplication::processEvents();
        // Closed with the application, so that its temporary folder (hundreds of megabytes)
        // goes with it.
        qAddPostRoutine([] { delete instance; });
        return made;
    }();
    return *instance;
}

// The statement of searchDialogs' ranked pass (letter case ignored, no filters).
const char rankedPassSql[] =
    "SELECT f.dialog_id, f.conversation_id, COALESCE(NULLIF(c.title, ''), 'Untitled task'),"
    " COALESCE(c.status, 'OPEN'), p.name,"
    " snippet(dialog_fts, 2, '<mark>', '</mark>', ' \xE2\x80\xA6 ', 18),"
    " bm25(dialog_fts, 4.0, 1.5, 1.0, 0.6) AS rank FROM dialog_fts f"
    " JOIN dialogs d ON d.id = f.dialog_id JOIN conversations c ON c.id = f.conversation_id"
    " JOIN projects p ON p.id = c.project_id WHERE dialog_fts MATCH ? AND c.archived_at IS NULL"
    " AND NOT EXISTS (SELECT 1 FROM entity_sync_meta cm WHERE cm.entity_type = 'conversation'"
    " AND cm.entity_id = c.id AND cm.pending_delete = 1)"
    " AND NOT EXISTS (SELECT 1 FROM entity_sync_meta pm WHERE pm.entity_type = 'project'"
    " AND pm.entity_id = c.project_id AND pm.pending_delete = 1)"
    " AND NOT EXISTS (SELECT 1 FROM entity_sync_meta dm WHERE dm.entity_type = 'dialog'"
    " AND dm.entity_id = d.id AND dm.pending_delete = 1) ORDER BY rank";

// The ranked statement through sqlite3 alone, prepared once and run again with its MATCH text
// bound anew each time, as a program that keeps its statement would.
class Baseline
{
public:
    Baseline()
    {
        sqlite3_open_v2(library().database->path().toUtf8().constData(), &m_handle,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(m_handle, rankedPassSql, -1, &m_statement, nullptr);
    }
    ~Baseline()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_handle);
    }
    Baseline(const Baseline&) = delete;
    Baseline& operator=(const Baseline&) = delete;

    // Returns the rows read.
    qint64 run(const QString& term)
    {
        const QByteArray match = SearchRepository::ftsQuery(term, false).toUtf8();
        sqlite3_reset(m_statement);
        sqlite3_bind_text(m_statement, 1, match.constData(), int(match.size()), SQLITE_STATIC);
        qint64 rows = 0;
        std::int64_t bytes = 0;
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(m_statement); ++i) {
                benchmark::DoNotOptimize(sqlite3_column_text(m_statement, i));
                bytes += sqlite3_column_bytes(m_statement, i);
            }
            ++rows;
        }
        benchmark::DoNotOptimize(bytes);
        return rows;
    }

private:
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// What happens in the library just before each timed search.
enum class Before
{
    nothing,
    promptEdit, // a prompt's text saved, and its index row refreshed
    taskWrite,  // a task's status changed
};

// One write of the kind, on the program's own connection, its notice delivered.
void write(Before before, int round)
{
    if (before == Before::nothing)
        return;
    Library& lib = library();
    vellora::sql::Connection& connection = lib.database->connection();
    if (before == Before::promptEdit) {
        // A prompt without the rare term, so that every round finds the same hits.
        const QString dialogId = lib.content.visiblePromptIds.at(1);
        connection.transaction([&] {
            connection.execute(u"UPDATE dialogs SET draft_text = rtrim(draft_text, ' .') || ?,"
                               u" updated_at = ? WHERE id = ?"_s,
                               {vellora::sql::updatedIn(vellora::DialogsTable::tableId)},
                               round % 2 == 0 ? u"."_s : u" ."_s, qint64(round), dialogId);
            SearchRepository(*lib.database).syncDialogIndex(dialogId);
        });
    } else {
        // Named, as the program's task writes name their rows.
        const QString taskId = lib.content.taskIds.at(1);
        connection.execute(u"UPDATE conversations SET status = ? WHERE id = ?"_s,
                           {vellora::sql::updatedIn(vellora::ConversationsTable::tableId,
                                                    vellora::sql::RowKeys{taskId})},
                           round % 2 == 0 ? u"DONE"_s : u"OPEN"_s, taskId);
    }
    QCoreApplication::processEvents();
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void searchBesideBaseline(benchmark::State& state, const char* name, const QString& term,
                          Before before, double goal)
{
    Library& lib = library();
    // As the search worker runs it: a connection of its own, the tasks kept between searches.
    const std::unique_ptr<vellora::sql::Connection> worker = lib.database->openWorkerConnection();
    vellora::SearchTaskCache cache(*lib.database);
    const SearchRepository repository(*worker, {}, &cache);
    // Letter case ignored, word prefixes allowed: the search as the field starts out.
    const vellora::TextMatchOptions plainWords;
    Baseline baseline;
    // Both warm: the first search reads the tasks, the first run fills the page cache.
    state.counters["first_ms"] =
        elapsedMs([&] { benchmark::DoNotOptimize(repository.searchDialogs(term, plainWords)); });
    baseline.run(term);

    double searchTotal = 0;
    double baselineTotal = 0;
    qsizetype hits = 0;
    qint64 baselineRows = 0;
    int round = 0;
    for (auto _ : state) {
        write(before, ++round);
        const double ms =
            elapsedMs([&] { hits = repository.searchDialogs(term, plainWords).size(); });
        state.SetIterationTime(ms / 1e3);
        searchTotal += ms;
        write(before, ++round);
        baselineTotal += elapsedMs([&] { baselineRows = baseline.run(term); });
    }
    const double iterations = double(state.iterations());
    const double ratio = searchTotal / baselineTotal;
    state.counters["hits"] = double(hits);
    state.counters["baseline_rows"] = double(baselineRows);
    state.counters["search_ms"] = searchTotal / iterations;
    state.counters["baseline_ms"] = baselineTotal / iterations;
    state.counters["vs_baseline"] = ratio;
    std::printf("search_bench %s: %.2fx the same statement through sqlite3 (%.3f ms vs %.3f ms,"
                " goal <= %.1fx): %s\n",
                name, ratio, searchTotal / iterations, baselineTotal / iterations, goal,
                ratio <= goal ? "holds" : "missed");
    std::fflush(stdout);
}

constexpr double warmGoal = 1.3;
constexpr double afterWriteGoal = 1.5;

void BM_CommonTermWarm(benchmark::State& state)
{
    searchBesideBaseline(state, "common term, warm", commonTerm, Before::nothing, warmGoal);
}
void BM_CommonTermAfterPromptEdit(benchmark::State& state)
{
    searchBesideBaseline(state, "common term, after a prompt edit", commonTerm, Before::promptEdit,
                         afterWriteGoal);
}
void BM_CommonTermAfterTaskWrite(benchmark::State& state)
{
    searchBesideBaseline(state, "common term, after a task write", commonTerm, Before::taskWrite,
                         afterWriteGoal);
}
void BM_RareTermWarm(benchmark::State& state)
{
    searchBesideBaseline(state, "rare term, warm", rareTerm, Before::nothing, warmGoal);
}
void BM_RareTermAfterPromptEdit(benchmark::State& state)
{
    searchBesideBaseline(state, "rare term, after a prompt edit", rareTerm, Before::promptEdit,
                         afterWriteGoal);
}
void BM_RareTermAfterTaskWrite(benchmark::State& state)
{
    searchBesideBaseline(state, "rare term, after a task write", rareTerm, Before::taskWrite,
                         afterWriteGoal);
}

// Fixed iteration counts: each benchmark runs once, so its line is printed once.
constexpr int commonIterations = 5;
constexpr int rareIterations = 200;

} // namespace

BENCHMARK(BM_CommonTermWarm)
    ->UseManualTime()
    ->Iterations(commonIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonTermAfterPromptEdit)
    ->UseManualTime()
    ->Iterations(commonIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonTermAfterTaskWrite)
    ->UseManualTime()
    ->Iterations(commonIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareTermWarm)
    ->UseManualTime()
    ->Iterations(rareIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareTermAfterPromptEdit)
    ->UseManualTime()
    ->Iterations(rareIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareTermAfterTaskWrite)
    ->UseManualTime()
    ->Iterations(rareIterations)
    ->Unit(benchmark::kMillisecond);
