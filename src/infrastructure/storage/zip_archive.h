#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

struct zip;

namespace vellora {

// A ZIP archive that cannot be written or read, with libzip's message.
class ZipArchiveError : public std::runtime_error
{
public:
    enum class Kind
    {
        other,
        // The archive's directory names two entries alike.
        duplicateEntryName,
    };

    explicit ZipArchiveError(const QString& message, const QString& reason = {},
                             Kind kind = Kind::other);

    // What libzip (or the reader) found wrong, without the path; the message when none.
    const QString& reason() const { return m_reason; }
    Kind kind() const { return m_kind; }

private:
    QString m_reason;
    Kind m_kind;
};

// Writes a new ZIP archive: UTF-8 entry names, file data deflated at level 6, each entry with
// its modification time and Unix permission bits; ZIP64 where libzip needs it. Files are read
// when the archive is closed. An archive that is destroyed without close() is discarded.
class ZipArchiveWriter
{
public:
    // Creates `path`, which must not exist yet.
    explicit ZipArchiveWriter(const QString& path);
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    // `name` ends with "/".
    void addDirectory(const QString& name, const QDateTime& modified, int permissions);
    void addFile(const QString& name, const QString& sourcePath, const QDateTime& modified,
                 int permissions);
    // Compresses and writes everything; the archive is complete once it returns.
    void close();

private:
    void describe(qint64 index, const QDateTime& modified, unsigned mode);
    [[noreturn]] void fail(const QString& action) const;

    QString m_path;
    zip* m_archive = nullptr;
};

// Reads an archive's entries in their stored order.
class ZipArchiveReader
{
public:
    struct Entry
    {
        QString name;
        // The Unix mode of the entry (type and permission bits), 0 when the archive has none.
        unsigned mode = 0;
        QDateTime modified;
        // The size the archive declares for the entry's content.
        quint64 size = 0;

        bool isDirectory() const { return name.endsWith(u'/'); }
        bool isSymbolicLink() const;
    };

    explicit ZipArchiveReader(const QString& path);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    qint64 entryCount() const;
    Entry entry(qint64 index) const;
    QStringList entryNames() const;
    QByteArray read(qint64 index) const;
    // Writes the entry's content to `targetPath`, which must not exist yet, through a buffer of
    // 1 MiB. Fails with ZipArchiveError when the content runs past the declared size or fails its
    // checksum, and with FileSystemError when the file cannot be created or written; a file
    // left half-written is deleted.
    void extractTo(qint64 index, const QString& targetPath) const;

private:
    QString m_path;
    zip* m_archive = nullptr;
};

} // namespace vellora
