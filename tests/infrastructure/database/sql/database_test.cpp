#include "infrastructure/database/sql/database.h"
#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/sql/watched_query.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace vellora::sql {
namespace {

using Tables = QSet<QString>;

DatabaseOptions twoTableOptions(const QString& path)
{
    DatabaseOptions options;
    options.path = path;
    options.schema.version = 1;
    options.schema.onCreate = [](Connection& c) {
        c.executeScript(u"CREATE TABLE a (id INTEGER PRIMARY KEY, v TEXT);"
                        u"CREATE TABLE b (id INTEGER PRIMARY KEY, v TEXT);"
                        u"CREATE TABLE c (id INTEGER PRIMARY KEY, v TEXT);"_s);
    };
    options.schema.beforeOpen = [](Connection& c, const OpeningDetails&) {
        c.executeScript(u"PRAGMA journal_mode = WAL;"_s);
    };
    options.writePropagation = {{u"a"_s, u"b"_s, UpdateKind::Delete}};
    return options;
}

// Collects every notification; each commit is one entry.
struct Notifications
{
    explicit Notifications(Database& database)
        : spy(&database, &Database::tablesChanged)
    {}

    std::vector<Tables> drain()
    {
        QCoreApplication::processEvents();
        std::vector<Tables> result;
        for (const QList<QVariant>& arguments : std::as_const(spy))
            result.push_back(arguments.at(0).value<Tables>());
        spy.clear();
        return result;
    }

    QSignalSpy spy;
};

class DatabaseTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    Database database{twoTableOptions(dir.filePath(u"db.sqlite"_s))};
    Notifications notifications{database};

    Connection& db() { return database.connection(); }
    int count(const QString& table)
    {
        return *db().selectValue<int>(u"SELECT count(*) FROM "_s + table);
    }
};

TEST_F(DatabaseTest, CommitNotifiesOnceWithEveryTableWrittenInside)
{
    db().transaction([&] {
        db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(u"a"_s)});
        db().transaction(
            [&] { db().execute(u"INSERT INTO c (v) VALUES ('y')"_s, {insertedInto(u"c"_s)}); });
        // Nothing leaves before the outermost commit.
        EXPECT_TRUE(notifications.drain().empty());
    });
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{u"a"_s, u"c"_s}}));
}

TEST_F(DatabaseTest, InnerFailureRollsBackOnlyTheInnerPart)
{
    db().transaction([&] {
        db().execute(u"INSERT INTO a (v) VALUES ('kept')"_s, {insertedInto(u"a"_s)});
        EXPECT_THROW(db().transaction([&] {
            db().execute(u"INSERT INTO c (v) VALUES ('dropped')"_s, {insertedInto(u"c"_s)});
            throw std::runtime_error("inner failure");
        }),
                     std::runtime_error);
        EXPECT_TRUE(db().inTransaction());
    });
    EXPECT_EQ(count(u"a"_s), 1);
    EXPECT_EQ(count(u"c"_s), 0);
    // The rolled-back inner write is not reported.
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{u"a"_s}}));
}

TEST_F(DatabaseTest, RollbackNotifiesNothing)
{
    EXPECT_THROW(db().transaction([&] {
        db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(u"a"_s)});
        db().execute(u"INSERT INTO a (id) VALUES (1), (1)"_s, {insertedInto(u"a"_s)});
    }),
                 SqlError);
    EXPECT_EQ(count(u"a"_s), 0);
    EXPECT_TRUE(notifications.drain().empty());
    EXPECT_FALSE(db().inTransaction());

    {
        Transaction abandoned(db());
        db().execute(u"INSERT INTO c (v) VALUES ('x')"_s, {insertedInto(u"c"_s)});
    }
    EXPECT_EQ(count(u"c"_s), 0);
    EXPECT_TRUE(notifications.drain().empty());
}

TEST_F(DatabaseTest, WriteOutsideTransactionNotifiesAtOnce)
{
    db().execute(u"INSERT INTO c (v) VALUES ('x')"_s, {insertedInto(u"c"_s)});
    db().execute(u"SELECT 1 WHERE 0"_s, {}); // writes nothing, says nothing
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{u"c"_s}}));
}

TEST_F(DatabaseTest, DeletesArePropagatedAlongTheRules)
{
    db().execute(u"DELETE FROM a"_s, {deletedFrom(u"a"_s)});
    db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(u"a"_s)});
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{u"a"_s, u"b"_s}, {u"a"_s}}));
}

