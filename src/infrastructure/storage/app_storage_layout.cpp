/*
 * Derives every library path from one root folder and converts between stored relative paths and
 * absolute ones. normalizeStoragePath collapses "." and ".." by text alone. resolveStoragePath
 * uses it to refuse relative paths that climb above the root, and toStoredRelativePath uses it to
 * produce paths for storage. buildAttachmentStoragePath turns a token and an original file name
 * into a cleaned relative path under attachments. The path is bucketed by the token's first two
 * characters and sized to stay one valid file name.
 */
#include "infrastructure/storage/app_storage_layout.h"

#include "infrastructure/storage/app_storage_exception.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Only ASCII letters, digits, '_' and '-' count, so the token part of a stored name never holds a
// separator or a non-ASCII character.
bool isTokenCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'-';
}

bool isExtensionCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'.';
}

bool isStemCharacter(QChar c)
{
    return isTokenCharacter(c) || c == u'.';
}

QString joinedUnder(const QString& root, const QString& name)
{
    return QDir::cleanPath(root + u'/' + name);
}

// File systems limit one name to 255 bytes (NTFS to 255 UTF-16 units, which is never fewer).
constexpr qsizetype maxFileNameBytes = 255;
// What a stem may shrink to, so that "file" always fits beside the extension.
constexpr qsizetype minStemBytes = 4;

// The longest start of `text` whose UTF-8 form has at most `maxBytes` bytes, never cutting a
// character (or a surrogate pair) in two.
QString leftUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    // Counts each character's UTF-8 size from its code point. For example "aé€" with 4 bytes: 'a'
    // is 1, 'é' brings it to 3, and '€' would make 6, so "aé" is returned. A lone surrogate counts
    // as 3 bytes.
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const QChar c = text.at(end);
        const bool pair =
            c.isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(end + 1)) : c.unicode();
        const qsizetype size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

qsizetype utf8Bytes(const QString& text)
{
    return text.toUtf8().size();
}

} // namespace

StoragePathOutsideRootError::StoragePathOutsideRootError()
    : std::invalid_argument(messageText().toStdString())
{}

QString StoragePathOutsideRootError::argumentName()
{
    return u"storagePath"_s;
}

QString StoragePathOutsideRootError::messageText()
{
    return u"Storage paths must stay within the app directory."_s;
}

AppStorageLayout::AppStorageLayout(const QString& appRootPath)
    : m_appRootPath(appRootPath)
{}

QString AppStorageLayout::databaseFilePath() const
{
    return joinedUnder(m_appRootPath, u"data.sqlite"_s);
}

QString AppStorageLayout::metadataFilePath() const
{
    return joinedUnder(m_appRootPath, u"vellora.storage.json"_s);
}

QString AppStorageLayout::attachmentsDirectoryPath() const
{
    return joinedUnder(m_appRootPath, u"attachments"_s);
}

QString AppStorageLayout::thumbnailsDirectoryPath() const
{
    return joinedUnder(m_appRootPath, u"thumbnails"_s);
}

// The last segment of the cleaned root: "/home/u/Lib/" gives "Lib". A root whose last segment is
// empty, such as "/", returns the cleaned path itself.
QString AppStorageLayout::rootFolderName() const
{
    const QString normalized = QDir::cleanPath(QDir::fromNativeSeparators(m_appRootPath));
    const QString last = normalized.section(u'/', -1);
    return last.isEmpty() ? normalized : last;
}

QStringList AppStorageLayout::managedArtifactPaths() const
{
    const QString database = databaseFilePath();
    // The -wal and -shm names are SQLite's write-ahead log and shared-memory files beside the
    // database, listed so the library's artifacts are named together.
    return {metadataFilePath(),         database,
            database + u"-wal"_s,       database + u"-shm"_s,
            attachmentsDirectoryPath(), thumbnailsDirectoryPath()};
}

QString AppStorageLayout::normalizeStoragePath(const QString& path)
{
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    const bool absolute = slashed.startsWith(u'/');
    QStringList segments;
    // Example: "a/./b/../../../c" gives "a", then "a/b", then "a", then nothing; the next ".." is
    // kept because the path is relative, and the result is "../c". In an absolute path a ".."
    // above the top is dropped, so "/../x" gives "x".
    for (const QString& segment : slashed.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u".")
            continue;
        if (segment == u"..") {
            if (!segments.isEmpty() && segments.last() != u"..")
                segments.removeLast();
            else if (!absolute)
                segments.append(segment);
            continue;
        }
        segments.append(segment);
    }
    // "." and "/" become empty, and the leading "/" of an absolute path goes.
    return segments.join(u'/');
}

