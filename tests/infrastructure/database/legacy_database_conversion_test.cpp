/*
 * Tests of preparing the library file before the database opens it. prepareAppDatabaseFile creates
 * a missing folder and leaves empty and plaintext files alone. It turns a file encrypted with a
 * legacy key into plaintext by running the sqlcipher program, keeping the rows, the full-text
 * table, the schema version and the changes still in the write-ahead log. Files that no key opens,
 * damaged files and failed conversions raise errors, leave the file as it was and keep the key out
 * of the message. The fixtures are made with the same program, so those tests are skipped where it
 * is missing.
 */
#include "infrastructure/database/app_database_connection.h"
#include "infrastructure/database/legacy_database_converter.h"
#include "infrastructure/database/legacy_database_key.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/sql/database.h"

#include "support/temp_dir.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The exact text expected when neither a plaintext open nor any key opens the file; every other
// cause must report something different.
const QString notOpenedMessage = u"The local database could not be opened as plaintext or "
                                 u"decrypted with the legacy compatibility keys."_s;

// The test key is the passphrase below in hexadecimal: `PRAGMA hexkey` hands the decoded bytes
// to SQLCipher as its passphrase, so a file the test encrypts with `KEY '<passphrase>'` is the
// file an older version wrote with `PRAGMA hexkey = '<hex of passphrase>'`.
const QByteArray testPassphrase = "vellora-legacy-test-passphrase!!";
const QString testHexKey = QString::fromLatin1(testPassphrase.toHex());
// A well-formed 64-digit key that does not match the fixture, used for the wrong-key cases.
const QString otherHexKey = u"00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"_s;

void writeAll(const QString& path, const QByteArray& bytes)
{
    // A failed ASSERT returns only from this helper, so the calling test keeps running.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray sqlText(const QString& text)
{
    // Quotes text as an SQL string literal by doubling each single quote, for paths placed in the
    // sqlcipher script; for example, it's becomes 'it''s'.
    return "'" + text.toUtf8().replace("'", "''") + "'";
}

// A plaintext library in miniature: rows, a full-text table and a schema version.
void writePlaintextFixture(const QString& path, int userVersion)
{
    // id is UNINDEXED in the full-text table, so a later MATCH 'searchable' finds n1 through its
    // body alone.
    sql::Connection connection(path);
    connection.executeScript(u"CREATE TABLE notes (id TEXT PRIMARY KEY, body TEXT NOT NULL);"
                             u"INSERT INTO notes VALUES ('n1', 'first'), ('n2', 'second');"
                             u"CREATE VIRTUAL TABLE notes_fts USING fts5(id UNINDEXED, body);"
                             u"INSERT INTO notes_fts VALUES ('n1', 'searchable words');"_s +
                             u"PRAGMA user_version = %1;"_s.arg(userVersion));
}

class LegacyDatabaseConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty result means no program is configured, and every test of this fixture is then
        // skipped.
        m_program = LegacyDatabaseConverter::defaultProgram();
        if (m_program.isEmpty())
            GTEST_SKIP() << "the sqlcipher program (Debian package sqlcipher) is not installed";
    }

    // Runs the sqlcipher program on `database` with `script` on its standard input.
    void runSqlcipher(const QString& database, const QByteArray& script)
    {
        QProcess process;
        // With -bail the shell stops at the first failing statement, so a nonzero exit code marks
        // a failed script, and its standard error goes into the failure message.
        process.start(m_program, {u"-batch"_s, u"-bail"_s, database});
        ASSERT_TRUE(process.waitForStarted());
        process.write(script);
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished());
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // The fixture, encrypted the way older versions wrote the library.
    QString encryptedFixture(const QString& name, int userVersion = 7)
    {
        const QString plain = m_dir.filePath(name + u".plain"_s);
        const QString encrypted = m_dir.filePath(name);
        writePlaintextFixture(plain, userVersion);
        // Attaches a new database keyed with the passphrase, exports the plaintext fixture into
        // it, and sets user_version on the encrypted copy explicitly.
        runSqlcipher(plain, "ATTACH DATABASE " + sqlText(encrypted) + " AS encrypted KEY '" +
                                testPassphrase +
                                "';\n"
                                "SELECT sqlcipher_export('encrypted');\n"
                                "PRAGMA encrypted.user_version = " +
                                QByteArray::number(userVersion) + ";\n");
        // Only the encrypted file remains afterwards.
        QFile::remove(plain);
        return encrypted;
    }

    LegacyDatabaseConverter converter(QStringList keys = {testHexKey}) const
    {
        // By default the converter gets the one key that matches the fixture.
        return LegacyDatabaseConverter(std::move(keys), m_program);
    }

    // Checks that the file opens as plaintext with its version, its rows, a full-text match and
    // its integrity intact, and that no .decrypted working copy is left behind.
    static void expectConvertedFixture(const QString& path, int userVersion)
    {
        ASSERT_TRUE(LegacyDatabaseConverter::canOpenPlaintext(path));
        sql::Connection connection(path);
        EXPECT_EQ(connection.selectValue<int>(u"PRAGMA user_version;"_s), userVersion);
        EXPECT_EQ(connection.selectValue<QString>(u"SELECT body FROM notes WHERE id = 'n2';"_s),
                  u"second"_s);
        EXPECT_EQ(connection.selectValue<QString>(
                      u"SELECT id FROM notes_fts WHERE notes_fts MATCH 'searchable';"_s),
                  u"n1"_s);
        EXPECT_EQ(connection.selectValue<QString>(u"PRAGMA integrity_check;"_s), u"ok"_s);
        EXPECT_FALSE(QFileInfo::exists(path + u".decrypted"_s));
    }

    test::TempDir m_dir;
    QString m_program;
};

