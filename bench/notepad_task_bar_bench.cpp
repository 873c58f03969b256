// Notepad mode's left task bar over 10,000 generated tasks, each case beside the cheapest honest
// baseline in the same run (goal: at most 2x); prints the ratios and whether the goals hold.
// - A status filter change (all statuses -> OPEN -> all again), each until the bar is painted /
//   ConversationListOrdering::order of the same records plus a QListView of their titles
//   refiltered by status through a QSortFilterProxyModel and painted at the bar's size.
// - The hits of the task bar's search for a common word (thousands of prompts) ordered and laid
//   out in the bar, painted / the same hits sorted by the same keys alone.

#include "generated_task_list.h"
#include "library_generator.h"
#include "no_secrets.h"
#include "run_benchmarks.h"

#include "app/app_scope.h"
#include "app/storage_scope.h"
#include "app/workspace_scope.h"
#include "application/services/search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "core/conversation_status_filter.h"
#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "presentation/conversations/conversation_list_ordering.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"
#include "presentation/notepad/notepad_mode_screen_state.h"
#include "presentation/screens/notepad_mode/notepad_mode_screen.h"
#include "presentation/screens/notepad_mode/notepad_task_bars.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace vellora;

// The number of generated task records that each benchmark loads into the library.
constexpr int taskCount = 10'000;
// The largest allowed ratio of bar time to baseline time. printGoals compares each measured ratio
// against it.
constexpr double goalRatio = 2.0;
// The size of the notepad screen, and so of the left bar that is painted.
constexpr QSize screenSize(1280, 900);
// In three prompts of four; the others hold none of it.
const QString commonWord = u"parser"_s;

// Per-iteration averages from BM_StatusFilterChange. barMs is the sum of toOpenMs and backToAllMs.
struct Figures
{
    double barMs = 0;
    double bareMs = 0;
    double toOpenMs = 0;
    double backToAllMs = 0;
};
// Written once when a benchmark finishes and read by printGoals. A benchmark that did not run
// leaves bareMs at 0.
Figures figures;

// Per-iteration averages from BM_CommonWordHits, with the count of search hits and of distinct
// tasks that sortHits kept.
struct HitFigures
{
    double barMs = 0;
    double bareMs = 0;
    qsizetype hits = 0;
    qsizetype listedTasks = 0;
};
HitFigures hitFigures;

// Wall time of one call in milliseconds, taken from the nanosecond counter.
double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

using bench::NoSecrets;

// The program's scopes and the notepad screen with its bar on the left, over a library of the
// generated tasks, shown offscreen.
class NotepadOnLibrary
{
public:
    // With `prompts`, each task has one prompt in the full-text index, three in four of them
    // with the common word, and the screen has its own search.
    explicit NotepadOnLibrary(const std::vector<ConversationListOrderRecord>& records,
                              bool prompts = false)
        : m_layout(m_dir.filePath(QStringLiteral("Vellora")))
        , m_app(m_preferences, nullptr, nullptr, &m_secrets)
        , m_store(m_preferences, u"workspace.notepad.openTabs.default"_s)
    {
        // The database file lives under the layout's root, so the directory has to exist before
        // AppDatabase opens it.
        QDir().mkpath(m_layout.appRootPath());
        {
            // The setup database is scoped to this block, so it is checkpointed and destroyed
            // before StorageScope opens the same file.
            const SystemClock clock;
            AppDatabase database(m_layout.databaseFilePath(), clock);
            database.waitForOpen();
            demo::insertTaskListRecords(database, records);
            if (prompts)
                insertPrompts(database, records);
            database.checkpoint();
        }
        // Set before the screen is built, so the task bar goes on the left, where bar() and list()
        // look for it by object name.
        m_preferences.setString(SharedPreferencesNotepadModePreferencesStore::taskBarPlacementKey,
                                u"left"_s);
        m_storage = std::make_unique<StorageScope>(m_app, m_layout, 0,
                                                   SyncEndpointsConfiguration(SyncBuildSettings{}));
        m_storage->database().waitForOpen();
        m_workspace = std::make_unique<WorkspaceScope>(*m_storage);
        m_mode = std::make_unique<NotepadModeController>(m_store, m_app.clock());
        m_mode->restore();
        // Stub callbacks for the shortcut bindings: some answer true, others do nothing.
        const auto yes = [] {
            return true;
        };
        const auto none = [] {
        };
        m_screen = std::make_unique<NotepadModeScreen>(
            NotepadModeScreenServices{.editor = m_workspace->editor(), .mode = *m_mode},
            NotepadModeScreenViews{
                .clock = m_app.clock(),
                .conversations = m_workspace->conversations(),
                .dialogs = m_workspace->dialogs(),
                .quickSearch = m_quickSearch,
                .shortcutBindings =
                    buildGlobalViewShortcutBindings({yes, yes, none, yes, yes, none}),
                .projects = &m_workspace->projects(),
                .searchRunner = prompts ? std::function<std::unique_ptr<SearchRunner>()>(
                                              [this]() -> std::unique_ptr<SearchRunner> {
                                                  // Only with prompts does the screen get a runner.
                                                  // Each runner searches the storage scope's database
                                                  // on a worker.
                                                  return std::make_unique<WorkerSearchRunner>(
                                                      m_storage->database());
                                              })
                                        : nullptr,
            },
            m_handle, AppThemeCatalog::of(AppThemeId::lumen).theme);
        m_screen->resize(screenSize);
        m_screen->show();
        // The task list comes from a worker: wait until the bar lists thousands of tasks and
        // stays as it is for a while.
        QElapsedTimer steady;
        qreal extent = 0;
        // Waits for at least 52,000 px of rows, and then for the extent to stay unchanged for
        // 1,000 ms. Each change restarts the timer, so a late batch from the worker extends the
        // wait.
        while (extent < 1000 * 52.0 || steady.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (list().totalExtent() != extent) {
                extent = list().totalExtent();
                steady.start();
            }
        }
        std::printf("left bar: %.0f px of rows\n", extent);
    }

