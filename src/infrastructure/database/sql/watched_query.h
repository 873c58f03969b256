#pragma once

#include "infrastructure/database/sql/database.h"
#include "infrastructure/database/sql/table_id.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

namespace vellora::sql {

// The signal half of a watched query (templates cannot declare signals).
class WatchedQueryBase : public QObject
{
    Q_OBJECT

public:
    // Throws std::logic_error in debug builds when `tables` names a table the database lacks.
    WatchedQueryBase(Database& database, TableSet tables, QObject* parent);

    const TableSet& tables() const { return m_tables; }
    // Re-runs the query now; emits resultChanged() when the result differs. Does nothing once
    // the database is gone (a library reload destroys it while views may still hold the query).
    void refresh();

signals:
    void resultChanged();
    // The query failed; the last good result stays. The owner logs it: only the owner knows
    // what the query is for and under which category its failure belongs.
    void failed(const QString& message);

protected:
    // Runs the query; true when its result differs from the one held.
    virtual bool runQuery(Connection& connection) = 0;

private:
    void onTablesChanged(const TableSet& written);

    QPointer<Database> m_database;
    TableSet m_tables;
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

    WatchedQuery(Database& database, TableSet tables, Query query, QObject* parent = nullptr)
        : WatchedQueryBase(database, std::move(tables), parent)
        , m_query(std::move(query))
    {
        refresh();
    }

    // The latest result; empty only when the first run failed.
    const std::optional<T>& value() const { return m_value; }

private:
    bool runQuery(Connection& connection) override
    {
        T result = m_query(connection);
        if (m_value && *m_value == result)
            return false;
        m_value = std::move(result);
        return true;
    }

    Query m_query;
    std::optional<T> m_value;
};

} // namespace vellora::sql
