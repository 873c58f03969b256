// Start-up in fresh processes: the real `vellora` program, launched as a user launches it, beside
// a bare window program that links the same libraries, opens the same library read-only, runs the
// query of the program's first page and shows a window; and beside a bare QWidget. Each launch
// is timed from the spawn to the line the program prints once its first frame showing the library
// has been painted (VELLORA_EXIT_AFTER_FIRST_FRAME), offscreen. The three programs take turns,
// in a rotating order, so that a slower phase of the machine hits them alike. Peak memory is the
// largest resident set of each process up to its first frame (VmHWM, read while the process is
// held stopped right after its line; the kernel's figure at the process's end would count this
// benchmark's own memory, which the child had before its exec).
//
// Cases: an empty library, the generated library of 10,000 tasks, and that library with a task
// whose prompt holds 5 MB as the latest (the workspace opens it); 15 launches of each program,
// each on all projects.
#include "library_generator.h"

#include "app/first_frame_report.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace vellora;

constexpr int launchesPerProgram = 15;
// The same with a large prompt in the latest task (its composer may fill after the frame).
constexpr double timeGoal = 1.5;
constexpr double memoryGoal = 2.0;

struct Launch
{
    double milliseconds = 0;
    // None when the process had ended before it could be held to read it.
    std::optional<double> peakMegabytes;
};

// The environment of a launch: this one, with the per-user folders moved into `home` (so the
// program finds its library there) and the offscreen platform.
std::vector<std::string> launchEnvironment(const QString& home)
{
    const std::map<std::string, std::string> overrides = {
        {"HOME", home.toStdString()},
        {"XDG_DATA_HOME", QDir(home).filePath(QStringLiteral("data")).toStdString()},
        {"XDG_CONFIG_HOME", QDir(home).filePath(QStringLiteral("config")).toStdString()},
        {"XDG_CACHE_HOME", QDir(home).filePath(QStringLiteral("cache")).toStdString()},
        {"XDG_RUNTIME_DIR", QDir(home).filePath(QStringLiteral("runtime")).toStdString()},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"VELLORA_EXIT_AFTER_FIRST_FRAME", "1"},
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!overrides.contains(text.substr(0, text.find('='))))
            result.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        result.push_back(name + '=' + value);
    return result;
}

// The peak resident set of a running process, in megabytes.
double peakMegabytesOf(pid_t process)
{
    const QString path = QStringLiteral("/proc/%1/status").arg(process);
    FILE* status = std::fopen(path.toLocal8Bit().constData(), "r");
    if (!status)
        return 0;
    char line[256];
    double kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes / 1024.0;
}

// Starts `arguments[0]` and times it until it prints the first-frame line; then, untimed, reads
// its peak memory and waits for its end. A process that ends at once after its line may be gone
// before it is held (a loaded machine wakes this reader late): its time counts, its memory is
// not known.
Launch launch(const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment)
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    const auto shownAt = [&] {
        close(output[1]);
        std::string seen;
        char buffer[256];
        ssize_t count = 0;
        while (seen.find(FirstFrameReport::reportLine) == std::string::npos &&
               (count = read(output[0], buffer, sizeof buffer)) > 0)
            seen.append(buffer, static_cast<size_t>(count));
        close(output[0]);
        return std::make_pair(std::chrono::steady_clock::now(),
                              seen.find(FirstFrameReport::reportLine) != std::string::npos);
    };
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(output[0]);
        close(output[1]);
        throw std::runtime_error("could not start " + arguments[0]);
    }
    const auto [shown, reported] = shownAt();
    kill(child, SIGSTOP);
    const double peak = peakMegabytesOf(child);
    kill(child, SIGCONT);
    int status = 0;
    waitpid(child, &status, 0);
    if (!reported)
        throw std::runtime_error(arguments[0] + " ended without showing a frame");
    return Launch{
        .milliseconds = std::chrono::duration<double, std::milli>(shown - started).count(),
        .peakMegabytes = peak > 0 ? std::optional<double>(peak) : std::nullopt,
    };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series
{
    std::vector<double> milliseconds;
    std::vector<double> peakMegabytes;

    void add(const Launch& launch)
    {
        milliseconds.push_back(launch.milliseconds);
        if (launch.peakMegabytes)
            peakMegabytes.push_back(*launch.peakMegabytes);
    }

    // The median peak memory; none of the launches could be read is a failure of the run.
    double medianPeakMegabytes(const char* program) const
    {
        if (peakMegabytes.empty())
            throw std::runtime_error(std::string(program) +
                                     ": no launch could be held to read its memory");
        return median(peakMegabytes);
    }
};

// A per-user folder holding a library of `tasks` generated tasks where the program looks for it.
struct UserFolder
{
    QTemporaryDir home;
    QString libraryFile;

