#include "infrastructure/media/attachment_download.h"

#include "infrastructure/media/attachment_path_gateway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

std::optional<QByteArray> readStoredAttachmentPayload(const AppStorageLayout& layout,
                                                      const QString& storedPath)
{
    const auto path = resolveReadableAttachmentPath(layout, storedPath);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool nameIsTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

enum class SaveAttempt
{
    saved,
    nameTaken,
    failed,
};

// Creates the file new (O_EXCL: never through an existing file or link) and writes the bytes.
SaveAttempt writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return nameIsTaken(path) ? SaveAttempt::nameTaken : SaveAttempt::failed;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return SaveAttempt::failed;
    }
    return QFileInfo::exists(path) ? SaveAttempt::saved : SaveAttempt::failed;
}

} // namespace

QStringList attachmentDownloadDestinationDirectories(const std::optional<QString>& documents,
                                                     const std::optional<QString>& downloads,
                                                     const std::optional<QString>& temporary)
{
    QStringList folders;
    for (const auto& folder : {downloads, documents, temporary})
        if (folder && !folder->isEmpty())
            folders.append(*folder);
    return folders;
}

QString attachmentDownloadFileName(const QString& originalFilename)
{
    const qsizetype lastSeparator =
        std::max(originalFilename.lastIndexOf(u'/'), originalFilename.lastIndexOf(u'\\'));
    QString name;
    for (const QChar c : originalFilename.mid(lastSeparator + 1))
        if (c.category() != QChar::Other_Control)
            name.append(c);
    if (name.trimmed().isEmpty() || name == u"." || name == u"..")
        return u"attachment"_s;
    return name;
}

std::optional<QString> downloadStoredAttachment(const QString& fileName,
                                                const AppStorageLayout& layout,
                                                const QString& storedPath,
                                                const PlatformDirectories& directories)
{
    try {
        if (storedPath.trimmed().isEmpty())
            return std::nullopt;
        const std::optional<QByteArray> payload = readStoredAttachmentPayload(layout, storedPath);
        if (!payload)
            return std::nullopt;

        const QString name = attachmentDownloadFileName(fileName);
        const FileNameParts parts = splitFileName(name);
        for (const QString& folder : attachmentDownloadDestinationDirectories(
                 directories.documents, directories.downloads, directories.temporary)) {
            if (!QDir().mkpath(folder))
                return std::nullopt;
            const QDir target(folder);
            QString candidate = target.filePath(name);
            for (int n = 1;; ++n) {
                const SaveAttempt attempt = writeNewFile(candidate, *payload);
                if (attempt == SaveAttempt::saved)
                    return candidate;
                if (attempt == SaveAttempt::failed)
                    break;
                candidate = target.filePath(parts.stem + u" ("_s + QString::number(n) + u')' +
                                            parts.extension);
            }
        }
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace vellora