    // The screen holds references to the mode controller and workspace services, so it is
    // destroyed before them. The storage scope is disposed last, before the members themselves are
    // destroyed.
    ~NotepadOnLibrary()
    {
        m_screen.reset();
        m_mode.reset();
        m_workspace.reset();
        m_storage->dispose();
    }

    NotepadModeController& mode() const { return *m_mode; }
    NotepadModeScreen& screen() const { return *m_screen; }
    // Both lookups dereference the findChild result, so they rely on the screen having a child
    // with that object name.
    QWidget& bar() const { return *m_screen->findChild<QWidget*>(u"notepadLeftTaskBar"_s); }
    ExactExtentListView& list() const
    {
        return *m_screen->findChild<ExactExtentListView*>(u"notepadVerticalTaskList"_s);
    }

private:
    // Inserts one OPEN prompt per record, named after the record's id with "-prompt" appended.
    // Record 0 gets "Make the parser keep every token's source span (0).", and record 3, like
    // every fourth record, gets the sentence without the word.
    static void insertPrompts(AppDatabase& database,
                              const std::vector<ConversationListOrderRecord>& records)
    {
        sql::Connection& connection = database.connection();
        connection.transaction([&] {
            for (size_t i = 0; i < records.size(); ++i) {
                const QString text =
                    i % 4 == 3 ? u"Summarise the diff below for the changelog."_s
                               : u"Make the %1 keep every token's source span (%2)."_s.arg(
                                     commonWord, QString::number(i));
                connection.execute(u"INSERT INTO dialogs (id, conversation_id, status,"
                                   u" draft_text, sort_order, created_at, updated_at)"
                                   u" VALUES (?, ?, 'OPEN', ?, 1, 1, 1)"_s,
                                   {sql::insertedInto(DialogsTable::tableId)},
                                   QString(records[i].id + u"-prompt"_s), records[i].id, text);
            }
            // Runs inside the same transaction, after every prompt row exists, because indexing
            // reads the dialogs that are present at the time.
            bench::indexEveryVisiblePrompt(database);
        });
    }

    // Members are initialised in this order and destroyed in reverse. m_layout uses m_dir, m_app
    // and m_store use m_preferences and m_secrets, and the temporary directory is removed only
    // after everything that used its files is gone.
    QTemporaryDir m_dir;
    AppStorageLayout m_layout;
    InMemoryPreferenceStore m_preferences;
    NoSecrets m_secrets;
    AppScope m_app;
    SharedPreferencesNotepadModePreferencesStore m_store;
    std::unique_ptr<StorageScope> m_storage;
    std::unique_ptr<WorkspaceScope> m_workspace;
    WorkspaceQuickSearchService m_quickSearch;
    std::unique_ptr<NotepadModeController> m_mode;
    NotepadModeScreenController m_handle;
    std::unique_ptr<NotepadModeScreen> m_screen;
};

