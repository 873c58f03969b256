#pragma once

#include "infrastructure/database/sql/database.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace vellora::sql {

// The signal half of a watched query (templates cannot declare signals).
class WatchedQueryBase : public QObject
{
    Q_OBJECT

public:
    WatchedQueryBase(Database& database, QSet<QString> tables, QObject* parent);

    const QSet<QString>& tables() const { return m_tables; }
    // Re-runs the query now; emits resultChanged() when the result differs.
    void refresh();

signals:
    void resultChanged();
    // The query failed; the last good result stays.
    void failed(const QString& message);

protected:
    Database& database() const { return m_database; }
    // Runs the query; true when its result differs from the one held.
    virtual bool runQuery() = 0;

private:
    void onTablesChanged(const QSet<QString>& written);

    Database& m_database;
    QSet<QString> m_tables;
    bool m_rerunQueued = false;
};

// A query plus the tables it reads. It runs once when made, re-runs after every commit that
// wrote one of those tables (a burst of commits re-runs it once), and emits resultChanged()
// only when the result differs from the previous one.
template<typename T>
class WatchedQuery final : public WatchedQueryBase
{
public:
    using Query = std::function<T(Connection&)>;

    WatchedQuery(Database& database, QSet<QString> tables, Query query, QObject* parent = nullptr)
        : WatchedQueryBase(database, std::move(tables), parent)
        , m_query(std::move(query))
    {
        refresh();
    }

    // The latest result; empty only when the first run failed.
    const std::optional<T>& value() const { return m_value; }

private:
    bool runQuery() override
    {
        T result = m_query(database().connection());
        if (m_value && *m_value == result)
            return false;
        m_value = std::move(result);
        return true;
    }

    Query m_query;
    std::optional<T> m_value;
};

} // namespace vellora::sql