QString AppStorageLayout::resolveStoragePath(const QString& storedPath) const
{
    // Absolute paths are only cleaned; they are not checked against the root.
    if (QDir::isAbsolutePath(storedPath))
        return QDir::cleanPath(storedPath);
    const QString normalized = normalizeStoragePath(storedPath);
    if (normalized.isEmpty())
        return QDir::cleanPath(m_appRootPath);
    // After normalisation any climb out of the root shows as a leading "..", so checking the
    // prefix is enough. A name such as "..notes" passes because the test is for "../".
    if (normalized == u".." || normalized.startsWith(u"../"))
        throw StoragePathOutsideRootError();
    return joinedUnder(m_appRootPath, normalized);
}

QString AppStorageLayout::toStoredRelativePath(const QString& absolutePath) const
{
    // A path outside the root comes out starting with "..", which resolveStoragePath would refuse.
    return normalizeStoragePath(QDir(m_appRootPath).relativeFilePath(absolutePath));
}

QString AppStorageLayout::buildAttachmentStoragePath(const QString& token, const QString& fileName)
{
    // Example: token " Ab9x " gives "ab9x" and bucket "ab". Token "7" gives bucket "70", and a
    // token with no allowed characters becomes "file" with bucket "fi".
    QString cleanToken;
    for (const QChar c : token.trimmed())
        if (isTokenCharacter(c))
            cleanToken.append(c);
    cleanToken = cleanToken.toLower();
    if (cleanToken.isEmpty())
        cleanToken = u"file"_s;
    QString bucket = cleanToken.left(2);
    while (bucket.size() < 2)
        bucket.append(u'0');

    const FileNameParts parts = splitFileName(fileName);
    QString extension;
    for (const QChar c : parts.extension.trimmed().toLower())
        if (isExtensionCharacter(c))
            extension.append(c);
    if (!extension.isEmpty() && !extension.startsWith(u'.'))
        extension.prepend(u'.');

    QString stem;
    // Every disallowed character becomes '_' and runs of them collapse into one. Leading dots and
    // underscores and trailing underscores are then dropped, so "my résumé (v2)" becomes
    // "my_r_sum_v2".
    for (const QChar c : parts.stem.trimmed()) {
        const QChar kept = isStemCharacter(c) ? c : QChar(u'_');
        if (kept == u'_' && stem.endsWith(u'_'))
            continue;
        stem.append(kept);
    }
    qsizetype firstKept = 0;
    while (firstKept < stem.size() && stem.at(firstKept) == u'.')
        ++firstKept;
    stem = stem.mid(firstKept);
    while (stem.startsWith(u'_'))
        stem.remove(0, 1);
    while (stem.endsWith(u'_'))
        stem.chop(1);

    // The stored name must stay one valid file name however long the original was: an absurd
    // extension is cut first so a stem still fits, then the stem takes what is left. Both are
    // cut where a character ends; the shown name is the original all the same.
    const qsizetype nameBudget =
        std::max<qsizetype>(0, maxFileNameBytes - utf8Bytes(cleanToken) - 1);
    extension = leftUtf8Bytes(extension, std::max<qsizetype>(0, nameBudget - minStemBytes));
    stem = leftUtf8Bytes(stem, nameBudget - utf8Bytes(extension));
    // A cut can end on '_', which is dropped again; a stem left empty becomes "file".
    while (stem.endsWith(u'_'))
        stem.chop(1);
    if (stem.isEmpty())
        stem = u"file"_s;

    return u"attachments/"_s + bucket + u'/' + cleanToken + u'_' + stem + extension;
}

FileNameParts splitFileName(const QString& fileName)
{
    // Both separators count, so a Windows or Unix path gives its last part; with neither, the
    // whole name is used.
    const qsizetype lastSeparator =
        std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QString base = fileName.mid(lastSeparator + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    // No dot, or only a leading one as in ".env", means no extension. "a.tar.gz" splits into
    // "a.tar" and ".gz".
    if (dot <= 0)
        return {base, {}};
    return {base.left(dot), base.mid(dot)};
}

} // namespace vellora