// Paints a widget as the window would show it.
void paint(QWidget& widget, QImage& frame)
{
    // Cleared first so that nothing from the previous frame remains. render then paints the widget
    // and its children into the image.
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    widget.render(&painter);
}

void BM_StatusFilterChange(benchmark::State& state)
{
    const std::vector<ConversationListOrderRecord> records =
        demo::generatedTaskListRecords(taskCount);
    NotepadOnLibrary notepad(records);
    QWidget& bar = notepad.bar();
    QImage barFrame(bar.size(), QImage::Format_ARGB32_Premultiplied);

    // The bare list: the titles with their statuses, filtered by a proxy, in a view of the
    // bar's size.
    QStandardItemModel model;
    // One row per record: the title as display text and the status under UserRole, which is the
    // role the proxy filters on.
    for (const ConversationListOrderRecord& record : records) {
        auto* item = new QStandardItem(record.derivedTitle);
        item->setData(record.status, Qt::UserRole);
        model.appendRow(item);
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterRole(Qt::UserRole);
    QListView view;
    view.setModel(&proxy);
    // Uniform sizes, together with the bar's exact size, keep the baseline to the layout and paint
    // work of a plain list.
    view.setUniformItemSizes(true);
    view.resize(bar.size());
    view.show();
    QImage viewFrame(view.size(), QImage::Format_ARGB32_Premultiplied);

    const ConversationStatusFilter all = ConversationStatusFilter::all();
    const ConversationStatusFilter open =
        ConversationStatusFilter::selected(QStringList{DialogStatus::open});
    double barTotal = 0;
    double bareTotal = 0;
    double toOpenTotal = 0;
    double backTotal = 0;
    for (auto _ : state) {
        // Each direction is timed together with its paint. The manual iteration time is the sum of
        // both directions.
        const double toOpen = elapsedMs([&] {
            notepad.mode().setStatusFilter(open);
            paint(bar, barFrame);
        });
        const double back = elapsedMs([&] {
            notepad.mode().setStatusFilter(all);
            paint(bar, barFrame);
        });
        state.SetIterationTime((toOpen + back) / 1e3);
        toOpenTotal += toOpen;
        backTotal += back;
        barTotal += toOpen + back;
        bareTotal += elapsedMs([&] {
            // Mirrors the bar's two changes. Each pass orders the records, refilters, lays out and
            // paints. "^OPEN$" matches only that status, and the empty pattern lets every row
            // through again.
            for (const QString& pattern : {u"^OPEN$"_s, QString()}) {
                benchmark::DoNotOptimize(ConversationListOrdering::order(
                    records, ConversationListOrderingMode::classic));
                proxy.setFilterRegularExpression(pattern);
                // Lays out the items immediately rather than on a later event, so the layout cost
                // falls inside the timed block.
                view.doItemsLayout();
                paint(view, viewFrame);
            }
        });
    }
    // All four figures are means over the iteration count, so the bar and the baseline can be
    // compared per change.
    const double runs = double(state.iterations());
    figures = {barTotal / runs, bareTotal / runs, toOpenTotal / runs, backTotal / runs};
    state.counters["bare_ms"] = figures.bareMs;
    state.counters["vs_bare"] = figures.barMs / figures.bareMs;
}
BENCHMARK(BM_StatusFilterChange)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The least the same list needs: the hits sorted by the keys the bar orders them by with the
// sidebar's default settings (the task's place in the task list, then the hit's rank), each
// task taken once.
qsizetype sortHits(const QHash<QString, int>& positions, const QList<DialogSearchResult>& hits)
{
    // Keys are (task position, hit index), and hits whose task is not in positions are dropped.
    // Sorting groups the hits by task and, within a task, keeps their rank order.
    std::vector<std::pair<int, int>> keys;
    keys.reserve(size_t(hits.size()));
    for (int index = 0; index < hits.size(); ++index) {
        const auto position = positions.constFind(hits[index].conversationId);
        if (position != positions.cend())
            keys.emplace_back(*position, index);
    }
    std::sort(keys.begin(), keys.end());
    QStringList ids;
    ids.reserve(qsizetype(keys.size()));
    int last = -1;
    // Keeps only the first hit of each task position. For example, hits in tasks at positions 5,
    // 2, 5 sort to (2,1), (5,0), (5,2), which gives two ids.
    for (const auto& [position, index] : keys) {
        if (position != last)
            ids.append(hits[index].conversationId);
        last = position;
    }
    return ids.size();
}

void BM_CommonWordHits(benchmark::State& state)
{
    const std::vector<ConversationListOrderRecord> records =
        demo::generatedTaskListRecords(taskCount);
    NotepadOnLibrary notepad(records, true);
    NotepadModeScreen& screen = notepad.screen();
    // Focusing the task search comes before taskSearch(), whose result is dereferenced.
    screen.focusTaskSearch();
    WorkspaceSearchService& search = *screen.taskSearch();
    search.queryController().setText(commonWord);
    // Setting the text starts the search, so this loop waits until a search has completed and none
    // is still running.
    while (!search.hasCompletedSearch() || search.isSearchInProgress())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Ten further turns of the event loop give the finished results time to reach the bar before
    // it is timed.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    const QList<DialogSearchResult> hits = search.dialogResults();
    QHash<QString, int> positions;
    // Each record's index in the generated order. The first record gets 0, because the size is
    // read before the insert.
    for (const ConversationListOrderRecord& record : records)
        positions.insert(record.id, int(positions.size()));
    QWidget& bar = notepad.bar();
    QImage barFrame(bar.size(), QImage::Format_ARGB32_Premultiplied);

    double barTotal = 0;
    double bareTotal = 0;
    qsizetype listed = 0;
    for (auto _ : state) {
        const double ms = elapsedMs([&] {
            // Each iteration rebuilds the bars from the same results and paints the bar. Only this
            // is counted as the iteration's time.
            screen.taskBars().rebuild();
            paint(bar, barFrame);
        });
        state.SetIterationTime(ms / 1e3);
        barTotal += ms;
        // The baseline sorts the same copied hits. listed keeps the last count for the report.
        bareTotal += elapsedMs([&] { listed = sortHits(positions, hits); });
    }
    const double runs = double(state.iterations());
    // hits counts every search result, while listedTasks counts the distinct tasks that sortHits
    // kept from them.
    hitFigures = {barTotal / runs, bareTotal / runs, hits.size(), listed};
    state.counters["hits"] = double(hits.size());
    state.counters["bare_ms"] = hitFigures.bareMs;
    state.counters["vs_bare"] = hitFigures.barMs / hitFigures.bareMs;
}
BENCHMARK(BM_CommonWordHits)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void printGoals()
{
    // Each line is printed only if its benchmark ran and recorded a positive baseline, which also
    // keeps the ratio from dividing by zero.
    if (figures.bareMs > 0) {
        const double ratio = figures.barMs / figures.bareMs;
        std::printf("status filter change, all -> OPEN -> all, to the painted left bar: %.2f ms "
                    "(to OPEN %.2f, back to all %.2f) / order + proxy refilter + painted QListView "
                    "%.2f ms = %.2fx (goal <= %.1fx): %s\n",
                    figures.barMs, figures.toOpenMs, figures.backToAllMs, figures.bareMs, ratio,
                    goalRatio, ratio <= goalRatio ? "holds" : "missed");
    }
    if (hitFigures.bareMs <= 0)
        return;
    const double hitRatio = hitFigures.barMs / hitFigures.bareMs;
    // The qsizetype counts are cast to long long to match %lld.
    std::printf("common word, %lld hits in %lld tasks ordered and laid out in the painted left "
                "bar: %.2f ms / the same hits sorted by the same keys %.2f ms = %.2fx (goal <= "
                "%.1fx): %s\n",
                static_cast<long long>(hitFigures.hits),
                static_cast<long long>(hitFigures.listedTasks), hitFigures.barMs, hitFigures.bareMs,
                hitRatio, goalRatio, hitRatio <= goalRatio ? "holds" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    // printGoals reads the globals that the benchmarks fill, so it reports only the figures of the
    // benchmarks that ran.
    return vellora::bench::runBenchmarks<QApplication>(argc, argv, printGoals);
}
