#pragma once

#include "core/logging/app_log_entry.h"
#include "core/logging/app_log_level.h"
#include "core/logging/app_log_sink.h"
#include "core/logging/log_category.h"
#include "core/logging/log_value.h"
#include "core/utils/worker_thread.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vellora {

// The process-wide logger. Logging calls build and format their entry at once, hand it to the
// sinks' background writer and return: they never wait for the disk and never throw. Until
// initialize has run, lines go to the debug output instead of a file.
class AppLogger
{
public:
    using SinkFactory = std::function<std::shared_ptr<AppLogSink>()>;
    using DebugPrinter = std::function<void(const QString& line)>;

    // The sink factory makes the file sink at each initialisation (a null sink means none);
    // the printer receives the debug-output lines.
    explicit AppLogger(SinkFactory sinkFactory = defaultSinkFactory(),
                       DebugPrinter debugPrinter = defaultDebugPrinter());
    ~AppLogger();
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;

    // The one logger of the process, writing under the application-support directory.
    static AppLogger& instance();

    void info(const QString& message, LogCategory category, LogDetails details = {}) noexcept;
    void warning(const QString& message, LogCategory category, LogDetails details = {},
                 std::optional<LogValue> failure = std::nullopt, QString stackTrace = {}) noexcept;
    void error(const QString& message, LogCategory category, LogDetails details = {},
               std::optional<LogValue> failure = std::nullopt, QString stackTrace = {}) noexcept;

    // Closes the sinks, makes a new file sink and logs "app logger initialized". A call made
    // while an initialisation runs gets that same initialisation. Nobody needs to wait for it:
    // lines logged while the first initialisation runs are held and written to the new sink
    // first (or to the debug output when there is none), so start-up can go on at once.
    QFuture<void> initialize();
    // Completes when every sink has finished what was written before the call.
    QFuture<void> flush();
    // Closes every sink, then returns to the fresh state (no sinks, not initialised).
    QFuture<void> close();

    bool isInitialized() const;
    AppLogConfiguration configuration() const;

    static SinkFactory defaultSinkFactory();
    static DebugPrinter defaultDebugPrinter();

private:
    using SinkList = std::vector<std::shared_ptr<AppLogSink>>;

    void log(AppLogLevel level, const QString& message, LogCategory category, LogDetails details,
             std::optional<LogValue> failure, QString stackTrace) noexcept;
    void printToDebugOutput(const AppLogEntry& entry) const;
    // Hands the held lines to the sinks, or to the debug output when there are none.
    void releaseHeldEntries();
    void runInitialization(quint64 generation);
    // Waits for the close of the given sinks; on success empties the list if still current.
    void closeSinks(const std::vector<QFuture<void>>& closing);
    std::vector<QFuture<void>> startClosingSinks();

    SinkFactory m_sinkFactory;
    DebugPrinter m_debugPrinter;

    mutable std::mutex m_mutex;
    SinkList m_sinks;
    AppLogConfiguration m_configuration = AppLogConfiguration::currentBuild();
    bool m_initialized = false;
    std::optional<QFuture<void>> m_pendingInitialization;
    // Lines logged while the logger had no sink and an initialisation was under way.
    std::vector<AppLogEntry> m_heldEntries;
    quint64 m_initializationGeneration = 0;

    // Declared last: destroyed first, it finishes a queued initialisation, flush or close.
    WorkerThread m_control{QStringLiteral("vellora-log-control")};
};

} // namespace vellora
