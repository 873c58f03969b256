#pragma once

#include "core/logging/app_log_entry.h"

#include <QString>
#include <QStringList>

namespace vellora::test {

// 2026-03-01T08:15:02.417000Z plus the given extra microseconds.
AppLogTime fixedLogTime(int extraMicroseconds = 0);

// An info entry whose formatted UTF-8 text is exactly the given number of bytes.
AppLogEntry entryOfSize(qsizetype bytes);

QStringList readLines(const QString& path);

} // namespace vellora::test
