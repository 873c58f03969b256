#include "infrastructure/database/sql/watched_query.h"

#include <QMetaObject>

namespace vellora::sql {

WatchedQueryBase::WatchedQueryBase(Database& database, QSet<QString> tables, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_tables(std::move(tables))
{
    connect(&database, &Database::tablesChanged, this, &WatchedQueryBase::onTablesChanged);
}

void WatchedQueryBase::refresh()
{
    bool changed = false;
    try {
        changed = runQuery();
    } catch (const std::exception& error) {
        emit failed(QString::fromUtf8(error.what()));
        return;
    }
    if (changed)
        emit resultChanged();
}

void WatchedQueryBase::onTablesChanged(const QSet<QString>& written)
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
