// The sidebar's search results for a common term on the generated library (10,000 tasks,
// 100,000 prompts; the term occurs in nearly every prompt, and hits are not capped): what a
// rebuild of the results computes before any row is shown (the organiser tying every hit to
// its task, filtering, sorting and grouping, then every row's exact extent at the sidebar's
// width and the total) beside a bare pass doing the least the same screen needs: the same hits
// sorted by the same keys (pin, activity, lower-case title, task id, position), plus one bare
// QTextLayout pass over the same titles and previews at the same width in the same fonts.
// Goal: at most 1.5x. Prints the ratio and whether the goal holds.

#include "library_generator.h"
#include "run_benchmarks.h"

#include "core/utils/clock.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/search_repository.h"
#include "presentation/screens/workspace_search/search_results_content.h"
#include "presentation/screens/workspace_search/search_results_rows.h"
#include "presentation/screens/workspace_search/search_tile.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace vellora;

const QString commonTerm = u"parser"_s;
// The sidebar's width less the list's padding.
constexpr qreal rowWidth = 286 - 16;
constexpr double goalRatio = 1.5;

struct Library
{
    QTemporaryDir dir;
    SystemClock clock;
    std::unique_ptr<AppDatabase> database;
    QList<DialogSearchResult> hits;
    std::vector<ConversationSummary> summaries;
};

Library& library()
{
    static Library* instance = [] {
        auto* made = new Library;
        made->database =
            std::make_unique<AppDatabase>(made->dir.filePath(u"data.sqlite"_s), made->clock);
        made->database->waitForOpen();
        bench::generateLibrary(*made->database);
        bench::indexEveryVisiblePrompt(*made->database);
        made->hits = SearchRepository(*made->database).searchDialogs(commonTerm, {});
        made->summaries = ConversationRepository::readSummaries(made->database->connection());
        QCoreApplication::processEvents();
        qAddPostRoutine([] { delete instance; });
        return made;
    }();
    return *instance;
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// What the results list computes for one rebuild: the content, its rows and the total extent.
qreal resolveResults(const Library& data, const SearchTileMetrics& metrics)
{
    auto content = std::make_shared<const SearchResultsContent>(SearchResultsContent::resolve(
        {}, ConversationStatusFilter::all(), data.hits, {}, data.summaries));
    const SearchResultsRows rows(content);
    SearchResultsMeasures measures;
    measures.headerExtent = metrics.labelLineHeight;
    measures.dialogTile = [&](const WorkspaceSearchResultsDialogEntry& entry, qreal width) {
        const WorkspaceSearchDialogTileData tile = content->tileOf(entry);
        const SearchTileShape shape{!tile.projectName.isEmpty(), tile.summary != nullptr,
                                    tile.summary != nullptr, true, tile.pinned()};
        return metrics.extent(shape, stripSearchMarks(tile.result.preview), width);
    };
    qreal total = 0;
    for (int row = 0; row < rows.count(); ++row)
        total += rows.extentOf(row, rowWidth, measures);
    return total;
}

// The least the same screen needs: the hits sorted by the same keys, and their titles and
// previews laid out once.
qreal barePass(const Library& data, const SearchTileMetrics& metrics)
{
    QHash<QString, const ConversationSummary*> byId;
    byId.reserve(qsizetype(data.summaries.size()));
    for (const ConversationSummary& summary : data.summaries)
        byId.insert(summary.id, &summary);
    struct Key
    {
        bool pinned;
        qint64 activity;
        QString title;
        const DialogSearchResult* hit;
        int index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(data.hits.size()));
    for (int index = 0; index < data.hits.size(); ++index) {
        const DialogSearchResult& hit = data.hits[index];
        const ConversationSummary* summary = byId.value(hit.conversationId);
        if (!summary)
            continue;
        keys.push_back({summary->pinned, summary->effectiveLastActivityAt(),
                        TextNormalizer::toLowerFull(summary->derivedTitle), &hit, index});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        if (a.activity != b.activity)
            return a.activity > b.activity;
        if (a.title != b.title)
            return a.title < b.title;
        if (a.hit->conversationId != b.hit->conversationId)
            return a.hit->conversationId < b.hit->conversationId;
        return a.index < b.index;
    });
    qreal sum = 0;
    const auto layOut = [&](const QString& text, const QFont& font, int maxLines) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        for (int line = 0; line < maxLines; ++line) {
            QTextLine next = layout.createLine();
            if (!next.isValid())
                break;
            next.setLineWidth(rowWidth - 28);
            sum += next.height();
        }
        layout.endLayout();
    };
    for (const Key& key : keys) {
        layOut(key.title, metrics.titleFont, 1);
        layOut(key.hit->preview, metrics.previewFont, 2);
    }
    return sum;
}

double resultsMs = 0;
double bareMs = 0;
qsizetype hitCount = 0;

void BM_ResolveCommonTerm(benchmark::State& state)
{
    const Library& data = library();
    hitCount = data.hits.size();
    const SearchTileMetrics metrics =
        SearchTileMetrics::of(AppThemeCatalog::of(AppThemeId::lumen).theme.textTheme);
    double resultsTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const double ms =
            elapsedMs([&] { benchmark::DoNotOptimize(resolveResults(data, metrics)); });
        state.SetIterationTime(ms / 1e3);
        resultsTotal += ms;
        bareTotal += elapsedMs([&] { benchmark::DoNotOptimize(barePass(data, metrics)); });
    }
    resultsMs = resultsTotal / double(state.iterations());
    bareMs = bareTotal / double(state.iterations());
    state.counters["hits"] = double(hitCount);
    state.counters["bare_ms"] = bareMs;
    state.counters["ratio"] = resultsMs / bareMs;
}
BENCHMARK(BM_ResolveCommonTerm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv, [] {
        if (bareMs <= 0)
            return;
        const double ratio = resultsMs / bareMs;
        std::printf("common term (%lld hits): results %.1f ms, sort and QTextLayout %.1f ms, "
                    "ratio %.2fx: goal (<= %.1fx) %s\n",
                    static_cast<long long>(hitCount), resultsMs, bareMs, ratio, goalRatio,
                    ratio <= goalRatio ? "holds" : "missed");
    });
}
