/*
 * Exercises the SQL Database wrapper on a WAL-mode file with three tables and one rule that turns
 * a delete from a into a reported change of b. A QSignalSpy collector turns each tablesChanged
 * emission into one set of tables, and tests read it only after pumping events, so what is checked
 * is what a listener on the test thread receives. Writes come from the owner connection, from
 * worker connections on std::threads and from runOnWorker jobs, with latches fixing the order
 * between threads. Further groups cover opening and schema steps, per-row write stamps,
 * WatchedQuery re-runs and the pure propagatedTables function.
 */
#include "infrastructure/database/sql/database.h"
#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/sql/watched_query.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>

using namespace Qt::StringLiterals;

namespace vellora::sql {
namespace {

using Tables = TableSet;

// These ids must match the tables made in onCreate and listed in options.tables; debug builds
// refuse any other id (see UndeclaredTablesAreRefusedInDebugBuilds).
constexpr TableId tableA{"a"};
constexpr TableId tableB{"b"};
constexpr TableId tableC{"c"};

// onCreate makes the three tables only when the file is new, while beforeOpen switches to WAL on
// every open, which the worker tests rely on for a reader not being blocked by a writer.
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
    // Only a Delete on a spreads to b: DeletesArePropagatedAlongTheRules shows an insert into a
    // reports a alone.
    options.writePropagation = {{tableA, tableB, UpdateKind::Delete}};
    options.tables = {tableA, tableB, tableC};
    return options;
}

// Collects every notification; each commit is one entry.
struct Notifications
{
    // The spy records only emissions after it is built, and the fixture declares it after the
    // database, so the database exists when it attaches.
    explicit Notifications(Database& database)
        : spy(&database, &Database::tablesChanged)
    {}

    // Processes events first so emissions queued from other threads are delivered, turns each
    // recorded emission's first argument into one entry in order, then clears the spy so the next
    // drain sees only newer commits.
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
    // Members initialize in declaration order: dir gives the path before the database opens, and
    // the database exists before notifications connects to it.
    Database database{twoTableOptions(dir.filePath(u"db.sqlite"_s))};
    Notifications notifications{database};

    Connection& db() { return database.connection(); }
    int count(TableId table)
    {
        // Dereferences the optional because count(*) always yields one row; the table name is
        // appended as text, so only the fixed ids above are passed.
        return *db().selectValue<int>(u"SELECT count(*) FROM "_s + table.name());
    }
};

// The inner transaction's commit emits nothing; the outermost commit emits once with the union of
// both declared tables, {a, c}.
TEST_F(DatabaseTest, CommitNotifiesOnceWithEveryTableWrittenInside)
{
    db().transaction([&] {
        db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(tableA)});
        db().transaction(
            [&] { db().execute(u"INSERT INTO c (v) VALUES ('y')"_s, {insertedInto(tableC)}); });
        // Nothing leaves before the outermost commit.
        EXPECT_TRUE(notifications.drain().empty());
    });
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{tableA, tableC}}));
}

TEST_F(DatabaseTest, InnerFailureRollsBackOnlyTheInnerPart)
{
    db().transaction([&] {
        db().execute(u"INSERT INTO a (v) VALUES ('kept')"_s, {insertedInto(tableA)});
        // The inner transaction lets the exception leave, undoing only its own insert, while the
        // outer transaction stays open and later commits the row written before it.
        EXPECT_THROW(db().transaction([&] {
            db().execute(u"INSERT INTO c (v) VALUES ('dropped')"_s, {insertedInto(tableC)});
            throw std::runtime_error("inner failure");
        }),
                     std::runtime_error);
        EXPECT_TRUE(db().inTransaction());
    });
    EXPECT_EQ(count(tableA), 1);
    EXPECT_EQ(count(tableC), 0);
    // The rolled-back inner write is not reported.
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{tableA}}));
}

