#include "infrastructure/database/sql/watched_query.h"

#include "core/logging/app_logger.h"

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
        // A view keeps showing the last good result; the failure must not vanish unseen.
        const QString message = QString::fromUtf8(error.what());
        QStringList tables = m_tables.values();
        tables.sort();
        AppLogger::instance().warning(QStringLiteral("watched query failed"), LogCategory::storage,
                                      {{QStringLiteral("tables"), tables}}, message);
        emit failed(message);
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
