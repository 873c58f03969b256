/*
 * Wraps libzip for writing new archives and reading existing ones. ZipArchiveWriter queues
 * directories and files with their mtime and Unix mode, and libzip reads and compresses the queued
 * files only in close(). ZipArchiveReader opens with consistency checks and reports entries by
 * index. It reads an entry into memory, or streams it into a new file through ExtractedFile,
 * checking the byte count against the declared size. libzip failures become ZipArchiveError, and
 * target-file failures become FileSystemError.
 */
#include "infrastructure/storage/zip_archive.h"

#include "infrastructure/storage/durable_file.h"

#include <QFile>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellora {
namespace {

// Deflate level used by addFile for every file entry.
constexpr int deflateLevel = 6;

// zip_open reports failure as a bare error code rather than through an archive, so the code is
// wrapped in a zip_error_t to get libzip's text.
QString openErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

zip* openArchive(const QString& path, int flags)
{
    int code = 0;
    zip* archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    // The message carries the path and the reason does not; the code ZIP_ER_EXISTS is reported as
    // duplicateEntryName, and any other code as other.
    if (!archive)
        throw ZipArchiveError(
            QStringLiteral("Could not open the archive %1: %2").arg(path, openErrorText(code)),
            openErrorText(code),
            code == ZIP_ER_EXISTS ? ZipArchiveError::Kind::duplicateEntryName
                                  : ZipArchiveError::Kind::other);
    return archive;
}

} // namespace

// An empty reason falls back to the whole message.
ZipArchiveError::ZipArchiveError(const QString& message, const QString& reason, Kind kind)
    : std::runtime_error(message.toStdString())
    , m_reason(reason.isEmpty() ? message : reason)
    , m_kind(kind)
{}

// ZIP_EXCL makes the open fail when `path` already exists, so no archive is overwritten.
ZipArchiveWriter::ZipArchiveWriter(const QString& path)
    : m_path(path)
    , m_archive(openArchive(path, ZIP_CREATE | ZIP_EXCL))
{}

ZipArchiveWriter::~ZipArchiveWriter()
{
    // zip_discard drops every queued change instead of writing it; after a successful close() the
    // pointer is null and nothing is done.
    if (m_archive)
        zip_discard(m_archive);
}

void ZipArchiveWriter::fail(const QString& action) const
{
    // zip_strerror gives the archive's last error, so this must be called right after the failing
    // libzip call.
    throw ZipArchiveError(QStringLiteral("%1 failed for %2: %3")
                              .arg(action, m_path, QString::fromUtf8(zip_strerror(m_archive))));
}

void ZipArchiveWriter::describe(qint64 index, const QDateTime& modified, unsigned mode)
{
    const auto entry = static_cast<zip_uint64_t>(index);
    // The Unix mode goes in the upper 16 bits of the external attributes. For example, a regular
    // file with 0644 gives S_IFREG|0644 = 0x81A4, stored as 0x81A40000.
    if (zip_file_set_mtime(m_archive, entry, static_cast<time_t>(modified.toSecsSinceEpoch()), 0) !=
            0 ||
        zip_file_set_external_attributes(m_archive, entry, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(mode) << 16) != 0)
        fail(QStringLiteral("Describing an entry"));
}

void ZipArchiveWriter::addDirectory(const QString& name, const QDateTime& modified, int permissions)
{
    const zip_int64_t index = zip_dir_add(m_archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0)
        fail(QStringLiteral("Adding %1").arg(name));
    describe(index, modified, S_IFDIR | static_cast<unsigned>(permissions));
}

void ZipArchiveWriter::addFile(const QString& name, const QString& sourcePath,
                               const QDateTime& modified, int permissions)
{
    // Start 0 and length 0 take the whole file. The source file is opened and read only when
    // close() writes the archive, so it must still exist then.
    zip_source_t* source =
        zip_source_file(m_archive, QFile::encodeName(sourcePath).constData(), 0, 0);
    if (!source)
        fail(QStringLiteral("Reading %1").arg(sourcePath));
    const zip_int64_t index =
        zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    // A source that zip_file_add rejects stays the caller's, so it is freed here; once added, the
    // archive owns it.
    if (index < 0) {
        zip_source_free(source);
        fail(QStringLiteral("Adding %1").arg(name));
    }
    // Compression is set per entry after adding it, since zip_file_add takes no method.
    if (zip_set_file_compression(m_archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 deflateLevel) != 0)
        fail(QStringLiteral("Compressing %1").arg(name));
    describe(index, modified, S_IFREG | static_cast<unsigned>(permissions));
}

void ZipArchiveWriter::close()
{
    // On failure m_archive is kept, so the destructor still discards it; it is cleared only after
    // a successful write.
    if (zip_close(m_archive) != 0)
        fail(QStringLiteral("Writing the archive"));
    m_archive = nullptr;
}

ZipArchiveReader::ZipArchiveReader(const QString& path)
    : m_path(path)
    , m_archive(openArchive(path, ZIP_RDONLY | ZIP_CHECKCONS))
{}

ZipArchiveReader::~ZipArchiveReader()
{
    // The constructor throws when opening fails, so a constructed reader always has an archive to
    // discard.
    zip_discard(m_archive);
}

qint64 ZipArchiveReader::entryCount() const
{
    return zip_get_num_entries(m_archive, 0);
}