// The second insert repeats id 1 within one statement, so it fails with SqlError; the whole
// transaction, including the first successful insert, is undone, nothing is emitted and no
// transaction is left open.
TEST_F(DatabaseTest, RollbackNotifiesNothing)
{
    EXPECT_THROW(db().transaction([&] {
        db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(tableA)});
        db().execute(u"INSERT INTO a (id) VALUES (1), (1)"_s, {insertedInto(tableA)});
    }),
                 SqlError);
    EXPECT_EQ(count(tableA), 0);
    EXPECT_TRUE(notifications.drain().empty());
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(DatabaseTest, WriteOutsideTransactionNotifiesAtOnce)
{
    db().execute(u"INSERT INTO c (v) VALUES ('x')"_s, {insertedInto(tableC)});
    db().execute(u"SELECT 1 WHERE 0"_s, {}); // writes nothing, says nothing
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{tableC}}));
}

// Two statements outside a transaction commit separately and give two entries in order: the delete
// reports a plus b by the rule, the insert a only.
TEST_F(DatabaseTest, DeletesArePropagatedAlongTheRules)
{
    db().execute(u"DELETE FROM a"_s, {deletedFrom(tableA)});
    db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(tableA)});
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{tableA, tableB}, {tableA}}));
}

TEST_F(DatabaseTest, RequireTransactionGuardsInCurrentTransactionMethods)
{
    // With no transaction open, requireTransaction throws logic_error; inside one it passes.
    EXPECT_THROW(db().requireTransaction("moveInCurrentTransaction"), std::logic_error);
    db().transaction([&] { EXPECT_NO_THROW(db().requireTransaction("x")); });
}

TEST_F(DatabaseTest, WorkerConnectionWritesReachListenersOnTheDatabaseThread)
{
    QThread* listenerThread = nullptr;
    QObject context;
    // The slot's context object lives on the test thread, so the connection is queued and the slot
    // must run there even though the commit happens on another thread.
    QObject::connect(&database, &Database::tablesChanged, &context,
                     [&] { listenerThread = QThread::currentThread(); });

    std::thread work([&] {
        // The worker connection is opened on the thread that uses it, since connections refuse
        // other threads (see ConnectionRefusesOtherThreads in the statement tests).
        std::unique_ptr<Connection> worker = database.openWorkerConnection();
        worker->transaction([&] {
            worker->execute(u"INSERT INTO c (v) VALUES ('from worker')"_s, {insertedInto(tableC)});
        });
    });
    work.join();

    // wait runs an event loop for up to five seconds; the second test covers an emission the spy
    // already recorded before wait began.
    ASSERT_TRUE(notifications.spy.wait(5000) || !notifications.spy.isEmpty());
    EXPECT_EQ(notifications.drain(), (std::vector<Tables>{{tableC}}));
    EXPECT_EQ(listenerThread, QThread::currentThread());
    EXPECT_EQ(count(tableC), 1);
}

TEST_F(DatabaseTest, WorkerWriteTransactionDoesNotFailReadsOrWritesOfTheOwner)
{
    // No writes are declared, so this insert adds no notification; only the row counts matter
    // here.
    db().execute(u"INSERT INTO a (v) VALUES ('before')"_s, {});
    std::latch writing(1);
    std::latch ownerWrites(1);
    std::thread work([&] {
        std::unique_ptr<Connection> worker = database.openWorkerConnection();
        worker->transaction([&] {
            worker->execute(u"INSERT INTO a (v) VALUES ('worker')"_s, {});
            writing.count_down();
            // The worker keeps its transaction, and so its write lock, open until the owner has
            // read.
            ownerWrites.wait();
        });
    });
    writing.wait();
    // WAL: the reader sees the last commit while the worker holds the write lock.
    EXPECT_EQ(count(tableA), 1);
    // The release must come before the owner's write: that write waits for the worker's commit,
    // and the worker waits on this latch, so the reverse order would stall until the busy timeout.
    ownerWrites.count_down();
    // The busy timeout makes this writer wait for the worker instead of failing.
    db().execute(u"INSERT INTO a (v) VALUES ('owner')"_s, {});
    work.join();
    // The row from before, the worker's row and the owner's row give 3.
    EXPECT_EQ(count(tableA), 3);
}

