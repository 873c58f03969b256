/*
 * Copies a stored attachment into a user folder under a cleaned name and never overwrites an
 * existing file. Folders are tried in this order: downloads, documents, temporary. In each folder
 * the bare name is tried first, then "stem (1)", "stem (2)" and so on, until a file can be created
 * new. A write failure other than a name clash moves on to the next folder. Cancellation through
 * the gate, a failed mkpath, or any std::exception ends the whole download with nullopt.
 */
#include "infrastructure/media/attachment_download.h"

#include "infrastructure/media/attachment_path_gateway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// exists() follows links, so a dangling symlink would look free. isSymLink also counts it as
// taken.
bool nameIsTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// nameTaken makes the caller try the next numbered name; failed makes it move on to the next
// folder.
enum class SaveAttempt
{
    saved,
    nameTaken,
    failed,
    cancelled,
};

// Streams the source, from its start, into the new file chunk by chunk, stopping as soon as
// the gate is cancelled.
SaveAttempt copyChunks(QFile& source, QFile& target, AttachmentCopyGate* gate)
{
    // The one open source is reused for every attempt, including after a partial copy that was
    // removed.
    if (!source.seek(0))
        return SaveAttempt::failed;
    switch (copyInChunks(source, target, gate)) {
    case ChunkCopyResult::copied:
        return SaveAttempt::saved;
    case ChunkCopyResult::cancelled:
        return SaveAttempt::cancelled;
    case ChunkCopyResult::failed:
        break;
    }
    return SaveAttempt::failed;
}

// Creates the file new (O_EXCL: never through an existing file or link) and copies the source
// into it; a copy that fails or is cancelled takes its file with it.
SaveAttempt writeNewFile(const QString& path, QFile& source, AttachmentCopyGate* gate)
{
    QFile file(path);
    // NewOnly fails when anything is at the path. nameIsTaken then separates a clash from other
    // errors such as missing permissions.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return nameIsTaken(path) ? SaveAttempt::nameTaken : SaveAttempt::failed;
    SaveAttempt attempt = copyChunks(source, file, gate);
    file.close();
    // Write errors can surface only on close, so the error state and the file's existence are
    // checked after it.
    if (attempt == SaveAttempt::saved &&
        (file.error() != QFileDevice::NoError || !QFileInfo::exists(path)))
        attempt = SaveAttempt::failed;
    // Whichever of finishing and cancelling comes first decides whether the file stays.
    if (attempt == SaveAttempt::saved && gate && !gate->finish())
        attempt = SaveAttempt::cancelled;
    // A failed or cancelled attempt never leaves a partial file behind.
    if (attempt != SaveAttempt::saved)
        file.remove();
    return attempt;
}

} // namespace

// The order is always downloads, documents, temporary, whatever order the parameters come in.
// Absent or empty folders are skipped.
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
                                                const PlatformDirectories& directories,
                                                AttachmentCopyGate* gate)
{
    try {
        if (storedPath.trimmed().isEmpty())
            return std::nullopt;
        const auto sourcePath = resolveReadableAttachmentPath(layout, storedPath);
        if (!sourcePath)
            return std::nullopt;
        QFile source(*sourcePath);
        if (!source.open(QIODevice::ReadOnly))
            return std::nullopt;

        const QString name = attachmentDownloadFileName(fileName);
        const FileNameParts parts = splitFileName(name);
        for (const QString& folder : attachmentDownloadDestinationDirectories(
                 directories.documents, directories.downloads, directories.temporary)) {
            // A folder that cannot be created ends the whole download rather than moving on to the
            // next folder.
            if (!QDir().mkpath(folder))
                return std::nullopt;
            const QDir target(folder);
            QString candidate = target.filePath(name);
            // For example, if splitFileName gives stem "report" and extension ".pdf", the attempts
            // are report.pdf, then report (1).pdf, then report (2).pdf, and so on. The loop has no
            // upper bound.
            for (int n = 1;; ++n) {
                const SaveAttempt attempt = writeNewFile(candidate, source, gate);
                if (attempt == SaveAttempt::saved)
                    return candidate;
                if (attempt == SaveAttempt::cancelled)
                    return std::nullopt;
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
