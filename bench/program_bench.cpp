// Typing through the whole program: the program's own shell started in-process as `main()` starts
// it (VelloraProgram: its scopes, screens and hidden panes, offscreen) on a generated library,
// real key events sent through the application to the focused prompt editor, each keystroke
// timed from the key to the end of the event that painted the editor's text area. Beside it in
// the same run, a bare QPlainTextEdit of the editor's size holding the same text takes the same
// keys, one after the other with the program's.
//
// Cases: a task whose prompt holds 1 MB and one whose prompt holds 5 MB, typed into at the end
// and in the middle, in the workspace's composer (both tasks) and then in notepad mode (entered
// once, both tasks), on a library of those two tasks alone and on the generated library of
// 10,000 tasks with them (all projects chosen); on the generated library first, the sidebar's
// status filter, its status grouping turned on and off, and a common word typed into the
// sidebar's search (to the first painted screen of results, beside the bare full-text statement
// for the first screen of ranked ids). Keys come at a fast typist's pace (one every 100 ms, or at
// once after a frame that took longer); for each case the p50 and p95 of the program and of the
// bare field are printed, with the longest event-loop stall (the longest single event the loop
// delivered) while typing and in the second after the last key (when the typed text is saved).
// Goals: p95 at most 16 ms with the 1 MB prompt and 33 ms with the 5 MB one, not growing with
// the library; the search's first screen of results within 100 ms, no stall over 50 ms.
#include "library_generator.h"
#include "no_secrets.h"

#include "app/main_window.h"
#include "app/vellora_app_shell.h"
#include "app/vellora_program.h"
#include "app/workspace_scope.h"
#include "app/workspace_screen.h"
#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_search_service.h"
#include "core/conversation_status_filter.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/statement.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "presentation/screens/workspace_search/search_results_rows.h"
#include "presentation/screens/workspace_search/sidebar_search_results_view.h"
#include "presentation/screens/workspace_search/workspace_full_text_search_field.h"
#include "presentation/screens/workspace_sidebar/quick_action_button.h"
#include "presentation/screens/workspace_sidebar/sidebar_body.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

namespace {

using namespace vellora;
using namespace Qt::StringLiterals;

constexpr int keysPerCase = 50;
constexpr int warmUpKeys = 3;
constexpr qint64 keyIntervalMs = 100;
// Past the follow-ups of the last save (its full-text entry and sync checkpoint, 2 s later).
constexpr qint64 quietAfterTypingMs = 2'500;
constexpr int windowWidth = 1440;
constexpr int windowHeight = 900;
constexpr qint64 oneMegabyte = 1'000'000;

// The application, timing every event its loop delivers: the longest one is the loop's longest
// stall, and the end of the event in which a watched text area painted is the frame's.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return nestedNotify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = nestedNotify(receiver, event);
        m_longestEventNs = std::max(m_longestEventNs, timer.nsecsElapsed());
        if (m_paintSeen && !m_frameEndNs)
            m_frameEndNs = m_clock.nsecsElapsed();
        return result;
    }

    // Watches `viewport` (and what it holds) for its next paint while `shown` holds (asked as
    // the paint arrives, so the frame shows it); `frameEndNs()` holds once that event ended.
    void watchNextPaint(QWidget* viewport, std::function<bool()> shown = {})
    {
        m_watched = viewport;
        m_shown = std::move(shown);
        m_paintSeen = false;
        m_frameEndNs.reset();
    }
    std::optional<qint64> frameEndNs() const { return m_frameEndNs; }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }
    double takeLongestEventMs() { return double(std::exchange(m_longestEventNs, 0)) / 1e6; }

private:
    bool nestedNotify(QObject* receiver, QEvent* event)
    {
        // The area or a child painted in it (a list's tiles are widgets of their own).
        if (event->type() == QEvent::Paint && m_watched &&
            (receiver == m_watched || (receiver->isWidgetType() &&
                                       m_watched->isAncestorOf(static_cast<QWidget*>(receiver)))) &&
            (!m_shown || m_shown()))
            m_paintSeen = true;
        ++m_depth;
        struct Leave
        {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        return QApplication::notify(receiver, event);
    }

    int m_depth = 0;
    qint64 m_longestEventNs = 0;
    QElapsedTimer m_clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    QWidget* m_watched = nullptr;
    std::function<bool()> m_shown;
    bool m_paintSeen = false;
    std::optional<qint64> m_frameEndNs;
};

