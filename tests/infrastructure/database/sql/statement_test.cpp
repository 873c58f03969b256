/*
 * Tests Connection and Statement directly on a fresh file whose STRICT table has a v column of
 * type ANY, so values keep the storage type they were bound with. Covers round trips of each
 * SqlValue kind and of raw UTF-16 units, typed reads with optionals, errors for NULL read into a
 * non-optional type, the contents of SqlError, refused misuse, debug checks for unbound
 * parameters, nesting of a cached statement, connection settings and thread binding.
 */
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/sql/sql_error.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora::sql {
namespace {

// Row mapper for select: reads column 0 of the current row as a 64-bit integer.
std::int64_t readId(const Statement& row)
{
    return row.int64(0);
}

class StatementTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    Connection db{dir.filePath(u"test.sqlite"_s)};

    void SetUp() override
    {
        db.executeScript(u"CREATE TABLE t (id INTEGER PRIMARY KEY, v ANY) STRICT;"_s);
    }

    // Clears the table, stores the value at id 1 and reads it back as a SqlValue, so both the kind
    // and the contents can be compared.
    SqlValue roundTrip(const SqlValue& value)
    {
        db.execute(u"DELETE FROM t"_s, {});
        db.execute(u"INSERT INTO t (id, v) VALUES (1, ?)"_s, {}, value);
        return *db.selectValue<SqlValue>(u"SELECT v FROM t WHERE id = 1"_s);
    }
};

TEST_F(StatementTest, ValuesComeBackWithTheirTypes)
{
    // Equality compares the variant alternative as well as the value, so empty text must not come
    // back as a blob or NULL, and text with an embedded NUL must keep all its characters.
    const std::vector<SqlValue> cases = {
        std::monostate{},
        SqlValue(std::int64_t{0}),
        SqlValue(std::int64_t{-9'007'199'254'740'993}),
        SqlValue(2.5),
        SqlValue(u""_s),
        SqlValue(u"plain"_s),
        SqlValue(u"Ünïcødé \U0001F600 and a \0 NUL"_s),
        SqlValue(QByteArray()),
        SqlValue(QByteArray("\x00\x01\xff", 3)),
    };
    for (const SqlValue& value : cases)
        EXPECT_EQ(roundTrip(value), value) << "case index " << value.index();
}

TEST_F(StatementTest, EmptyTextAndEmptyBlobAreNotNull)
{
    // isNull is true only for the monostate alternative; an empty QString and an empty QByteArray
    // both come back as non-null values.
    EXPECT_FALSE(isNull(roundTrip(u""_s)));
    EXPECT_FALSE(isNull(roundTrip(QByteArray())));
    EXPECT_TRUE(isNull(roundTrip(std::monostate{})));
}

TEST_F(StatementTest, TextReadsBackUnitForUnitEvenWithBrokenSurrogatesAndNul)
{
    // Builds a QString from raw UTF-16 units without validating them, so unpaired surrogates reach
    // the database as given.
    const auto withUnits = [](std::initializer_list<char16_t> units) {
        return QString(reinterpret_cast<const QChar*>(std::data(units)),
                       static_cast<qsizetype>(units.size()));
    };
    const QString cases[] = {
        withUnits({u'a', 0xD800, u'b'}),             // high surrogate alone
        withUnits({0xDC00}),                         // low surrogate alone
        withUnits({0xDBFF, 0xD83D, 0xDE00, 0xDFFF}), // lone, a real pair, lone
        withUnits({u'x', 0x0000, u'y'}),             // NUL inside
        // Hangul syllables start with the same byte as a lone surrogate's form: around and
        // between lone surrogates, one of them last.
        withUnits({0xD55C, 0xD800, 0xD7A3, 0xDC00, 0xDFFF, 0xD000, 0xDBFF}),
        u"plain ✓ and 😀"_s,
    };
    for (const QString& text : cases) {
        db.execute(u"DELETE FROM t"_s, {});
        db.execute(u"INSERT INTO t (id, v) VALUES (1, ?)"_s, {}, text);
        const QString back = *db.selectValue<QString>(u"SELECT v FROM t WHERE id = 1"_s);
        // Size is checked separately, so a NUL or a surrogate dropped or replaced on the way back
        // is caught.
        EXPECT_EQ(back.size(), text.size());
        EXPECT_TRUE(back == text) << back.toStdString();
    }
    // Valid text is stored as standard UTF-8.
    db.execute(u"DELETE FROM t"_s, {});
    db.execute(u"INSERT INTO t (id, v) VALUES (1, ?)"_s, {}, u"é😀"_s);
    // CAST to BLOB returns the stored bytes, exposing the encoding used for valid text.
    EXPECT_EQ(*db.selectValue<QByteArray>(u"SELECT CAST(v AS BLOB) FROM t"_s),
              QByteArray("\xC3\xA9\xF0\x9F\x98\x80"));
}

TEST_F(StatementTest, TypedReadsAndOptionals)
{
    // Binds a bool as 1 and std::nullopt as NULL in one multi-row insert.
    db.execute(u"INSERT INTO t (id, v) VALUES (?, ?), (?, ?)"_s, {}, 1, true, 2, std::nullopt);

    EXPECT_EQ(db.selectValue<bool>(u"SELECT v FROM t WHERE id = 1"_s), true);
    // The outer optional means a row exists, and the empty inner one means its value was NULL; a
    // query with no row gives an empty outer optional.
    EXPECT_EQ(db.selectValue<std::optional<QString>>(u"SELECT v FROM t WHERE id = ?"_s, 2),
              std::optional<std::optional<QString>>(std::optional<QString>()));
    EXPECT_EQ(db.selectValue<int>(u"SELECT v FROM t WHERE id = 99"_s), std::nullopt);

    std::optional<qint64> absent;
    db.execute(u"UPDATE t SET v = ? WHERE id = 1"_s, {}, absent);
    // An empty std::optional<qint64> binds NULL, which reads back as alternative 0, monostate.
    EXPECT_TRUE(db.selectValue<SqlValue>(u"SELECT v FROM t WHERE id = 1"_s)->index() == 0);
}

TEST_F(StatementTest, NullReadIntoNonOptionalTypeNamesTheColumn)
{
    db.execute(u"INSERT INTO t (id, v) VALUES (1, NULL)"_s, {});
    const std::function<void()> reads[] = {
        [&] { db.selectValue<QString>(u"SELECT v AS note FROM t"_s); },
        [&] { db.selectValue<qint64>(u"SELECT v AS note FROM t"_s); },
        [&] { db.selectValue<int>(u"SELECT v AS note FROM t"_s); },
        [&] { db.selectValue<double>(u"SELECT v AS note FROM t"_s); },
    };
    for (const auto& read : reads) {
        try {
            read();
            ADD_FAILURE() << "expected an error";
        } catch (const SqlError& error) {
            // The column alias appears in the message, so the failing column can be found.
            EXPECT_TRUE(error.sqliteMessage().contains(u"note"_s)) << error.what();
        }
    }
    // A stored zero is no NULL.
    db.execute(u"UPDATE t SET v = 0"_s, {});
    // A stored zero, 0.0 and an empty string all read into non-optional types without error.
    EXPECT_EQ(db.selectValue<qint64>(u"SELECT v FROM t"_s), 0);
    EXPECT_EQ(db.selectValue<double>(u"SELECT 0.0"_s), 0.0);
    EXPECT_EQ(db.selectValue<QString>(u"SELECT ''"_s), u""_s);
}

TEST_F(StatementTest, ErrorsCarryTheStatementButNeverTheBoundValues)
{
    db.execute(u"INSERT INTO t (id, v) VALUES (1, 'x')"_s, {});
    const QString secret = u"hunter2-secret-token"_s;
    try {
        db.execute(u"INSERT INTO t (id, v) VALUES (?, ?)"_s, {}, 1, secret);
        FAIL() << "expected a constraint error";
    } catch (const SqlError& error) {
        // The code is SQLite's extended result code, not just the primary constraint code.
        EXPECT_EQ(error.resultCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
        EXPECT_TRUE(error.statement().contains(u"INSERT INTO t"_s));
        EXPECT_TRUE(error.sqliteMessage().contains(u"UNIQUE constraint failed"_s));
        // The message carries the statement text but not the bound value.
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(secret));
    }
}

TEST_F(StatementTest, MisuseIsRefused)
{
    // One prepare takes one statement; a second one would silently be dropped.
    EXPECT_THROW(db.prepare(u"DELETE FROM t; DROP TABLE t;"_s), SqlError);
    // execute() is for writes; a query's rows would be lost.
    EXPECT_THROW(db.execute(u"SELECT 1"_s, {}), SqlError);
    // A syntax error is refused at prepare time, before any step.
    EXPECT_THROW(db.prepare(u"SELEC nonsense"_s), SqlError);
    // A trailing semicolon and blanks are fine.
    EXPECT_NO_THROW(db.prepare(u"SELECT 1;  \n"_s));
}

// A parameter left unbound runs as NULL without a word; debug builds refuse it, naming the SQL.
TEST_F(StatementTest, DebugBuildsRefuseAStatementWithAParameterLeftUnbound)
{
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds only";
#endif
    // Each refused case must throw logic_error whose text holds the statement; cases that bind
    // every parameter, or reuse one numbered parameter, must pass.
    db.execute(u"INSERT INTO t (id, v) VALUES (1, 10)"_s, {});
    const QString twoParameters = u"SELECT id FROM t WHERE id = ?1 AND v = ?2"_s;
    struct Case
    {
        const char* name;
        std::function<void()> run;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"one argument for two", [&] { db.select(twoParameters, &readId, 1); }, true},
        {"only the second bound",
         [&] {
             Statement statement = db.prepare(twoParameters);
             statement.bind(2, 10);
             statement.step();
         },
         true},
        {"a write binding by hand misses one",
         [&] {
             db.executeBound(u"UPDATE t SET v = ?1 WHERE id = ?2"_s, {},
                             [](Statement& statement) { statement.bind(1, 11); });
         },
         true},
        {"every argument", [&] { db.select(twoParameters, &readId, 1, 10); }, false},
        {"one number used twice", [&] { db.select(u"SELECT ?1 + ?1"_s, &readId, 1); }, false},
        {"a re-run keeps its bindings",
         [&] {
             Statement statement = db.prepare(twoParameters);
             statement.bindAll(1, 10);
             // Steps to the end; reset then reruns the statement with the bindings from bindAll
             // still in place.
             while (statement.step()) {
             }
             statement.reset();
             statement.step();
         },
         false},
    };
    for (const Case& c : cases) {
        if (!c.refused) {
            EXPECT_NO_THROW(c.run()) << c.name;
            continue;
        }
        try {
            c.run();
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const std::logic_error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u"WHERE id = ?"_s) ||
                        QString::fromUtf8(error.what()).contains(u"UPDATE t SET"_s))
                << c.name << ": " << error.what();
        }
    }
}

