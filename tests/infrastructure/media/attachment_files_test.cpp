/*
 * Tests the attachment library's file handling against a temporary library root and a separate
 * outside folder: resolving stored paths to readable files, importing sources under new storage
 * paths, refusing sources that are not regular files, deleting files and emptied buckets, copying
 * attachments out to a save folder, counting running imports, and the photo picker. The fixture
 * builds the library layout and plants a "secret" file outside it, so tests can check that links,
 * absolute paths and file URLs never read, delete or overwrite that file. Download tests add a
 * third folder whose Downloads, Documents and tmp paths are handed to downloadStoredAttachment.
 */
#include "infrastructure/media/attachment_download.h"
#include "infrastructure/media/attachment_import_activity.h"
#include "infrastructure/media/attachment_path_gateway.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/media/platform_photo_picker.h"

#include "infrastructure/storage/app_storage_exception.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Parent folders are created first because QFile does not create them. ASSERT_TRUE in a void
// helper only returns from the helper, so a test that calls it keeps running after a failed open.
void writeAttachmentBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lowercase hex SHA-256, because QByteArray::toHex emits lowercase; this is the form the tests
// compare with StoredAttachmentFile::checksum.
QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A library root with attachments, and a folder outside it holding a secret.
class AttachmentLibraryTest : public ::testing::Test
{
protected:
    // m_root is declared before m_layout, so it already exists when this initializer reads its
    // path; reordering the fields would break that.
    AttachmentLibraryTest()
        : m_layout(m_root.filePath(u"library"_s))
    {
        QDir().mkpath(m_layout.attachmentsDirectoryPath());
        writeAttachmentBytes(m_outside.filePath(u"passwd"_s), "secret");
    }

    // Seeds a file wherever a stored path resolves inside the library, bypassing the service, and
    // returns the absolute path so tests can check it later.
    QString store(const QString& storedPath, const QByteArray& bytes)
    {
        const QString path = m_layout.resolveStoragePath(storedPath);
        writeAttachmentBytes(path, bytes);
        return path;
    }

    test::TempDir m_root;
    // Holds "passwd" with the bytes "secret", the target that refused paths and links must never
    // reach.
    test::TempDir m_outside;
    AppStorageLayout m_layout;
};

using AttachmentPathGatewayTest = AttachmentLibraryTest;

TEST_F(AttachmentPathGatewayTest, ReadsOnlyFilesInsideTheAttachmentsFolder)
{
    const QString inside = store(u"attachments/ab/x.png"_s, "png");
    store(u"data.sqlite"_s, "db");
    QDir().mkpath(m_layout.attachmentsDirectoryPath() + u"/cd"_s);
    // A file link that sits inside the attachments folder but points outside it; it must still be
    // refused.
    ASSERT_TRUE(QFile::link(m_outside.filePath(u"passwd"_s),
                            m_layout.attachmentsDirectoryPath() + u"/cd/link.png"_s));
    // A folder link, so "attachments/out/passwd" reaches the secret through a directory rather
    // than a file link.
    ASSERT_TRUE(QFile::link(m_outside.path(), m_layout.attachmentsDirectoryPath() + u"/out"_s));
    // A link whose target stays inside the folder is accepted, so the check looks at where a path
    // finally leads, not at whether it is a link.
    ASSERT_TRUE(QFile::link(inside, m_layout.attachmentsDirectoryPath() + u"/cd/inner.png"_s));

    EXPECT_EQ(resolveReadableAttachmentPath(m_layout, u"attachments/ab/x.png"_s), inside);
    // Surrounding spaces are trimmed and backslashes are read as separators.
    EXPECT_EQ(resolveReadableAttachmentPath(m_layout, u" attachments\\ab\\x.png "_s), inside);
    EXPECT_EQ(resolveReadableAttachmentPath(m_layout, u"attachments/cd/inner.png"_s), inside);

    // Each of these yields nullopt rather than an error: absolute paths, file URLs, other schemes,
    // Windows paths, links leading out, files outside the attachments folder, missing files, the
    // folder itself and the empty string.
    const QString refused[] = {
        m_outside.filePath(u"passwd"_s),
        u"/etc/passwd"_s,
        u"file:///etc/passwd"_s,
        u"file://"_s + m_outside.filePath(u"passwd"_s),
        u"indexeddb://attachments/ab/x.png"_s,
        u"C:\\Windows\\win.ini"_s,
        u"attachments/cd/link.png"_s,
        u"attachments/out/passwd"_s,
        u"data.sqlite"_s,
        u"attachments/ab/missing.png"_s,
        u"attachments"_s,
        u""_s,
    };
    for (const QString& stored : refused)
        EXPECT_EQ(resolveReadableAttachmentPath(m_layout, stored), std::nullopt)
            << stored.toStdString();
    // Only a path climbing above the library root throws instead of returning nullopt.
    EXPECT_THROW(resolveReadableAttachmentPath(m_layout, u"../../x"_s),
                 StoragePathOutsideRootError);
}

