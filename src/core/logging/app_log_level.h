#pragma once

#include <QString>

namespace vellora {

// Severity of a log entry, ordered from least to most severe.
enum class AppLogLevel
{
    info,
    warning,
    error,
};

// The value's name: "info", "warning", "error".
QString toStorageName(AppLogLevel level);
// What lines print: "INFO", "WARN", "ERROR".
QString label(AppLogLevel level);
// "AppLogLevel.info", for diagnostics.
QString toTextForm(AppLogLevel level);

// The settings a logger runs with.
struct AppLogConfiguration
{
    bool console = false;
    bool file = true;
    AppLogLevel minimumLevel = AppLogLevel::info;

    // The only configuration the program uses: console off, file on, minimum level info.
    static AppLogConfiguration currentBuild() { return {}; }

    bool operator==(const AppLogConfiguration& other) const = default;
};

} // namespace vellora