// A stop asked for from outside (SIGTERM, SIGINT). The program's own handler only ends an event
// loop that `exec()` runs, which this run never starts, so the run takes the signals over and
// ends at its next wait, its temporary libraries removed; a second signal ends it at once.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int signal)
{
    if (g_stopRequested)
        ::_exit(128 + signal);
    g_stopRequested = 1;
}

void stopOnTerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

struct StopRequested : std::runtime_error
{
    StopRequested()
        : std::runtime_error("stopped by a signal")
    {}
};

void throwIfStopRequested()
{
    if (g_stopRequested)
        throw StopRequested();
}

TimedApplication& application()
{
    return *static_cast<TimedApplication*>(QCoreApplication::instance());
}

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool runUntil(const std::function<bool()>& done, qint64 timeoutMs = 600'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        throwIfStopRequested();
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Runs the event loop for `milliseconds`.
void runFor(qint64 milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        throwIfStopRequested();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, milliseconds - timer.elapsed())));
    }
}

// A library folder with the 1 MB and 5 MB tasks (the 5 MB one the latest) and, when asked, the
// generated 10,000 tasks.
struct LibraryFolder
{
    QTemporaryDir folder;
    QString support = QDir(folder.path()).filePath(u"support"_s);
    QString library = QDir(folder.path()).filePath(u"library"_s);
    bench::LargePromptTask oneMegabyteTask;
    bench::LargePromptTask fiveMegabyteTask;
    // Every task's title and status, for the bare list.
    std::vector<std::pair<QString, QString>> taskRows;
    QString databasePath = AppStorageLayout(library).databaseFilePath();

    explicit LibraryFolder(bool generated)
    {
        QDir().mkpath(support);
        QDir().mkpath(library);
        const SystemClock clock;
        AppDatabase database(databasePath, clock);
        database.waitForOpen();
        if (generated) {
            bench::generateLibrary(database);
            bench::indexEveryVisiblePrompt(database);
        }
        oneMegabyteTask =
            bench::addLargePromptTask(database, u"1mb"_s, oneMegabyte, 1'800'000'000'000);
        fiveMegabyteTask =
            bench::addLargePromptTask(database, u"5mb"_s, 5 * oneMegabyte, 1'800'000'001'000);
        database.checkpoint();
        taskRows = database.connection().select(
            u"SELECT title, status FROM conversations ORDER BY last_activity_at DESC"_s,
            [](const sql::Statement& row) {
                return std::pair(row.get<QString>(0), row.get<QString>(1));
            });
    }
};

// The program on a library folder, its window at 1440 x 900.
class RunningProgram
{
public:
    explicit RunningProgram(const LibraryFolder& folder)
    {
        VelloraProgramOptions options;
        options.applicationSupportPath = folder.support;
        options.storageRoot = {folder.library, folder.support};
        options.routeErrorsToLog = false;
        options.secureValues = &m_secureValues;
        m_program = std::make_unique<VelloraProgram>(options);
        const bool started = m_program->start();
        // The program put its own handlers in place.
        stopOnTerminationSignals();
        if (!started || !runUntil([this] { return screen() != nullptr; }))
            throw std::runtime_error("the program did not show its workspace");
        m_program->window().resize(windowWidth, windowHeight);
        m_program->window().activateWindow();
    }

