// The sidebar's task list over 10,000 generated tasks, each beside a bare pass in the same run:
// - a full rebuild (status filter, order, grouping, every row's extent and the total) with the
//   title heights already measured, beside ConversationListOrdering::order of the same records
//   (goal: at most 2x);
// - the same rebuild with every title measured anew, beside one bare QTextLayout pass over the
//   same titles at the same width in the same font (goal: at most 1.5x);
// - the real sidebar inside the workspace screen (wide layout, left pane "normal": 286 x 900)
//   on a library of the same tasks, with descriptions shown: a scroll frame (one 60 px step,
//   then the list's part of the sidebar rendered into an image) beside a QListView whose
//   delegate paints the same strings per row (title, preview, age, project badge) at the same
//   row heights and steps (goal: at most 1.5x);
// - a status filter change there (all statuses, OPEN, all again), each until its frame is
//   rendered, beside a QSortFilterProxyModel refiltering the same rows by status and one
//   rendered frame of that QListView (goal: at most 3x).
// Prints the ratios and whether each goal holds.

#include "generated_task_list.h"
#include "generated_text.h"
#include "no_secrets.h"
#include "run_benchmarks.h"

#include "app/app_scope.h"
#include "app/storage_scope.h"
#include "app/workspace_scope.h"
#include "app/workspace_screen.h"
#include "core/conversation_status_filter.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "presentation/conversations/conversation_list_ordering.h"
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"
#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/sidebar_body.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "presentation/widgets/text_measurement.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

using namespace vellora;

constexpr int taskCount = 10'000;
// The sidebar's width less the list's padding.
constexpr qreal rowWidth = 286 - 16;
constexpr double goalWarmRatio = 2.0;
constexpr double goalColdRatio = 1.5;
constexpr double goalScrollRatio = 1.5;
constexpr double goalFilterRatio = 3.0;
// Wide enough for the wide layout; the sidebar takes 286 x 900 of it inside the 10 px margins.
constexpr QSize screenSize(1280, 920);
constexpr int scrollStepPx = 60; // a wheel notch

struct Figures
{
    double listMs = 0;
    double bareMs = 0;
};
Figures warmFigures;
Figures coldFigures;
Figures scrollFigures;
Figures filterFigures;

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
    // As a new answer of the task list: the list kept anew, so its order is made again.
    const SidebarKeptList kept(records);
    SidebarBodyInputs inputs;
    inputs.records = &kept;
    inputs.grouping = {.isStatusGroupingEnabled = true};
    SidebarBody body = computeSidebarBody(inputs);
    auto binding = std::make_shared<SidebarConversationListBinding>();
    binding->metrics = ConversationTileLayoutMetrics::fromTheme(
        AppThemeCatalog::of(AppThemeId::lumen).theme, true, &clock);
    binding->showProjectBadge = true;
    ConversationListExtentResolver resolver(
        std::move(body.entries), body.entryRecordsShared(),
        SidebarConversationListView::tileExtent(binding, cache, body.listRecords));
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

// --- the sidebar in the workspace screen ---------------------------------------------------

using bench::NoSecrets;

// The generated tasks, each with a preview of its own.
std::vector<ConversationListOrderRecord> recordsWithPreviews()
{
    std::vector<ConversationListOrderRecord> records = generatedRecords();
    const QStringList previews = demo::generateTexts(taskCount, 40, 240, 20'261'215);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].previewText = previews.at(qsizetype(i));
    return records;
}

