// The sidebar's task list over 10,000 generated tasks, each beside a bare pass in the same run:
// - a full rebuild (status filter, order, grouping, every row's extent and the total) with the
//   title heights already measured, beside ConversationListOrdering::order of the same records
//   (goal: at most 2x);
// - the same rebuild with every title measured anew, beside one bare QTextLayout pass over the
//   same titles at the same width in the same font (goal: at most 1.5x).
// Prints both ratios and whether each goal holds.

#include "generated_task_list.h"
#include "run_benchmarks.h"

#include "core/utils/clock.h"
#include "presentation/conversations/conversation_list_ordering.h"
#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/sidebar_body.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace vellora;

constexpr int taskCount = 10'000;
// The sidebar's width less the list's padding.
constexpr qreal rowWidth = 286 - 16;
constexpr double goalWarmRatio = 2.0;
constexpr double goalColdRatio = 1.5;

struct Figures
{
    double listMs = 0;
    double bareMs = 0;
};
Figures warmFigures;
Figures coldFigures;

std::vector<ConversationListOrderRecord> generatedRecords(const QString& titlePrefix = {})
{
    return demo::generatedTaskListRecords(taskCount, titlePrefix);
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// What one build of the sidebar computes before any row is shown: the body and every extent.
qreal rebuild(const std::vector<ConversationListOrderRecord>& records, const Clock& clock,
              const std::shared_ptr<SidebarTileExtentCache>& cache)
{
    SidebarBodyInputs inputs;
    inputs.records = &records;
    inputs.grouping = {.isStatusGroupingEnabled = true};
    SidebarBody body = computeSidebarBody(inputs);
    auto binding = std::make_shared<SidebarConversationListBinding>();
    binding->metrics = ConversationTileLayoutMetrics::fromTheme(
        AppThemeCatalog::of(AppThemeId::lumen).theme, true, &clock);
    binding->showProjectBadge = true;
    ConversationListExtentResolver resolver(
        std::move(body.entries), std::move(body.recordsById),
        SidebarConversationListView::tileExtent(binding, cache));
    resolver.offsetOfChild(resolver.childCount(), rowWidth);
    return resolver.estimatedMaxScrollExtent().value_or(0);
}

void BM_WarmRebuild(benchmark::State& state)
{
    const SystemClock clock;
    const std::vector<ConversationListOrderRecord> records = generatedRecords();
    const auto cache = std::make_shared<SidebarTileExtentCache>();
    benchmark::DoNotOptimize(rebuild(records, clock, cache));
    double listTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const double listMs =
            elapsedMs([&] { benchmark::DoNotOptimize(rebuild(records, clock, cache)); });
        state.SetIterationTime(listMs / 1e3);
        listTotal += listMs;
        bareTotal += elapsedMs([&] {
            benchmark::DoNotOptimize(
                ConversationListOrdering::order(records, ConversationListOrderingMode::classic));
        });
    }
    warmFigures = {listTotal / double(state.iterations()), bareTotal / double(state.iterations())};
    state.counters["order_ms"] = warmFigures.bareMs;
    state.counters["vs_order"] = warmFigures.listMs / warmFigures.bareMs;
}
BENCHMARK(BM_WarmRebuild)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ColdRebuild(benchmark::State& state)
{
    const SystemClock clock;
    const AppTextStyle titleStyle = ConversationTileLayoutMetrics::fromTheme(
                                        AppThemeCatalog::of(AppThemeId::lumen).theme, true, &clock)
                                        .titleStyleFor(false);
    const QFont font = appTextFont(QApplication::font(), titleStyle);
    double listTotal = 0;
    double bareTotal = 0;
    int run = 0;
    for (auto _ : state) {
        // Titles never measured before: every one is laid out.
        state.PauseTiming();
        const std::vector<ConversationListOrderRecord> records =
            generatedRecords(u"%1 "_s.arg(run++));
        state.ResumeTiming();
        const auto cache = std::make_shared<SidebarTileExtentCache>();
        const double listMs =
            elapsedMs([&] { benchmark::DoNotOptimize(rebuild(records, clock, cache)); });
        state.SetIterationTime(listMs / 1e3);
        listTotal += listMs;
        bareTotal += elapsedMs([&] {
            qreal sum = 0;
            for (const ConversationListOrderRecord& record : records) {
                QTextLayout layout(record.derivedTitle, font);
                layout.beginLayout();
                QTextLine line = layout.createLine();
                line.setLineWidth(rowWidth);
                layout.endLayout();
                sum += line.height();
            }
            benchmark::DoNotOptimize(sum);
        });
    }
    coldFigures = {listTotal / double(state.iterations()), bareTotal / double(state.iterations())};
    state.counters["textlayout_ms"] = coldFigures.bareMs;
    state.counters["vs_textlayout"] = coldFigures.listMs / coldFigures.bareMs;
}
BENCHMARK(BM_ColdRebuild)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void printGoal(const char* what, const char* bare, const Figures& figures, double goal)
{
    if (figures.bareMs <= 0)
        return;
    const double ratio = figures.listMs / figures.bareMs;
    std::printf("%s: list %.2f ms, %s %.2f ms, ratio %.2fx: goal (<= %.1fx) %s\n", what,
                figures.listMs, bare, figures.bareMs, ratio, goal,
                ratio <= goal ? "holds" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    return vellora::bench::runBenchmarks<QApplication>(argc, argv, [] {
        printGoal("warm rebuild", "order", warmFigures, goalWarmRatio);
        printGoal("cold rebuild", "QTextLayout", coldFigures, goalColdRatio);
    });
}
