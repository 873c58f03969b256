/*
 * Copies attachments into the library and removes them again. An import is planned first, fixing a
 * new id-based storage path, then stored by streaming a file or in-memory bytes through
 * copyInChunks, which also yields the size and SHA-256 checksum. A failed or cancelled copy
 * removes its file and any folders it left empty; deletion goes through the gateway's
 * managed-entry rule and prunes empty folders the same way.
 */
#include "infrastructure/media/attachment_storage_service.h"

#include "infrastructure/media/attachment_file_copy.h"
#include "infrastructure/media/attachment_path_gateway.h"
#include "infrastructure/storage/app_storage_exception.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

QString notARegularFile(const QString& fileName)
{
    return u"%1 is not a regular file."_s.arg(fileName);
}

// Opens a file to attach, refusing anything but a regular file. The path is looked at before it
// is opened (opening a pipe waits for a writer), and the open file again, in case the path was
// swapped in between.
void openRegularFile(QFile& file, const QString& fileName)
{
    const QFileInfo info(file.fileName());
    // A missing path passes this check and fails at open instead.
    if (info.exists() && !info.isFile())
        throw AppStorageException(notARegularFile(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw AppStorageException(u"Could not read %1."_s.arg(fileName));
    if (file.isSequential())
        throw AppStorageException(notARegularFile(fileName));
}

} // namespace

AttachmentStorageService::AttachmentStorageService(const IdGenerator& idGenerator,
                                                   AppStorageLayout layout)
    : m_idGenerator(idGenerator)
    , m_layout(std::move(layout))
{}

StoredAttachmentFile
AttachmentStorageService::importSource(const AttachmentImportSource& source) const
{
    // Without a gate storeImport cannot return nothing, so the dereference holds here.
    return *storeImport(planImport(source));
}

PlannedAttachmentImport
AttachmentStorageService::planImport(const AttachmentImportSource& source) const
{
    // Each call draws a new id, so planning the same source twice gives two storage paths.
    return {source,
            AppStorageLayout::buildAttachmentStoragePath(m_idGenerator.newId(), source.fileName)};
}

std::optional<StoredAttachmentFile>
AttachmentStorageService::storeImport(const PlannedAttachmentImport& plan,
                                      AttachmentCopyGate* gate) const
{
    const AttachmentImportSource& source = plan.source;
    if (!source.sourcePath && !source.bytes)
        throw std::invalid_argument("Attachment source did not include data.");
    if (gate && gate->isCancelled())
        return std::nullopt;

    QFile file;
    QBuffer buffer;
    QIODevice* input = &buffer;
    if (source.sourcePath) {
        file.setFileName(*source.sourcePath);
        openRegularFile(file, source.fileName);
        input = &file;
    } else {
        buffer.setData(*source.bytes);
        buffer.open(QIODevice::ReadOnly);
    }

    const QString destination = m_layout.resolveStoragePath(plan.storagePath);
    const QString folder = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(folder))
        throw AppStorageException(
            u"Could not create the folder %1."_s.arg(QDir::toNativeSeparators(folder)));

    // Size and checksum are those of the bytes written into the stored copy.
    QCryptographicHash checksum(QCryptographicHash::Sha256);
    qint64 size = 0;
    QFile stored(destination);
    ChunkCopyResult result = ChunkCopyResult::failed;
    // NewOnly makes the open fail when something already sits at the destination; result then
    // stays failed and an exception follows, with the existing file left untouched.
    if (stored.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        result = copyInChunks(*input, stored, gate, [&](QByteArrayView chunk) {
            checksum.addData(chunk);
            size += chunk.size();
        });
        // Closing flushes what is left, so the error is checked only after it.
        stored.close();
        if (result == ChunkCopyResult::copied && stored.error() != QFileDevice::NoError)
            result = ChunkCopyResult::failed;
        // Whichever of finishing and cancelling comes first decides whether the copy stays.
        if (result == ChunkCopyResult::copied && gate && !gate->finish())
            result = ChunkCopyResult::cancelled;
        if (result != ChunkCopyResult::copied)
            stored.remove();
    }
    // Removes the destination folder and its parents when left empty, stopping below the
    // attachments folder.
    if (result != ChunkCopyResult::copied)
        cleanupEmptyManagedParents(folder);
    if (result == ChunkCopyResult::cancelled)
        return std::nullopt;
    if (result == ChunkCopyResult::failed)
        throw AppStorageException(u"Could not copy %1 into the library."_s.arg(source.fileName));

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
    // A dangling link does not exist, yet is still an entry to remove.
    if (!entry.exists() && !entry.isSymLink())
        return;
    // A real directory is left alone; a link to one is removed as a link.
    if (entry.isDir() && !entry.isSymLink())
        return;
    if (!QFile::remove(*path))
        throw AppStorageException(u"Could not delete %1."_s.arg(QDir::toNativeSeparators(*path)));
    cleanupEmptyManagedParents(QFileInfo(*path).absolutePath());
}

void AttachmentStorageService::cleanupEmptyManagedParents(const QString& folder) const
{
    // An attachments folder that cannot be resolved makes the loop remove nothing.
    const QString attachments = QFileInfo(m_layout.attachmentsDirectoryPath()).canonicalFilePath();
    QString current = QDir::cleanPath(folder);
    // Walks up one level at a time and stops at the first folder that still holds anything, hidden
    // or system entries included, or that cannot be removed; e.g. an empty attachments/ab/cd
    // removes cd, then ab if it is now empty.
    while (!attachments.isEmpty() && current != attachments &&
           current.startsWith(attachments + u'/')) {
        const QDir directory(current);
        // A folder that is already gone is skipped, and its parent is tried next.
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