TEST_F(DatabaseTest, TheOwnersLargeCommitLeavesTheCheckpointToTheWorker)
{
    const QString file = dir.filePath(u"db.sqlite"_s);
    db().execute(u"INSERT INTO a (v) VALUES ('small')"_s, {insertedInto(tableA)});
    std::latch release(1);
    // Keeps the worker busy on this job, so nothing can run on the worker until release is counted
    // down.
    QFuture<void> busy = database.runOnWorker([&](Connection&) { release.wait(); });
    const qint64 before = QFileInfo(file).size();

    // Some 1,200 pages of log, past SQLite's threshold of 1,000: its own checkpoint would copy
    // them into the file within this commit, on the owner's thread.
    db().transaction([&] {
        db().execute(u"INSERT INTO c (v) VALUES (?)"_s, {insertedInto(tableC)},
                     QString(5'000'000, u'x'));
    });
    // An unchanged file size shows the owner's commit left its log pages out of the main file.
    EXPECT_EQ(QFileInfo(file).size(), before);

    release.count_down();
    busy.waitForFinished();
    // An empty job queued after the commit; once it finishes the main file is expected to have
    // grown by more than 4,000,000 bytes, showing the copy happened on the worker side.
    database.runOnWorker([](Connection&) {}).waitForFinished();
    EXPECT_GT(QFileInfo(file).size(), before + 4'000'000);
    EXPECT_EQ(count(tableC), 1);
}

// writeStampOf answers for one row of one table and must grow with every commit that could have
// changed that row: a named update by another connection, an update naming no rows, which counts
// for every row, and a delete that reaches b through the rule.
TEST_F(DatabaseTest, ARowsWriteStampMovesWithEveryCommitThatMayHaveWrittenIt)
{
    const auto stampOf = [this](TableId table, int id) {
        // The row key is built from the id as text, the same way insertA names the row it writes.
        return db().writeStampOf(table, rowKey({QString::number(id)}));
    };
    const auto insertA = [](Connection& connection, int id) {
        connection.transaction([&] {
            connection.execute(u"INSERT INTO a (id, v) VALUES (?, 'x')"_s,
                               {insertedInto(tableA, RowKeys{rowKey({QString::number(id)})})}, id);
        });
    };
    insertA(db(), 1);
    const std::optional<std::uint64_t> own = db().lastCommitStamp();
    ASSERT_TRUE(own);
    EXPECT_EQ(stampOf(tableA, 1), own);

    // A transaction that writes nothing declared gives no stamp of its own.
    db().transaction([&] { EXPECT_EQ(db().selectValue<int>(u"SELECT count(*) FROM a"_s), 1); });
    // A read-only transaction clears lastCommitStamp rather than keeping the previous commit's
    // value, yet leaves the row's stamp as it was.
    EXPECT_EQ(db().lastCommitStamp(), std::nullopt);
    EXPECT_EQ(stampOf(tableA, 1), own);

    struct Case
    {
        const char* name;
        std::function<void(Connection&)> write;
        TableId table;
    };
    const std::vector<Case> cases{
        {"the row, by another connection's transaction",
         [](Connection& c) {
             c.transaction([&] {
                 c.execute(u"UPDATE a SET v = 'y' WHERE id = 1"_s,
                           {updatedIn(tableA, RowKeys{rowKey({u"1"_s})})});
             });
         },
         tableA},
        {"rows not named, outside a transaction",
         [](Connection& c) { c.execute(u"UPDATE a SET v = 'z'"_s, {updatedIn(tableA)}); }, tableA},
        {"a cascade from the parent table",
         [](Connection& c) { c.execute(u"DELETE FROM a WHERE id = 1"_s, {deletedFrom(tableA)}); },
         tableB},
    };
    // Gives b a stamped row 1, so the cascade case has a before stamp to compare; the cases run in
    // order and the delete comes last, after the two updates of a row 1.
    db().execute(u"INSERT INTO b (id, v) VALUES (1, 'child')"_s,
                 {insertedInto(tableB, RowKeys{rowKey({u"1"_s})})});
    for (const Case& c : cases) {
        const std::optional<std::uint64_t> before = stampOf(c.table, 1);
        ASSERT_TRUE(before) << c.name;
        // Each case gets a fresh worker connection on its own thread because connections are bound
        // to the thread that uses them; the temporary lives until the write returns.
        std::thread work([&] { c.write(*database.openWorkerConnection()); });
        work.join();
        const std::optional<std::uint64_t> after = stampOf(c.table, 1);
        ASSERT_TRUE(after) << c.name;
        EXPECT_GT(*after, *before) << c.name;
    }
}

