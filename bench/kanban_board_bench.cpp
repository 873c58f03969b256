// The kanban board over 10,000 generated tasks, offscreen at 1440 x 900, beside five QListViews
// (one per status) over QSortFilterProxyModels of the same tasks in the same run:
// - the first frame: the board built, fed the tasks and rendered into an image, beside the five
//   lists built, filtered by status and rendered; the bare lists' delegate gives each row the
//   height of its title measured on one or two lines, as the board's cards are.
// - a query change: "a", then "ab" set through the board's stored layout, each followed by a
//   rendered frame, beside the proxies refiltering by status and the same five texts and the
//   lists rendered. Goal: at most twice the lists.
// - a status filter change: all statuses, OPEN alone, all again, set through the board's stored
//   layout, each followed by a rendered frame, beside the proxies refiltering by the same
//   statuses and the lists rendered. Goal: at most twice the lists.
// - a grouping change: columns by priority, then by status again, each to a rendered frame,
//   beside the proxies refiltering from one dimension to the other and the lists rendered.
// Between steps, untimed, the event loop runs until every column has measured all its cards (a
// column measures the cards on screen for the frame and the rest in chunks); the longest turn
// of the loop meanwhile is reported as `chunk_max_ms`.
#include "generated_task_list.h"
#include "run_benchmarks.h"

#include "core/conversation_priority.h"
#include "core/utils/clock.h"
#include "core/utils/text_normalizer.h"
#include "presentation/kanban/conversation_kanban_board.h"
#include "presentation/kanban/conversation_kanban_column.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <functional>

namespace {

using namespace vellora;

constexpr int taskCount = 10'000;
constexpr QSize screenSize(1440, 900);
constexpr double goalRatio = 2.0;

std::shared_ptr<const std::vector<ConversationSummary>> generatedSummaries()
{
    static const auto summaries = [] {
        auto list = std::make_shared<std::vector<ConversationSummary>>();
        for (const ConversationListOrderRecord& record : demo::generatedTaskListRecords(taskCount))
            list->push_back(conversationSummaryOf(record, record.projectId));
        return list;
    }();
    return summaries;
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures
{
    double boardMs = 0;
    double bareMs = 0;
};
Figures firstFrameFigures;
Figures queryFigures;
Figures statusFilterFigures;
Figures groupingFigures;

// --- the board -----------------------------------------------------------------------------------

struct BoardScreen
{
    BoardScreen()
        : board(clock, controller,
                ConversationKanbanBoard::Callbacks{
                    .onClose = [] {},
                    .onConversationSelected = [](const ConversationSummary&) {},
                    .onViewStateChanged =
                        [this](const ConversationKanbanViewState& state) { viewState = state; },
                    .onConversationContextMenu = [](QWidget&, const ConversationSummary&,
                                                    const QPoint&) {},
                },
                AppThemeCatalog::of(AppThemeId::lumen).theme, StatusColorPalette::defaults())
        , image(screenSize, QImage::Format_ARGB32_Premultiplied)
    {
        board.resize(screenSize);
    }

    void feed()
    {
        board.setInputs({.conversations = tasks,
                         .searchTexts = texts,
                         .selectedProjectId = std::nullopt,
                         .viewState = viewState});
    }

    void render()
    {
        board.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }

    bool measuredThrough() const
    {
        for (const ConversationKanbanColumn* column :
             board.findChildren<ConversationKanbanColumn*>()) {
            const ExactExtentListView& list = column->list();
            if (list.isVisible() && list.source() &&
                list.measuredChildCount() < list.source()->childCount())
                return false;
        }
        return true;
    }

    // Runs the event loop until the columns have measured every card; the longest turn in ms.
    double settle()
    {
        double longest = 0;
        do
            longest = std::max(longest, elapsedMs([] { QCoreApplication::processEvents(); }));
        while (!measuredThrough());
        return longest;
    }

    SystemClock clock;
    ConversationKanbanBoardController controller;
    ConversationKanbanViewState viewState;
    std::shared_ptr<const std::vector<ConversationSummary>> tasks = generatedSummaries();
    // Made once per delivered list, as the workspace screen does.
    std::shared_ptr<const ConversationKanbanSearchTexts> texts =
        std::make_shared<ConversationKanbanSearchTexts>(*tasks);
    ConversationKanbanBoard board;
    QImage image;
};

// --- five bare lists -------------------------------------------------------------------------

class TaskModel final : public QAbstractListModel
{
public:
    explicit TaskModel(const std::vector<ConversationSummary>& tasks)
        : m_tasks(tasks)
    {}
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_tasks.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_tasks[size_t(index.row())].derivedTitle)
                                       : QVariant();
    }
    const ConversationSummary& task(int row) const { return m_tasks[size_t(row)]; }

private:
    const std::vector<ConversationSummary>& m_tasks;
};

