#pragma once

#include "infrastructure/database/sql/database.h"

#include <QObject>
#include <QString>

namespace vellora {

class Clock;

// The database of one library (as a rule data.sqlite in the library root): twenty tables of
// content and sync bookkeeping, two full-text tables and their indexes, at schema version 16.
//
// The constructor returns at once and starts the open on a background thread: the file is
// prepared (older encrypted files converted), created or upgraded, and then, on every open,
// the pragmas are set, the triggers of an older schema dropped and the default project
// rewritten. Statements wait for that. Every connection runs with foreign keys enforced — the
// opening one included, so a schema step that must not trip them (a table rebuild) turns them
// off itself, outside its transaction.
//
// Tables are used through their classes (infrastructure/database/tables/), whose statements run
// on a connection of this database: `ProjectsTable::select(db.connection(), ...)`.
class AppDatabase : public sql::Database
{
    Q_OBJECT

public:
    static constexpr int currentSchemaVersion = 16;

    // `clock` gives the times the open writes (the default project, the outbox counter); it must
    // outlive the database.
    AppDatabase(const QString& path, const Clock& clock, QObject* parent = nullptr);
    ~AppDatabase() override;

    // Moves everything in the write-ahead log into the database file and empties the log
    // (before a backup snapshot, during a backup import, before a restart). Waits for the open.
    void checkpoint();

    // The schema steps, run on the opening connection (public for tests and tools).
    static void createSchema(sql::Connection& connection);
    // The triggers of an older schema that every open drops.
    static const QStringList& legacyTriggerNames();
    static void prepareForUse(sql::Connection& connection, const Clock& clock);

private:
    static void seedDefaultProject(sql::Connection& connection, qint64 now);
};

} // namespace vellora