// The owner holds an open write transaction while a worker's statement outside a transaction waits
// for the lock. While that statement is pending, the owner must get no stamp for the row it may
// change, and once the worker commits, the row's stamp must lie above the owner's last commit
// stamp.
TEST_F(DatabaseTest, NoWriteStampIsToldWhileAnotherConnectionsStatementRuns)
{
    const QString row = rowKey({u"1"_s});
    std::latch statementSent(1);
    std::thread work;
    db().execute(u"INSERT INTO a (id, v) VALUES (1, 'owner')"_s, {insertedInto(tableA)});
    db().transaction([&] {
        // A write of another table: its own rows go without a stamp until it commits.
        db().execute(u"INSERT INTO c (id, v) VALUES (1, 'owner')"_s, {insertedInto(tableC)});
        // Outside a transaction, the worker's statement waits for this one's lock: once it has it,
        // it commits and stamps after the lock is gone.
        work = std::thread([&] {
            std::unique_ptr<Connection> worker = database.openWorkerConnection();
            // Counted down before execute, so the owner's loop below starts only once the worker
            // is about to send its statement.
            statementSent.count_down();
            worker->execute(u"UPDATE a SET v = 'worker' WHERE id = 1"_s,
                            {updatedIn(tableA, RowKeys{row})});
        });
        statementSent.wait();
        // Bounded below the busy timeout, after which the worker's statement gives up.
        const QDeadlineTimer bound(4'000);
        // Polls until the row's stamp is withheld, which shows the worker's pending statement has
        // been noticed.
        while (db().writeStampOf(tableA, row) && !bound.hasExpired())
            QThread::yieldCurrentThread();
        EXPECT_EQ(db().writeStampOf(tableA, row), std::nullopt);
    });
    work.join();
    // value_or(0) turns a missing stamp into a failed comparison instead of a dereference of an
    // empty optional.
    EXPECT_GT(db().writeStampOf(tableA, row).value_or(0), db().lastCommitStamp().value_or(0));
}

// Inside a transaction, a row it wrote, directly or through the a to b rule, has no stamp until
// the commit, and latestSettledWriteStamp is withheld too; after the commit the stamp exceeds the
// one from before.
TEST_F(DatabaseTest, ATransactionAsksNoStampOfRowsItWroteAndHasNotCommitted)
{
    const QString row = rowKey({u"1"_s});
    db().execute(u"INSERT INTO a (id, v) VALUES (1, 'stored')"_s,
                 {insertedInto(tableA, RowKeys{row})});
    // Gives b row 1 the same key and a stamp, so the cascade case can ask about it.
    db().execute(u"INSERT INTO b (id, v) VALUES (1, 'child')"_s,
                 {insertedInto(tableB, RowKeys{row})});
    const std::optional<std::uint64_t> stored = db().writeStampOf(tableA, row);
    ASSERT_TRUE(stored);

    // The transaction's own writes are stamped only when it commits: until then an unchanged
    // stamp would vouch for a text the row no longer holds.
    struct Case
    {
        const char* name;
        QString statement;
        TableWrite write;
        TableId asked;
    };
    const Case cases[] = {
        {"the row itself", u"UPDATE a SET v = 'changed' WHERE id = 1"_s,
         updatedIn(tableA, RowKeys{row}), tableA},
        {"a row a cascade reaches", u"DELETE FROM a WHERE id = 1"_s, deletedFrom(tableA), tableB},
    };
    // Cases run in order: the first commit updates a row 1, and the second then deletes it,
    // reaching b row 1.
    for (const Case& c : cases) {
        const std::optional<std::uint64_t> before = db().writeStampOf(c.asked, row);
        ASSERT_TRUE(before) << c.name;
        db().transaction([&] {
            // Before its first write, the transaction still sees the committed stamp unchanged.
            EXPECT_EQ(db().writeStampOf(c.asked, row), before) << c.name;
            db().execute(c.statement, {c.write});
            EXPECT_EQ(db().writeStampOf(c.asked, row), std::nullopt) << c.name;
            EXPECT_EQ(db().latestSettledWriteStamp(), std::nullopt) << c.name;
        });
        EXPECT_GT(db().writeStampOf(c.asked, row).value_or(0), *before) << c.name;
    }
}

TEST_F(DatabaseTest, TheLatestStampIsToldOnlyOnceEveryStampedCommitHasEnded)
{
    db().execute(u"INSERT INTO a (id, v) VALUES (1, 'stored')"_s, {insertedInto(tableA)});
    // After a single commit with no other activity, the settled stamp equals the stamp of the row
    // just written.
    const std::optional<std::uint64_t> settled = db().latestSettledWriteStamp();
    ASSERT_TRUE(settled);
    EXPECT_EQ(db().writeStampOf(tableA, rowKey({u"1"_s})), settled);

    // The worker's commit has its stamp, and holds in SQLite's commit hook: a read now would not
    // see its write yet, so no stamp may promise that it did.
    struct Latches
    {
        std::latch committing{1};
        std::latch release{1};
    } latches;
    std::thread work([&] {
        std::unique_ptr<Connection> worker = database.openWorkerConnection();
        // Installed on the worker's raw handle from its own thread, before the transaction, so it
        // fires during that commit; returning 0 lets the commit go ahead once released.
        sqlite3_commit_hook(
            worker->handle(),
            [](void* context) {
                auto* held = static_cast<Latches*>(context);
                held->committing.count_down();
                held->release.wait();
                return 0;
            },
            &latches);
        worker->transaction([&] {
            worker->execute(u"UPDATE a SET v = 'worker' WHERE id = 1"_s,
                            {updatedIn(tableA, RowKeys{rowKey({u"1"_s})})});
        });
    });
    latches.committing.wait();
    // While the worker's commit is held in the hook, the latest settled stamp is withheld, and a
    // read still sees the old text.
    EXPECT_EQ(db().latestSettledWriteStamp(), std::nullopt);
    EXPECT_EQ(*db().selectValue<QString>(u"SELECT v FROM a WHERE id = 1"_s), u"stored"_s);
    latches.release.count_down();
    work.join();
    EXPECT_GT(db().latestSettledWriteStamp().value_or(0), *settled);
    EXPECT_EQ(*db().selectValue<QString>(u"SELECT v FROM a WHERE id = 1"_s), u"worker"_s);
}

// Opens three databases in turn on one path: a new file at version 3, the same version again, then
// version 5. Steps run on another thread. A new file runs create; an existing one at a lower
// version runs upgrade. beforeOpen reports the version the file had at the start of that open, 3
// even on the upgrade to 5, so the new version is written after it.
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
        // The path's directories do not exist yet, so this step must create them before the file
        // can be opened; it also records the thread the steps run on.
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
            // Reading user_version here proves the new version has not been written when
            // beforeOpen runs.
            EXPECT_EQ(c.selectValue<int>(u"PRAGMA user_version"_s), details.versionBefore);
        };
        return options;
    };

    {
        // Each scope destroys its database before the next one opens the same file.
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
        // A plain connection sets up a file at version 2 and is closed at the end of the scope,
        // before the Database opens it.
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
        // waitForOpen rethrows the exception from the upgrade step, and afterwards connection()
        // throws too and isOpen stays false.
        EXPECT_THROW(database.waitForOpen(), std::runtime_error);
        EXPECT_THROW(database.connection(), std::runtime_error);
        EXPECT_FALSE(database.isOpen());
    }
    Connection c(path);
    // A fresh connection shows the failed upgrade left user_version at 2; the added column is not
    // checked.
    EXPECT_EQ(c.selectValue<int>(u"PRAGMA user_version"_s), 2);
}

