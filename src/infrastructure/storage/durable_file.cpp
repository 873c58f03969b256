/*
 * Offers file operations whose reported success means the data or folder entry has reached the
 * disk, each built directly on POSIX calls. Every failure goes through fail, which turns errno
 * into a FileSystemError whose kind callers can test (for instance alreadyExists from a refused
 * rename) and whose message names the action, the path and the system's text. Descriptor closes
 * each opened file on every exit path, including thrown failures, so no operation leaks a
 * descriptor. Renames end by flushing the target's folder, because a rename is durable only once
 * the folder entry is on the disk.
 */
#include "infrastructure/storage/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace vellora {

FileSystemError::FileSystemError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
{}

namespace durable_file {
namespace {

// Several errno values share one kind: a missing path and a path through a non-folder are both
// notFound, and read-only media counts as accessDenied. Any errno not listed here becomes other.
FileSystemError::Kind kindOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileSystemError::Kind::notFound;
    case EEXIST:
        return FileSystemError::Kind::alreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileSystemError::Kind::accessDenied;
    default:
        return FileSystemError::Kind::other;
    }
}

// The message reads "<action> failed for <path>: " followed by the system's text for the errno
// value, and the same text is carried in the exception.
[[noreturn]] void fail(int error, const char* action, const QString& path)
{
    throw FileSystemError(kindOf(error), QStringLiteral("%1 failed for %2: %3")
                                             .arg(QString::fromLatin1(action), path,
                                                  QString::fromLocal8Bit(std::strerror(error))));
}

// A descriptor closed when it goes out of scope.
class Descriptor
{
public:
    // O_CLOEXEC is added to every open, so programs started later through exec do not inherit
    // these descriptors. A failed open leaves m_fd at -1, which callers check through isOpen.
    Descriptor(const QString& path, int flags, mode_t mode = 0)
        : m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, mode))
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now, so that a failing close is seen.
    int close()
    {
        const int result = ::close(m_fd);
        // Resetting to -1 keeps the destructor from closing the descriptor a second time.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

void syncDescriptor(const Descriptor& file, const QString& path)
{
    if (::fsync(file.fd()) != 0)
        fail(errno, "fsync", path);
}

QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

void writeReplacing(const QString& path, const QByteArray& bytes)
{
    // This flushes only the file's data. The folder entry of a newly created file is not synced
    // here.
    Descriptor file(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!file.isOpen())
        fail(errno, "open", path);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write may store fewer bytes than asked, so the loop advances by the count written. A write
    // interrupted by a signal is retried.
    while (left > 0) {
        const ssize_t written = ::write(file.fd(), data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, "write", path);
        }
        data += written;
        left -= written;
    }
    syncDescriptor(file, path);
    // A close can report a write error that was deferred until then, so its result is checked.
    if (file.close() != 0)
        fail(errno, "close", path);
}

void sync(const QString& path)
{
    Descriptor file(path, O_RDONLY);
    if (!file.isOpen())
        fail(errno, "open", path);
    syncDescriptor(file, path);
}

void renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // If the target already exists, renameat2 fails with EEXIST, which fail maps to alreadyExists.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
        0) {
        // A file system without the flag: link() too refuses an existing target.
        if (errno != EINVAL && errno != ENOSYS)
            fail(errno, "rename", to);
        // Between the link and the unlink, both names refer to the same file. A failed unlink
        // leaves both names in place.
        if (::link(source.constData(), target.constData()) != 0)
            fail(errno, "rename", to);
        if (::unlink(source.constData()) != 0)
            fail(errno, "rename", from);
    }
    syncDirectory(parentOf(to));
}

void renameReplacing(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(errno, "rename", to);
    syncDirectory(parentOf(to));
}

bool removeIfExists(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return true;
    // A missing file is not a failure, so a second call on the same path returns false.
    if (errno != ENOENT)
        fail(errno, "delete", path);
    return false;
}

void syncDirectory(const QString& directoryPath)
{
    // O_DIRECTORY makes the open fail with ENOTDIR when the path is not a folder, which is
    // reported as notFound.
    Descriptor folder(directoryPath, O_RDONLY | O_DIRECTORY);
    if (!folder.isOpen())
        fail(errno, "open", directoryPath);
    syncDescriptor(folder, directoryPath);
}

QByteArray readAll(const QString& path)
{
    Descriptor file(path, O_RDONLY);
    if (!file.isOpen())
        fail(errno, "open", path);
    QByteArray bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, "read", path);
        }
        // A read of 0 bytes marks the end of the file. An empty file gives an empty array.
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

} // namespace durable_file
} // namespace vellora