TEST_F(DatabaseTest, RequireTransactionGuardsInCurrentTransactionMethods)
{
    EXPECT_THROW(db().requireTransaction("moveInCurrentTransaction"), std::logic_error);
    db().transaction([&] { EXPECT_NO_THROW(db().requireTransaction("x")); });
}

TEST_F(DatabaseTest, WorkerConnectionWritesReachListenersOnTheDatabaseThread)
{
    QThread* listenerThread = nullptr;
    QObject context;
    QObject::connect(&database, &Database::tablesChanged, &context,
                     [&] { listenerThread = QThread::currentThread(); });

    std::thread work([&] {
        std::unique_ptr<Connection> worker = database.openWorkerConnection();
        worker->transaction([&] {
            worker->execute(u"INSERT INTO c (v) VALUES ('from worker')"_s, {insertedInto(u"c"_s)});
        });
    });
    work.join();

    ASSERT_TRUE(notifications.spy.wait(5000) || !notifications.spy.isEmpty());
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{u"c"_s}}));
    EXPECT_EQ(listenerThread, QThread::currentThread());
    EXPECT_EQ(count(u"c"_s), 1);
}

TEST_F(DatabaseTest, WorkerWriteTransactionDoesNotFailReadsOrWritesOfTheOwner)
{
    db().execute(u"INSERT INTO a (v) VALUES ('before')"_s, {});
    std::atomic<bool> writing = false;
    std::thread work([&] {
        std::unique_ptr<Connection> worker = database.openWorkerConnection();
        worker->transaction([&] {
            worker->execute(u"INSERT INTO a (v) VALUES ('worker')"_s, {});
            writing = true;
            QThread::msleep(300);
        });
    });
    while (!writing)
        QThread::msleep(1);
    // WAL: the reader sees the last commit while the worker holds the write lock.
    EXPECT_EQ(count(u"a"_s), 1);
    // The busy timeout makes this writer wait for the worker instead of failing.
    db().execute(u"INSERT INTO a (v) VALUES ('owner')"_s, {});
    work.join();
    EXPECT_EQ(count(u"a"_s), 3);
}

TEST(DatabaseOpenTest, RunsSchemaStepsOnAWorkerAndStampsTheVersionLast)
{
    test::TempDir dir;
    const QString path = dir.filePath(u"nested/dir/db.sqlite"_s);
    QStringList steps;
    QThread* openThread = nullptr;

    const auto makeOptions = [&](int version) {
        DatabaseOptions options;
        options.path = path;
        options.schema.version = version;
        options.prepareFile = [&](const QString& file) {
            steps << u"prepare"_s;
            openThread = QThread::currentThread();
            QDir().mkpath(QFileInfo(file).absolutePath());
        };
        options.schema.onCreate = [&](Connection& c) {
            steps << u"create"_s;
            c.executeScript(u"CREATE TABLE t (id INTEGER PRIMARY KEY);"_s);
        };
        options.schema.onUpgrade = [&](Connection&, int from, int to) {
            steps << u"upgrade %1->%2"_s.arg(from).arg(to);
        };
        options.schema.beforeOpen = [&](Connection& c, const OpeningDetails& details) {
            steps << u"before open %1"_s.arg(details.versionBefore);
            EXPECT_EQ(c.selectValue<int>(u"PRAGMA user_version"_s), details.versionBefore);
        };
        return options;
    };

    {
        Database database(makeOptions(3));
        database.waitForOpen();
        EXPECT_NE(openThread, QThread::currentThread());
        EXPECT_EQ(database.connection().selectValue<int>(u"PRAGMA user_version"_s), 3);
    }
    {
        Database database(makeOptions(3));
        database.waitForOpen();
    }
    {
        Database database(makeOptions(5));
        database.waitForOpen();
        EXPECT_EQ(database.connection().selectValue<int>(u"PRAGMA user_version"_s), 5);
    }
    EXPECT_EQ(steps, (QStringList{u"prepare"_s, u"create"_s, u"before open 0"_s, u"prepare"_s,
                                  u"before open 3"_s, u"prepare"_s, u"upgrade 3->5"_s,
                                  u"before open 3"_s}));
}

