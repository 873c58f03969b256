#pragma once

#include <QString>
#include <QStringList>

namespace vellora {

// The library root and the fixed layout below it. Paths kept in the database for library files
// are relative to the root and "/"-separated on every platform; this value turns them into local
// paths and back.
class AppStorageLayout
{
public:
    explicit AppStorageLayout(const QString& appRootPath);

    const QString& appRootPath() const { return m_appRootPath; }
    QString databaseFilePath() const;
    QString metadataFilePath() const;
    QString attachmentsDirectoryPath() const;
    QString thumbnailsDirectoryPath() const;
    // The last segment of the root (names the top folder of backup archives).
    QString rootFolderName() const;

    // The managed artifacts, moved, copied and deleted whole by a staged import, in order:
    // metadata file, database, its -wal and -shm files, attachments, thumbnails.
    QStringList managedArtifactPaths() const;

    // Backslashes to "/", "." and ".." resolved, no leading "/"; "." and "/" become empty.
    static QString normalizeStoragePath(const QString& path);
    // An absolute path comes back cleaned; a relative one is joined to the root. Throws
    // StoragePathOutsideRootError for a relative path that climbs out of the root.
    QString resolveStoragePath(const QString& storedPath) const;
    QString toStoredRelativePath(const QString& absolutePath) const;
    // 'attachments/<bucket>/<token>_<stem><extension>' for a new attachment file; the last part
    // is cut to at most 255 bytes (stem first, then an absurdly long extension).
    static QString buildAttachmentStoragePath(const QString& token, const QString& fileName);

    bool operator==(const AppStorageLayout& other) const = default;

private:
    QString m_appRootPath;
};

// The base name of a file name (after the last "/" or "\") split into stem and extension; the
// extension starts at the last dot that is not the first character. "report.pdf" gives
// {"report", ".pdf"}, ".env" gives {".env", ""}.
struct FileNameParts
{
    QString stem;
    QString extension;
};
FileNameParts splitFileName(const QString& fileName);

} // namespace vellora
