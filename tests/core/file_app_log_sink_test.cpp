/*
 * Exercises the file log sink, which appends formatted entries through futures that complete in
 * call order and recreates a missing folder on append. Before an append that would push an
 * existing file past 1 MiB it rotates. Archives move up one number, the third is dropped and the
 * current file becomes archive 1. A failed append fails only its own future and the flush after
 * it, and later appends carry on. The default sink factory and the default log folder are checked
 * as well.
 */
#include "core/logging/file_app_log_sink.h"

#include "core/utils/app_support_directory.h"
#include "log_test_support.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT macros in a void helper only return from the helper, so a failure marks the test
    // failed while the calling test keeps running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class FileAppLogSinkTest : public ::testing::Test
{
protected:
    QString logPath() const { return m_dir.filePath(u"logs/vellora.log"_s); }
    // Archive names put the number before .log, the form archivePath produces.
    QString archive(int number) const
    {
        return m_dir.filePath(u"logs/vellora.%1.log"_s.arg(number));
    }
    void prepareLogsFolder() const { ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"logs"_s)); }
    // Waits on the write's future so the file can be inspected right after.
    void append(FileAppLogSink& sink, const AppLogEntry& entry) const
    {
        sink.write(entry).waitForFinished();
    }

    // GoogleTest builds a fresh fixture for each test, so each test gets its own m_dir.
    test::TempDir m_dir;
};

TEST(FileAppLogSinkPathTest, ArchivePaths)
{
    // The number goes before the last suffix of the file name; a dot in a folder name is no
    // suffix, and a name without one just gets the number appended.
    const std::vector<std::tuple<QString, int, QString>> cases{
        {u"/x/logs/vellora.log"_s, 1, u"/x/logs/vellora.1.log"_s},
        {u"/x/logs/vellora.log"_s, 3, u"/x/logs/vellora.3.log"_s},
        {u"/x/a.b.log"_s, 2, u"/x/a.b.2.log"_s},
        {u"/x/plain"_s, 2, u"/x/plain.2"_s},
        {u"/x.d/plain"_s, 1, u"/x.d/plain.1"_s},
    };
    for (const auto& [path, number, expected] : cases)
        EXPECT_EQ(FileAppLogSink::archivePath(path, number), expected) << path.toStdString();
}

