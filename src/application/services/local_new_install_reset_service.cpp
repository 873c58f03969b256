/*
 * Resets the program to a fresh install, but only when a flag file exists in the
 * application-support folder. It clears the preferences and two secure values, then deletes the
 * library files and leftovers of up to two roots and of their parent folders, and deletes the flag
 * file last. Deletion works through lstat, unlink and rmdir, so a link is removed rather than
 * followed, and an entry that is already gone counts as done. The selected root is read from the
 * selection file before that file is deleted. Each secure-storage removal is waited on in a nested
 * event loop.
 */
#include "application/services/local_new_install_reset_service.h"

#include "infrastructure/preferences/preference_store.h"
#include "infrastructure/preferences/secure_value_store.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/backup_import_swap.h"
#include "infrastructure/storage/durable_file.h"
#include "infrastructure/storage/restore_reset_marker_store.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

[[noreturn]] void fail(const char* action, const QString& path)
{
    // errno is saved before any QString work can overwrite it.
    const int error = errno;
    throw FileSystemError(
        FileSystemError::Kind::other,
        u"%1 failed for %2: %3"_s.arg(QString::fromLatin1(action), path,
                                      QString::fromLocal8Bit(std::strerror(error))));
}

// Deletes what stands at `path`, a folder with everything in it; a link is removed, never
// followed. Nothing there is no failure.
void deleteItem(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    // lstat reports a link to a folder as a link, so the branch below unlinks it instead of
    // recursing into its target.
    if (::lstat(native.constData(), &status) != 0) {
        if (errno == ENOENT)
            return;
        fail("lstat", path);
    }
    if (!S_ISDIR(status.st_mode)) {
        // An entry that vanished between lstat and unlink counts as deleted.
        if (::unlink(native.constData()) != 0 && errno != ENOENT)
            fail("delete", path);
        return;
    }
    // Hidden and System entries are listed too, otherwise rmdir below would meet a folder that is
    // not empty; NoDotAndDotDot keeps the recursion from reaching the folder itself or its parent.
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext())
        deleteItem(entries.next());
    if (::rmdir(native.constData()) != 0 && errno != ENOENT)
        fail("delete", path);
}

// Also removes the -wal and -shm companions that SQLite keeps beside a database, e.g.
// "data.sqlite-wal" and "data.sqlite-shm" for "data.sqlite"; each one may be absent.
void deleteDatabaseFamily(const QString& databasePath)
{
    deleteItem(databasePath);
    deleteItem(databasePath + u"-wal"_s);
    deleteItem(databasePath + u"-shm"_s);
}

// Deletes the direct entries of `folder` whose names start with `prefix`.
void deleteEntriesStartingWith(const QString& folder, const QString& prefix)
{
    // A missing path, or a file standing where the folder should be, leaves nothing to do.
    if (!QFileInfo(folder).isDir())
        return;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name.startsWith(prefix))
            deleteItem(QDir(folder).filePath(name));
    }
}

void cleanLibraryRoot(const QString& root)
{
    const AppStorageLayout layout(root);
    deleteItem(layout.metadataFilePath());
    deleteDatabaseFamily(layout.databaseFilePath());
    deleteItem(layout.attachmentsDirectoryPath());
    deleteItem(layout.thumbnailsDirectoryPath());
    // A database named "vellora.sqlite" directly in the root is removed as well, whatever the
    // layout's own database path is.
    deleteDatabaseFamily(QDir(root).filePath(u"vellora.sqlite"_s));
    deleteEntriesStartingWith(root, u".vellora_staging_"_s);
}

void cleanBesideRoots(const QString& parent)
{
    // The marker and its ".tmp" sibling are removed beside the roots, not inside them.
    const QString marker = QDir(parent).filePath(LocalRestoreResetMarkerStore::fileName);
    deleteItem(marker);
    deleteItem(marker + u".tmp"_s);
    deleteEntriesStartingWith(parent, backup_import::workingFolderPrefix);
}

// Waits for a secure-storage call; the platform's jobs report through the event loop.
void await(QFuture<void> future)
{
    // The second isFinished check skips the loop when the future finished while the watcher was
    // being connected.
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    future.waitForFinished(); // finished: rethrows its failure
}

// Only a folder directly holding one of these three names counts as a library root.
bool holdsLibraryFile(const QString& folder)
{
    const QDir dir(folder);
    return dir.exists(u"data.sqlite"_s) || dir.exists(u"vellora.sqlite"_s) ||
           dir.exists(u"vellora.storage.json"_s);
}

} // namespace

