#pragma once

#include "infrastructure/database/sql/database.h"
#include "infrastructure/database/sql/table_id.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vellora::sql {

// The signal half of a watched query that runs on a worker (templates cannot declare signals).
class WorkerWatchedQueryBase : public QObject
{
    Q_OBJECT

public:
    // What one run is asked to do, made on this object's thread (type-erased; may be empty).
    using Request = std::shared_ptr<const void>;
    // Runs on the worker thread with the request of its refresh and hands back the result,
    // type-erased.
    using Runner = std::function<std::shared_ptr<void>(Connection&, const Request&)>;

    WorkerWatchedQueryBase(Database& database, TableSet tables, Runner runner, QObject* parent);
    // Waits for a run of this query in progress; its answer is dropped.
    ~WorkerWatchedQueryBase() override;

    const TableSet& tables() const { return m_tables; }
    // Asks for a new run. Answers of runs asked for earlier are dropped from now on. Does
    // nothing once the database is gone (a library reload destroys it while views may still
    // hold the query).
    void refresh();

signals:
    void resultChanged();
    // The query failed; the last good result stays. The owner logs it.
    void failed(const QString& message);

protected:
    // On this object's thread: takes a current answer; true when it differs from the one held.
    virtual bool accept(std::shared_ptr<void> result) = 0;
    // Whether a commit asks for a run; by default every commit that wrote one of tables() does.
    virtual bool wants(const ChangeNotice& notice) { return m_tables.intersects(notice.tables()); }
    // The request handed to the next run; by default none.
    virtual Request nextRequest() const { return {}; }

private:
    struct Shared;

    void onChanged(const ChangeNotice& notice);
    void deliver(quint64 generation, const QFuture<std::shared_ptr<void>>& answer);

    QPointer<Database> m_database;
    TableSet m_tables;
    // What the worker's jobs reach; they may outlive this object.
    std::shared_ptr<Shared> m_shared;
    quint64 m_generation = 0;
};

// A watched query for queries that may take longer than a frame on a large library: it runs on
// the database's worker thread, on the one connection the worker queries share, so the owner's
// thread only compares and takes the answer. Every commit that writes one of its tables asks
// for a run; a run overtaken by a newer request is skipped or its answer dropped, so the value
// never goes back in time. The first value arrives with the first resultChanged(). Once the
// database is destroyed the query answers no more.
template<typename T>
class WorkerWatchedQuery final : public WorkerWatchedQueryBase
{
public:
    using Query = std::function<T(Connection&)>;

    WorkerWatchedQuery(Database& database, TableSet tables, Query query, QObject* parent = nullptr)
        : WorkerWatchedQueryBase(
              database, std::move(tables),
              [query = std::move(query)](Connection& connection, const Request&)
                  -> std::shared_ptr<void> { return std::make_shared<T>(query(connection)); },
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
