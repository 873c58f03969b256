#include "infrastructure/database/sql/worker_watched_query.h"

#include "infrastructure/database/app_database_test_support.h"
#include "infrastructure/database/tables/projects_table.h"
#include "support/future_wait.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>

using namespace Qt::StringLiterals;

namespace vellora::sql {
namespace {

class WorkerWatchedQueryTest : public test::AppDatabaseTest
{
protected:
    void addProject(const QString& id, const QString& name)
    {
        ProjectsTable::insert(db(), ProjectsCompanion::insert(id, name, name, 1, 1));
    }

    static QStringList projectNames(Connection& connection)
    {
        const auto names = connection.select(u"SELECT name FROM projects ORDER BY name"_s,
                                             [](const Statement& row) { return row.text(0); });
        return {names.begin(), names.end()};
    }
};

TEST_F(WorkerWatchedQueryTest, AnswersFromItsWorkerAndAgainOnlyWhenTheResultChanged)
{
    WorkerWatchedQuery<QStringList> names(*database, tablesOf<ProjectsTable>(), &projectNames);
    QSignalSpy emits(&names, &WorkerWatchedQueryBase::resultChanged);
    EXPECT_FALSE(names.value().has_value());
    ASSERT_TRUE(emits.wait());
    EXPECT_EQ(names.value(), QStringList{u"[No project]"_s});

    // A write that leaves the result as it was, then one that changes it.
    db().execute(u"UPDATE projects SET updated_at = 5"_s, {updatedIn(ProjectsTable::tableId)});
    addProject(u"p1"_s, u"Work"_s);
    ASSERT_TRUE(emits.wait());
    EXPECT_EQ(emits.count(), 2);
    EXPECT_EQ(names.value(), (QStringList{u"Work"_s, u"[No project]"_s}));
}

TEST_F(WorkerWatchedQueryTest, AnOvertakenAnswerIsDropped)
{
    // The first run reads, then waits at the gate until a write has asked for a newer run: its
    // answer is stale by then.
    std::binary_semaphore gate(0);
    std::atomic<int> runs = 0;
    WorkerWatchedQuery<QStringList> names(*database, tablesOf<ProjectsTable>(),
                                          [&](Connection& connection) {
                                              QStringList result = projectNames(connection);
                                              if (++runs == 1)
                                                  gate.acquire();
                                              return result;
                                          });
    QSignalSpy emits(&names, &WorkerWatchedQueryBase::resultChanged);
    QStringList seen;
    QObject::connect(&names, &WorkerWatchedQueryBase::resultChanged, &names,
                     [&] { seen.append(names.value()->join(u',')); });
    while (runs.load() < 1)
        QThread::yieldCurrentThread();

    addProject(u"p1"_s, u"Work"_s);
    QCoreApplication::processEvents(); // the notice asks for a second run
    gate.release();
    ASSERT_TRUE(emits.wait());
    QCoreApplication::processEvents();

    EXPECT_EQ(seen, QStringList{u"Work,[No project]"_s});
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(WorkerWatchedQueryTest, FailureKeepsTheLastAnswerAndDestroyingMidRunIsSafe)
{
    std::atomic<bool> fail = false;
    auto names = std::make_unique<WorkerWatchedQuery<QStringList>>(
        *database, tablesOf<ProjectsTable>(), [&](Connection& connection) {
            if (fail)
                throw std::runtime_error("no such table");
            return projectNames(connection);
        });
    QSignalSpy emits(names.get(), &WorkerWatchedQueryBase::resultChanged);
    QSignalSpy failures(names.get(), &WorkerWatchedQueryBase::failed);
    ASSERT_TRUE(emits.wait());

    fail = true;
    addProject(u"p1"_s, u"Work"_s);
    ASSERT_TRUE(failures.wait());
    EXPECT_EQ(failures.front().front().toString(), u"no such table"_s);
    EXPECT_EQ(names->value(), QStringList{u"[No project]"_s});

    fail = false;
    names->refresh();
    names.reset();
    QCoreApplication::processEvents();
}

// A library reload destroys the database while views may still hold their queries.
TEST_F(WorkerWatchedQueryTest, GoesInertOnceItsDatabaseIsDestroyed)
{
    std::atomic<int> runs = 0;
    // Every run answers something new, so any run that still got through would be seen.
    auto counter = std::make_unique<WorkerWatchedQuery<int>>(*database, tablesOf<ProjectsTable>(),
                                                             [&](Connection&) { return ++runs; });
    QSignalSpy emits(counter.get(), &WorkerWatchedQueryBase::resultChanged);
    QSignalSpy failures(counter.get(), &WorkerWatchedQueryBase::failed);
    ASSERT_TRUE(emits.wait());

    // A run that has answered, but whose answer has not been taken yet when the database goes.
    counter->refresh();
    while (runs.load() < 2)
        QThread::yieldCurrentThread();
    closeDatabase();
    counter->refresh();
    test::drainEvents();

    EXPECT_EQ(emits.count(), 1);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(counter->value(), 1);
    EXPECT_EQ(runs.load(), 2);
    counter.reset();
}

// Several watched queries share one worker: each still answers in turn, and destroying one
// while the others' runs are queued leaves them answering.
TEST_F(WorkerWatchedQueryTest, QueriesSharingTheWorkerAnswerIndependently)
{
    auto doomed = std::make_unique<WorkerWatchedQuery<QStringList>>(
        *database, tablesOf<ProjectsTable>(), &projectNames);
    WorkerWatchedQuery<QStringList> names(*database, tablesOf<ProjectsTable>(), &projectNames);
    WorkerWatchedQuery<qint64> count(*database, tablesOf<ProjectsTable>(), [](Connection& c) {
        return *c.selectValue<qint64>(u"SELECT count(*) FROM projects"_s);
    });
    doomed.reset();
    QSignalSpy countEmits(&count, &WorkerWatchedQueryBase::resultChanged);
    ASSERT_TRUE(countEmits.wait());
    EXPECT_EQ(count.value(), 1);

    addProject(u"p1"_s, u"Work"_s);
    ASSERT_TRUE(countEmits.wait());
    test::drainEvents();
    EXPECT_EQ(count.value(), 2);
    EXPECT_EQ(names.value(), (QStringList{u"Work"_s, u"[No project]"_s}));
}

} // namespace
} // namespace vellora::sql
