#pragma once

#include "core/logging/app_log_entry.h"

#include <QFuture>

namespace vellora {

// A destination of log entries. Every operation returns at once; the future completes when the
// work is done and carries its failure.
class AppLogSink
{
public:
    virtual ~AppLogSink() = default;

    virtual QFuture<void> write(const AppLogEntry& entry) = 0;
    // Completes when everything written before the call is done.
    virtual QFuture<void> flush() = 0;
    virtual QFuture<void> close() = 0;
};

} // namespace vellora