TEST(DatabaseOpenTest, ConnectionBelongsToTheDatabaseThreadAndEndsWithClose)
{
    test::TempDir dir;
    Database database(twoTableOptions(dir.filePath(u"db.sqlite"_s)));
    std::exception_ptr failure;
    // connection() called from a thread other than the database's throws logic_error; the
    // exception is carried back to be checked on the test thread.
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
    // After close(), even the owning thread gets logic_error from connection().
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

// The jobs of the worker run after the open, one connection between them, and see what the
// owning thread committed; after close() they fail, and so does a held connection source.
TEST(DatabaseOpenTest, WorkerJobsShareOneConnectionUntilClose)
{
    test::TempDir dir;
    Database database(twoTableOptions(dir.filePath(u"db.sqlite"_s)));
    // Returns the connection's address along with the count, so two jobs can be compared for
    // sharing one connection.
    const auto readA = [](Connection& c) {
        return std::pair(&c, *c.selectValue<int>(u"SELECT count(*) FROM a"_s));
    };
    // Queued before the owner's insert, so its count may be 0 or 1 and only its connection address
    // is checked.
    const QFuture<std::pair<Connection*, int>> first = database.runOnWorker(readA);
    database.connection().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(tableA)});
    // Queued after the owner's insert has committed, so its job must see the row.
    const auto second = database.runOnWorker(readA).result();
    EXPECT_EQ(first.result().first, second.first);
    EXPECT_EQ(second.second, 1);

    // The source is held through close(); afterwards it reports itself unavailable and open()
    // throws, as does any new worker job.
    const std::shared_ptr<WorkerConnectionSource> source = database.workerConnectionSource();
    EXPECT_TRUE(source->isAvailable());
    database.close();
    EXPECT_FALSE(source->isAvailable());
    EXPECT_THROW(source->open(), std::logic_error);
    EXPECT_THROW(database.runOnWorker(readA).waitForFinished(), std::logic_error);
}

