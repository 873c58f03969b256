#include "infrastructure/storage/app_storage_layout.h"

#include "infrastructure/storage/app_storage_exception.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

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

QString AppStorageLayout::rootFolderName() const
{
    const QString normalized = QDir::cleanPath(QDir::fromNativeSeparators(m_appRootPath));
    const QString last = normalized.section(u'/', -1);
    return last.isEmpty() ? normalized : last;
}

QStringList AppStorageLayout::managedArtifactPaths() const
{
    const QString database = databaseFilePath();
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
    if (QDir::isAbsolutePath(storedPath))
        return QDir::cleanPath(storedPath);
    const QString normalized = normalizeStoragePath(storedPath);
    if (normalized.isEmpty())
        return QDir::cleanPath(m_appRootPath);
    if (normalized == u".." || normalized.startsWith(u"../"))
        throw StoragePathOutsideRootError();
    return joinedUnder(m_appRootPath, normalized);
}

QString AppStorageLayout::toStoredRelativePath(const QString& absolutePath) const
{
    return normalizeStoragePath(QDir(m_appRootPath).relativeFilePath(absolutePath));
}

QString AppStorageLayout::buildAttachmentStoragePath(const QString& token, const QString& fileName)
{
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
    if (stem.isEmpty())
        stem = u"file"_s;

    return u"attachments/"_s + bucket + u'/' + cleanToken + u'_' + stem + extension;
}

FileNameParts splitFileName(const QString& fileName)
{
    const qsizetype lastSeparator =
        std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QString base = fileName.mid(lastSeparator + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot <= 0)
        return {base, {}};
    return {base.left(dot), base.mid(dot)};
}

} // namespace vellora