// The program's scopes and its workspace screen over a library of `records`, shown offscreen
// with every project listed, descriptions shown and the left pane at its normal width.
class ScreenOnLibrary
{
public:
    explicit ScreenOnLibrary(const std::vector<ConversationListOrderRecord>& records)
        : m_layout(m_dir.filePath(QStringLiteral("Vellora")))
        , m_app(m_preferences, nullptr, nullptr, &m_secrets)
    {
        QDir().mkpath(m_layout.appRootPath());
        {
            const SystemClock clock;
            AppDatabase database(m_layout.databaseFilePath(), clock);
            database.waitForOpen();
            demo::insertTaskListRecords(database, records);
            database.checkpoint();
        }
        SharedPreferencesWorkspaceViewPreferencesStore(m_preferences)
            .write(WorkspaceViewStateBundle{});
        m_preferences.setBoolean(preferenceKey(DisplaySwitch::showConversationDescriptions), true);
        m_preferences.setString(display_preferences::desktopLeftPaneWidthKey,
                                toStorageName(DesktopLeftPaneWidth::normal));

        m_storage = std::make_unique<StorageScope>(m_app, m_layout, 0,
                                                   SyncEndpointsConfiguration(SyncBuildSettings{}));
        m_storage->database().waitForOpen();
        m_workspace = std::make_unique<WorkspaceScope>(*m_storage);
        m_screen = std::make_unique<WorkspaceScreen>(
            m_app, *m_workspace, AppThemeCatalog::of(AppThemeId::lumen).theme, [] {});
        m_screen->resize(screenSize);
        m_screen->show();
        // The list reads the library on a worker; its first build, and the reveals and restores
        // after that build's frame, come later.
        WorkspaceSidebar& sidebar = m_screen->sidebar();
        while (sidebar.body().mode != SidebarBodyMode::list || sidebar.body().entries.isEmpty() ||
               sidebar.pendingReveal() || sidebar.pendingListOffset())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }

    ~ScreenOnLibrary()
    {
        m_screen.reset();
        m_workspace.reset();
        m_storage->dispose();
    }

    WorkspaceSidebar& sidebar() const { return m_screen->sidebar(); }
    ExactExtentListView& list() const { return sidebar().listView().list(); }
    // The part of the sidebar a scroll paints again: the list's viewport, in the sidebar.
    QRect listArea() const
    {
        QWidget& viewport = *list().viewport();
        return QRect(viewport.mapTo(&sidebar(), QPoint(0, 0)), viewport.size());
    }

private:
    QTemporaryDir m_dir;
    AppStorageLayout m_layout;
    InMemoryPreferenceStore m_preferences;
    NoSecrets m_secrets;
    AppScope m_app;
    std::unique_ptr<StorageScope> m_storage;
    std::unique_ptr<WorkspaceScope> m_workspace;
    std::unique_ptr<WorkspaceScreen> m_screen;
};

// What one row of the bare list paints: a task's strings, or a separator's label.
struct BareRow
{
    QString status;
    int height = 0;
    int tileHeight = 0;
    QString title;
    QString age;
    QString preview;
    QString badge;
    QString label;
};

enum BareRole
{
    statusRole = Qt::UserRole,
};

// The rows as a model; the delegate reads them directly, as a real one would its items.
class BareRowModel final : public QAbstractListModel
{
public:
    explicit BareRowModel(std::vector<BareRow> rows)
        : m_rows(std::move(rows))
    {}
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == statusRole ? QVariant(m_rows.at(size_t(index.row())).status) : QVariant();
    }
    const BareRow& row(int index) const { return m_rows.at(size_t(index)); }

private:
    std::vector<BareRow> m_rows;
};

// The fonts of the tile's texts.
struct TileFonts
{
    explicit TileFonts(const ConversationTileLayoutMetrics& metrics)
        : title(scaledTextFont(QGuiApplication::font(), metrics.titleStyleFor(true), 1.0))
        , age(scaledTextFont(QGuiApplication::font(), metrics.activityStyle, 1.0))
        , preview(scaledTextFont(QGuiApplication::font(), metrics.previewStyle, 1.0))
        , badge(scaledTextFont(QGuiApplication::font(), metrics.badgeStyle, 1.0))
    {}
    QFont title;
    QFont age;
    QFont preview;
    QFont badge;
};