TEST_F(LegacyDatabaseConversionTest, EncryptedFileBecomesPlaintextWithRowsAndVersion)
{
    const QString path = encryptedFixture(u"data.sqlite"_s, 12);
    ASSERT_FALSE(LegacyDatabaseConverter::canOpenPlaintext(path));

    prepareAppDatabaseFile(path, converter());

    expectConvertedFixture(path, 12);
    // Converted for good: the next preparation takes the plaintext path.
    const QByteArray converted = test::readFileBytes(path);
    prepareAppDatabaseFile(path, converter());
    // The second preparation must leave the converted bytes unchanged.
    EXPECT_EQ(test::readFileBytes(path), converted);
}

TEST_F(LegacyDatabaseConversionTest, KeysAreTriedInTurn)
{
    const QString path = encryptedFixture(u"data.sqlite"_s);

    // The wrong key is tried first, and the right key written in upper case still opens the file.
    prepareAppDatabaseFile(path, converter({otherHexKey, testHexKey.toUpper()}));

    expectConvertedFixture(path, 7);
}

TEST_F(LegacyDatabaseConversionTest, WriteAheadLogChangesAreKept)
{
    const QString path = encryptedFixture(u"data.sqlite"_s);
    // An older version that stopped while its log held committed changes.
    QProcess writer;
    // Without -bail, and with standard input left open, the shell keeps running and holds the
    // connection that writes the log.
    writer.start(m_program, {u"-batch"_s, path});
    ASSERT_TRUE(writer.waitForStarted());
    // With auto-checkpoint off, the insert stays in the log; the 'ready' printed after it shows
    // that the insert has run.
    writer.write("PRAGMA hexkey = '" + testHexKey.toLatin1() +
                 "';\n"
                 "PRAGMA journal_mode = WAL;\n"
                 "PRAGMA wal_autocheckpoint = 0;\n"
                 "INSERT INTO notes VALUES ('n3', 'logged');\n"
                 "SELECT 'ready';\n");
    ASSERT_TRUE(writer.waitForBytesWritten());
    QByteArray output;
    // Reads until the marker appears, waiting up to 30 seconds for each read.
    while (!output.contains("ready") && writer.waitForReadyRead(30000))
        output += writer.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready"));
    // Killing the process means it cannot checkpoint on close, so n3 stays in a non-empty -wal
    // file.
    writer.kill();
    writer.waitForFinished();
    ASSERT_GT(QFileInfo(path + u"-wal"_s).size(), 0);

    prepareAppDatabaseFile(path, converter());

    expectConvertedFixture(path, 7);
    sql::Connection connection(path);
    EXPECT_EQ(connection.selectValue<QString>(u"SELECT body FROM notes WHERE id = 'n3';"_s),
              u"logged"_s);
    // After the conversion the log is gone or empty, yet n3 is in the main file.
    EXPECT_FALSE(QFileInfo::exists(path + u"-wal"_s) && QFileInfo(path + u"-wal"_s).size() > 0);
}

