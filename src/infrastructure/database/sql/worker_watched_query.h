#pragma once

#include "infrastructure/database/sql/database.h"
#include "infrastructure/database/sql/table_id.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QThread;

namespace vellora::sql {

// The signal half of a watched query that runs on a worker (templates cannot declare signals).
class WorkerWatchedQueryBase : public QObject
{
    Q_OBJECT

public:
    // Runs on the worker thread and hands back the result, type-erased.
    using Runner = std::function<std::shared_ptr<void>(Connection&)>;

    WorkerWatchedQueryBase(Database& database, TableSet tables, Runner runner, QObject* parent);
    // Waits for a run in progress; its answer is dropped.
    ~WorkerWatchedQueryBase() override;

    const TableSet& tables() const { return m_tables; }
    // Asks for a new run. Answers of runs asked for earlier are dropped from now on.
    void refresh();

signals:
    void resultChanged();
    // The query failed; the last good result stays. The owner logs it.
    void failed(const QString& message);

protected:
    // On this object's thread: takes a current answer; true when it differs from the one held.
    virtual bool accept(std::shared_ptr<void> result) = 0;

private:
    class Worker;

    void onTablesChanged(const TableSet& written);
    void deliver(quint64 generation, std::shared_ptr<void> result, const QString& error);

    TableSet m_tables;
    std::unique_ptr<QThread> m_thread;
    Worker* m_worker = nullptr; // lives on m_thread, deleted there
    std::shared_ptr<std::atomic<quint64>> m_latest;
    quint64 m_generation = 0;
};

// A watched query for queries that may take longer than a frame on a large library: it runs on
// a worker thread with its own connection, so the owner's thread only compares and takes the
// answer. Every commit that writes one of its tables asks for a run; a run overtaken by a newer
// request is skipped or its answer dropped, so the value never goes back in time. The first
// value arrives with the first resultChanged(). The database must outlive the query.
template<typename T>
class WorkerWatchedQuery final : public WorkerWatchedQueryBase
{
public:
    using Query = std::function<T(Connection&)>;

    WorkerWatchedQuery(Database& database, TableSet tables, Query query, QObject* parent = nullptr)
        : WorkerWatchedQueryBase(
              database, std::move(tables),
              [query = std::move(query)](Connection& connection) -> std::shared_ptr<void> {
                  return std::make_shared<T>(query(connection));
              },
              parent)
    {
        refresh();
    }

    // The latest answer; empty until the first one has arrived.
    const std::optional<T>& value() const { return m_value; }

private:
    bool accept(std::shared_ptr<void> result) override
    {
        T& answer = *static_cast<T*>(result.get());
        if (m_value && *m_value == answer)
            return false;
        m_value = std::move(answer);
        return true;
    }

    std::optional<T> m_value;
};

} // namespace vellora::sql
