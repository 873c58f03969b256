#pragma once

#include "infrastructure/database/sql/worker_watched_query.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace vellora::sql {

// The steps of a RowFollowingQuery. `Rows` says which rows to re-read (it offers isEmpty() and
// unite()); `Delta` is what re-reading them found.
template<typename T, typename Rows, typename Delta>
struct RowFollowingSteps
{
    // On the worker: the whole result.
    std::function<T(Connection&)> readAll;
    // On the owner's thread: the rows a commit touched (empty: none that matter here), or
    // nothing when the commit did not name them.
    std::function<std::optional<Rows>(const ChangeNotice&)> rowsTouched;
    // On the worker: the current state of those rows.
    std::function<Delta(Connection&, const Rows&)> readRows;
    // On the owner's thread: folds the rows into the result; true when it changed.
    std::function<bool(T&, Delta&&)> apply;
};

// A worker query over a large result that most commits change in a few rows. The first run and
// every commit that does not name its rows read the whole result on the worker; a commit that
// names its rows has the worker re-read only those, and the owner folds them into the result it
// holds. Rows asked for by a run whose answer was dropped or failed are asked for again by the
// next run, so the result always equals a whole read of the same moment. Like WorkerWatchedQuery,
// it emits resultChanged() only when the result changed.
template<typename T, typename Rows, typename Delta>
class RowFollowingQuery final : public WorkerWatchedQueryBase
{
public:
    using Steps = RowFollowingSteps<T, Rows, Delta>;

    RowFollowingQuery(Database& database, TableSet tables, Steps steps, QObject* parent = nullptr)
        : WorkerWatchedQueryBase(database, std::move(tables), runnerOf(steps), parent)
        , m_steps(std::move(steps))
    {
        refresh();
    }

    // The latest result; empty until the first one has arrived.
    const std::optional<T>& value() const { return m_value; }

private:
    struct Request
    {
        bool whole = true;
        Rows rows;
    };
    using Answer = std::variant<T, Delta>;

    static Runner runnerOf(const Steps& steps)
    {
        return [readAll = steps.readAll, readRows = steps.readRows](
                   Connection& connection,
                   const WorkerWatchedQueryBase::Request& erased) -> std::shared_ptr<void> {
            const auto& request = *static_cast<const Request*>(erased.get());
            if (request.whole)
                return std::make_shared<Answer>(std::in_place_index<0>, readAll(connection));
            return std::make_shared<Answer>(std::in_place_index<1>,
                                            readRows(connection, request.rows));
        };
    }

    bool wants(const ChangeNotice& notice) override
    {
        if (!tables().intersects(notice.tables()))
            return false;
        std::optional<Rows> rows = m_steps.rowsTouched(notice);
        if (!rows) {
            m_whole = true;
            return true;
        }
        if (rows->isEmpty())
            return false;
        m_pending.unite(*rows);
        return true;
    }

    WorkerWatchedQueryBase::Request nextRequest() const override
    {
        return std::make_shared<const Request>(Request{m_whole || !m_value, m_pending});
    }

    // Called for the answer of the latest run only, which asked for everything pending.
    bool accept(std::shared_ptr<void> result) override
    {
        Answer& answer = *static_cast<Answer*>(result.get());
        m_whole = false;
        m_pending = Rows();
        if (auto* whole = std::get_if<0>(&answer)) {
            if (m_value && *m_value == *whole)
                return false;
            m_value = std::move(*whole);
            return true;
        }
        if (!m_value) // cannot happen: a run without a value reads the whole result
            return false;
        return m_steps.apply(*m_value, std::move(std::get<1>(answer)));
    }

    Steps m_steps;
    std::optional<T> m_value;
    Rows m_pending;
    bool m_whole = true;
};

} // namespace vellora::sql
