#include "core/logging/app_logger.h"

#include "core/logging/file_app_log_sink.h"

#include <QScopeGuard>

#include <cstdio>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Lines held for the first initialisation at most; a logger that never starts must not grow
// without bound.
constexpr std::size_t maxHeldEntries = 10'000;

void waitForAll(const std::vector<QFuture<void>>& futures)
{
    for (const QFuture<void>& future : futures)
        QFuture<void>(future).waitForFinished();
}

} // namespace

AppLogger::AppLogger(SinkFactory sinkFactory, DebugPrinter debugPrinter)
    : m_sinkFactory(std::move(sinkFactory))
    , m_debugPrinter(std::move(debugPrinter))
{}

AppLogger::~AppLogger() = default;

AppLogger& AppLogger::instance()
{
    static AppLogger logger;
    return logger;
}

AppLogger::SinkFactory AppLogger::defaultSinkFactory()
{
    return [] {
        return createDefaultAppLogFileSink();
    };
}

AppLogger::DebugPrinter AppLogger::defaultDebugPrinter()
{
    // Straight to stderr rather than through Qt's message handler, which the application routes
    // back into this logger.
    return [](const QString& line) {
        const QByteArray bytes = QString(line + u'\n').toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    };
}

void AppLogger::info(const QString& message, LogCategory category, LogDetails details) noexcept
{
    log(AppLogLevel::info, message, category, std::move(details), std::nullopt, {});
}

void AppLogger::warning(const QString& message, LogCategory category, LogDetails details,
                        std::optional<LogValue> failure, QString stackTrace) noexcept
{
    log(AppLogLevel::warning, message, category, std::move(details), std::move(failure),
        std::move(stackTrace));
}

void AppLogger::error(const QString& message, LogCategory category, LogDetails details,
                      std::optional<LogValue> failure, QString stackTrace) noexcept
{
    log(AppLogLevel::error, message, category, std::move(details), std::move(failure),
        std::move(stackTrace));
}

void AppLogger::log(AppLogLevel level, const QString& message, LogCategory category,
                    LogDetails details, std::optional<LogValue> failure,
                    QString stackTrace) noexcept
{
    try {
        AppLogEntry entry{currentAppLogTime(),  level, logCategoryName(category), message, {}, {},
                          std::move(stackTrace)};
        entry.details.reserve(details.size());
        for (const auto& [key, value] : details)
            entry.details.emplace_back(key, value.sanitized());

        {
            const std::lock_guard lock(m_mutex);
            if (m_initialized || !m_sinks.empty()) {
                if (level < m_configuration.minimumLevel)
                    return;
                if (failure)
                    entry.error = failure->sanitized();
                // Under the lock so that concurrent callers queue their lines in one order.
                for (const auto& sink : m_sinks)
                    sink->write(entry);
                return;
            }
            if (m_pendingInitialization && m_heldEntries.size() < maxHeldEntries) {
                entry.error = std::move(failure);
                m_heldEntries.push_back(std::move(entry));
                return;
            }
        }
        // Not set up yet: the line goes to the debug output, outside the lock, with the error
        // as given.
        entry.error = std::move(failure);
        printToDebugOutput(entry);
    } catch (...) {
        // Logging never fails its caller.
    }
}

void AppLogger::printToDebugOutput(const AppLogEntry& entry) const
{
    if (m_debugPrinter)
        m_debugPrinter(trimmedEnd(formatAppLogEntry(entry)));
}

QFuture<void> AppLogger::initialize()
{
    const std::lock_guard lock(m_mutex);
    if (m_pendingInitialization)
        return *m_pendingInitialization;
    const quint64 generation = ++m_initializationGeneration;
    QFuture<void> running = m_control.submit([this, generation] { runInitialization(generation); });
    m_pendingInitialization = running;
    return running;
}

void AppLogger::runInitialization(quint64 generation)
{
    const auto forget = qScopeGuard([this, generation] {
        const std::lock_guard lock(m_mutex);
        if (m_initializationGeneration == generation)
            m_pendingInitialization.reset();
    });

    // The old sinks are dropped whatever their last append did; a failure there must not keep
    // the logger from starting over.
    try {
        closeSinks(startClosingSinks());
    } catch (...) {
        const std::lock_guard lock(m_mutex);
        m_sinks.clear();
        m_initialized = false;
    }
    const AppLogConfiguration configuration = AppLogConfiguration::currentBuild();
    {
        const std::lock_guard lock(m_mutex);
        m_configuration = configuration;
    }

    std::shared_ptr<AppLogSink> sink;
    try {
        sink = m_sinkFactory ? m_sinkFactory() : nullptr;
    } catch (const std::exception& failure) {
        const AppLogEntry entry{currentAppLogTime(),
                                AppLogLevel::error,
                                logCategoryName(LogCategory::app),
                                u"app log file sink initialization failed"_s,
                                {},
                                LogValue(failure).sanitized(),
                                {}};
        printToDebugOutput(entry);
    }
    {
        const std::lock_guard lock(m_mutex);
        if (sink)
            m_sinks.push_back(std::move(sink));
        m_initialized = true;
    }
    releaseHeldEntries();
    info(u"app logger initialized"_s, LogCategory::app,
         {{u"console"_s, configuration.console},
          {u"file"_s, configuration.file},
          {u"minimumLevel"_s, configuration.minimumLevel}});
}

void AppLogger::releaseHeldEntries()
{
    std::vector<AppLogEntry> held;
    {
        const std::lock_guard lock(m_mutex);
        held.swap(m_heldEntries);
        if (!m_sinks.empty()) {
            // Under the lock, before anything logged from now on.
            for (AppLogEntry& entry : held) {
                if (entry.level < m_configuration.minimumLevel)
                    continue;
                if (entry.error)
                    entry.error = entry.error->sanitized();
                for (const auto& sink : m_sinks)
                    sink->write(entry);
            }
            return;
        }
    }
    // No file to write to: where the lines would have gone had nobody started the logger.
    for (const AppLogEntry& entry : held)
        printToDebugOutput(entry);
}

std::vector<QFuture<void>> AppLogger::startClosingSinks()
{
    const std::lock_guard lock(m_mutex);
    std::vector<QFuture<void>> closing;
    closing.reserve(m_sinks.size());
    for (const auto& sink : m_sinks)
        closing.push_back(sink->close());
    return closing;
}

void AppLogger::closeSinks(const std::vector<QFuture<void>>& closing)
{
    waitForAll(closing);
    const std::lock_guard lock(m_mutex);
    m_sinks.clear();
    m_initialized = false;
}

QFuture<void> AppLogger::flush()
{
    // The sinks are asked on the control thread, after an initialisation queued before: lines
    // held for it are in its sink by then.
    return m_control.submit([this] {
        std::vector<QFuture<void>> flushing;
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& sink : m_sinks)
                flushing.push_back(sink->flush());
        }
        waitForAll(flushing);
    });
}

QFuture<void> AppLogger::close()
{
    return m_control.submit([this, closing = startClosingSinks()] { closeSinks(closing); });
}

bool AppLogger::isInitialized() const
{
    const std::lock_guard lock(m_mutex);
    return m_initialized;
}

AppLogConfiguration AppLogger::configuration() const
{
    const std::lock_guard lock(m_mutex);
    return m_configuration;
}

} // namespace vellora