TEST_F(FileAppLogSinkTest, AppendsCreateTheFolderAndKeepCallOrder)
{
    FileAppLogSink sink(logPath());
    AppLogEntry entry = test::entryOfSize(60);
    for (int i = 0; i < 50; ++i) {
        entry.message = u"line %1"_s.arg(i);
        // Writes are not awaited one by one; flush waits for all earlier writes, and the lines
        // must come out in call order.
        sink.write(entry);
    }
    sink.flush().waitForFinished();
    const QStringList lines = test::readLines(logPath());
    ASSERT_EQ(lines.size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(lines[i].endsWith(u"] line %1"_s.arg(i))) << lines[i].toStdString();
}

TEST_F(FileAppLogSinkTest, RotatesOnlyWhenTheAppendWouldPassOneMebibyte)
{
    struct Case
    {
        qsizetype entryBytes;
        bool rotates;
    };
    // 1,048,000 existing bytes plus 576 lands exactly on 1,048,576 and stays; 577 would pass it
    // and triggers rotation. Both cases share one fixture, so each pass resets the folder, log and
    // archive 1.
    for (const Case c : {Case{576, false}, Case{577, true}}) {
        SCOPED_TRACE(c.entryBytes);
        prepareLogsFolder();
        const QByteArray existing(1'048'000, 'a');
        writeFile(logPath(), existing);
        QFile::remove(archive(1));

        FileAppLogSink sink(logPath());
        const AppLogEntry entry = test::entryOfSize(c.entryBytes);
        append(sink, entry);

        const QByteArray line = formatAppLogEntry(entry).toUtf8();
        // Confirms the helper built a line of exactly the requested byte size, which the threshold
        // arithmetic relies on.
        ASSERT_EQ(line.size(), c.entryBytes);
        if (c.rotates) {
            // Rotation moves the old contents to archive 1 untouched and starts the log with just
            // the new line.
            EXPECT_EQ(test::readFileBytes(archive(1)), existing);
            EXPECT_EQ(test::readFileBytes(logPath()), line);
        } else {
            EXPECT_FALSE(QFileInfo::exists(archive(1)));
            EXPECT_EQ(QFileInfo(logPath()).size(), 1'048'576);
            EXPECT_TRUE(test::readFileBytes(logPath()).endsWith(line));
        }
    }
}

TEST_F(FileAppLogSinkTest, OversizedEntryRotatesAnEmptyFileButNotAMissingOne)
{
    FileAppLogSink sink(logPath());
    const AppLogEntry big = test::entryOfSize(1'048'577);

    // With no file yet, an entry over 1 MiB is written without rotating.
    append(sink, big);
    EXPECT_FALSE(QFileInfo::exists(archive(1)));
    EXPECT_EQ(QFileInfo(logPath()).size(), 1'048'577);

    // An existing but empty file is rotated before the oversized entry, leaving a zero-byte
    // archive 1.
    writeFile(logPath(), {});
    append(sink, big);
    ASSERT_TRUE(QFileInfo::exists(archive(1)));
    EXPECT_EQ(QFileInfo(archive(1)).size(), 0);
    EXPECT_EQ(QFileInfo(logPath()).size(), 1'048'577);
}

TEST_F(FileAppLogSinkTest, RotationShiftsArchivesAndDropsTheOldest)
{
    prepareLogsFolder();
    writeFile(logPath(), QByteArray(1'048'500, 'L'));
    writeFile(archive(2), "two");

    FileAppLogSink sink(logPath());
    append(sink, test::entryOfSize(100));
    // The log became archive 1 and the lone archive 2 moved to 3; with no archive 1 before,
    // nothing fills slot 2.
    EXPECT_EQ(test::readFileBytes(archive(1)).size(), 1'048'500);
    EXPECT_FALSE(QFileInfo::exists(archive(2)));
    EXPECT_EQ(test::readFileBytes(archive(3)), "two");

    // Full set: archive 3 is deleted, the others move up by one.
    writeFile(archive(2), "second");
    writeFile(logPath(), QByteArray(1'048'500, 'M'));
    append(sink, test::entryOfSize(100));
    EXPECT_EQ(test::readFileBytes(archive(1)), QByteArray(1'048'500, 'M'));
    EXPECT_EQ(test::readFileBytes(archive(2)).size(), 1'048'500);
    EXPECT_EQ(test::readFileBytes(archive(3)), "second");
    // The log plus three archives: no fourth archive is kept.
    EXPECT_EQ(QDir(m_dir.filePath(u"logs"_s)).entryList(QDir::Files).size(), 4);
}

TEST_F(FileAppLogSinkTest, DeletedFolderIsCreatedAgain)
{
    FileAppLogSink sink(logPath());
    append(sink, test::entryOfSize(80));
    // The same sink lives on, so its next append must recreate the folder itself.
    ASSERT_TRUE(QDir(m_dir.filePath(u"logs"_s)).removeRecursively());
    const AppLogEntry entry = test::entryOfSize(90);
    append(sink, entry);
    EXPECT_EQ(test::readFileBytes(logPath()), formatAppLogEntry(entry).toUtf8());
}

TEST_F(FileAppLogSinkTest, FailedAppendFailsItsFutureAndLaterAppendsGoOn)
{
    // A file where the folder should be makes the folder impossible to create.
    writeFile(m_dir.filePath(u"logs"_s), "in the way");
    FileAppLogSink sink(logPath());
    QFuture<void> failed = sink.write(test::entryOfSize(80));
    // The failure shows up as an exception when waiting on that write's future, and the flush
    // right after fails too.
    EXPECT_ANY_THROW(failed.waitForFinished());
    EXPECT_ANY_THROW(sink.flush().waitForFinished());

    ASSERT_TRUE(QFile::remove(m_dir.filePath(u"logs"_s)));
    const AppLogEntry entry = test::entryOfSize(90);
    // Once the blocking file is gone, the next write succeeds and the file holds only that entry.
    EXPECT_NO_THROW(sink.write(entry).waitForFinished());
    EXPECT_NO_THROW(sink.close().waitForFinished());
    EXPECT_EQ(test::readFileBytes(logPath()), formatAppLogEntry(entry).toUtf8());
}

TEST_F(FileAppLogSinkTest, DefaultSinkCreatesItsFolder)
{
    const QString folder = m_dir.filePath(u"support/deep/logs"_s);
    // The factory creates missing parent folders, returns nullptr when given no folder, and throws
    // std::runtime_error for a folder under an existing file.
    const auto sink = createDefaultAppLogFileSink(folder);
    ASSERT_NE(sink, nullptr);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(createDefaultAppLogFileSink(std::nullopt), nullptr);

    writeFile(m_dir.filePath(u"blocked"_s), "file");
    EXPECT_THROW(createDefaultAppLogFileSink(m_dir.filePath(u"blocked/logs"_s)),
                 std::runtime_error);
}

TEST(DefaultAppLogDirectoryTest, IsLogsInTheOneProgramFolder)
{
    // The organisation and the program share the name "Vellora": the folder must not nest it.
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const auto directory = defaultAppLogDirectoryPath();
    ASSERT_TRUE(directory.has_value());
    EXPECT_EQ(*directory, QDir(dataRoot).filePath(u"Vellora/logs"_s));
    // Both helpers must agree on the same program folder.
    EXPECT_EQ(QDir(applicationSupportDirectoryPath()).filePath(u"logs"_s), *directory);
}

} // namespace
} // namespace vellora
