// The SQL layer's cost over plain sqlite3 calls: 100,000 rows inserted in one transaction, then
// read back. Each side uses its natural string type (QString for the layer, UTF-8 for the raw).
// The four run interleaved in random order, ten times each, and the medians of their CPU times
// are compared: run in a fixed order, whichever came first paid for the allocator's and the page
// cache's warm-up (up to 1.9x on insert with nothing changed).

#include "infrastructure/database/sql/connection.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds the 100,000 rows once, as QStrings and again as UTF-8, so neither side builds or converts
// them inside its timed region. Each insert iteration writes into a fresh temporary database, with
// setup paused. Both read benchmarks query one database that is filled on first use. main puts
// default flags ahead of the user's, and MedianReporter keeps each benchmark's median CPU time so
// the insert and read ratios can be printed after all runs finish.
constexpr int rowCount = 100'000;
// Shared by every fresh insert database and the filled read database, so both sides write and read
// the same columns.
const char* const schema = "CREATE TABLE items (id INTEGER PRIMARY KEY, title TEXT NOT NULL, "
                           "priority INTEGER NOT NULL, score REAL NOT NULL);";

struct Item
{
    qint64 id;
    QString title;
    int priority;
    double score;
};

// Ids run from 1 to 100,000, so there is no primary-key clash in an empty table. Priority cycles 1
// to 5 (i = 7 gives 3) and score is i * 0.5 (i = 3 gives 1.5).
std::vector<Item> makeItems()
{
    std::vector<Item> items;
    items.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i)
        items.push_back(
            {i + 1, u"Prompt title number %1 with some words"_s.arg(i), i % 5 + 1, i * 0.5});
    return items;
}

const std::vector<Item>& items()
{
    // Built on the first call only, then reused by every iteration of every benchmark.
    static const std::vector<Item> all = makeItems();
    return all;
}

const std::vector<std::string>& utf8Titles()
{
    // Converted in the same order as items(), so titles[i] belongs to items()[i]; BM_RawInsert
    // relies on that index pairing.
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> result;
        for (const Item& item : items())
            result.push_back(item.title.toStdString());
        return result;
    }();
    return titles;
}