// The tasks of one status (or, grouped by priority, of one priority) whose five texts hold the
// query, compared in lower case.
class StatusProxy final : public QSortFilterProxyModel
{
public:
    StatusProxy(const TaskModel& model, QString status, int priority)
        : m_model(model)
        , m_status(std::move(status))
        , m_priority(priority)
    {}
    void setQuery(const QString& query)
    {
        m_query = TextNormalizer::normalizeComparableText(query).toLower();
        invalidateFilter();
    }
    void setShownStatuses(const QStringList& statuses)
    {
        m_shown = statuses.contains(m_status);
        invalidateFilter();
    }
    void setByPriority(bool byPriority)
    {
        m_byPriority = byPriority;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        const ConversationSummary& task = m_model.task(row);
        const bool inColumn = m_byPriority
                                  ? ConversationPriority::normalize(task.priority) == m_priority
                                  : task.status == m_status;
        if (!m_shown || !inColumn)
            return false;
        if (m_query.isEmpty())
            return true;
        for (const QString* text : {&task.derivedTitle, &task.derivedTitle, &task.taskNotes,
                                    &task.previewText, &task.projectName}) {
            if (text->toLower().contains(m_query))
                return true;
        }
        return false;
    }

private:
    const TaskModel& m_model;
    QString m_status;
    int m_priority;
    QString m_query;
    bool m_shown = true;
    bool m_byPriority = false;
};

// A card-like row: its title on one or two lines, measured for the size hint.
class TitleDelegate final : public QAbstractItemDelegate
{
public:
    TitleDelegate()
        : m_font(appTextFont(QApplication::font(),
                             AppThemeCatalog::of(AppThemeId::lumen).theme.textTheme.titleSmall))
        , m_metrics(m_font)
    {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(0, 0, 0, 40));
        painter->drawRoundedRect(option.rect.adjusted(0, 0, -1, -8), 16, 16);
        painter->setFont(m_font);
        painter->setPen(Qt::black);
        painter->drawText(option.rect.adjusted(26, 10, -60, -18), Qt::TextWordWrap,
                          index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect bounds = m_metrics.boundingRect(QRect(0, 0, option.rect.width() - 86, 1000),
                                                    Qt::TextWordWrap, index.data().toString());
        const int lines = std::min(2, std::max(1, bounds.height() / m_metrics.lineSpacing()));
        return {option.rect.width(), std::max(26, lines * m_metrics.lineSpacing()) + 28};
    }

private:
    QFont m_font;
    QFontMetrics m_metrics;
};

struct BareLists
{
    BareLists()
        : model(*tasks)
        , image(screenSize, QImage::Format_ARGB32_Premultiplied)
    {
        window.resize(screenSize);
        auto* layout = new QHBoxLayout(&window);
        int priority = ConversationPriority::maxValue;
        for (const QString& status :
             {u"DRAFT"_qs, u"OPEN"_qs, u"EXECUTING"_qs, u"DONE"_qs, u"REJECTED"_qs}) {
            auto proxy = std::make_unique<StatusProxy>(model, status, priority--);
            proxy->setSourceModel(&model);
            auto* view = new QListView(&window);
            view->setModel(proxy.get());
            view->setItemDelegate(&delegate);
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            layout->addWidget(view);
            proxies.push_back(std::move(proxy));
            views.push_back(view);
        }
    }

    void show()
    {
        window.show();
        for (QListView* view : views)
            view->doItemsLayout();
    }
    void setQuery(const QString& query)
    {
        for (const auto& proxy : proxies)
            proxy->setQuery(query);
        for (QListView* view : views)
            view->doItemsLayout();
    }
    void setShownStatuses(const QStringList& statuses)
    {
        for (const auto& proxy : proxies)
            proxy->setShownStatuses(statuses);
        for (QListView* view : views)
            view->doItemsLayout();
    }
    void setByPriority(bool byPriority)
    {
        for (const auto& proxy : proxies)
            proxy->setByPriority(byPriority);
        for (QListView* view : views)
            view->doItemsLayout();
    }
    void render()
    {
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }

    std::shared_ptr<const std::vector<ConversationSummary>> tasks = generatedSummaries();
    TaskModel model;
    TitleDelegate delegate;
    std::vector<std::unique_ptr<StatusProxy>> proxies;
    QWidget window;
    std::vector<QListView*> views;
    QImage image;
};