TEST_F(LegacyDatabaseConversionTest, FilesNoKeyOpensAreRefusedAndLeftUntouched)
{
    const QString encrypted = encryptedFixture(u"encrypted.sqlite"_s);
    const QString random = m_dir.filePath(u"random.sqlite"_s);
    // 8192 bytes from a fixed formula, so the file is not an SQLite database and every run writes
    // the same bytes.
    QByteArray noise(8192, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    writeAll(random, noise);

    struct Case
    {
        const char* name;
        QString path;
        QStringList keys;
        QString program;
    };
    // Every case must throw the not-opened error, leave the bytes unchanged and leave no working
    // copy behind.
    const Case cases[] = {
        {"encrypted, wrong key", encrypted, {otherHexKey}, m_program},
        {"encrypted, no key in this build", encrypted, {}, m_program},
        {"encrypted, no sqlcipher program", encrypted, {testHexKey}, QString()},
        {"random bytes, a key", random, {testHexKey}, m_program},
        {"random bytes, no key", random, {}, m_program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = test::readFileBytes(c.path);
        try {
            prepareAppDatabaseFile(c.path, LegacyDatabaseConverter(c.keys, c.program));
            ADD_FAILURE() << "the preparation succeeded";
        } catch (const AppDatabaseFileError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), notOpenedMessage);
        }
        EXPECT_EQ(test::readFileBytes(c.path), before);
        EXPECT_FALSE(QFileInfo::exists(c.path + u".decrypted"_s));
    }
}

TEST_F(LegacyDatabaseConversionTest, FailedConversionKeepsTheFileAndTheKeyOutOfTheMessage)
{
    const QString path = encryptedFixture(u"data.sqlite"_s);
    const QByteArray before = test::readFileBytes(path);
    // A folder where the plaintext copy is to be written makes the export fail.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"data.sqlite.decrypted"_s));

    try {
        // The key matches, so only the export fails; the resulting LegacyDatabaseConversionError
        // must name the conversion but not the key, in either case.
        prepareAppDatabaseFile(path, converter());
        ADD_FAILURE() << "the preparation succeeded";
    } catch (const LegacyDatabaseConversionError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_THAT(message.toStdString(), ::testing::HasSubstr("converted to plaintext"));
        EXPECT_FALSE(message.contains(testHexKey, Qt::CaseInsensitive));
    }
    EXPECT_EQ(test::readFileBytes(path), before);
}

TEST_F(LegacyDatabaseConversionTest, DatabaseOpensAConvertedFileOnItsWorker)
{
    const QString path = encryptedFixture(u"data.sqlite"_s);
    sql::DatabaseOptions options;
    options.path = path;
    // The schema version is set to 7, the fixture's user_version.
    options.schema.version = 7;
    const LegacyDatabaseConverter keys = converter();
    // prepareFile runs before the database opens the file. It holds a reference to keys, which is
    // declared before database and so outlives it.
    options.prepareFile = [&keys](const QString& file) {
        prepareAppDatabaseFile(file, keys);
    };
    sql::Database database(options);

    database.waitForOpen();

    EXPECT_EQ(database.connection().selectValue<qint64>(u"SELECT count(*) FROM notes;"_s), 2);
}

