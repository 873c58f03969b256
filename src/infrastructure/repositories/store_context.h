#pragma once

#include <QtGlobal>

namespace vellora {

class AppDatabase;
class Clock;

namespace sql {
class Connection;
}

// What every store and repository holds: the library database, the connection its statements
// run on and the clock its times come from. By default the statements run on the connection of
// the database's own thread; a worker (a sync run) passes its own connection instead.
class StoreContext
{
public:
    StoreContext(AppDatabase& database, Clock& clock)
        : m_database(&database)
        , m_clock(&clock)
    {}
    StoreContext(AppDatabase& database, sql::Connection& connection, Clock& clock)
        : m_database(&database)
        , m_connection(&connection)
        , m_clock(&clock)
    {}

    AppDatabase& database() const { return *m_database; }
    sql::Connection& connection() const;
    Clock& clock() const { return *m_clock; }
    qint64 nowMs() const;

private:
    AppDatabase* m_database;
    sql::Connection* m_connection = nullptr;
    Clock* m_clock;
};

} // namespace vellora