ZipArchiveReader::Entry ZipArchiveReader::entry(qint64 index) const
{
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    // ZIP_FL_ENC_GUESS decodes names stored without the UTF-8 flag by guessing their encoding, so
    // `name` is always valid UTF-8.
    if (zip_stat_index(m_archive, at, ZIP_FL_ENC_GUESS, &stat) != 0)
        throw ZipArchiveError(QStringLiteral("No entry %1 in %2").arg(index).arg(m_path));
    Entry entry;
    entry.name = QString::fromUtf8(stat.name);
    entry.modified = QDateTime::fromSecsSinceEpoch(stat.mtime);
    entry.size = stat.size;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Only entries made on Unix carry a mode; others keep 0, which is neither a directory nor a
    // link by mode.
    if (zip_file_get_external_attributes(m_archive, at, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX)
        entry.mode = attributes >> 16;
    return entry;
}

QStringList ZipArchiveReader::entryNames() const
{
    QStringList names;
    for (qint64 index = 0; index < entryCount(); ++index)
        names << entry(index).name;
    return names;
}

QByteArray ZipArchiveReader::read(qint64 index) const
{
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    if (zip_stat_index(m_archive, at, 0, &stat) != 0)
        throw ZipArchiveError(QStringLiteral("No entry %1 in %2").arg(index).arg(m_path));
    zip_file_t* file = zip_fopen_index(m_archive, at, 0);
    if (!file)
        throw ZipArchiveError(QString::fromUtf8(zip_strerror(m_archive)));
    // The whole entry is read into one buffer of its declared size, so a large entry occupies that
    // much memory.
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    // A short read or an error both throw, so a returned array always has exactly the declared
    // size.
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size)
        throw ZipArchiveError(
            QStringLiteral("Could not read entry %1 of %2").arg(index).arg(m_path));
    return bytes;
}

bool ZipArchiveReader::Entry::isSymbolicLink() const
{
    // For example, attributes 0xA1FF0000 give mode 0xA1FF, that is 0120777, whose type bits are
    // S_IFLNK.
    return (mode & S_IFMT) == S_IFLNK;
}

namespace {

constexpr zip_uint64_t extractBufferSize = 1024 * 1024;

// A file created for one entry; deleted again unless it was completed.
class ExtractedFile
{
public:
    // O_EXCL fails on an existing path (reported as alreadyExists), O_NOFOLLOW refuses a symbolic
    // link at the target, and 0644 is further narrowed by the umask.
    explicit ExtractedFile(const QString& path)
        : m_path(path)
        , m_fd(::open(QFile::encodeName(path).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644))
    {
        if (m_fd < 0)
            fail(errno, "create");
    }
    ~ExtractedFile()
    {
        // A descriptor still open means complete() was never reached, so the partial file is
        // closed and unlinked.
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(QFile::encodeName(m_path).constData());
        }
    }
    ExtractedFile(const ExtractedFile&) = delete;
    ExtractedFile& operator=(const ExtractedFile&) = delete;

    void write(const char* data, qint64 size)
    {
        // write may store fewer bytes than asked or be interrupted, so the loop continues from
        // where it stopped and retries on EINTR.
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno, "write");
            }
            data += written;
            size -= written;
        }
    }
    void complete()
    {
        // The descriptor is cleared before closing, so the destructor neither closes it a second
        // time nor unlinks the completed file.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail(errno, "close");
    }

private:
    [[noreturn]] void fail(int error, const char* action) const
    {
        // EEXIST maps to alreadyExists so callers can tell an existing target from other failures.
        throw FileSystemError(error == EEXIST ? FileSystemError::Kind::alreadyExists
                                              : FileSystemError::Kind::other,
                              QStringLiteral("%1 failed for %2: %3")
                                  .arg(QString::fromLatin1(action), m_path,
                                       QString::fromLocal8Bit(std::strerror(error))));
    }

    QString m_path;
    int m_fd;
};

} // namespace

void ZipArchiveReader::extractTo(qint64 index, const QString& targetPath) const
{
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t stat;
    if (zip_stat_index(m_archive, at, 0, &stat) != 0)
        throw ZipArchiveError(QStringLiteral("No entry %1 in %2").arg(index).arg(m_path));
    zip_file_t* file = zip_fopen_index(m_archive, at, 0);
    if (!file)
        throw ZipArchiveError(QString::fromUtf8(zip_strerror(m_archive)));
    // The entry is closed on every exit, including the throws below.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, &zip_fclose);
    // The target is created only after the entry opened, so a bad index leaves no file behind.
    ExtractedFile target(targetPath);
    std::vector<char> buffer(extractBufferSize);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
        if (got < 0)
            throw ZipArchiveError(QString::fromUtf8(zip_file_strerror(file)));
        if (got == 0)
            break;
        total += static_cast<zip_uint64_t>(got);
        // The running total is checked before writing, so bytes beyond the declared size never
        // reach the file.
        if (total > stat.size)
            throw ZipArchiveError(
                QStringLiteral("Entry %1 holds more than its declared size").arg(index));
        target.write(buffer.data(), got);
    }
    if (total != stat.size)
        throw ZipArchiveError(
            QStringLiteral("Entry %1 holds less than its declared size").arg(index));
    // The file is kept only after the size matched; any earlier throw lets ExtractedFile delete
    // it.
    target.complete();
}

} // namespace vellora