TEST_F(StatementTest, CachedStatementIsReusedAndSafeToNest)
{
    db.execute(u"INSERT INTO t (id, v) VALUES (1, 10), (2, 20), (3, 30)"_s, {});
    const QString sql = u"SELECT id FROM t WHERE id >= ? ORDER BY id"_s;

    // The same query runs inside its own row loop: the inner use must get its own statement.
    std::vector<std::pair<qint64, std::size_t>> seen;
    // The outer statement stays mid-iteration while select runs the same SQL in the loop, so that
    // inner run must not reset or rebind the outer one; rows 2 and 3 each see all three rows.
    Statement outer = db.prepare(sql);
    outer.bind(1, 2);
    while (outer.step()) {
        const auto inner = db.select(
            sql, [](const Statement& row) { return row.int64(0); }, 1);
        seen.emplace_back(outer.int64(0), inner.size());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, std::size_t>>{{2, 3}, {3, 3}}));

    // Re-binding a stepped statement restarts it.
    outer.bind(1, 3);
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.int64(0), 3);
}

TEST_F(StatementTest, ConnectionIsHardenedAgainstHostileFiles)
{
    int defensive = -1;
    // Passing -1 only reads the setting; defensive mode is expected on and trusted_schema off.
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    EXPECT_EQ(defensive, 1);
    EXPECT_EQ(db.selectValue<int>(u"PRAGMA trusted_schema"_s), 0);
}

TEST_F(StatementTest, ConnectionRefusesOtherThreads)
{
    std::exception_ptr failure;
    std::thread other([&] {
        try {
            // Any use from a thread other than the connection's own throws logic_error, which is
            // carried back to be checked here.
            db.prepare(u"SELECT 1"_s);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    other.join();
    EXPECT_THROW(std::rethrow_exception(failure), std::logic_error);
}

} // namespace
} // namespace vellora::sql
