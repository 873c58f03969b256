/*
 * Drives a watched query's reruns: the constructor checks the tables against the database and
 * listens to tablesChanged; a change touching those tables queues one rerun, and refresh() runs
 * the subclass's runQuery on the database's connection, emitting resultChanged or failed.
 * m_rerunQueued, shared by the slot and the queued lambda, collapses a burst of changes into a
 * single run.
 */
#include "infrastructure/database/sql/watched_query.h"

#include <QMetaObject>

namespace vellora::sql {

WatchedQueryBase::WatchedQueryBase(Database& database, TableSet tables, QObject* parent)
    : QObject(parent)
    , m_database(&database)
    , m_tables(std::move(tables))
{
    database.checkTables(m_tables);
    connect(&database, &Database::tablesChanged, this, &WatchedQueryBase::onTablesChanged);
}

void WatchedQueryBase::refresh()
{
    if (!m_database)
        return;
    bool changed = false;
    try {
        changed = runQuery(m_database->connection());
    } catch (const std::exception& error) {
        emit failed(QString::fromUtf8(error.what()));
        // Returning here skips resultChanged, so the result held before the failure is left as it
        // was.
        return;
    }
    if (changed)
        emit resultChanged();
}

void WatchedQueryBase::onTablesChanged(const TableSet& written)
{
    if (m_rerunQueued || !m_tables.intersects(written))
        return;
    // Queued, so that the notifications of a burst of commits already waiting are all taken
    // before the query runs once.
    m_rerunQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rerunQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

} // namespace vellora::sql

#include "moc_watched_query.cpp"
