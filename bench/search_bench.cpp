// Full-text search on a large library (10,000 tasks, 100,000 prompts of realistic length):
// searchDialogs for a common and for a rare term, each beside the bare FTS5 query
// (MATCH ... ORDER BY bm25, every row stepped) run with plain sqlite3 calls on the same file in
// the same run. The counter "vs_bare" is searchDialogs' time over the bare query's;
// "vs_ranked_sql" is its time over its own ranked statement run through sqlite3 alone (the
// excerpts FTS5 makes for every hit are most of the difference to the bare query).
// The ratio is taken over the interleaved runs of one process, so a loaded machine slows both.

#include "library_generator.h"

#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/full_text_tables.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/visibility_rule.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
};

Library& library()
{
    static Library* instance = [] {
        auto* made = new Library;
        made->database =
            std::make_unique<AppDatabase>(made->dir.filePath(u"data.sqlite"_s), made->clock);
        made->database->waitForOpen();
        const vellora::bench::GeneratedLibrary content =
            vellora::bench::generateLibrary(*made->database);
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
            // The rows syncDialogIndex writes, for every visible prompt in one statement (a
            // refresh per prompt deletes by an unindexed column, a scan of the whole index).
            connection.execute(
                u"INSERT INTO dialog_fts (dialog_id, conversation_id, body, tags,"
                u" conversation_title, project_name) SELECT d.id, d.conversation_id,"
                u" trim(d.draft_text), '', COALESCE(c.title, ''), p.name FROM dialogs d"
                u" JOIN conversations c ON c.id = d.conversation_id"
                u" JOIN projects p ON p.id = c.project_id WHERE "_s +
                    vellora::visibility::visibleDialog(),
                {vellora::sql::insertedInto(vellora::DialogFtsTable::tableId)});
        });
        return made;
    }();
    return *instance;
}

sqlite3* openBare()
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(library().database->path().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY,
                    nullptr);
    return handle;
}

// The bare query through sqlite3 alone: the same MATCH text, ranked by bm25, every row stepped
// and its id read.
const char bareSql[] =
    "SELECT dialog_id FROM dialog_fts WHERE dialog_fts MATCH ? ORDER BY bm25(dialog_fts)";
// The statement of searchDialogs' ranked pass (joins, visibility, excerpt), through sqlite3
// alone: what the engine itself spends, excerpts included, with none of the program's work.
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

double bareQueryMs(sqlite3* handle, const char* sql, const QString& term, qint64* rows)
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray match = SearchRepository::ftsQuery(term, false).toUtf8();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, match.constData(), int(match.size()), SQLITE_STATIC);
    qint64 count = 0;
    std::int64_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            bytes += sqlite3_column_bytes(statement, i);
        ++count;
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(bytes);
    *rows = count;
    return double(timer.nsecsElapsed()) / 1e6;
}

void searchAgainstBare(benchmark::State& state, const QString& term)
{
    Library& lib = library();
    // As the search worker runs it: the visible tasks are kept between searches while the
    // library is unchanged (the first search reads them; see the counter "first_ms").
    vellora::SearchTaskCache cache(*lib.database);
    const SearchRepository repository(lib.database->connection(), {}, &cache);
    // Letter case ignored, word prefixes allowed: the search as the field starts out.
    const vellora::TextMatchOptions plainWords;
    QElapsedTimer first;
    first.start();
    benchmark::DoNotOptimize(repository.searchDialogs(term, plainWords).size());
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    sqlite3* bare = openBare();
    double searchTotal = 0;
    double bareTotal = 0;
    double rankedPassTotal = 0;
    qint64 rankedRows = 0;
    qsizetype hits = 0;
    qint64 bareRows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        hits = repository.searchDialogs(term, plainWords).size();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        searchTotal += ms;
        bareTotal += bareQueryMs(bare, bareSql, term, &bareRows);
        rankedPassTotal += bareQueryMs(bare, rankedPassSql, term, &rankedRows);
    }
    sqlite3_close(bare);
    state.counters["hits"] = double(hits);
    state.counters["bare_rows"] = double(bareRows);
    state.counters["bare_ms"] = bareTotal / double(state.iterations());
    state.counters["vs_bare"] = searchTotal / bareTotal;
    state.counters["ranked_sql_ms"] = rankedPassTotal / double(state.iterations());
    state.counters["vs_ranked_sql"] = searchTotal / rankedPassTotal;
}

void BM_SearchDialogsCommonTerm(benchmark::State& state)
{
    searchAgainstBare(state, commonTerm);
}

void BM_SearchDialogsRareTerm(benchmark::State& state)
{
    searchAgainstBare(state, rareTerm);
}

} // namespace

BENCHMARK(BM_SearchDialogsCommonTerm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchDialogsRareTerm)->UseManualTime()->Unit(benchmark::kMillisecond);
