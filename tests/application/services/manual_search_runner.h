#pragma once

#include "application/services/search_runner.h"
#include "infrastructure/repositories/search_repository.h"

#include <QString>

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vellora::test {

// Holds started searches until the test runs them, in any order, on the test's own connection;
// a finished search's answer is applied at once. Lets a test overtake one search by another
// without threads or sleeping.
class ManualSearchRunner final : public SearchRunner, private SearchWorkerContext
{
public:
    ManualSearchRunner(sql::Database& database, sql::Connection& connection)
        : m_connection(connection)
        , m_taskCache(database)
    {}

    void start(QObject*, Search search) override { m_pending.push_back(std::move(search)); }
    // Held until the test lets them go, as a worker busy with a search would.
    void release(std::shared_ptr<const void> owned) override
    {
        m_released.push_back(std::move(owned));
    }

    int pendingCount() const { return int(m_pending.size()); }

    // Runs the pending search at `index` (0: the oldest) and applies its answer.
    void run(int index = 0)
    {
        if (Apply apply = runOnWorker(index))
            apply();
    }

    // Runs only the worker's part of the pending search at `index`: the test applies what it
    // hands back, as the receiver's thread would, and can tell the two parts' work apart.
    Apply runOnWorker(int index = 0)
    {
        Search search = std::move(m_pending.at(size_t(index)));
        m_pending.erase(m_pending.begin() + index);
        return search(*this);
    }

    void runAll()
    {
        while (!m_pending.empty())
            run();
    }

    // Lets go what was handed over for the worker to free, as the worker would.
    void freeReleased() { m_released.clear(); }
    bool holdsReleased(const void* object) const
    {
        return std::any_of(m_released.begin(), m_released.end(),
                           [object](const auto& owned) { return owned.get() == object; });
    }

    // Makes the connection unavailable, as a library that cannot be opened.
    void setConnectionFails(bool fails) { m_connectionFails = fails; }

private:
    sql::Connection& connection() override
    {
        if (m_connectionFails)
            throw std::runtime_error("database is closed");
        return m_connection;
    }

    SearchTaskCache& taskCache() override { return m_taskCache; }

    sql::Connection& m_connection;
    SearchTaskCache m_taskCache;
    std::deque<Search> m_pending;
    std::vector<std::shared_ptr<const void>> m_released;
    bool m_connectionFails = false;
};

} // namespace vellora::test