// The namespace is trimmed and joined with a dot: " beta " gives ".beta", so the keys become e.g.
// "auth.refresh_token.beta"; a blank namespace adds no suffix.
LocalNewInstallResetService::LocalNewInstallResetService(QString applicationSupportPath,
                                                         PreferenceStore& preferences,
                                                         SecureValueStore& secureValues,
                                                         QString sessionKeyNamespace)
    : m_applicationSupportPath(QDir::cleanPath(std::move(applicationSupportPath)))
    , m_preferences(preferences)
    , m_secureValues(secureValues)
    , m_sessionKeySuffix(sessionKeyNamespace.trimmed().isEmpty()
                             ? QString()
                             : u'.' + sessionKeyNamespace.trimmed())
{}

QString LocalNewInstallResetService::cleanableSelectedRoot(const QString& applicationSupportPath)
{
    QFile file(QDir(applicationSupportPath).filePath(storageSelectionFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A document that is not an object yields an empty object here, so `value` is undefined and
    // the check below rejects it.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue value = document.object().value(u"selectedRootPath"_s);
    if (!document.isObject() || !value.isString())
        return {};
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty() || !QDir::isAbsolutePath(trimmed))
        return {};
    // Checked as cleaned: "linked/" or "linked/." would follow the link it names.
    const QString root = QDir::cleanPath(trimmed);
    const QFileInfo info(root);
    // A root that is itself a link is refused, so the reset never deletes through it.
    if (!info.isDir() || info.isSymLink())
        return {};
    // Home is compared both as given and canonically, so a path that reaches home through links is
    // also refused.
    if (QDir(root).isRoot() || QDir(root) == QDir::home() ||
        QDir(root).canonicalPath() == QDir::home().canonicalPath())
        return {};
    return holdsLibraryFile(root) ? root : QString();
}

bool LocalNewInstallResetService::applyPendingResetIfPresent() const
{
    const QString flag = QDir(m_applicationSupportPath).filePath(flagFileName);
    struct stat status;
    // lstat also finds a flag that is a link, even a dangling one.
    if (::lstat(QFile::encodeName(flag).constData(), &status) != 0)
        return false;

    // Read before anything is deleted, because the selection file itself goes further down.
    const QString selectedRoot = cleanableSelectedRoot(m_applicationSupportPath);
    if (!m_preferences.clear())
        throw std::runtime_error("the preferences could not be cleared");
    clearSecrets();

    // A selected root equal to the support folder is cleaned only once.
    QStringList roots{m_applicationSupportPath};
    if (!selectedRoot.isEmpty() && !roots.contains(selectedRoot))
        roots << selectedRoot;
    QStringList parents;
    for (const QString& root : roots) {
        cleanLibraryRoot(root);
        // Roots sharing a parent, e.g. "/a/Support" and "/a/Library", get "/a" cleaned once.
        const QString parent = QFileInfo(root).absolutePath();
        if (!parents.contains(parent))
            parents << parent;
    }
    for (const QString& parent : parents)
        cleanBesideRoots(parent);

    const QDir support(m_applicationSupportPath);
    deleteItem(support.filePath(u"logs"_s));
    deleteItem(support.filePath(storageSelectionFileName));
    deleteItem(support.filePath(u".vellora_legacy_import"_s));
    deleteItem(support.filePath(u".vellora_legacy_import_backup"_s));
    // Removed last, after every other step has succeeded.
    deleteItem(flag);
    return true;
}

void LocalNewInstallResetService::clearSecrets() const
{
    // When secure storage is unavailable, the removal is replaced by a preference that marks the
    // session as cleared; any other platform error propagates.
    try {
        await(m_secureValues.remove(u"auth.refresh_token"_s + m_sessionKeySuffix));
    } catch (const PlatformSecureStorageError& error) {
        if (!isSecureStorageUnavailablePlatformException(error))
            throw;
        if (!m_preferences.setBoolean(u"auth.session_cleared"_s + m_sessionKeySuffix, true))
            throw std::runtime_error("the preferences could not be written");
    }
    try {
        // For the legal record an unavailable store is simply ignored, with no fallback.
        await(m_secureValues.remove(u"legal_acceptance.local_record"_s));
    } catch (const PlatformSecureStorageError& error) {
        if (!isSecureStorageUnavailablePlatformException(error))
            throw;
    }
}

} // namespace vellora
