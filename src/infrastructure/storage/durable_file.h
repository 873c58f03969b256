#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace vellora {

// A failure of the file system, with the system's own message.
class FileSystemError : public std::runtime_error
{
public:
    enum class Kind
    {
        notFound,
        alreadyExists,
        accessDenied,
        other,
    };

    FileSystemError(Kind kind, const QString& message);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// File operations that survive a crash or a power cut: what they report done is on the disk.
namespace durable_file {

// Writes `bytes` to `path`, replacing what was there, and flushes the file to the disk.
void writeReplacing(const QString& path, const QByteArray& bytes);

// Flushes an existing file's data to the disk.
void sync(const QString& path);

// Renames `from` to `to` and flushes the folder of `to`. Fails with `alreadyExists` when `to`
// exists: nothing is ever replaced by it.
void renameWithoutReplacing(const QString& from, const QString& to);

// Renames `from` over `to` (which may exist) and flushes the folder of `to`.
void renameReplacing(const QString& from, const QString& to);

// Deletes a file; false when there was none. Other failures are raised.
bool removeIfExists(const QString& path);

// Flushes a folder's entries (names created, renamed or deleted in it) to the disk.
void syncDirectory(const QString& directoryPath);

// The whole file, or a FileSystemError (kind notFound when there is no file).
QByteArray readAll(const QString& path);

} // namespace durable_file
} // namespace vellora
