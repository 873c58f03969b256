/*
 * Connects Qt's message handler, the terminate handler and the application's event delivery to the
 * process-wide logger. Warnings and worse from Qt become error entries, while debug and info
 * messages go to whichever handler was installed before. An exception escaping an event handler is
 * logged and the event counts as unhandled. An uncaught exception is logged and flushed before the
 * process aborts. Nothing is routed until the two route functions are called.
 */
#include "app_error_routing.h"

#include "core/logging/app_logger.h"

#include <cstdlib>

namespace vellora {

namespace {

// Keeps debug, info and reentrant messages reaching the handler that was there before; stays null
// when there was none, and those messages are then dropped.
QtMessageHandler previousMessageHandler = nullptr;
// A message raised while one is being logged goes to the previous handler, not round again.
thread_local bool routingToolkitMessage = false;

void handleToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || routingToolkitMessage) {
        if (previousMessageHandler)
            previousMessageHandler(type, context, message);
        return;
    }
    routingToolkitMessage = true;
    logToolkitMessage(AppLogger::instance(), type, context, message);
    routingToolkitMessage = false;
    // Qt aborts after the handler returns from a fatal message, so the flush is waited for here to
    // get the entry written first.
    if (type == QtFatalMsg)
        AppLogger::instance().flush().waitForFinished();
}

void logUncaughtErrorAndAbort()
{
    AppLogger::instance().error(QStringLiteral("unhandled platform error"), LogCategory::qt, {},
                                errorLogValue(std::current_exception()));
    // The wait comes before abort, because abort runs no cleanup that could write pending entries.
    AppLogger::instance().flush().waitForFinished();
    std::abort();
}

} // namespace

void logToolkitMessage(AppLogger& logger, QtMsgType type, const QMessageLogContext& context,
                       const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    LogDetails details;
    details.emplace_back(QStringLiteral("library"),
                         QString::fromUtf8(context.category ? context.category : "default"));
    if (context.file) {
        QString location = QString::fromUtf8(context.file) + u':' + QString::number(context.line);
        if (context.function)
            location += u" (" + QString::fromUtf8(context.function) + u')';
        details.emplace_back(QStringLiteral("context"), location);
    }
    logger.error(QStringLiteral("qt framework error"), LogCategory::qt, std::move(details),
                 LogValue(message));
}

bool deliverGuarded(const std::function<bool()>& deliver, AppLogger& logger) noexcept
{
    try {
        return deliver();
    } catch (...) {
        logger.error(QStringLiteral("unhandled zone error"), LogCategory::app, {},
                     errorLogValue(std::current_exception()));
        return false;
    }
}

void routeToolkitMessagesToLog()
{
    const QtMessageHandler previous = qInstallMessageHandler(handleToolkitMessage);
    // Guards against a second call: recording this handler as the previous one would send debug
    // messages back into itself forever.
    if (previous != handleToolkitMessage)
        previousMessageHandler = previous;
}

void routeUncaughtErrorsToLog()
{
    std::set_terminate(logUncaughtErrorAndAbort);
}

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); },
                          AppLogger::instance());
}

} // namespace vellora

#include "moc_app_error_routing.cpp"