// SQLITE_DONE and SQLITE_ROW are normal outcomes of a step, so they count as success; any other
// code throws with the connection's message.
void check(int resultCode, sqlite3* db)
{
    if (resultCode != SQLITE_OK && resultCode != SQLITE_DONE && resultCode != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_LayerInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Called while timing is paused, so the first iteration does not pay for building the
        // rows.
        items();
        // The directory and its file are removed at the end of each iteration, so every iteration
        // inserts into an empty table.
        QTemporaryDir dir;
        vellora::sql::Connection db(dir.filePath(u"bench.sqlite"_s));
        db.executeScript(QString::fromLatin1(schema));
        state.ResumeTiming();

        // The timed work is preparing the statement, binding and running every row, and
        // committing, all inside one transaction.
        db.transaction([&] {
            vellora::sql::Statement insert =
                db.prepare(u"INSERT INTO items (id, title, priority, score) VALUES (?, ?, ?, ?)"_s);
            for (const Item& item : items()) {
                insert.bindAll(item.id, item.title, item.priority, item.score);
                insert.run();
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_RawInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Warms the UTF-8 titles the same way, outside the timed region.
        utf8Titles();
        QTemporaryDir dir;
        sqlite3* db = nullptr;
        check(sqlite3_open(dir.filePath(u"bench.sqlite"_s).toUtf8().constData(), &db), db);
        check(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), db);
        state.ResumeTiming();

        // Takes the write lock when the transaction starts rather than at the first insert.
        check(sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* insert = nullptr;
        check(sqlite3_prepare_v2(
                  db, "INSERT INTO items (id, title, priority, score) VALUES (?, ?, ?, ?)", -1,
                  &insert, nullptr),
              db);
        const auto& titles = utf8Titles();
        for (std::size_t i = 0; i < items().size(); ++i) {
            const Item& item = items()[i];
            sqlite3_bind_int64(insert, 1, item.id);
            // With SQLITE_TRANSIENT, SQLite copies the bytes before the call returns.
            sqlite3_bind_text(insert, 2, titles[i].data(), static_cast<int>(titles[i].size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, item.priority);
            sqlite3_bind_double(insert, 4, item.score);
            check(sqlite3_step(insert), db);
            // Reset lets the statement be stepped again; the old bindings stay but are overwritten
            // by the next row.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);

        // Closing the connection is kept out of the timed region.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// Both readers read from the same file, filled once.
const QString& filledDatabase()
{
    // Static, so the directory and its file last until the program exits and serve every read
    // iteration.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(u"filled.sqlite"_s);
        vellora::sql::Connection db(file);
        db.executeScript(QString::fromLatin1(schema));
        // Filled only on the first call: one execute per row, all in one transaction.
        db.transaction([&] {
            for (const Item& item : items())
                db.execute(u"INSERT INTO items (id, title, priority, score) VALUES (?, ?, ?, ?)"_s,
                           {}, item.id, item.title, item.priority, item.score);
        });
        return file;
    }();
    return path;
}

void BM_LayerRead(benchmark::State& state)
{
    // Opened once, outside the loop, so only the query and the building of rows are timed.
    vellora::sql::Connection db(filledDatabase());
    for (auto _ : state) {
        const std::vector<Item> rows =
            db.select(u"SELECT id, title, priority, score FROM items ORDER BY id"_s,
                      [](const vellora::sql::Statement& row) {
                          // Columns are read by position, in the order the SELECT lists them.
                          return Item{row.int64(0), row.text(1), row.get<int>(2), row.real(3)};
                      });
        // Keeps the compiler from discarding the result vector.
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_RawRead(benchmark::State& state)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(filledDatabase().toUtf8().constData(), &db), db);
    for (auto _ : state) {
        struct RawItem
        {
            qint64 id;
            std::string title;
            int priority;
            double score;
        };
        std::vector<RawItem> rows;
        sqlite3_stmt* select = nullptr;
        // Prepared inside the loop, so the raw side pays for preparing the statement on every
        // iteration.
        check(sqlite3_prepare_v2(db, "SELECT id, title, priority, score FROM items ORDER BY id", -1,
                                 &select, nullptr),
              db);
        while (sqlite3_step(select) == SQLITE_ROW) {
            // The text is fetched before its byte count, so the count describes that same UTF-8
            // text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
            rows.push_back(
                {sqlite3_column_int64(select, 0),
                 std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 1))),
                 sqlite3_column_int(select, 2), sqlite3_column_double(select, 3)});
        }
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * rowCount);
}

} // namespace

BENCHMARK(BM_LayerInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

namespace {

// Keeps the median CPU time of each benchmark while the console shows the usual table.
class MedianReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregate-only reporting delivers mean, median and stddev runs; only the median is
            // kept, keyed by function name.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        // Passing the runs on keeps the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char* name, const std::string& layer, const std::string& raw) const
    {
        const auto layerTime = m_medians.find(layer);
        const auto rawTime = m_medians.find(raw);
        // If either median is missing, for example because a filter skipped that benchmark,
        // nothing is printed.
        if (layerTime == m_medians.end() || rawTime == m_medians.end())
            return;
        // For example, a layer median of 120 ms over a raw median of 100 ms gives 1.20x, which
        // holds.
        const double ratio = layerTime->second / rawTime->second;
        std::printf("%s: layer %.1f ms / raw sqlite3 %.1f ms = %.2fx (goal <= 1.2x: %s)\n", name,
                    layerTime->second, rawTime->second, ratio, ratio <= 1.2 ? "holds" : "missed");
    }

private:
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv)
{
    // Defaults first, so that flags given on the command line override them.
    std::vector<char*> arguments{argv[0]};
    // The array owns the strings, so the pointers taken from them stay valid while Initialize
    // reads the argument list.
    std::string defaults[] = {"--benchmark_enable_random_interleaving=true",
                              "--benchmark_repetitions=10",
                              "--benchmark_report_aggregates_only=true"};
    for (std::string& flag : defaults)
        arguments.push_back(flag.data());
    // The user's flags follow the defaults; argv[0] stays first as the program name.
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = int(arguments.size());
    // Initialize removes the flags it recognizes and lowers count; anything left over is reported
    // as unrecognized.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Printed after Shutdown, once the reporter has collected every median.
    reporter.printRatio("insert", "BM_LayerInsert", "BM_RawInsert");
    reporter.printRatio("read", "BM_LayerRead", "BM_RawRead");
    return 0;
}