class AppDatabaseFilePreparationTest : public ::testing::Test
{
protected:
    test::TempDir m_dir;
};

TEST_F(AppDatabaseFilePreparationTest, MissingFolderIsCreatedAndTheFileLeftToSqlite)
{
    const QString path = m_dir.filePath(u"library/nested/data.sqlite"_s);

    // No keys and no program: preparing a missing file needs neither.
    prepareAppDatabaseFile(path, LegacyDatabaseConverter({}, QString()));

    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    // Only the folder is made; creating the file is left to SQLite.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(AppDatabaseFilePreparationTest, EmptyAndPlaintextFilesAreLeftAsTheyAre)
{
    const QString empty = m_dir.filePath(u"empty.sqlite"_s);
    writeAll(empty, {});
    const QString plaintext = m_dir.filePath(u"plain.sqlite"_s);
    writePlaintextFixture(plaintext, 3);
    // A program that would leave a trace if the preparation ran it.
    const QString trace = m_dir.filePath(u"ran"_s);
    const QString program = m_dir.filePath(u"fake-sqlcipher"_s);
    // The fake program touches the trace file and exits with 1, so any run of it shows afterwards.
    writeAll(program, "#!/bin/sh\ntouch '" + trace.toUtf8() + "'\nexit 1\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);

    // Neither file may change, and the missing trace file shows that the program never ran.
    for (const QString& path : {empty, plaintext}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = test::readFileBytes(path);
        prepareAppDatabaseFile(path, LegacyDatabaseConverter({otherHexKey}, program));
        EXPECT_EQ(test::readFileBytes(path), before);
    }
    EXPECT_FALSE(QFileInfo::exists(trace));
}

TEST_F(AppDatabaseFilePreparationTest, OtherCausesThanEncryptionAreNamedAndTheFileLeftAlone)
{
    // A plaintext library whose first page was damaged after its header.
    const QString damaged = m_dir.filePath(u"damaged.sqlite"_s);
    writePlaintextFixture(damaged, 3);
    QByteArray bytes = test::readFileBytes(damaged);
    // Overwrites 300 bytes from offset 100, just past SQLite's 100-byte header, so the file still
    // has a plaintext header while its first page is malformed.
    bytes.replace(100, 300, QByteArray(300, '\xff'));
    writeAll(damaged, bytes);
    // Something SQLite cannot open at all where the file should be.
    const QString folder = m_dir.filePath(u"folder.sqlite"_s);
    // A directory with content at the file's path, which SQLite cannot open.
    QDir().mkpath(folder + u"/inside"_s);

    struct Case
    {
        QString path;
        QString cause;
    };
    const Case cases[] = {
        {damaged, u"malformed"_s},
        {folder, u"unable to open"_s},
    };
    // A program that would leave a trace if the preparation tried a key.
    const QString trace = m_dir.filePath(u"ran"_s);
    const QString program = m_dir.filePath(u"fake-sqlcipher"_s);
    writeAll(program, "#!/bin/sh\ntouch '" + trace.toUtf8() + "'\nexit 1\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A directory has no bytes to compare, so its case records an empty array.
        const QByteArray before = QFileInfo(c.path).isFile() ? test::readFileBytes(c.path) : "";
        try {
            prepareAppDatabaseFile(c.path, LegacyDatabaseConverter({otherHexKey}, program));
            ADD_FAILURE() << "the preparation passed";
        } catch (const AppDatabaseFileError& error) {
            const QString message = QString::fromUtf8(error.what());
            // Each message names its real cause instead of the not-opened text, and the missing
            // trace file shows that no key was tried.
            EXPECT_TRUE(message.contains(c.cause)) << qPrintable(message);
            EXPECT_NE(message, notOpenedMessage);
        }
        if (QFileInfo(c.path).isFile()) {
            EXPECT_EQ(test::readFileBytes(c.path), before);
        }
    }
    // The folder and its content stay in place.
    EXPECT_TRUE(QFileInfo(folder + u"/inside"_s).isDir());
    EXPECT_FALSE(QFileInfo::exists(trace));
}

TEST_F(AppDatabaseFilePreparationTest, RandomBytesFailTheOpenOfTheDatabase)
{
    const QString path = m_dir.filePath(u"data.sqlite"_s);
    const QByteArray noise = QByteArray("not a database, just bytes ").repeated(300);
    writeAll(path, noise);
    sql::DatabaseOptions options;
    options.path = path;
    // With no key and no program, the preparation throws during the open, and waitForOpen rethrows
    // that same AppDatabaseFileError to the caller.
    options.prepareFile = [](const QString& file) {
        prepareAppDatabaseFile(file, LegacyDatabaseConverter({}, QString()));
    };
    sql::Database database(options);

    try {
        database.waitForOpen();
        ADD_FAILURE() << "the database opened";
    } catch (const AppDatabaseFileError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), notOpenedMessage);
    }
    EXPECT_EQ(test::readFileBytes(path), noise);
}