using AttachmentStorageServiceTest = AttachmentLibraryTest;

TEST_F(AttachmentStorageServiceTest, ImportsCopiesUnderFreshTokens)
{
    const IdGenerator ids;
    const AttachmentStorageService service(ids, m_layout);
    const QString source = m_outside.filePath(u"Q3 Report (final).PDF"_s);
    writeAttachmentBytes(source, "%PDF-1.7");

    // With sourcePath set, the file is read and the bytes field is ignored: the checksum below is
    // that of "%PDF-1.7", not of "ignored".
    const StoredAttachmentFile first = service.importSource({.fileName = u"Q3 Report (final).PDF"_s,
                                                             .sourcePath = source,
                                                             .bytes = QByteArray("ignored")});
    const StoredAttachmentFile second =
        service.importSource({.fileName = u"Q3 Report (final).PDF"_s, .sourcePath = source});

    // Identical content still gets a new storage path on each import, while the checksums match.
    EXPECT_NE(first.storagePath, second.storagePath);
    EXPECT_EQ(first.checksum, second.checksum);
    EXPECT_EQ(first.checksum, sha256Hex("%PDF-1.7"));
    // Eight is the length of "%PDF-1.7".
    EXPECT_EQ(first.fileSizeBytes, 8);
    EXPECT_EQ(first.originalFilename, u"Q3 Report (final).PDF"_s);
    EXPECT_TRUE(first.storagePath.startsWith(u"attachments/"_s)) << first.storagePath.toStdString();
    // The name is sanitized after the token: spaces become underscores, parentheses are dropped
    // and the extension is lowercased, so "Q3 Report (final).PDF" ends as "_Q3_Report_final.pdf".
    EXPECT_TRUE(first.storagePath.endsWith(u"_Q3_Report_final.pdf"_s));
    // The bucket folder is the first two characters of the stored file name, as in
    // "attachments/ab/ab…_Q3_Report_final.pdf".
    EXPECT_EQ(first.storagePath.section(u'/', 1, 1), first.storagePath.section(u'/', 2).left(2));
    EXPECT_EQ(test::readFileBytes(service.resolvePath(first.storagePath)), "%PDF-1.7");
}

TEST_F(AttachmentStorageServiceTest, ImportsBytesAndRefusesSourcesWithoutData)
{
    const IdGenerator ids;
    const AttachmentStorageService service(ids, m_layout);
    // Empty bytes still count as data; a name made only of '#' falls back to "file" and keeps its
    // extension.
    const StoredAttachmentFile empty =
        service.importSource({.fileName = u"###.txt"_s, .bytes = QByteArray()});
    EXPECT_EQ(empty.fileSizeBytes, 0);
    EXPECT_EQ(empty.checksum, sha256Hex({}));
    EXPECT_TRUE(empty.storagePath.endsWith(u"_file.txt"_s)) << empty.storagePath.toStdString();
    EXPECT_TRUE(QFileInfo(service.resolvePath(empty.storagePath)).isFile());

    // Neither sourcePath nor bytes: invalid_argument with exactly this message.
    try {
        service.importSource({.fileName = u"x.txt"_s});
        ADD_FAILURE() << "imported a source without data";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Attachment source did not include data.");
    }
    // A source path that does not exist surfaces as AppStorageException.
    EXPECT_THROW(service.importSource(
                     {.fileName = u"x.txt"_s, .sourcePath = m_outside.filePath(u"missing.txt"_s)}),
                 AppStorageException);
}

