#pragma once

#include "domain/models/restore_reset_marker.h"

#include <QString>

#include <optional>

namespace vellora {

class Clock;

// The database file of a backup archive before it becomes the library: outside input, opened
// directly through SQLite in defensive mode, with the schema untrusted and no extensions.
namespace imported_database {

// Refuses, with the message the user reads, an empty file, a file SQLite cannot open, one that
// fails the quick check, one without the library's tables, one with a trigger or view the
// program does not create, and one written by a newer version of the program. Writes nothing.
void check(const QString& path);

// Opens the file once as the program's own database, which brings an older schema up to date
// and runs the steps of every open, then checkpoints and closes it.
void openOnceAsLibrary(const QString& path, const Clock& clock);

// Empties the sync bookkeeping and, for a signed-in account, records the exclusive library lock
// of the restore that will upload it. One transaction; rolled back on failure.
void clearSyncState(const QString& path, const std::optional<QString>& accountId,
                    const QString& clientRestoreId, qint64 nowMs);

// What the restored cloud copy must hold: the visible projects, tasks, prompts and snippets.
RestoreResetExpectedCounts readExpectedCounts(const QString& path);

} // namespace imported_database
} // namespace vellora