class WatchedQueryTest : public DatabaseTest
{
protected:
    int runs = 0;
    // The query watches only a; its lambda counts runs, which shows the query runs once at
    // construction.
    WatchedQuery<int> countOfA{database, {tableA}, [this](Connection& c) {
                                   ++runs;
                                   return *c.selectValue<int>(u"SELECT count(*) FROM a"_s);
                               }};
    QSignalSpy changes{&countOfA, &WatchedQueryBase::resultChanged};

    // Pumps events three times so that events posted while earlier events are handled also run
    // before the checks.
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

    // A write to c, a table the query does not watch, neither re-runs it nor emits resultChanged.
    db().execute(u"INSERT INTO c (v) VALUES ('x')"_s, {insertedInto(tableC)});
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(changes.count(), 0);

    db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(tableA)});
    settle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(countOfA.value(), 1);
}

TEST_F(WatchedQueryTest, EmitsOnceForTwoIdenticalResults)
{
    db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(tableA)});
    settle();
    // Touches `a` but leaves the count as it was.
    db().execute(u"UPDATE a SET v = 'y'"_s, {updatedIn(tableA)});
    settle();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(WatchedQueryTest, BurstOfCommitsRerunsOnce)
{
    // Five commits each notify, yet before events are processed they give just one re-run, which
    // sees the final count of 5.
    for (int i = 0; i < 5; ++i)
        db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(tableA)});
    settle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(countOfA.value(), 5);
}