TEST_F(AttachmentStorageServiceTest, AttachesAFileWhoseNameFillsTheFileNameLimit)
{
    const IdGenerator ids;
    const AttachmentStorageService service(ids, m_layout);
    // 246 characters plus ".pdf" makes a 250-character name, so the token and underscore push the
    // stored name past 255.
    const QString name = QString(246, u'n') + u".pdf"_s;
    const QString source = m_outside.filePath(name);
    writeAttachmentBytes(source, "%PDF");

    const StoredAttachmentFile stored =
        service.importSource({.fileName = name, .sourcePath = source});
    EXPECT_EQ(stored.originalFilename, name);
    // The stored name stays within 255 UTF-8 bytes, a common per-name file system limit, and keeps
    // ".pdf", while originalFilename stays whole.
    EXPECT_LE(stored.storagePath.section(u'/', 2).toUtf8().size(), 255);
    EXPECT_TRUE(stored.storagePath.endsWith(u".pdf"_s));
    EXPECT_EQ(test::readFileBytes(service.resolvePath(stored.storagePath)), "%PDF");
}

#ifdef Q_OS_UNIX
// A named pipe that a writer thread opens, closes and so ends: reading it gives no bytes and
// then the end. Opening it for reading waits until the writer is there, and the writer waits
// for a reader, so `release()` opens it without waiting to let a writer that nobody met go.
class NamedPipe
{
public:
    // The FIFO is created owner-only with mode 0600; the writer thread then blocks in open until
    // some reader opens the pipe.
    explicit NamedPipe(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        EXPECT_EQ(::mkfifo(m_path.constData(), 0600), 0);
        m_writer = std::thread([this] {
            const int fd = ::open(m_path.constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~NamedPipe() { release(); }

    void release()
    {
        // After the first release the thread is joined and no longer joinable, so the destructor's
        // call returns here.
        if (!m_writer.joinable())
            return;
        const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        // Joining while the reader is still open keeps a reader present for as long as the writer
        // may be waiting.
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
    }

private:
    QByteArray m_path;
    std::thread m_writer;
};

TEST_F(AttachmentStorageServiceTest, OnlyRegularFilesAreAttached)
{
    const IdGenerator ids;
    const AttachmentStorageService service(ids, m_layout);
    const QString pipePath = m_outside.filePath(u"pipe"_s);
    // The pipe has a writer waiting, so opening it for reading does not block forever.
    NamedPipe pipe(pipePath);
    const QString regular = m_outside.filePath(u"notes.txt"_s);
    writeAttachmentBytes(regular, "notes");
    const QString linkToRegular = m_outside.filePath(u"notes-link.txt"_s);
    const QString linkToDevice = m_outside.filePath(u"null-link"_s);
    ASSERT_TRUE(QFile::link(regular, linkToRegular));
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, linkToDevice));

    struct Case
    {
        const char* name;
        QString path;
        QString fileName;
    };
    // Each source that is not a regular file (FIFO, device, link to a device, folder) must be
    // refused with a message built from the given fileName.
    const Case refused[] = {
        {"a named pipe", pipePath, u"pipe"_s},
        {"a device", u"/dev/null"_s, u"null"_s},
        {"a link to a device", linkToDevice, u"null-link"_s},
        {"a folder", m_outside.path(), u"folder"_s},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            service.importSource({.fileName = c.fileName, .sourcePath = c.path});
            ADD_FAILURE() << "attached " << c.name;
        } catch (const AppStorageException& error) {
            EXPECT_EQ(error.message(), c.fileName + u" is not a regular file."_s);
        }
    }
    // Releases the writer before the folder check, so its thread is not left blocked whether or
    // not the service opened the pipe.
    pipe.release();
    // Nothing of the refused files is left in the library.
    EXPECT_TRUE(QDir(m_layout.attachmentsDirectoryPath())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());

    // A link to a regular file is followed: the stored copy holds the target's bytes and is a
    // plain file, not a link.
    const StoredAttachmentFile linked =
        service.importSource({.fileName = u"notes-link.txt"_s, .sourcePath = linkToRegular});
    EXPECT_EQ(test::readFileBytes(service.resolvePath(linked.storagePath)), "notes");
    EXPECT_FALSE(QFileInfo(service.resolvePath(linked.storagePath)).isSymLink());
}
#endif

TEST_F(AttachmentStorageServiceTest, DeletingRemovesEmptiedBucketsButNeverTheAttachmentsFolder)
{
    const IdGenerator ids;
    const AttachmentStorageService service(ids, m_layout);
    const QString lonely = store(u"attachments/ab/one.png"_s, "1");
    store(u"attachments/cd/two.png"_s, "2");
    const QString sibling = store(u"attachments/cd/three.png"_s, "3");

    // "ab" held only this file, so its bucket folder goes with it.
    service.deleteStoredFile(u"attachments/ab/one.png"_s);
    EXPECT_FALSE(QFileInfo::exists(lonely));
    EXPECT_FALSE(QFileInfo::exists(m_layout.attachmentsDirectoryPath() + u"/ab"_s));

    // "cd" still holds three.png, so the bucket stays.
    service.deleteStoredFile(u"attachments/cd/two.png"_s);
    EXPECT_TRUE(QFileInfo::exists(sibling));

    // The last file is gone and its bucket with it, but the attachments folder itself remains.
    service.deleteStoredFile(u"attachments/cd/three.png"_s);
    EXPECT_TRUE(QFileInfo(m_layout.attachmentsDirectoryPath()).isDir());
    EXPECT_TRUE(QDir(m_layout.attachmentsDirectoryPath()).isEmpty());

    // Already gone: nothing to do, and an empty bucket beside it stays.
    QDir().mkpath(m_layout.attachmentsDirectoryPath() + u"/ef"_s);
    EXPECT_NO_THROW(service.deleteStoredFile(u"attachments/ef/gone.png"_s));
    EXPECT_TRUE(QFileInfo(m_layout.attachmentsDirectoryPath() + u"/ef"_s).isDir());
}

TEST_F(AttachmentStorageServiceTest, DeletingNeverReachesOutsideTheAttachmentsFolder)
{
    const IdGenerator ids;
    const AttachmentStorageService service(ids, m_layout);
    const QString database = store(u"data.sqlite"_s, "db");
    ASSERT_TRUE(QFile::link(m_outside.path(), m_layout.attachmentsDirectoryPath() + u"/out"_s));
    QDir().mkpath(m_layout.attachmentsDirectoryPath() + u"/ln"_s);
    ASSERT_TRUE(QFile::link(m_outside.filePath(u"passwd"_s),
                            m_layout.attachmentsDirectoryPath() + u"/ln/link.png"_s));

    // Paths outside the attachments folder, or reaching out through the folder link, are ignored
    // without an error; only climbing above the root throws.
    for (const QString& stored :
         QStringList{u"data.sqlite"_s, m_outside.filePath(u"passwd"_s),
                     u"file://"_s + m_outside.filePath(u"passwd"_s), u"attachments/out/passwd"_s})
        EXPECT_NO_THROW(service.deleteStoredFile(stored)) << stored.toStdString();
    EXPECT_THROW(service.deleteStoredFile(u"../x"_s), StoragePathOutsideRootError);
    EXPECT_TRUE(QFileInfo::exists(database));
    EXPECT_TRUE(QFileInfo::exists(m_outside.filePath(u"passwd"_s)));

    // A link inside the folder is the entry: the link goes, its target stays.
    service.deleteStoredFile(u"attachments/ln/link.png"_s);
    // isSymLink is checked rather than exists, because exists would follow a remaining link to its
    // target.
    EXPECT_FALSE(QFileInfo(m_layout.attachmentsDirectoryPath() + u"/ln/link.png"_s).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(m_outside.filePath(u"passwd"_s)));
}

class AttachmentDownloadTest : public AttachmentLibraryTest
{
protected:
    // None of these folders is created here; HostileNamesLandAsPlainFilesInTheChosenFolder shows
    // the copy creating Downloads itself.
    PlatformDirectories saveFolders() const
    {
        return {.applicationSupport = {},
                .logs = std::nullopt,
                .downloads = m_saves.filePath(u"Downloads"_s),
                .documents = m_saves.filePath(u"Documents"_s),
                .temporary = m_saves.filePath(u"tmp"_s)};
    }