void BM_FirstFrame(benchmark::State& state)
{
    Figures total;
    for (auto _ : state) {
        double boardMs = 0;
        {
            std::unique_ptr<BoardScreen> screen;
            boardMs = elapsedMs([&] {
                screen = std::make_unique<BoardScreen>();
                screen->feed();
                screen->board.show();
                QCoreApplication::processEvents();
                screen->render();
            });
        }
        double bareMs = 0;
        {
            std::unique_ptr<BareLists> bare;
            bareMs = elapsedMs([&] {
                bare = std::make_unique<BareLists>();
                bare->show();
                QCoreApplication::processEvents();
                bare->render();
            });
        }
        state.SetIterationTime(boardMs / 1000);
        total.boardMs += boardMs;
        total.bareMs += bareMs;
    }
    const double n = double(state.iterations());
    firstFrameFigures = {total.boardMs / n, total.bareMs / n};
    state.counters["qlistviews_ms"] = firstFrameFigures.bareMs;
    state.counters["vs_qlistviews"] = firstFrameFigures.boardMs / firstFrameFigures.bareMs;
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Each step applied to the board and rendered, beside the same step on the bare lists and
// theirs rendered; the figures are the mean per step and iteration.
template<typename Step>
Figures measureSteps(benchmark::State& state, const std::vector<Step>& steps,
                     const std::function<void(ConversationKanbanViewState&, const Step&)>& toBoard,
                     const std::function<void(BareLists&, const Step&)>& toBare)
{
    BoardScreen screen;
    screen.feed();
    screen.board.show();
    QCoreApplication::processEvents();
    BareLists bare;
    bare.show();
    QCoreApplication::processEvents();
    screen.settle();
    Figures total;
    double longestChunkMs = 0;
    for (auto _ : state) {
        double boardMs = 0;
        double bareMs = 0;
        for (const Step& step : steps) {
            boardMs += elapsedMs([&] {
                toBoard(screen.viewState, step);
                screen.feed();
                screen.render();
            });
            longestChunkMs = std::max(longestChunkMs, screen.settle());
            bareMs += elapsedMs([&] {
                toBare(bare, step);
                bare.render();
            });
        }
        state.SetIterationTime(boardMs / 1000);
        total.boardMs += boardMs / double(steps.size());
        total.bareMs += bareMs / double(steps.size());
    }
    const double n = double(state.iterations());
    const Figures figures{total.boardMs / n, total.bareMs / n};
    state.counters["qlistviews_ms"] = figures.bareMs;
    state.counters["vs_qlistviews"] = figures.boardMs / figures.bareMs;
    state.counters["chunk_max_ms"] = longestChunkMs;
    return figures;
}

void BM_QueryChange(benchmark::State& state)
{
    queryFigures = measureSteps<QString>(
        state, {u"a"_qs, u"ab"_qs, u""_qs},
        [](ConversationKanbanViewState& viewState, const QString& query) {
            viewState = viewState.copyWith({.query = query});
        },
        [](BareLists& bare, const QString& query) { bare.setQuery(query); });
}
BENCHMARK(BM_QueryChange)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StatusFilterChange(benchmark::State& state)
{
    const QStringList all = ConversationStatusFilter::all().statuses();
    statusFilterFigures = measureSteps<QStringList>(
        state, {all, {u"OPEN"_qs}, all},
        [](ConversationKanbanViewState& viewState, const QStringList& statuses) {
            viewState =
                viewState.copyWith({.statusFilter = ConversationStatusFilter::selected(statuses)});
        },
        [](BareLists& bare, const QStringList& statuses) { bare.setShownStatuses(statuses); });
}
BENCHMARK(BM_StatusFilterChange)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_GroupingChange(benchmark::State& state)
{
    groupingFigures = measureSteps<ConversationKanbanGroupingMode>(
        state, {ConversationKanbanGroupingMode::priority, ConversationKanbanGroupingMode::status},
        [](ConversationKanbanViewState& viewState, const ConversationKanbanGroupingMode& mode) {
            viewState = viewState.copyWith({.groupingMode = mode});
        },
        [](BareLists& bare, const ConversationKanbanGroupingMode& mode) {
            bare.setByPriority(mode == ConversationKanbanGroupingMode::priority);
        });
}
BENCHMARK(BM_GroupingChange)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void printGoal(const char* what, const Figures& figures)
{
    if (figures.bareMs <= 0)
        return;
    const double ratio = figures.boardMs / figures.bareMs;
    std::printf("%s: board %.2f ms, five QListViews %.2f ms, ratio %.2fx: goal (<= %.1fx) %s\n",
                what, figures.boardMs, figures.bareMs, ratio, goalRatio,
                ratio <= goalRatio ? "holds" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    return vellora::bench::runBenchmarks<QApplication>(argc, argv, [] {
        printGoal("first frame", firstFrameFigures);
        printGoal("query change (a, ab, cleared)", queryFigures);
        printGoal("status filter change (all, OPEN, all)", statusFilterFigures);
        printGoal("grouping change (priority, status)", groupingFigures);
    });
}
