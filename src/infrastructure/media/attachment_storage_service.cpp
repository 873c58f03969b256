#include "infrastructure/media/attachment_storage_service.h"

#include "infrastructure/media/attachment_path_gateway.h"
#include "infrastructure/storage/app_storage_exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {

AttachmentStorageService::AttachmentStorageService(const IdGenerator& idGenerator,
                                                   AppStorageLayout layout)
    : m_idGenerator(idGenerator)
    , m_layout(std::move(layout))
{}

StoredAttachmentFile
AttachmentStorageService::importSource(const AttachmentImportSource& source) const
{
    if (!source.sourcePath && !source.bytes)
        throw std::invalid_argument("Attachment source did not include data.");

    const QString destination = m_layout.resolveStoragePath(
        AppStorageLayout::buildAttachmentStoragePath(m_idGenerator.newId(), source.fileName));
    const QString folder = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(folder))
        throw AppStorageException(
            u"Could not create the folder %1."_s.arg(QDir::toNativeSeparators(folder)));

    // Size and checksum are those of the stored copy, read back in blocks.
    QCryptographicHash checksum(QCryptographicHash::Sha256);
    qint64 size = 0;
    if (source.sourcePath) {
        if (!QFile::copy(*source.sourcePath, destination))
            throw AppStorageException(
                u"Could not copy %1 into the library."_s.arg(source.fileName));
        QFile copied(destination);
        if (!copied.open(QIODevice::ReadOnly) || !checksum.addData(&copied))
            throw AppStorageException(
                u"Could not read the stored copy of %1."_s.arg(source.fileName));
        size = copied.size();
    } else {
        const QByteArray& bytes = *source.bytes;
        QFile file(destination);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            file.write(bytes) != bytes.size() || !file.flush())
            throw AppStorageException(u"Could not store %1 in the library."_s.arg(source.fileName));
        checksum.addData(bytes);
        size = bytes.size();
    }

    return StoredAttachmentFile{
        .originalFilename = source.fileName,
        .storagePath = m_layout.toStoredRelativePath(destination),
        .fileSizeBytes = size,
        .checksum = QString::fromLatin1(checksum.result().toHex()),
    };
}

QString AttachmentStorageService::resolvePath(const QString& storedPath) const
{
    return m_layout.resolveStoragePath(storedPath);
}

void AttachmentStorageService::deleteStoredFile(const QString& storedPath) const
{
    const auto path = resolveManagedAttachmentEntry(m_layout, storedPath);
    if (!path)
        return;
    const QFileInfo entry(*path);
    if (!entry.exists() && !entry.isSymLink())
        return;
    if (entry.isDir() && !entry.isSymLink())
        return;
    if (!QFile::remove(*path))
        throw AppStorageException(u"Could not delete %1."_s.arg(QDir::toNativeSeparators(*path)));
    cleanupEmptyManagedParents(QFileInfo(*path).absolutePath());
}

void AttachmentStorageService::cleanupEmptyManagedParents(const QString& folder) const
{
    const QString attachments = QFileInfo(m_layout.attachmentsDirectoryPath()).canonicalFilePath();
    QString current = QDir::cleanPath(folder);
    while (!attachments.isEmpty() && current != attachments &&
           current.startsWith(attachments + u'/')) {
        const QDir directory(current);
        if (directory.exists()) {
            if (!directory.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                   QDir::System))
                return;
            if (!QDir().rmdir(current))
                return;
        }
        current = QFileInfo(current).absolutePath();
    }
}

} // namespace vellora