    test::TempDir m_saves;
};

TEST_F(AttachmentDownloadTest, NumbersCopiesInsteadOfOverwriting)
{
    // The stored name "ab_report.pdf" differs from the saved name; the first argument to
    // downloadStoredAttachment decides what the copy is called.
    store(u"attachments/ab/ab_report.pdf"_s, "report");
    // An existing report.pdf makes the first copy "report (1).pdf", and each later copy takes the
    // next free number while the earlier file keeps "earlier".
    writeAttachmentBytes(m_saves.filePath(u"Downloads/report.pdf"_s), "earlier");
    QStringList saved;
    for (int i = 0; i < 3; ++i)
        saved << downloadStoredAttachment(u"report.pdf"_s, m_layout,
                                          u"attachments/ab/ab_report.pdf"_s, saveFolders())
                     .value_or(u"<none>"_s);
    EXPECT_EQ(saved, (QStringList{m_saves.filePath(u"Downloads/report (1).pdf"_s),
                                  m_saves.filePath(u"Downloads/report (2).pdf"_s),
                                  m_saves.filePath(u"Downloads/report (3).pdf"_s)}));
    EXPECT_EQ(test::readFileBytes(m_saves.filePath(u"Downloads/report.pdf"_s)), "earlier");
    EXPECT_EQ(test::readFileBytes(saved.last()), "report");

    // Without an extension the number goes at the end, "README (1)", and an empty attachment is
    // copied as a 0-byte file.
    store(u"attachments/ab/ab_README"_s, "");
    writeAttachmentBytes(m_saves.filePath(u"Downloads/README"_s), "x");
    EXPECT_EQ(downloadStoredAttachment(u"README"_s, m_layout, u"attachments/ab/ab_README"_s,
                                       saveFolders()),
              m_saves.filePath(u"Downloads/README (1)"_s));
    EXPECT_EQ(QFileInfo(m_saves.filePath(u"Downloads/README (1)"_s)).size(), 0);
}

TEST_F(AttachmentDownloadTest, HostileNamesLandAsPlainFilesInTheChosenFolder)
{
    store(u"attachments/ab/x"_s, "payload");
    // Only the last path segment is kept and control characters are removed; "..", a name ending
    // in a separator, and the empty name fall back to "attachment", so they collide and are
    // numbered (1) and (2).
    const std::pair<QString, QString> names[] = {
        {u"../../.bashrc"_s, u".bashrc"_s}, {u"..\\..\\evil.bat"_s, u"evil.bat"_s},
        {u"/etc/passwd"_s, u"passwd"_s},    {u"a\nb\u0007.txt"_s, u"ab.txt"_s},
        {u".."_s, u"attachment"_s},         {u"dir/"_s, u"attachment (1)"_s},
        {u""_s, u"attachment (2)"_s},
    };
    for (const auto& [original, landed] : names) {
        const auto saved =
            downloadStoredAttachment(original, m_layout, u"attachments/ab/x"_s, saveFolders());
        EXPECT_EQ(saved, m_saves.filePath(u"Downloads/"_s + landed)) << original.toStdString();
    }
    // Seven names give seven files, all in Downloads; QDir::Hidden is needed so ".bashrc" is
    // counted.
    EXPECT_EQ(QDir(m_saves.filePath(u"Downloads"_s)).entryList(QDir::Files | QDir::Hidden).size(),
              std::size(names));
}

TEST_F(AttachmentDownloadTest, NeverWritesThroughALinkWithTheSameName)
{
    store(u"attachments/ab/x"_s, "payload");
    QDir().mkpath(m_saves.filePath(u"Downloads"_s));
    ASSERT_TRUE(
        QFile::link(m_outside.filePath(u"passwd"_s), m_saves.filePath(u"Downloads/notes.txt"_s)));
    // An existing link with the same name counts as taken, so the copy goes to "notes (1).txt" and
    // the link's target keeps "secret".
    EXPECT_EQ(
        downloadStoredAttachment(u"notes.txt"_s, m_layout, u"attachments/ab/x"_s, saveFolders()),
        m_saves.filePath(u"Downloads/notes (1).txt"_s));
    EXPECT_EQ(test::readFileBytes(m_outside.filePath(u"passwd"_s)), "secret");
}

TEST_F(AttachmentDownloadTest, FallsBackToDocumentsAndSavesNothingWithoutAFile)
{
    store(u"attachments/ab/x.pdf"_s, "pdf");
    PlatformDirectories folders = saveFolders();
    // With no downloads folder, Documents takes the copy.
    folders.downloads = std::nullopt;
    EXPECT_EQ(downloadStoredAttachment(u"x.pdf"_s, m_layout, u"attachments/ab/x.pdf"_s, folders),
              m_saves.filePath(u"Documents/x.pdf"_s));

    // A downloads "folder" that is a file cannot take the copy; the next folder does.
    writeAttachmentBytes(m_saves.filePath(u"blocked"_s), "file");
    folders.downloads = m_saves.filePath(u"blocked"_s);
    EXPECT_EQ(downloadStoredAttachment(u"x.pdf"_s, m_layout, u"attachments/ab/x.pdf"_s, folders),
              std::nullopt);

    // Stored paths that lead to no readable attachment give nullopt; here "../../x" does not
    // throw, unlike resolveReadableAttachmentPath.
    for (const QString& stored : {u""_s, u"attachments/ab/missing.pdf"_s, u"/etc/passwd"_s,
                                  u"file:///etc/passwd"_s, u"../../x"_s})
        EXPECT_EQ(downloadStoredAttachment(u"x.pdf"_s, m_layout, stored, saveFolders()),
                  std::nullopt)
            << stored.toStdString();
    // A nullopt folder is left out and the others keep their order.
    EXPECT_EQ(attachmentDownloadDestinationDirectories(u"/docs"_s, std::nullopt, u"/tmp"_s),
              (QStringList{u"/docs"_s, u"/tmp"_s}));
}

// Gives up on the copy after a chosen number of written chunks, as a caller whose time ran
// out does while the copy is still running.
class CancellingGate final : public AttachmentCopyGate
{
public:
    explicit CancellingGate(qint64 cancelAfterBytes)
        : m_cancelAfterBytes(cancelAfterBytes)
    {}