    UserFolder(int tasks, qsizetype latestPromptCharacters)
    {
        QDir root(home.path());
        root.mkpath(QStringLiteral("runtime"));
        root.mkpath(QStringLiteral("data/Vellora"));
        libraryFile = root.filePath(QStringLiteral("data/Vellora/data.sqlite"));
        const SystemClock clock;
        AppDatabase database(libraryFile, clock);
        database.waitForOpen();
        if (tasks > 0)
            bench::generateLibrary(database, bench::LibraryShape{.tasks = tasks});
        if (latestPromptCharacters > 0)
            bench::addLargePromptTask(database, QStringLiteral("latest"), latestPromptCharacters,
                                      1'800'000'000'000);
        database.checkpoint();
        // A first start chooses the default project alone, which holds none of these tasks:
        // the program starts on all projects, as a user who has chosen them, and opens the
        // latest task of the whole library.
        SettingsPreferenceStore preferences(
            root.filePath(QStringLiteral("data/Vellora/preferences.ini")));
        SharedPreferencesWorkspaceViewPreferencesStore(preferences)
            .write(WorkspaceViewStateBundle{});
    }
};

void reportCase(const char* name, double goal, const Series& program, const Series& bare,
                const Series& widget)
{
    const double programMs = median(program.milliseconds);
    const double bareMs = median(bare.milliseconds);
    const double widgetMs = median(widget.milliseconds);
    const double programMb = program.medianPeakMegabytes("the program");
    const double bareMb = bare.medianPeakMegabytes("the bare library window");
    const double timeRatio = programMs / bareMs;
    const double memoryRatio = programMb / bareMb;
    std::printf("startup %s: program %.1f ms, bare library window %.1f ms: %.2fx (goal <= %.1fx) "
                "%s\n",
                name, programMs, bareMs, timeRatio, goal, timeRatio <= goal ? "HOLDS" : "MISSED");
    std::printf(
        "startup %s: bare QWidget %.1f ms; the program takes %.1f ms more, the bare library "
        "window %.1f ms more\n",
        name, widgetMs, programMs - widgetMs, bareMs - widgetMs);
    std::printf(
        "startup %s: peak memory program %.1f MB, bare library window %.1f MB, bare QWidget "
        "%.1f MB: %.2fx (goal <= %.1fx) %s\n",
        name, programMb, bareMb, widget.medianPeakMegabytes("the bare QWidget"), memoryRatio,
        memoryGoal, memoryRatio <= memoryGoal ? "HOLDS" : "MISSED");
    if (program.peakMegabytes.size() < program.milliseconds.size() ||
        bare.peakMegabytes.size() < bare.milliseconds.size())
        std::printf("startup %s: memory read in %zu of %zu launches of the program, %zu of %zu of "
                    "the bare library window (the others had ended before they could be held)\n",
                    name, program.peakMegabytes.size(), program.milliseconds.size(),
                    bare.peakMegabytes.size(), bare.milliseconds.size());
    std::fflush(stdout);
}

// arg 0: the number of tasks in the library; arg 1: the characters of the prompt of a task added
// as the latest one (none when 0).
void BM_StartupToFirstFrame(benchmark::State& state)
{
    const UserFolder folder(static_cast<int>(state.range(0)), state.range(1));
    const std::vector<std::string> environment = launchEnvironment(folder.home.path());
    const std::vector<std::vector<std::string>> commands = {
        {VELLORA_PROGRAM_PATH},
        {BARE_LIBRARY_WINDOW_PATH, folder.libraryFile.toStdString()},
        {BARE_QWIDGET_PATH},
    };
    // Not measured: the program's first start stores its window placement, and every file gets
    // into the page cache.
    for (const auto& command : commands)
        launch(command, environment);

    std::vector<Series> series(commands.size());
    size_t round = 0;
    for (auto _ : state) {
        for (size_t turn = 0; turn < commands.size(); ++turn) {
            const size_t which = (round + turn) % commands.size();
            const Launch result = launch(commands[which], environment);
            series[which].add(result);
            if (which == 0)
                state.SetIterationTime(result.milliseconds / 1000.0);
        }
        ++round;
    }
    state.counters["program_ms"] = median(series[0].milliseconds);
    state.counters["bare_ms"] = median(series[1].milliseconds);
    state.counters["qwidget_ms"] = median(series[2].milliseconds);
    state.counters["ratio"] = median(series[0].milliseconds) / median(series[1].milliseconds);
    state.counters["peak_mb"] = series[0].medianPeakMegabytes("the program");
    state.counters["bare_peak_mb"] = series[1].medianPeakMegabytes("the bare library window");
    reportCase(state.range(0) == 0   ? "empty library"
               : state.range(1) == 0 ? "10,000-task library"
                                     : "10,000-task library, 5 MB prompt in the latest task",
               timeGoal, series[0], series[1], series[2]);
}
BENCHMARK(BM_StartupToFirstFrame)
    ->Args({0, 0})
    ->Args({10'000, 0})
    ->Args({10'000, 5'000'000})
    ->Iterations(launchesPerProgram)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
