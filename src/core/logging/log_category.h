#pragma once

#include <QString>

namespace vellora {

// The category words of log lines. An enumeration rather than free text, so that a misspelt
// category fails to compile instead of starting a new one in the log.
enum class LogCategory
{
    app,
    auth,
    storage,
    sync,
    updates,
    window,
    // Errors that the user-interface toolkit (Qt) reports about itself.
    qt,
};

// The word written into the log line ("app", "sync", ...).
QString logCategoryName(LogCategory category);

} // namespace vellora
