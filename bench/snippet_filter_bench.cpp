// One keystroke in the snippet library's filter over 5,000 generated snippets, beside a bare
// QListView doing the same work in the same run:
// - the library: the filter field's text changes, the sheet keeps the snippets that pass, the
//   exact-extent list takes the new rows (heights of known previews come from its cache) and its
//   viewport is rendered into an image;
// - the bare view: a loop keeps the same strings (the comparable titles and contents, made once)
//   that contain the query, hands the titles to a QStringListModel shown by a QListView, and
//   renders its viewport the same way.
// The keystrokes alternate between a word and its first letters, so every step changes the rows.
// Goal: under 16 ms and at most twice the bare view.
#include "generated_text.h"
#include "run_benchmarks.h"

#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "presentation/screens/workspace_pane/snippet_library_sheet.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using namespace vellora;

constexpr int snippetCount = 5'000;
constexpr double goalFrameMs = 16.0;
constexpr double goalRatio = 2.0;
// Typed in turn: each keystroke changes which snippets pass.
const QString queries[] = {u"par"_s, u"parser"_s, u"re"_s, u"retry"_s};

struct Library
{
    Library()
    {
        database = std::make_unique<AppDatabase>(dir.filePath(u"data.sqlite"_s), clock);
        database->waitForOpen();
        const QStringList texts = demo::generateTexts(snippetCount * 2, 20, 400, 20'261'215);
        sql::Connection& connection = database->connection();
        connection.transaction([&] {
            for (int i = 0; i < snippetCount; ++i) {
                const QString title = texts.at(2 * i).left(40);
                SnippetsTable::insert(connection,
                                      SnippetsCompanion::insert(u"snippet-%1"_s.arg(i), title,
                                                                texts.at(2 * i + 1), i, i));
                titles.append(TextNormalizer::normalizeComparableText(title));
                contents.append(TextNormalizer::normalizeComparableText(texts.at(2 * i + 1)));
            }
        });
        search = std::make_unique<SearchRepository>(*database);
        snippets = std::make_unique<SnippetRepository>(*database, ids, clock, *search);
    }

    QTemporaryDir dir;
    SystemClock clock;
    IdGenerator ids;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<SearchRepository> search;
    std::unique_ptr<SnippetRepository> snippets;
    // What the bare loop compares: the comparable forms, made once as the sheet makes them.
    QStringList titles;
    QStringList contents;
};

struct Figures
{
    double sheetMs = 0;
    double bareMs = 0;
};
Figures keystrokeFigures;

double renderedMs(const std::function<void()>& step, QWidget& viewport, QImage& image)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::sendPostedEvents();
    viewport.render(&image);
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_FilterKeystroke(benchmark::State& state)
{
    Library library;
    QWidget window;
    window.resize(900, 900);
    window.show();
    auto* sheet = new SnippetLibrarySheet(window,
                                          {.snippets = *library.snippets,
                                           .insertSnippet = {},
                                           .clock = library.clock,
                                           .openEditor = {},
                                           .showErrorToast = {}},
                                          AppThemeCatalog::of(AppThemeId::lumen).theme);
    while (sheet->shownSnippetIds().size() < snippetCount)
        QCoreApplication::processEvents();

    QStringListModel model;
    QListView bare;
    bare.setModel(&model);
    bare.setUniformItemSizes(true);
    bare.resize(sheet->list()->size());
    bare.show();

    QWidget& sheetViewport = *sheet->list()->viewport();
    QImage sheetImage(sheetViewport.size(), QImage::Format_ARGB32_Premultiplied);
    QImage bareImage(bare.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    double sheetTotal = 0;
    double bareTotal = 0;
    size_t step = 0;
    for (auto _ : state) {
        const QString& typed = queries[step++ % std::size(queries)];
        const double sheetMs =
            renderedMs([&] { sheet->filterField()->setText(typed); }, sheetViewport, sheetImage);
        state.SetIterationTime(sheetMs / 1e3);
        sheetTotal += sheetMs;
        bareTotal += renderedMs(
            [&] {
                const QString query = TextNormalizer::normalizeComparableText(typed);
                QStringList kept;
                for (qsizetype i = 0; i < library.titles.size(); ++i) {
                    if (library.titles.at(i).contains(query) ||
                        library.contents.at(i).contains(query))
                        kept.append(library.titles.at(i));
                }
                model.setStringList(kept);
            },
            *bare.viewport(), bareImage);
    }
    const double iterations = double(state.iterations());
    keystrokeFigures = {sheetTotal / iterations, bareTotal / iterations};
    state.counters["qlistview_ms"] = keystrokeFigures.bareMs;
    state.counters["vs_qlistview"] = keystrokeFigures.sheetMs / keystrokeFigures.bareMs;
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_FilterKeystroke)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

void printGoal()
{
    const Figures& figures = keystrokeFigures;
    if (figures.bareMs <= 0)
        return;
    const double ratio = figures.sheetMs / figures.bareMs;
    const bool holds = ratio <= goalRatio && figures.sheetMs < goalFrameMs;
    std::printf("filter keystroke: library %.3f ms, QListView %.3f ms, ratio %.2fx: goal (< %.0f "
                "ms and <= %.0fx) %s\n",
                figures.sheetMs, figures.bareMs, ratio, goalFrameMs, goalRatio,
                holds ? "holds" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    return vellora::bench::runBenchmarks<QApplication>(argc, argv, printGoal);
}
