#pragma once

#include <QApplication>
#include <QString>

#include "core/logging/log_value.h"

#include <exception>
#include <functional>

namespace vellora {

class AppLogger;

// One toolkit message as the log has it: warnings and worse become an error entry
// "qt framework error" (category qt) with the reporting category as "library" and, when the
// build records it, the source location as "context". Debug and info messages are not logged.
void logToolkitMessage(AppLogger& logger, QtMsgType type, const QMessageLogContext& context,
                       const QString& message);

// Routes the toolkit's messages to the process-wide logger from now on; debug and info
// messages keep going to the previous handler.
void routeToolkitMessagesToLog();

// Runs one event delivery. An exception that escapes it is logged as "unhandled zone error"
// (category app) and the delivery counts as not handled.
bool deliverGuarded(const std::function<bool()>& deliver, AppLogger& logger) noexcept;

// Logs an exception that ended the process ("unhandled platform error") before it aborts.
void routeUncaughtErrorsToLog();

// The application object: an exception that escapes an event handler is logged as
// "unhandled zone error" (category app) and the event loop goes on, instead of unwinding
// through Qt, which is not exception-safe.
class GuardedApplication final : public QApplication
{
    Q_OBJECT

public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vellora