TEST(LegacyDatabaseKeyTest, SegmentsUnmaskInOrderIntoZeroPaddedLowerCaseHex)
{
    // Bytes chosen so that a missing pad, a wrong case or a swapped segment shows.
    const LegacyDatabaseKey::MaskedSegment segments[] = {
        {0x5a, {0x5a ^ 0x00, 0x5a ^ 0x0f, 0x5a ^ 0xab, 0x5a ^ 0x10, 0x5a, 0x5a, 0x5a, 0x5a}},
        {0x01, {0x01 ^ 0xff, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01 ^ 0x09}},
    };
    // Each segment's bytes are masked with its first value; the expected text holds both segments
    // in order, with each byte as two lower-case digits.
    EXPECT_EQ(LegacyDatabaseKey::hexEncode(LegacyDatabaseKey::decodeMaskedBytes(segments)),
              u"000fab1000000000ff00000000000009"_s);
    // An empty list of segments decodes to no bytes.
    EXPECT_TRUE(LegacyDatabaseKey::decodeMaskedBytes({}).isEmpty());
}

TEST(LegacyDatabaseKeyTest, TheProgramIsTheConfiguredAbsolutePath)
{
    const QString program = LegacyDatabaseConverter::defaultProgram();
    // Either no program is configured, or it is an absolute path.
    EXPECT_TRUE(program.isEmpty() || QFileInfo(program).isAbsolute()) << qPrintable(program);
}

TEST(LegacyDatabaseKeyTest, KeysMustBeSixtyFourHexDigits)
{
    const QString key = LegacyDatabaseKey::currentHexKey();
    // The built-in key may be absent; when it is present, it is valid and in lower case.
    EXPECT_TRUE(key.isEmpty() || (LegacyDatabaseKey::isValidHexKey(key) && key == key.toLower()));

    EXPECT_TRUE(LegacyDatabaseKey::isValidHexKey(otherHexKey));
    // Upper-case digits are accepted too.
    EXPECT_TRUE(LegacyDatabaseKey::isValidHexKey(otherHexKey.toUpper()));
    // Refused: an empty key, one digit short, one digit too many, a non-hex digit, and inputs
    // carrying SQL quote characters. The converter's constructor throws invalid_argument on each
    // of them.
    const QString refused[] = {
        QString(),
        otherHexKey.left(63),
        otherHexKey + u"0"_s,
        otherHexKey.left(63) + u"g"_s,
        otherHexKey.left(60) + u"';--"_s,
        u"x'"_s + otherHexKey.left(61) + u"'"_s,
    };
    for (const QString& bad : refused) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(LegacyDatabaseKey::isValidHexKey(bad));
        EXPECT_THROW(LegacyDatabaseConverter({bad}, QString()), std::invalid_argument);
    }
}

} // namespace
} // namespace vellora
