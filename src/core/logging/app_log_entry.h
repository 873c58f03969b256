#pragma once

#include "core/logging/app_log_level.h"
#include "core/logging/log_value.h"

#include <QString>

#include <chrono>
#include <optional>

namespace vellora {

using AppLogTime = std::chrono::sys_time<std::chrono::microseconds>;

// One log entry as the logger built it at the logging call.
struct AppLogEntry
{
    AppLogTime time;
    AppLogLevel level = AppLogLevel::info;
    QString category;
    QString message;
    LogDetails details;
    std::optional<LogValue> error;
    QString stackTrace;
};

// The current UTC time with microseconds.
AppLogTime currentAppLogTime();

// "2026-03-01T08:15:02.417Z"; three more digits when the microseconds are not zero.
QString formatAppLogTime(AppLogTime time);

// The entry's text, final line feed included: time, [LEVEL], [category], message, then the
// details as compact JSON and " error=" with the error when present; a non-blank stack trace
// follows on its own lines with an empty line after it.
QString formatAppLogEntry(const AppLogEntry& entry);

// The text without its trailing white space: how a stack trace and a debug-output line end.
QString trimmedEnd(const QString& text);

} // namespace vellora
