#pragma once

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <zip.h>

#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace vellora::test {

// One entry of a hand-made archive; a name ending in "/" is a folder.
struct ZipEntry
{
    QString name;
    QByteArray content = {};
    unsigned mode = 0; // the Unix mode; 0 for a regular file or folder with 0644/0755
};

// Writes an archive of stored (uncompressed) entries, so that a test can damage its bytes.
inline void writeZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    if (entries.empty()) {
        // libzip writes no file for an archive without entries: the bare end record.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write an empty archive");
        file.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        return;
    }
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("cannot create an archive");
    for (const ZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        unsigned mode = entry.mode;
        if (entry.name.endsWith(u'/')) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
            mode = mode ? mode : (S_IFDIR | 0755);
        } else {
            // Read when the archive is closed, while `entries` still holds the bytes.
            zip_source_t* source =
                zip_source_buffer(archive, entry.content.constData(),
                                  static_cast<zip_uint64_t>(entry.content.size()), 0);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
            mode = mode ? mode : (S_IFREG | 0644);
        }
        if (index < 0)
            throw std::runtime_error(zip_strerror(archive));
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(mode) << 16);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write the archive");
}

// Sets the uncompressed size that the local and central headers of every entry named `name`
// declare.
inline void patchDeclaredSize(const QString& path, const QByteArray& name, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot patch the archive");
    QByteArray bytes = file.readAll();
    const auto patch = [&](const QByteArray& signature, int sizeOffset, int nameLengthOffset,
                           int nameOffset) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0;
             at = bytes.indexOf(signature, at + 4)) {
            const auto nameLength = static_cast<quint8>(bytes[at + nameLengthOffset]) |
                                    static_cast<quint8>(bytes[at + nameLengthOffset + 1]) << 8;
            if (bytes.mid(at + nameOffset, nameLength) != name)
                continue;
            for (int i = 0; i < 4; ++i)
                bytes[at + sizeOffset + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        }
    };
    patch(QByteArray("PK\x03\x04", 4), 22, 26, 30);
    patch(QByteArray("PK\x01\x02", 4), 24, 28, 46);
    file.seek(0);
    file.write(bytes);
}

// Writes, byte by byte, an archive of stored entries whose local and central headers declare
// `declaredSize` through a ZIP64 field while holding `content`: declared sizes that no writer
// would make (libzip manages these fields itself and refuses to set them).
struct DeclaredZipEntry
{
    QByteArray name;
    QByteArray content;
    quint64 declaredSize;
};

inline void writeZipDeclaring(const QString& path, const std::vector<DeclaredZipEntry>& entries)
{
    const auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xffffffffu;
        for (const char byte : bytes) {
            crc ^= static_cast<quint8>(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto little = [](QByteArray& out, quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    QByteArray archive;
    QByteArray directory;
    for (const DeclaredZipEntry& entry : entries) {
        const quint64 offset = static_cast<quint64>(archive.size());
        const quint32 crc = crc32(entry.content);
        // The ZIP64 field: uncompressed and compressed size (and, centrally, the offset).
        QByteArray zip64;
        little(zip64, 0x0001, 2);
        little(zip64, 16, 2);
        little(zip64, entry.declaredSize, 8);
        little(zip64, static_cast<quint64>(entry.content.size()), 8);
        const auto common = [&](QByteArray& out, const QByteArray& extra) {
            little(out, 45, 2);     // version needed
            little(out, 0x0800, 2); // UTF-8 names
            little(out, 0, 2);      // stored
            little(out, 0, 4);      // time and date
            little(out, crc, 4);
            little(out, 0xffffffffu, 4); // compressed size: in the ZIP64 field
            little(out, 0xffffffffu, 4); // uncompressed size: in the ZIP64 field
            little(out, static_cast<quint64>(entry.name.size()), 2);
            little(out, static_cast<quint64>(extra.size()), 2);
        };
        little(archive, 0x04034b50, 4);
        common(archive, zip64);
        archive += entry.name + zip64 + entry.content;

        QByteArray centralZip64 = zip64;
        centralZip64[2] = 24;
        little(centralZip64, offset, 8);
        little(directory, 0x02014b50, 4);
        little(directory, 0x031e, 2); // made by: Unix
        common(directory, centralZip64);
        little(directory, 0, 2); // comment
        little(directory, 0, 2); // disk
        little(directory, 0, 2); // internal attributes
        little(directory, quint64{S_IFREG | 0644} << 16, 4);
        little(directory, 0xffffffffu, 4); // offset: in the ZIP64 field
        directory += entry.name + centralZip64;
    }
    const quint64 directoryOffset = static_cast<quint64>(archive.size());
    archive += directory;
    little(archive, 0x06054b50, 4);
    little(archive, 0, 4);
    little(archive, entries.size(), 2);
    little(archive, entries.size(), 2);
    little(archive, static_cast<quint64>(directory.size()), 4);
    little(archive, directoryOffset, 4);
    little(archive, 0, 2);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the archive");
    file.write(archive);
}

// A library database file with one project, one task and one prompt, closed and without WAL;
// `extra` runs on it afterwards (variants of one case).
inline QByteArray libraryDatabaseBytes(const QString& folder, const QString& extra = {})
{
    const QString path =
        QDir(folder).filePath(QStringLiteral("fixture-%1.sqlite").arg(qHash(extra), 0, 16));
    QFile::remove(path);
    {
        sql::Connection connection(path);
        AppDatabase::createSchema(connection);
        connection.executeScript(QStringLiteral(
            "PRAGMA user_version = 16;"
            "INSERT INTO projects (id, name, normalized_name, is_default_no_project, created_at, "
            "updated_at) VALUES ('p_1', 'Alpha', 'alpha', 0, 1, 1);"
            "INSERT INTO conversations (id, project_id, title, created_at, updated_at, "
            "last_activity_at) VALUES "
            "('c_1', 'p_1', 'First', 1, 1, 1);"
            "INSERT INTO dialogs (id, conversation_id, created_at, updated_at) VALUES "
            "('d_1', 'c_1', 1, 1);"));
        if (!extra.isEmpty())
            connection.executeScript(extra);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Every file and folder below `root`, with the SHA-256 of each file's bytes.
inline QMap<QString, QByteArray> treeOf(const QString& root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator entries(root,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QString relative = QDir(root).relativeFilePath(entries.filePath());
        if (entries.fileInfo().isDir() && !entries.fileInfo().isSymLink()) {
            tree.insert(relative + u'/', {});
            continue;
        }
        QFile file(entries.filePath());
        file.open(QIODevice::ReadOnly);
        tree.insert(relative, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return tree;
}

} // namespace vellora::test
