// The program's real start-up (start-up steps, scopes, database open, first shown frame),
// offscreen, beside a bare QWidget shown in the same process. Each case reports its mean time per
// start-up and the ratio to the bare window as counters.
#include "app/main_window.h"
#include "app/vellora_app_shell.h"
#include "app/vellora_program.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

using namespace vellora;

constexpr int bareSamples = 50;

void showFirstFrame(QWidget& window)
{
    window.show();
    QCoreApplication::processEvents();
    const QPixmap frame = window.grab();
    benchmark::DoNotOptimize(frame.cacheKey());
}

// Mean milliseconds of a bare QWidget shown and painted once.
double bareWindowMs()
{
    QElapsedTimer timer;
    qint64 total = 0;
    for (int i = 0; i < bareSamples; ++i) {
        timer.start();
        {
            QWidget window;
            window.resize(1200, 800);
            showFirstFrame(window);
        }
        total += timer.nsecsElapsed();
    }
    return static_cast<double>(total) / bareSamples / 1e6;
}

void execSql(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// A library of `tasks` tasks with two prompts each, in a few projects, written with plain SQL
// over the schema the program creates.
void createLibrary(const QString& root, int tasks)
{
    QDir().mkpath(root);
    {
        const SystemClock clock;
        AppDatabase database(QDir(root).filePath(QStringLiteral("data.sqlite")), clock);
        database.waitForOpen();
    }
    if (tasks == 0)
        return;
    sqlite3* db = nullptr;
    sqlite3_open(QDir(root).filePath(QStringLiteral("data.sqlite")).toUtf8().constData(), &db);
    execSql(db, "BEGIN");
    sqlite3_stmt* project = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO projects(id, name, normalized_name, created_at, updated_at) "
                       "VALUES(?1, ?2, lower(?2), 1700000000000, 1700000000000)",
                       -1, &project, nullptr);
    sqlite3_stmt* task = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO conversations(id, project_id, title, status, derived_title, preview_text, "
        "dialog_count, open_dialog_count, priority, created_at, updated_at, last_activity_at) "
        "VALUES(?1, ?2, ?3, 'OPEN', ?3, ?4, 2, 1, ?5, ?6, ?6, ?6)",
        -1, &task, nullptr);
    sqlite3_stmt* prompt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO dialogs(id, conversation_id, status, draft_text, "
                       "plain_text_search_body, sort_order, created_at, updated_at) "
                       "VALUES(?1, ?2, ?3, ?4, ?4, ?5, ?6, ?6)",
                       -1, &prompt, nullptr);
    const auto bindText = [](sqlite3_stmt* statement, int index, const QByteArray& text) {
        sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    };
    QList<QByteArray> projectIds{"project_no_project"};
    for (int p = 0; p < 8; ++p) {
        const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        bindText(project, 1, id);
        bindText(project, 2, "Project " + QByteArray::number(p));
        sqlite3_step(project);
        sqlite3_reset(project);
        projectIds.append(id);
    }
    for (int t = 0; t < tasks; ++t) {
        const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const qint64 time = 1700000000000 + t * 60000LL;
        bindText(task, 1, id);
        bindText(task, 2, projectIds[t % projectIds.size()]);
        bindText(task, 3, "Task " + QByteArray::number(t));
        bindText(task, 4,
                 "Refactor the module and keep the tests green, step " + QByteArray::number(t));
        sqlite3_bind_int(task, 5, 1 + t % 5);
        sqlite3_bind_int64(task, 6, time);
        sqlite3_step(task);
        sqlite3_reset(task);
        for (int d = 0; d < 2; ++d) {
            bindText(prompt, 1, QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
            bindText(prompt, 2, id);
            bindText(prompt, 3, d == 0 ? "DONE" : "OPEN");
            bindText(prompt, 4,
                     "Please review the change set " + QByteArray::number(t * 2 + d) +
                         " and list what is missing before we ship it to the users.");
            sqlite3_bind_int(prompt, 5, d);
            sqlite3_bind_int64(prompt, 6, time + d);
            sqlite3_step(prompt);
            sqlite3_reset(prompt);
        }
    }
    sqlite3_finalize(project);
    sqlite3_finalize(task);
    sqlite3_finalize(prompt);
    execSql(db, "COMMIT");
    sqlite3_close(db);
}

// Where the time of the start-ups went, summed over the iterations.
struct StartupPhases
{
    qint64 startStepsNs = 0;  // start-up steps up to the shown root view
    qint64 libraryOpenNs = 0; // storage layout and database open, until the workspace shows
    qint64 firstFrameNs = 0;  // painting the first frame
};

// One start-up of the program over `root`, timed until its first frame shows the library.
qint64 startProgramOnce(const QString& supportPath, const QString& root, StartupPhases& phases)
{
    QElapsedTimer timer;
    timer.start();
    VelloraProgram program(VelloraProgramOptions{
        .applicationSupportPath = supportPath,
        .storageRoot = AppStorageRootSource{root, supportPath},
        .sync = {},
        .routeErrorsToLog = false,
    });
    if (!program.start())
        throw std::runtime_error("start-up failed");
    const qint64 started = timer.nsecsElapsed();
    while (program.shell()->currentPage() == AppShellPage::loading)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (program.shell()->currentPage() != AppShellPage::workspace)
        throw std::runtime_error("the library did not open");
    const qint64 opened = timer.nsecsElapsed();
    showFirstFrame(program.window());
    const qint64 total = timer.nsecsElapsed();
    phases.startStepsNs += started;
    phases.libraryOpenNs += opened - started;
    phases.firstFrameNs += total - opened;
    return total;
}

void reportAgainstBare(benchmark::State& state, qint64 totalNs, const StartupPhases& phases,
                       double bareMs)
{
    const auto perRunMs = [&](qint64 ns) {
        return static_cast<double>(ns) / static_cast<double>(state.iterations()) / 1e6;
    };
    const double startupMs = perRunMs(totalNs);
    state.counters["steps_ms"] = perRunMs(phases.startStepsNs);
    state.counters["open_ms"] = perRunMs(phases.libraryOpenNs);
    state.counters["frame_ms"] = perRunMs(phases.firstFrameNs);
    state.counters["startup_ms"] = startupMs;
    state.counters["bare_window_ms"] = bareMs;
    state.counters["ratio_to_bare"] = startupMs / bareMs;
}

void BM_BareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(1200, 800);
        showFirstFrame(window);
    }
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond);

// arg 0: an existing library of that many tasks.
void BM_ProgramStartup(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString support = dir.filePath(QStringLiteral("support"));
    const QString root = dir.filePath(QStringLiteral("library"));
    QDir().mkpath(support);
    createLibrary(root, static_cast<int>(state.range(0)));
    const double bareMs = bareWindowMs();
    qint64 total = 0;
    StartupPhases phases;
    for (auto _ : state)
        total += startProgramOnce(support, root, phases);
    reportAgainstBare(state, total, phases, bareMs);
}
BENCHMARK(BM_ProgramStartup)->Arg(0)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A first start: no library yet, so the schema is created.
void BM_ProgramStartupFreshInstall(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString support = dir.filePath(QStringLiteral("support"));
    QDir().mkpath(support);
    const double bareMs = bareWindowMs();
    qint64 total = 0;
    StartupPhases phases;
    int run = 0;
    for (auto _ : state) {
        const QString root = dir.filePath(QStringLiteral("library-%1").arg(run++));
        total += startProgramOnce(support, root, phases);
    }
    reportAgainstBare(state, total, phases, bareMs);
}
BENCHMARK(BM_ProgramStartupFreshInstall)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vellora-startup-bench"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
