/*
 * Turns a stored attachment path into a local path in two stages: a text check that it is relative
 * and resolves under the attachments folder, then a check with links followed that it still lies
 * inside. Readable paths canonicalize the whole file; managed entries canonicalize only the
 * parent, so a link itself can be deleted.
 */
#include "infrastructure/media/attachment_path_gateway.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vellora {
namespace {

bool looksAbsoluteOrUri(const QString& path)
{
    // Matches a leading scheme such as "file:" and also a drive letter such as "C:".
    static const QRegularExpression schemeOrDrive(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return path.startsWith(u'/') || path.startsWith(u'\\') || QDir::isAbsolutePath(path) ||
           schemeOrDrive.match(path).hasMatch();
}

bool isInside(const QString& path, const QString& folder)
{
    // The added slash keeps a sibling like "attachments2/x" from counting as inside "attachments",
    // and the folder itself is never inside.
    return !folder.isEmpty() && path.startsWith(folder + u'/');
}

// The stored path under the attachments folder, by its text alone; nothing for absolute
// paths, URIs and paths elsewhere in the library.
std::optional<QString> lexicalAttachmentPath(const AppStorageLayout& layout,
                                             const QString& storedPath)
{
    const QString trimmed = storedPath.trimmed();
    if (trimmed.isEmpty() || looksAbsoluteOrUri(trimmed))
        return std::nullopt;
    const QString resolved = layout.resolveStoragePath(trimmed);
    if (!isInside(resolved, QDir::cleanPath(layout.attachmentsDirectoryPath())))
        return std::nullopt;
    return resolved;
}

} // namespace

std::optional<QString> resolveManagedAttachmentEntry(const AppStorageLayout& layout,
                                                     const QString& storedPath)
{
    const auto resolved = lexicalAttachmentPath(layout, storedPath);
    if (!resolved)
        return std::nullopt;
    const QFileInfo entry(*resolved);
    const QString canonicalParent = QFileInfo(entry.absolutePath()).canonicalFilePath();
    const QString canonicalFolder =
        QFileInfo(layout.attachmentsDirectoryPath()).canonicalFilePath();
    // The parent may be the folder itself, for an entry directly in it; an empty canonical parent
    // means it does not exist.
    if (canonicalParent.isEmpty() ||
        (canonicalParent != canonicalFolder && !isInside(canonicalParent, canonicalFolder)))
        return std::nullopt;
    return canonicalParent + u'/' + entry.fileName();
}

std::optional<QString> resolveReadableAttachmentPath(const AppStorageLayout& layout,
                                                     const QString& storedPath)
{
    const auto resolved = lexicalAttachmentPath(layout, storedPath);
    if (!resolved)
        return std::nullopt;
    const QFileInfo file(*resolved);
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalFolder =
        QFileInfo(layout.attachmentsDirectoryPath()).canonicalFilePath();
    // canonicalFilePath is empty for a missing file, and a directory is refused by isFile.
    if (canonicalFile.isEmpty() || !file.isFile() || !isInside(canonicalFile, canonicalFolder))
        return std::nullopt;
    return canonicalFile;
}

} // namespace vellora