    WorkspaceScreen* screen() const
    {
        return m_program->shell() ? m_program->shell()->workspaceScreen() : nullptr;
    }
    ConversationEditorService& editor() const
    {
        return m_program->shell()->workspaceScope()->editor();
    }
    MainWindow& window() const { return m_program->window(); }
    // A first start shows the default project alone ("[No project]", which holds none of the
    // generated tasks), and the list and the search look there only: every project is chosen,
    // as through the sidebar's project picker.
    void chooseAllProjects()
    {
        emit screen()->sidebar().projectPicker().selectProjectRequested(std::nullopt);
        if (!runUntil([this] { return !search().projectFilter(); }, 10'000))
            throw std::runtime_error("all projects could not be chosen");
        runFor(500);
    }
    WorkspaceSearchService& search() const
    {
        return m_program->shell()->workspaceScope()->searchService();
    }

    // The shown prompt editor holding the prompt of `characters` characters (and what the cases
    // before typed into it), once there is one.
    ComposerTextEditor* shownEditor(qsizetype characters) const
    {
        for (ComposerTextEditor* editor : window().findChildren<ComposerTextEditor*>()) {
            const qsizetype shown = editor->document()->characterCount() - 1;
            if (editor->isVisible() && shown >= characters && shown < characters + 10'000)
                return editor;
        }
        return nullptr;
    }

    // Opens the task and waits until the workspace's composer shows its prompt.
    ComposerTextEditor* open(const bench::LargePromptTask& task, qsizetype characters)
    {
        editor().selectConversation(task.taskId);
        ComposerTextEditor* shown = nullptr;
        if (!runUntil(
                [&] {
                    return editor().editorContext() &&
                           editor().editorContext()->dialogId == task.promptId &&
                           (shown = shownEditor(characters)) != nullptr;
                },
                60'000)) {
            QString shownCounts;
            for (ComposerTextEditor* editor : window().findChildren<ComposerTextEditor*>())
                shownCounts += u" %1%2"_s.arg(editor->document()->characterCount() - 1)
                                   .arg(editor->isVisible() ? u" shown"_s : u""_s);
            throw std::runtime_error(
                QString(u"the composer did not show the prompt (editors:"_s + shownCounts + u")"_s)
                    .toStdString());
        }
        return shown;
    }

    // Enters notepad mode (or leaves it) and waits for its prompt editor.
    ComposerTextEditor* setNotepadMode(bool notepad, qsizetype characters)
    {
        WorkspaceScreenController& controller = screen()->controller();
        if (notepad)
            controller.enterNotepadMode();
        else
            controller.leaveNotepadMode();
        ComposerTextEditor* shown = nullptr;
        if (!runUntil([&] {
                return !controller.isSwitchingPresentationMode() &&
                       controller.isNotepadMode() == notepad &&
                       (shown = shownEditor(characters)) != nullptr;
            }))
            throw std::runtime_error("the prompt editor did not show after the mode change");
        runFor(200);
        return shown;
    }

private:
    bench::NoSecrets m_secureValues;
    std::unique_ptr<VelloraProgram> m_program;
};

// A bare text field of the editor's size in a window of its own, with the same text and caret.
struct BareField
{
    QPlainTextEdit field;

    BareField(const ComposerTextEditor& editor, QWidget& activeWindow)
    {
        // The program's window stays the active one, as it is for its user.
        field.setAttribute(Qt::WA_ShowWithoutActivating);
        field.setFont(editor.font());
        field.setLineWrapMode(editor.lineWrapMode());
        field.setWordWrapMode(editor.wordWrapMode());
        field.setTabStopDistance(editor.tabStopDistance());
        field.setPlainText(editor.toPlainText());
        QTextCursor caret(field.document());
        caret.setPosition(editor.textCursor().position());
        field.setTextCursor(caret);
        field.resize(editor.size());
        field.show();
        field.setFocus();
        activeWindow.activateWindow();
        if (!runUntil([&] { return activeWindow.isActiveWindow(); }, 10'000) ||
            field.windowHandle()->focusObject() != &field)
            throw std::runtime_error("the bare field's window took the program's place");
        runFor(200);
    }
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

// Makes a change and times it to the end of the event that painted `viewport` while `shown`
// held (a frame painted before the change is shown does not count).
double changeToFrame(QWidget& viewport, const std::function<void()>& change,
                     const std::function<bool()>& shown)
{
    TimedApplication& app = application();
    app.watchNextPaint(&viewport, shown);
    const qint64 sentNs = app.nowNs();
    change();
    if (!runUntil([&] { return app.frameEndNs().has_value(); }, 60'000))
        throw std::runtime_error("a change painted no frame of its result");
    const qint64 frameEndNs = *app.frameEndNs();
    app.watchNextPaint(nullptr);
    return double(frameEndNs - sentNs) / 1e6;
}

// One key typed into `window`'s focused widget, timed to the end of the event that painted
// `viewport`; the loop then runs until the typist's next key is due.
double typeKey(QWindow& window, QWidget& viewport, qint64 untilNextKeyMs)
{
    TimedApplication& app = application();
    const qint64 sentNs = app.nowNs();
    const double ms = changeToFrame(
        viewport, [&] { QTest::keyPress(&window, 'x'); }, [] { return true; });
    QTest::keyRelease(&window, 'x');
    const qint64 dueNs = sentNs + untilNextKeyMs * 1'000'000;
    if (app.nowNs() < dueNs)
        runFor((dueNs - app.nowNs()) / 1'000'000);
    return ms;
}

struct CaseFigures
{
    std::vector<double> program;
    std::vector<double> bare;
    double longestStallMs = 0;
    double bareLongestStallMs = 0;
    double quietStallMs = 0;
};

// Types the case's keys into the program's focused editor and the bare field in turns.
CaseFigures typeInTurns(RunningProgram& program, ComposerTextEditor& editor, BareField& bare)
{
    editor.setFocus();
    runFor(100);
    if (program.window().windowHandle()->focusObject() != &editor)
        throw std::runtime_error("the prompt editor does not have the focus");
    const qsizetype before = program.editor().composer().text().size();
    QWindow& programWindow = *program.window().windowHandle();
    QWindow& bareWindow = *bare.field.windowHandle();
    for (int key = 0; key < warmUpKeys; ++key) {
        typeKey(programWindow, *editor.viewport(), keyIntervalMs);
        typeKey(bareWindow, *bare.field.viewport(), 0);
    }
    CaseFigures figures;
    TimedApplication& app = application();
    for (int key = 0; key < keysPerCase; ++key) {
        app.takeLongestEventMs();
        figures.program.push_back(typeKey(programWindow, *editor.viewport(), keyIntervalMs));
        figures.longestStallMs = std::max(figures.longestStallMs, app.takeLongestEventMs());
        figures.bare.push_back(typeKey(bareWindow, *bare.field.viewport(), 0));
        figures.bareLongestStallMs = std::max(figures.bareLongestStallMs, app.takeLongestEventMs());
    }
    runFor(quietAfterTypingMs);
    figures.quietStallMs = app.takeLongestEventMs();
    if (program.editor().composer().text().size() != before + warmUpKeys + keysPerCase)
        throw std::runtime_error("not every key reached the prompt");
    return figures;
}

void report(const char* library, const char* prompt, const char* where, const char* position,
            const CaseFigures& figures, double goalMs)
{
    const double p50 = percentile(figures.program, 0.5);
    const double p95 = percentile(figures.program, 0.95);
    const double bareP50 = percentile(figures.bare, 0.5);
    const double bareP95 = percentile(figures.bare, 0.95);
    std::printf("%s, %s prompt, %s, at the %s: program p50 %.2f ms p95 %.2f ms, bare p50 %.2f ms "
                "p95 %.2f ms: %.2fx at p95; longest stall typing %.1f ms (bare %.1f ms), after "
                "typing %.1f ms; goal (p95 <= %.0f ms) %s\n",
                library, prompt, where, position, p50, p95, bareP50, bareP95, p95 / bareP95,
                figures.longestStallMs, figures.bareLongestStallMs, figures.quietStallMs, goalMs,
                p95 <= goalMs ? "HOLDS" : "MISSED");
    std::fflush(stdout);
}

// A QListView of the library's task titles, filtered by status through a QSortFilterProxyModel,
// in a window of the sidebar's list's size.
struct BareTaskList
{
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QListView view;

    BareTaskList(const std::vector<std::pair<QString, QString>>& rows, QSize size,
                 QWidget& activeWindow)
    {
        for (const auto& [title, status] : rows) {
            auto* item = new QStandardItem(title);
            item->setData(status, Qt::UserRole);
            model.appendRow(item);
        }
        proxy.setSourceModel(&model);
        proxy.setFilterRole(Qt::UserRole);
        view.setModel(&proxy);
        view.setUniformItemSizes(false);
        view.setAttribute(Qt::WA_ShowWithoutActivating);
        view.resize(size);
        view.show();
        activeWindow.activateWindow();
        runFor(300);
    }
};

// The sidebar's status filter all -> OPEN -> all on the generated library, each to the painted
// frame of its list, beside the bare list's proxy refiltered by the same status.
void measureStatusFilter(RunningProgram& program, const LibraryFolder& folder)
{
    WorkspaceSidebar& sidebar = program.screen()->sidebar();
    QWidget& listViewport = *sidebar.listView().list().viewport();
    const ConversationStatusFilter open =
        ConversationStatusFilter::selected(QStringList{u"OPEN"_s});
    const ConversationStatusFilter all = ConversationStatusFilter::all();
    const auto choose = [&](const ConversationStatusFilter& filter) {
        emit sidebar.statusFilterPicker().filterChanged(filter);
    };
    // Every task listed first (the stored settings may list fewer), untimed; on a loaded machine
    // the task list may not have answered yet.
    choose(all);
    runFor(500);
    if (!runUntil([&] { return !sidebar.body().orderedRecords->empty(); }, 60'000))
        throw std::runtime_error("the sidebar listed no task");
    const size_t allListed = sidebar.body().orderedRecords->size();
    const auto everyTask = [&] {
        return sidebar.body().orderedRecords->size() == allListed;
    };
    // Fewer tasks listed: the filter took.
    const auto onlyOpen = [&] {
        const size_t listed = sidebar.body().orderedRecords->size();
        return listed > 0 && listed < allListed;
    };
    BareTaskList bare(folder.taskRows, listViewport.size(), program.window());

    constexpr int rounds = 20;
    std::vector<double> toOpen;
    std::vector<double> toAll;
    std::vector<double> bareToOpen;
    std::vector<double> bareToAll;
    double longestStallMs = 0;
    TimedApplication& app = application();
    const auto bareShown = [&](int rowsWanted) {
        return [&bare, rowsWanted] {
            return bare.proxy.rowCount() == rowsWanted;
        };
    };
    const int openRows =
        int(std::count_if(folder.taskRows.begin(), folder.taskRows.end(),
                          [](const auto& row) { return row.second == u"OPEN"_s; }));
    for (int round = 0; round < rounds; ++round) {
        app.takeLongestEventMs();
        toOpen.push_back(changeToFrame(
            listViewport, [&] { choose(open); }, onlyOpen));
        runFor(50);
        toAll.push_back(changeToFrame(
            listViewport, [&] { choose(all); }, everyTask));
        runFor(50);
        longestStallMs = std::max(longestStallMs, app.takeLongestEventMs());
        bareToOpen.push_back(changeToFrame(
            *bare.view.viewport(), [&] { bare.proxy.setFilterFixedString(u"OPEN"_s); },
            bareShown(openRows)));
        runFor(50);
        bareToAll.push_back(changeToFrame(
            *bare.view.viewport(), [&] { bare.proxy.setFilterFixedString(QString()); },
            bareShown(int(folder.taskRows.size()))));
        runFor(50);
    }
    const auto line = [&](const char* what, const std::vector<double>& times,
                          const std::vector<double>& bareTimes) {
        const double p95 = percentile(times, 0.95);
        std::printf("10,000-task library, sidebar status filter %s: program p50 %.2f ms p95 %.2f "
                    "ms, bare p50 %.2f ms p95 %.2f ms: %.2fx at p95; goal (p95 <= 16 ms) %s\n",
                    what, percentile(times, 0.5), p95, percentile(bareTimes, 0.5),
                    percentile(bareTimes, 0.95), p95 / percentile(bareTimes, 0.95),
                    p95 <= 16 ? "HOLDS" : "MISSED");
    };
    line("all -> OPEN", toOpen, bareToOpen);
    line("OPEN -> all", toAll, bareToAll);
    std::printf("10,000-task library, sidebar status filter: longest stall %.1f ms\n",
                longestStallMs);
    std::fflush(stdout);
}

// The sidebar's status grouping turned on and off again on the generated library, each to the
// painted frame of its list (the stored settings decide where it starts).
void measureGroupingChange(RunningProgram& program)
{
    WorkspaceSidebar& sidebar = program.screen()->sidebar();
    QWidget& listViewport = *sidebar.listView().list().viewport();
    const auto grouped = [&] {
        return std::ranges::any_of(sidebar.body().entries, [](const ConversationListEntry& entry) {
            return std::holds_alternative<ConversationStatusSeparatorEntry>(entry);
        });
    };
    const auto toggle = [&] {
        QTest::mouseClick(&sidebar.statusGroupingToggle(), Qt::LeftButton);
    };
    constexpr int rounds = 20;
    std::vector<double> toGrouped;
    std::vector<double> toFlat;
    double longestStallMs = 0;
    TimedApplication& app = application();
    if (grouped()) {
        toggle();
        runFor(300);
    }
    for (int round = 0; round < rounds; ++round) {
        app.takeLongestEventMs();
        toGrouped.push_back(changeToFrame(listViewport, toggle, grouped));
        runFor(50);
        toFlat.push_back(changeToFrame(listViewport, toggle, [&] { return !grouped(); }));
        runFor(50);
        longestStallMs = std::max(longestStallMs, app.takeLongestEventMs());
    }
    for (const auto& [what, times] : {std::pair{"on", &toGrouped}, std::pair{"off", &toFlat}}) {
        const double p95 = percentile(*times, 0.95);
        std::printf("10,000-task library, sidebar status grouping %s: program p50 %.2f ms p95 "
                    "%.2f ms; goal (p95 <= 16 ms) %s\n",
                    what, percentile(*times, 0.5), p95, p95 <= 16 ? "HOLDS" : "MISSED");
    }
    std::printf("10,000-task library, sidebar status grouping: longest stall %.1f ms\n",
                longestStallMs);
    std::fflush(stdout);
}

// The bare side of the search: the full-text statement alone returning the first screen of
// ranked prompt ids, through sqlite3 on a connection of its own, prepared once.
class BareRankedIds
{
public:
    BareRankedIds(const QString& databasePath, int screenRows)
    {
        sqlite3_open_v2(databasePath.toUtf8().constData(), &m_handle, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_prepare_v2(m_handle,
                           "SELECT dialog_id FROM dialog_fts WHERE dialog_fts MATCH ?"
                           " ORDER BY bm25(dialog_fts, 4.0, 1.5, 1.0, 0.6) LIMIT ?",
                           -1, &m_statement, nullptr);
        sqlite3_bind_int(m_statement, 2, screenRows);
    }
    ~BareRankedIds()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_handle);
    }
    BareRankedIds(const BareRankedIds&) = delete;
    BareRankedIds& operator=(const BareRankedIds&) = delete;

    // Milliseconds to the ids of `match`; `rows` takes how many came.
    double run(const QByteArray& match, int& rows)
    {
        QElapsedTimer timer;
        timer.start();
        sqlite3_reset(m_statement);
        sqlite3_bind_text(m_statement, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
        rows = 0;
        while (sqlite3_step(m_statement) == SQLITE_ROW)
            ++rows;
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// Typing "parser" into the sidebar's search field at a typist's pace on the generated library
// (88,726 hits), timed from the last key to the painted frame of the results list showing hits,
// every shown card with its preview; also from the end of the 180 ms debounce (the search
// starting) to that frame. Beside it, the bare statement for the first screen of ranked ids. The
// field is emptied between rounds (select all, Backspace).
void measureSearch(RunningProgram& program, const LibraryFolder& folder)
{
    WorkspaceSidebar& sidebar = program.screen()->sidebar();
    QLineEdit& input = *sidebar.searchField().input();
    SidebarSearchResultsView& results = sidebar.searchResults();
    WorkspaceSearchService& search = program.search();
    QWidget& listViewport = *results.list().viewport();
    QWindow& window = *program.window().windowHandle();
    const QString term = u"parser"_s;
    // The first screen is complete once no card built shows a hit still waiting for its
    // preview.
    const auto resultsShown = [&] {
        if (search.isSearchInProgress() || search.dialogResultCount() == 0 ||
            results.state() != SidebarSearchResultsView::State::results)
            return false;
        for (int row = 0; row < results.rows().count(); ++row) {
            const SearchResultsRow& shown = results.rows().rows()[size_t(row)];
            if (shown.kind != SearchResultsRowKind::dialogTile || !results.list().rowWidget(row))
                continue;
            const auto& entry =
                std::get<WorkspaceSearchResultsDialogEntry>(results.content().entries[shown.index]);
            if (search.isDialogPreviewPending(entry.resultIndex))
                return false;
        }
        return true;
    };
    std::optional<qint64> searchStartedNs;
    const QMetaObject::Connection watchStart =
        QObject::connect(&search, &WorkspaceSearchService::changed, &search, [&] {
            if (search.isSearching() && !searchStartedNs)
                searchStartedNs = application().nowNs();
        });
    const auto stopWatching = qScopeGuard([&] { QObject::disconnect(watchStart); });
    constexpr int rounds = 5;
    std::vector<double> toFrame;
    std::vector<double> fromDebounce;
    std::vector<double> stalls;
    std::vector<double> bareTimes;
    int hits = 0;
    TimedApplication& app = application();
    // Emptied as its user empties it: the field hands only edits to the search, and a
    // programmatic clear() is none.
    const auto emptyField = [&] {
        input.setFocus();
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Backspace);
    };
    // The answer shown goes when the field is emptied, and a status filter chosen while it shows
    // organises it again: neither may stall the UI either.
    std::vector<double> emptyingStalls;
    std::vector<double> filterStalls;
    // The picker's signal is sent from here, outside an event: the call is timed as the event
    // of the user's choice would be.
    double longestChoiceMs = 0;
    const auto chooseFilter = [&](const ConversationStatusFilter& filter) {
        QElapsedTimer timer;
        timer.start();
        emit sidebar.statusFilterPicker().filterChanged(filter);
        longestChoiceMs = std::max(longestChoiceMs, double(timer.nsecsElapsed()) / 1e6);
    };
    for (int round = 0; round < rounds; ++round) {
        app.takeLongestEventMs();
        emptyField();
        if (!runUntil([&] { return !search.hasQuery() && !search.isSearchInProgress(); }, 60'000))
            throw std::runtime_error("the emptied search did not settle");
        runFor(500);
        if (round > 0)
            emptyingStalls.push_back(app.takeLongestEventMs());
        if (program.window().windowHandle()->focusObject() != &input)
            throw std::runtime_error("the search field does not have the focus");
        for (qsizetype key = 0; key + 1 < term.size(); ++key) {
            QTest::keyClick(&window, term.at(key).toLatin1());
            runFor(keyIntervalMs);
        }
        app.takeLongestEventMs();
        searchStartedNs.reset();
        const qint64 lastKeyNs = app.nowNs();
        toFrame.push_back(changeToFrame(
            listViewport, [&] { QTest::keyClick(&window, term.back().toLatin1()); }, resultsShown));
        if (searchStartedNs)
            fromDebounce.push_back(toFrame.back() - double(*searchStartedNs - lastKeyNs) / 1e6);
        runFor(quietAfterTypingMs);
        // On a loaded machine the rest may take longer: its stalls count all the same, and the
        // filter is chosen with the whole answer shown.
        if (!runUntil([&] { return search.areResultsComplete(); }, 60'000))
            throw std::runtime_error("the whole answer did not arrive");
        stalls.push_back(app.takeLongestEventMs());
        hits = int(search.dialogResults().size());
        longestChoiceMs = 0;
        chooseFilter(ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
        runFor(quietAfterTypingMs);
        chooseFilter(ConversationStatusFilter::all());
        runFor(quietAfterTypingMs);
        filterStalls.push_back(std::max(app.takeLongestEventMs(), longestChoiceMs));
    }
    emptyField();
    runUntil([&] { return !search.isSearchInProgress(); }, 60'000);

    const int screenRows = std::max(1, int(results.list().viewport()->height() / 60));
    BareRankedIds bare(folder.databasePath, screenRows);
    const QByteArray match = SearchRepository::ftsQuery(term, false).toUtf8();
    int bareRows = 0;
    bare.run(match, bareRows); // warm
    for (int round = 0; round < rounds; ++round)
        bareTimes.push_back(bare.run(match, bareRows));
    const double p50 = percentile(toFrame, 0.5);
    const double bareP50 = percentile(bareTimes, 0.5);
    std::printf("10,000-task library, sidebar search \"%s\" (%d hits): last key to the first "
                "painted results p50 %.1f ms (max %.1f ms), bare first %d ranked ids p50 %.1f ms: "
                "%.1fx; longest stall from the last key to a second after the frame %.1f ms; goal "
                "(<= 100 ms, no stall over 50 ms) %s\n",
                qUtf8Printable(term), hits, p50, *std::max_element(toFrame.begin(), toFrame.end()),
                bareRows, bareP50, p50 / bareP50, *std::max_element(stalls.begin(), stalls.end()),
                p50 <= 100 && *std::max_element(stalls.begin(), stalls.end()) <= 50 ? "HOLDS"
                                                                                    : "MISSED");
    std::printf("10,000-task library, sidebar search: longest stall emptying the field (the "
                "answer shown goes) %.1f ms; choosing a status filter and all again while it shows "
                "%.1f ms\n",
                *std::max_element(emptyingStalls.begin(), emptyingStalls.end()),
                *std::max_element(filterStalls.begin(), filterStalls.end()));
    if (!fromDebounce.empty())
        std::printf("10,000-task library, sidebar search: from the end of the debounce to the "
                    "first painted results p50 %.1f ms (max %.1f ms): %.1fx the bare statement\n",
                    percentile(fromDebounce, 0.5),
                    *std::max_element(fromDebounce.begin(), fromDebounce.end()),
                    percentile(fromDebounce, 0.5) / bareP50);
    std::fflush(stdout);
}

// `onlyLargest`: the 5 MB prompt's cases alone (to profile them); `listOnly`: the status filter
// and the grouping change alone.
void measureLibrary(bool generated, bool searchOnly = false, bool onlyLargest = false,
                    bool listOnly = false)
{
    const char* libraryName = generated ? "10,000-task library" : "two-task library";
    const LibraryFolder folder(generated);
    RunningProgram program(folder);
    if (generated)
        program.chooseAllProjects();
    if (searchOnly) {
        measureSearch(program, folder);
        return;
    }
    if (generated) {
        // The typing cases still run when the filter's frame is not seen.
        try {
            measureStatusFilter(program, folder);
        } catch (const StopRequested&) {
            throw;
        } catch (const std::exception& error) {
            std::printf("10,000-task library, sidebar status filter: not measured: %s\n",
                        error.what());
        }
        try {
            measureGroupingChange(program);
        } catch (const StopRequested&) {
            throw;
        } catch (const std::exception& error) {
            std::printf("10,000-task library, sidebar status grouping: not measured: %s\n",
                        error.what());
        }
        if (listOnly)
            return;
        try {
            measureSearch(program, folder);
        } catch (const StopRequested&) {
            throw;
        } catch (const std::exception& error) {
            std::printf("10,000-task library, sidebar search: not measured: %s\n", error.what());
        }
    }
    struct Prompt
    {
        const bench::LargePromptTask& task;
        qsizetype characters;
        const char* name;
        double goalMs;
    };
    const Prompt prompts[] = {{folder.oneMegabyteTask, oneMegabyte, "1 MB", 16},
                              {folder.fiveMegabyteTask, 5 * oneMegabyte, "5 MB", 33}};
    const auto typeAtEndAndMiddle = [&](ComposerTextEditor& editor, const Prompt& prompt,
                                        const char* where) {
        for (const bool middle : {false, true}) {
            const qsizetype length = program.editor().composer().text().size();
            program.editor().moveComposerCaretTo(middle ? length / 2 : length);
            runFor(200);
            BareField bare(editor, program.window());
            report(libraryName, prompt.name, where, middle ? "middle" : "end",
                   typeInTurns(program, editor, bare), prompt.goalMs);
        }
    };
    // The workspace's composer first; then notepad mode, entered once, on each task in turn.
    const std::span<const Prompt> typed =
        onlyLargest ? std::span<const Prompt>(prompts).last(1) : std::span<const Prompt>(prompts);
    for (const Prompt& prompt : typed)
        typeAtEndAndMiddle(*program.open(prompt.task, prompt.characters), prompt,
                           "workspace composer");
    for (const Prompt& prompt : typed) {
        if (&prompt == &typed.front())
            program.open(prompt.task, prompt.characters);
        ComposerTextEditor* editor = &prompt == &typed.front()
                                         ? program.setNotepadMode(true, prompt.characters)
                                         : program.open(prompt.task, prompt.characters);
        typeAtEndAndMiddle(*editor, prompt, "notepad mode");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The program's per-user folders (its log among them) in a folder of this run.
    const QTemporaryDir home;
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    stopOnTerminationSignals();
    TimedApplication app(argc, argv);
    // A steady caret on both sides: a blink is the toolkit's own repaint, not the keystroke's.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    // An argument picks one library: "two" (the two large tasks alone) or "generated"; or
    // "search", the search on the generated library alone; "list", its status filter and
    // grouping change alone; or "5mb", the 5 MB prompt's cases on the two-task library alone.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    try {
        if (only == u"search"_s)
            measureLibrary(true, true);
        else if (only == u"list"_s)
            measureLibrary(true, false, false, true);
        else if (only == u"5mb"_s)
            measureLibrary(false, false, true);
        else if (only != u"generated"_s)
            measureLibrary(false);
        if (only != u"two"_s && only != u"search"_s && only != u"5mb"_s && only != u"list"_s)
            measureLibrary(true);
    } catch (const StopRequested& stop) {
        std::fprintf(stderr, "program_bench: %s\n", stop.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "program_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