// Paints a row's strings where a tile has them: title (cut with an ellipsis) and age on the
// first line, two lines of preview, the project's name in a pill at the bottom, on a rounded
// surface; a separator's label on its own.
class BareRowDelegate final : public QAbstractItemDelegate
{
public:
    BareRowDelegate(const BareRowModel& rows, const QSortFilterProxyModel& proxy,
                    const ConversationTileLayoutMetrics& metrics)
        : m_rows(rows)
        , m_proxy(proxy)
        , m_fonts(metrics)
        , m_titleMetrics(m_fonts.title)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        using Metrics = ConversationTileLayoutMetrics;
        const BareRow& row = rowOf(index);
        const QRect rect =
            option.rect.adjusted(int(conversationListPadding), 0, -int(conversationListPadding), 0);
        if (row.title.isEmpty()) {
            painter->setFont(m_fonts.badge);
            painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, row.label);
            return;
        }
        const QRect tile(rect.topLeft(), QSize(rect.width(), row.tileHeight));
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(0, 0, 0, 40));
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(tile, Metrics::cornerRadius, Metrics::cornerRadius);
        const int left = tile.left() + int(Metrics::leftInset);
        const int right = tile.right() - int(Metrics::rightInset);
        const int top = tile.top() + int(Metrics::topInset);
        const int titleLeft = left + int(Metrics::statusDotSize + Metrics::statusDotGap);
        const int lineHeight = m_titleMetrics.height();

        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xE0, 0xA0, 0x20));
        painter->drawEllipse(QRectF(left, top + 4, Metrics::statusDotSize, Metrics::statusDotSize));
        painter->setPen(Qt::black);
        painter->setFont(m_fonts.age);
        const QRect age(titleLeft, top, right - titleLeft, lineHeight);
        QRect ageBounds;
        painter->drawText(age, Qt::AlignRight | Qt::AlignVCenter, row.age, &ageBounds);
        painter->setFont(m_fonts.title);
        const int titleWidth = ageBounds.left() - int(Metrics::activityGap) - titleLeft;
        painter->drawText(QRect(titleLeft, top, titleWidth, lineHeight), Qt::AlignLeft,
                          m_titleMetrics.elidedText(row.title, Qt::ElideRight, titleWidth));
        painter->setFont(m_fonts.preview);
        const int previewTop = top + lineHeight + int(Metrics::previewGap);
        painter->drawText(QRect(titleLeft, previewTop, right - titleLeft,
                                2 * QFontMetrics(m_fonts.preview).height()),
                          Qt::TextWordWrap, row.preview);
        painter->setFont(m_fonts.badge);
        painter->setBrush(Qt::NoBrush);
        const QRect badgeRow(titleLeft,
                             tile.bottom() - int(Metrics::bottomInset + Metrics::projectRowHeight),
                             right - titleLeft, int(Metrics::projectRowHeight));
        QRect badge = painter->boundingRect(badgeRow, Qt::AlignLeft | Qt::AlignVCenter, row.badge);
        painter->drawRoundedRect(badge.adjusted(-6, -3, 6, 3), 8, 8);
        painter->drawText(badgeRow, Qt::AlignLeft | Qt::AlignVCenter, row.badge);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {option.rect.width(), rowOf(index).height};
    }

private:
    const BareRow& rowOf(const QModelIndex& index) const
    {
        return m_rows.row(m_proxy.mapToSource(index).row());
    }

    const BareRowModel& m_rows;
    const QSortFilterProxyModel& m_proxy;
    TileFonts m_fonts;
    QFontMetrics m_titleMetrics;
};