TEST_F(WatchedQueryTest, FailureKeepsTheLastResult)
{
    QSignalSpy failures(&countOfA, &WatchedQueryBase::failed);
    // Dropping a makes the re-run throw; failed is emitted once and value() keeps the last good
    // result, 0.
    db().executeScript(u"DROP TABLE a;"_s, {wroteTo(tableA)});
    settle();
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(countOfA.value(), 0);
}

TEST(WatchedQueryLifetimeTest, GoesInertOnceItsDatabaseIsGone)
{
    test::TempDir dir;
    auto database = std::make_unique<Database>(twoTableOptions(dir.filePath(u"db.sqlite"_s)));
    int runs = 0;
    WatchedQuery<int> query(*database, {tableA}, [&runs](Connection& c) {
        ++runs;
        return *c.selectValue<int>(u"SELECT count(*) FROM a"_s);
    });
    QSignalSpy failures(&query, &WatchedQueryBase::failed);
    ASSERT_EQ(runs, 1);

    // refresh after the database is destroyed neither runs the lambda nor emits failed, and
    // value() keeps 0.
    database.reset(); // a library reload tears the database down under its views
    query.refresh();

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(query.value(), 0);
}

TEST_F(DatabaseTest, UndeclaredTablesAreRefusedInDebugBuilds)
{
#ifdef NDEBUG
    // GTEST_SKIP returns from the test, so release builds check nothing below.
    GTEST_SKIP() << "table names are checked in debug builds only";
#endif
    constexpr TableId misspelt{"aa"};
    // A write declared on an undeclared table throws before its SQL runs, and a WatchedQuery
    // naming one throws at construction.
    EXPECT_THROW(db().execute(u"INSERT INTO a (v) VALUES ('x')"_s, {insertedInto(misspelt)}),
                 std::logic_error);
    EXPECT_EQ(count(tableA), 0); // refused before it ran
    EXPECT_THROW(WatchedQuery<int>(database, {tableA, misspelt}, [](Connection&) { return 0; }),
                 std::logic_error);
}

TEST(DatabaseOpenTest, DeclaredTableMissingFromTheFileFailsTheOpenInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "table names are checked in debug builds only";
#endif
    test::TempDir dir;
    DatabaseOptions options = twoTableOptions(dir.filePath(u"db.sqlite"_s));
    // d is declared but onCreate never makes it, so in debug builds the open fails with
    // logic_error.
    options.tables.insert(TableId{"d"});
    Database database(options);
    EXPECT_THROW(database.waitForOpen(), std::logic_error);
}

// Only Delete rules propagate, and they chain: deleting dialogs reaches caches through
// attachments. An insert or update stays put, while wroteTo on attachments reaches caches, so it
// is treated like a possible delete. Several writes give the union, a table with no rule adds only
// itself, and no writes give an empty set.
TEST(TableWriteTest, PropagationIsTransitiveAndRespectsKinds)
{
    constexpr TableId projects{"projects"};
    constexpr TableId dialogs{"dialogs"};
    constexpr TableId versions{"dialog_versions"};
    constexpr TableId attachments{"attachments"};
    constexpr TableId caches{"attachment_local_cache"};
    const QList<WritePropagation> rules = {
        {dialogs, versions, UpdateKind::Delete},
        {dialogs, attachments, UpdateKind::Delete},
        {attachments, caches, UpdateKind::Delete},
    };
    struct Case
    {
        TableWrites writes;
        Tables expected;
    };
    const std::vector<Case> cases = {
        {{deletedFrom(dialogs)}, {dialogs, versions, attachments, caches}},
        {{insertedInto(dialogs)}, {dialogs}},
        {{updatedIn(dialogs)}, {dialogs}},
        {{wroteTo(attachments)}, {attachments, caches}},
        {{deletedFrom(projects), insertedInto(attachments)}, {projects, attachments}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(propagatedTables(c.writes, rules), c.expected);
}

} // namespace
} // namespace vellora::sql