TEST(DatabaseOpenTest, FailedOpenLeavesTheVersionAndFailsEveryStatement)
{
    test::TempDir dir;
    const QString path = dir.filePath(u"db.sqlite"_s);
    {
        Connection c(path);
        c.executeScript(u"CREATE TABLE t (id INTEGER); PRAGMA user_version = 2;"_s);
    }
    DatabaseOptions options;
    options.path = path;
    options.schema.version = 3;
    options.schema.onUpgrade = [](Connection& c, int, int) {
        c.executeScript(u"ALTER TABLE t ADD COLUMN extra TEXT;"_s);
        throw std::runtime_error("upgrade step failed");
    };
    {
        Database database(options);
        EXPECT_THROW(database.waitForOpen(), std::runtime_error);
        EXPECT_THROW(database.connection(), std::runtime_error);
        EXPECT_FALSE(database.isOpen());
    }
    Connection c(path);
    EXPECT_EQ(c.selectValue<int>(u"PRAGMA user_version"_s), 2);
}

TEST(DatabaseOpenTest, ConnectionBelongsToTheDatabaseThreadAndEndsWithClose)
{
    test::TempDir dir;
    Database database(twoTableOptions(dir.filePath(u"db.sqlite"_s)));
    std::exception_ptr failure;
    std::thread other([&] {
        try {
            database.connection();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    other.join();
    EXPECT_THROW(std::rethrow_exception(failure), std::logic_error);

    database.connection();
    database.close();
    EXPECT_THROW(database.connection(), std::logic_error);
}

TEST(DatabaseOpenTest, IsOpenOnlyBetweenASuccessfulOpenAndClose)
{
    test::TempDir dir;
    Database database(twoTableOptions(dir.filePath(u"db.sqlite"_s)));
    EXPECT_FALSE(database.isOpen()); // nothing started yet
    database.waitForOpen();
    EXPECT_TRUE(database.isOpen());
    database.close();
    EXPECT_FALSE(database.isOpen());
}

class WatchedQueryTest : public DatabaseTest
{
protected:
    int runs = 0;
    WatchedQuery<int> countOfA{database, {u"a"_s}, [this](Connection& c) {
                                   ++runs;
                                   return *c.selectValue<int>(u"SELECT count(*) FROM a"_s);
                               }};
    QSignalSpy changes{&countOfA, &WatchedQueryBase::resultChanged};

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(WatchedQueryTest, RunsOnceAtStartAndAgainOnlyForItsTables)
{
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(countOfA.value(), 0);

    db().execute(u"INSERT INTO c (v) VALUES ('x')"_s, {insertedInto(u"c"_s)});
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(changes.count(), 0);

    db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(u"a"_s)});
    settle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(countOfA.value(), 1);
}

TEST_F(WatchedQueryTest, EmitsOnceForTwoIdenticalResults)
{
    db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(u"a"_s)});
    settle();
    // Touches `a` but leaves the count as it was.
    db().execute(u"UPDATE a SET v = 'y'"_s, {updatedIn(u"a"_s)});
    settle();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(WatchedQueryTest, BurstOfCommitsRerunsOnce)
{
    for (int i = 0; i < 5; ++i)
        db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(u"a"_s)});
    settle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(countOfA.value(), 5);
}

TEST_F(WatchedQueryTest, FailureKeepsTheLastResult)
{
    QSignalSpy failures(&countOfA, &WatchedQueryBase::failed);
    db().executeScript(u"DROP TABLE a;"_s, {wroteTo(u"a"_s)});
    settle();
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(countOfA.value(), 0);
}

TEST(TableWriteTest, PropagationIsTransitiveAndRespectsKinds)
{
    const QList<WritePropagation> rules = {
        {u"dialogs"_s, u"dialog_versions"_s, UpdateKind::Delete},
        {u"dialogs"_s, u"attachments"_s, UpdateKind::Delete},
        {u"attachments"_s, u"attachment_local_cache"_s, UpdateKind::Delete},
    };
    struct Case
    {
        TableWrites writes;
        Tables expected;
    };
    const std::vector<Case> cases = {
        {{deletedFrom(u"dialogs"_s)},
         {u"dialogs"_s, u"dialog_versions"_s, u"attachments"_s, u"attachment_local_cache"_s}},
        {{insertedInto(u"dialogs"_s)}, {u"dialogs"_s}},
        {{updatedIn(u"dialogs"_s)}, {u"dialogs"_s}},
        {{wroteTo(u"attachments"_s)}, {u"attachments"_s, u"attachment_local_cache"_s}},
        {{deletedFrom(u"projects"_s), insertedInto(u"attachments"_s)},
         {u"projects"_s, u"attachments"_s}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(propagatedTables(c.writes, rules), c.expected);
}

} // namespace
} // namespace vellora::sql