// The rows the sidebar lists for every status, with the extents it measured (each entry's row
// reaches to the next entry's top, so the gaps count too) and the strings its tiles show.
std::vector<BareRow> bareRowsOf(const WorkspaceSidebar& sidebar,
                                const std::vector<ConversationListOrderRecord>& records,
                                const ConversationTileLayoutMetrics& metrics)
{
    QHash<QString, QString> previews;
    for (const ConversationListOrderRecord& record : records)
        previews.insert(record.id, record.previewText);
    const SidebarBody& body = sidebar.body();
    const SidebarConversationListView& view = sidebar.listView();
    std::vector<BareRow> rows;
    rows.reserve(size_t(body.entries.size()));
    QString status;
    for (int i = 0; i < body.entries.size(); ++i) {
        BareRow row;
        const qreal top = view.entryTop(i);
        const qreal end =
            i + 1 < body.entries.size() ? view.entryTop(i + 1) : top + view.entryExtent(i);
        row.height = qRound(end) - qRound(top);
        row.tileHeight = qRound(view.entryExtent(i));
        const ConversationListEntry& entry = body.entries.at(i);
        if (const auto* task = std::get_if<ConversationIdListEntry>(&entry)) {
            const ConversationListOrderRecord& record = *body.recordOf(task->conversationId);
            status = record.status;
            row.title = record.derivedTitle;
            row.age = metrics.ageLabel(record);
            row.preview = previews.value(record.id);
            row.badge = record.projectId; // the generated projects are named by their ids
        } else if (const auto* head = std::get_if<ConversationStatusSeparatorEntry>(&entry)) {
            status = head->status;
            row.label = u"%1 %2"_s.arg(head->status).arg(head->count);
        } else if (const auto* day = std::get_if<ConversationDoneDaySeparatorEntry>(&entry)) {
            row.label = day->label;
        }
        row.status = status;
        rows.push_back(std::move(row));
    }
    return rows;
}

// A QListView of the same rows through a status filter, as large as the sidebar's list.
struct BareSidebarList
{
    BareSidebarList(std::vector<BareRow> rows, const ConversationTileLayoutMetrics& metrics,
                    QSize size)
        : model(std::move(rows))
        , delegate(model, proxy, metrics)
    {
        proxy.setSourceModel(&model);
        proxy.setFilterRole(statusRole);
        view.setModel(&proxy);
        view.setItemDelegate(&delegate);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(size);
        view.show();
        view.doItemsLayout();
        QCoreApplication::processEvents();
    }

    BareRowModel model;
    QSortFilterProxyModel proxy;
    BareRowDelegate delegate; // outlives the view that uses it
    QListView view;
};

// The sidebar on the library, and the bare list of its rows beside it.
struct SidebarPair
{
    SidebarPair()
        : records(recordsWithPreviews())
        , screen(records)
        , metrics(ConversationTileLayoutMetrics::fromTheme(
              AppThemeCatalog::of(AppThemeId::lumen).theme, true, &clock))
        , bare(bareRowsOf(screen.sidebar(), records, metrics), metrics,
               screen.list().viewport()->size())
        , sidebarImage(screen.sidebar().size(), QImage::Format_ARGB32_Premultiplied)
        , bareImage(bare.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied)
    {}

    // The frame after a change: what the change lays out at once, then the list's part of the
    // sidebar rendered (as in the other list benchmarks, the window's own repaint stays queued).
    double sidebarFrameMs(const std::function<void()>& change)
    {
        return elapsedMs([&] {
            change();
            screen.sidebar().render(&sidebarImage, QPoint(), QRegion(screen.listArea()));
            benchmark::DoNotOptimize(sidebarImage.constBits());
        });
    }
    double bareFrameMs(const std::function<void()>& change)
    {
        return elapsedMs([&] {
            change();
            bare.view.viewport()->render(&bareImage);
            benchmark::DoNotOptimize(bareImage.constBits());
        });
    }

    const SystemClock clock;
    const std::vector<ConversationListOrderRecord> records;
    ScreenOnLibrary screen;
    const ConversationTileLayoutMetrics metrics;
    BareSidebarList bare;
    QImage sidebarImage;
    QImage bareImage;
};

