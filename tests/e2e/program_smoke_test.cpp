// Starts the vellora executable offscreen on a fresh per-user folder, as a first start on a new
// machine, and checks that it opened its library there and kept running.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct SqliteCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// The number of tables the program declared in the library, or nothing while the file cannot
// be read yet (not written, or the schema still being created).
std::optional<int> libraryTableCount(const QString& path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    if (opened != SQLITE_OK)
        return std::nullopt;
    sqlite3_busy_timeout(db.get(), 1000);
    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT (SELECT user_version FROM pragma_user_version), "
                           "(SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                           "AND name IN ('projects', 'conversations', 'dialogs'))",
                           -1, &rawStatement, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement,
                                                                         &sqlite3_finalize);
    if (sqlite3_step(statement.get()) != SQLITE_ROW || sqlite3_column_int(statement.get(), 0) == 0)
        return std::nullopt;
    return sqlite3_column_int(statement.get(), 1);
}

// The per-user folders of a new machine, all below `root`, for the program run offscreen.
QProcessEnvironment freshUserEnvironment(const QDir& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, root.path());
    environment.insert(u"XDG_DATA_HOME"_s, root.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, root.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, root.filePath(u"cache"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, root.filePath(u"runtime"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.remove(u"VELLORA_EXIT_AFTER_FIRST_FRAME"_s);
    return environment;
}

// Each test starts the program on per-user folders of its own.
class ProgramSmokeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(root.mkpath(u"runtime"_s));
    }

    QTemporaryDir home;
    const QDir root{home.path()};
};

TEST_F(ProgramSmokeTest, FirstStartOpensTheLibraryInTheUserFolderAndKeepsRunning)
{

    QProcess program;
    program.setProcessEnvironment(freshUserEnvironment(root));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromUtf8(VELLORA_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(30'000)) << program.errorString().toStdString();

    const QString library = root.filePath(u"data/Vellora/data.sqlite"_s);
    std::optional<int> tables;
    // Only a guard against a hung start; nothing depends on how long the start took.
    const QDeadlineTimer guard(std::chrono::seconds(60));
    while (!tables && !guard.hasExpired() && program.state() == QProcess::Running) {
        program.waitForFinished(100);
        tables = libraryTableCount(library);
    }
    // Still running a moment after the open: the window came up over the library.
    program.waitForFinished(500);
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(30'000);

    ASSERT_TRUE(running) << "the program ended: " << program.readAll().toStdString();
    ASSERT_TRUE(tables.has_value()) << "no library at " << library.toStdString();
    EXPECT_EQ(*tables, 3);
    EXPECT_TRUE(QFile::exists(root.filePath(u"data/Vellora/logs/vellora.log"_s)));
}

// Start-up measurements ask the program to say when its first frame over the library is on the
// screen and to end there; it must end as cleanly as when the user closes it.
TEST_F(ProgramSmokeTest, AskedToEndAfterItsFirstFrameItReportsTheLibraryFrameAndEndsCleanly)
{
    QProcessEnvironment environment = freshUserEnvironment(root);
    environment.insert(u"VELLORA_EXIT_AFTER_FIRST_FRAME"_s, u"1"_s);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromUtf8(VELLORA_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(30'000)) << program.errorString().toStdString();
    // Only a guard against a hung start.
    const bool ended = program.waitForFinished(60'000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "the program did not end after its first frame";

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardOutput().trimmed(), "vellora: first frame shown");
    // The frame came after the library's open, not on the loading page.
    const std::optional<int> tables =
        libraryTableCount(root.filePath(u"data/Vellora/data.sqlite"_s));
    ASSERT_TRUE(tables.has_value());
    EXPECT_EQ(*tables, 3);
}

// A machine without a keyring: no session bus at all, as offscreen on a server. The library opens
// without waiting for the keyring, and the missing keyring is said once, as information, never
// as an error.
TEST_F(ProgramSmokeTest, WithoutASessionBusTheLibraryOpensAndNoErrorIsLogged)
{
    QProcessEnvironment environment = freshUserEnvironment(root);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    // No display either, so that no bus is started for one.
    environment.remove(u"DISPLAY"_s);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromUtf8(VELLORA_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(30'000)) << program.errorString().toStdString();

    const QString library = root.filePath(u"data/Vellora/data.sqlite"_s);
    const QString unavailable = u" [INFO] [sync] secure session store unavailable"_s;
    QFile log(root.filePath(u"data/Vellora/logs/vellora.log"_s));
    std::optional<int> tables;
    QString logged;
    // Only a guard against a hung start; nothing depends on how long the start took.
    const QDeadlineTimer guard(std::chrono::seconds(60));
    while ((!tables || !logged.contains(unavailable)) && !guard.hasExpired() &&
           program.state() == QProcess::Running) {
        program.waitForFinished(100);
        tables = libraryTableCount(library);
        if (log.isOpen() || log.open(QIODevice::ReadOnly))
            logged += QString::fromUtf8(log.readAll());
    }
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(30'000);

    ASSERT_TRUE(running) << "the program ended: " << program.readAll().toStdString();
    ASSERT_TRUE(tables.has_value()) << "no library at " << library.toStdString();
    EXPECT_EQ(*tables, 3);
    EXPECT_EQ(logged.count(unavailable), 1) << logged.toStdString();
    EXPECT_FALSE(logged.contains(u" [ERROR] "_s)) << logged.toStdString();
}

} // namespace