    void chunkWritten(qint64 bytesWritten) override
    {
        if (bytesWritten >= m_cancelAfterBytes)
            m_cancelledInTime = cancel();
    }
    bool cancelledInTime() const { return m_cancelledInTime; }

private:
    qint64 m_cancelAfterBytes;
    bool m_cancelledInTime = false;
};

TEST_F(AttachmentDownloadTest, ACancelledCopyLeavesNoFileBehind)
{
    // Two and a half chunks, so the copy writes two full chunks and then a half chunk.
    const qint64 size = attachmentCopyChunkBytes * 5 / 2;
    store(u"attachments/ab/big.bin"_s, QByteArray(size, 'x'));
    // Mid-copy, and after the last chunk but before the copy settled.
    for (const qint64 cancelAfter : {attachmentCopyChunkBytes, size}) {
        CancellingGate gate(cancelAfter);
        EXPECT_EQ(downloadStoredAttachment(u"big.bin"_s, m_layout, u"attachments/ab/big.bin"_s,
                                           saveFolders(), &gate),
                  std::nullopt)
            << cancelAfter;
        EXPECT_TRUE(gate.cancelledInTime());
        // Hidden entries are included, so no partial or temporary file may be left either.
        EXPECT_TRUE(QDir(m_saves.filePath(u"Downloads"_s))
                        .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // Cancelled before it started: not even an empty file.
    AttachmentCopyGate early;
    // Cancelling a gate before any copy starts returns true.
    EXPECT_TRUE(early.cancel());
    EXPECT_EQ(downloadStoredAttachment(u"big.bin"_s, m_layout, u"attachments/ab/big.bin"_s,
                                       saveFolders(), &early),
              std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(m_saves.filePath(u"Downloads/big.bin"_s)));
}

TEST_F(AttachmentDownloadTest, AFinishedCopyStandsAgainstALateCancel)
{
    // Two full chunks plus 7 bytes, so the last write is a short one.
    const QByteArray payload(attachmentCopyChunkBytes * 2 + 7, 'y');
    store(u"attachments/ab/big.bin"_s, payload);
    AttachmentCopyGate gate;
    const auto saved = downloadStoredAttachment(u"big.bin"_s, m_layout, u"attachments/ab/big.bin"_s,
                                                saveFolders(), &gate);
    EXPECT_EQ(saved, m_saves.filePath(u"Downloads/big.bin"_s));
    // After the copy has finished, cancel() returns false and the saved file stays complete.
    EXPECT_FALSE(gate.cancel());
    EXPECT_EQ(test::readFileBytes(*saved), payload);
}

TEST(AttachmentImportActivityTest, CountsRunningImportsPerPromptAlsoWhenTheyFail)
{
    AttachmentImportActivity activity;
    QSignalSpy changes(&activity, &AttachmentImportActivity::changed);

    // Inside the callback, d1 counts the 2 imports passed in and other dialogs are unaffected;
    // track returns the callback's value.
    const int result = activity.track(u"d1"_s, 2, [&] {
        EXPECT_EQ(activity.pendingImportCountForDialog(u"d1"_s), 2);
        EXPECT_TRUE(activity.isLoadingForDialog(u"d1"_s));
        EXPECT_FALSE(activity.isLoadingForDialog(u"d2"_s));
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(activity.isLoadingForDialog(u"d1"_s));
    // One change signal when tracking starts and one when it ends.
    EXPECT_EQ(changes.size(), 2);

    // A throwing callback still brings the count back to 0, and the exception passes through to
    // the caller.
    EXPECT_THROW(
        activity.track(u"d1"_s, 1, []() -> int { throw std::runtime_error("copy failed"); }),
        std::runtime_error);
    EXPECT_EQ(activity.pendingImportCountForDialog(u"d1"_s), 0);

    // An empty dialog id and a count of 0 emit no signal: the total stays at the 4 from the two
    // earlier calls.
    activity.track(u""_s, 3, [] {});
    activity.track(u"d1"_s, 0, [] {});
    EXPECT_EQ(changes.size(), 4);
}

TEST(PlatformPhotoPickerTest, IsNotSupportedHere)
{
    // Even after configuration, pickPhoto throws PhotoPickerUnsupportedError with this message.
    configurePlatformPhotoPicker();
    try {
        PlatformPhotoPicker::pickPhoto();
        ADD_FAILURE() << "picked a photo";
    } catch (const PhotoPickerUnsupportedError& error) {
        EXPECT_STREQ(error.what(), "Photo picking is not supported on this platform.");
    }
}

} // namespace
} // namespace vellora