void BM_ScreenSidebarScrollFrame(benchmark::State& state)
{
    SidebarPair pair;
    ExactExtentListView& list = pair.screen.list();
    QScrollBar& bar = *pair.bare.view.verticalScrollBar();
    const int end = std::min(int(list.maxScrollOffset()), bar.maximum());
    int offset = 0;
    double listTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        offset = offset + scrollStepPx > end ? 0 : offset + scrollStepPx;
        const double listMs = pair.sidebarFrameMs([&] { list.jumpTo(offset); });
        state.SetIterationTime(listMs / 1e3);
        listTotal += listMs;
        bareTotal += pair.bareFrameMs([&] { bar.setValue(offset); });
    }
    const double iterations = double(state.iterations());
    scrollFigures = {listTotal / iterations, bareTotal / iterations};
    state.counters["qlistview_ms"] = scrollFigures.bareMs;
    state.counters["vs_qlistview"] = scrollFigures.listMs / scrollFigures.bareMs;
}
BENCHMARK(BM_ScreenSidebarScrollFrame)
    ->UseManualTime()
    ->Iterations(1'000)
    ->Unit(benchmark::kMillisecond);

void BM_ScreenSidebarStatusFilter(benchmark::State& state)
{
    SidebarPair pair;
    WorkspaceSidebar& sidebar = pair.screen.sidebar();
    const ConversationStatusFilter open =
        ConversationStatusFilter::selected(QStringList{u"OPEN"_s});
    const auto listed = [&](const ConversationStatusFilter& filter) {
        return sidebar.body().orderedRecords->size() ==
               size_t(
                   std::count_if(pair.records.begin(), pair.records.end(), [&](const auto& record) {
                       return filter.isSelected(record.status);
                   }));
    };
    // The picker's choice, as the status menu hands it over; the frame comes once the list
    // shows the tasks of that choice.
    const auto choose = [&](const ConversationStatusFilter& filter) {
        return pair.sidebarFrameMs([&] {
            emit sidebar.statusFilterPicker().filterChanged(filter);
            while (!listed(filter))
                QCoreApplication::processEvents();
        });
    };
    // The view lays out what its layout timer would run next.
    const auto refilter = [&](const QString& status) {
        return pair.bareFrameMs([&] {
            pair.bare.proxy.setFilterFixedString(status);
            pair.bare.view.doItemsLayout();
        });
    };
    // Each way apart too: to OPEN (2,000 tasks listed) and back to all (10,000).
    Figures toOpen;
    Figures toAll;
    for (auto _ : state) {
        const double listToOpenMs = choose(open);
        toOpen.bareMs += refilter(u"OPEN"_s);
        const double listToAllMs = choose(ConversationStatusFilter::all());
        toAll.bareMs += refilter(QString());
        state.SetIterationTime((listToOpenMs + listToAllMs) / 1e3);
        toOpen.listMs += listToOpenMs;
        toAll.listMs += listToAllMs;
    }
    const double iterations = double(state.iterations());
    filterFigures = {(toOpen.listMs + toAll.listMs) / iterations,
                     (toOpen.bareMs + toAll.bareMs) / iterations};
    state.counters["to_open_ms"] = toOpen.listMs / iterations;
    state.counters["to_all_ms"] = toAll.listMs / iterations;
    state.counters["qlistview_to_open_ms"] = toOpen.bareMs / iterations;
    state.counters["qlistview_to_all_ms"] = toAll.bareMs / iterations;
    state.counters["qlistview_ms"] = filterFigures.bareMs;
    state.counters["vs_qlistview"] = filterFigures.listMs / filterFigures.bareMs;
}
BENCHMARK(BM_ScreenSidebarStatusFilter)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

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
        printGoal("screen sidebar scroll frame", "QListView", scrollFigures, goalScrollRatio);
        printGoal("screen sidebar status filter (all, OPEN, all)", "QListView", filterFigures,
                  goalFilterRatio);
    });
}
