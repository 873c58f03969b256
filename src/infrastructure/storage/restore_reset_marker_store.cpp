/*
 * Stores the pending restore-reset marker as a file beside the library root. Each write goes to a
 * ".tmp" twin first and is then renamed over the marker. read() therefore sees either the last
 * complete write or the marker before it. A twin that decodes is promoted by renaming, and a
 * broken twin is dropped in favour of the marker. clear() removes both files and syncs the folder.
 */
#include "infrastructure/storage/restore_reset_marker_store.h"

#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/durable_file.h"

#include <QDir>
#include <QFileInfo>

namespace vellora {
namespace {

// The file's bytes, or none when there is no file.
std::optional<QByteArray> readIfPresent(const QString& path)
{
    // Only a not-found error with the file really absent means "no marker". Any other error
    // propagates, and so does not-found while the path exists.
    try {
        return durable_file::readAll(path);
    } catch (const FileSystemError& error) {
        if (error.kind() == FileSystemError::Kind::notFound && !QFileInfo::exists(path))
            return std::nullopt;
        throw;
    }
}

std::optional<RestoreResetMarker> decodeIfPresent(const std::optional<QByteArray>& text)
{
    if (!text)
        return std::nullopt;
    return RestoreResetMarker::decode(*text);
}

} // namespace

LocalRestoreResetMarkerStore::LocalRestoreResetMarkerStore(const AppStorageLayout& layout)
    : m_markerPath(markerPathFor(layout.appRootPath()))
{}

QString LocalRestoreResetMarkerStore::markerPathFor(const QString& appRootPath)
{
    // Cleaning and absolutising first makes a trailing slash or relative root still yield its
    // parent: "/home/u/Library/" becomes "/home/u/Library", so the marker is
    // "/home/u/.vellora_restore_reset_marker.json".
    const QString root = QDir::cleanPath(QDir(appRootPath).absolutePath());
    return QDir(QFileInfo(root).absolutePath()).filePath(fileName);
}

std::optional<RestoreResetMarker> LocalRestoreResetMarkerStore::read()
{
    const std::optional<QByteArray> marker = readIfPresent(m_markerPath);
    const std::optional<QByteArray> twin = readIfPresent(temporaryPath());
    // Without a twin the marker file alone decides, and a missing marker gives none.
    if (!twin)
        return decodeIfPresent(marker);

    std::optional<RestoreResetMarker> promoted;
    // A twin that decodes is the newest complete write: it replaces the marker before being
    // returned, and a failing rename propagates.
    try {
        promoted = RestoreResetMarker::decode(*twin);
    } catch (const RestoreResetMarkerFormatException&) {
        // A broken twin with no marker to fall back on leaves nothing valid, so the format error
        // propagates.
        if (!marker)
            throw;
        try {
            durable_file::removeIfExists(temporaryPath());
        } catch (const FileSystemError&) {
            // The broken twin is discarded again by the next read.
        }
        return decodeIfPresent(marker);
    }
    durable_file::renameReplacing(temporaryPath(), m_markerPath);
    return promoted;
}

void LocalRestoreResetMarkerStore::write(const RestoreResetMarker& marker)
{
    const QString folder = QFileInfo(m_markerPath).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileSystemError(FileSystemError::Kind::other,
                              QStringLiteral("Could not create the folder %1").arg(folder));
    // The twin is fully written before the rename, so a crash never leaves a partly written marker
    // under the real name.
    durable_file::writeReplacing(temporaryPath(), marker.encode());
    durable_file::renameReplacing(temporaryPath(), m_markerPath);
}

void LocalRestoreResetMarkerStore::clear()
{
    const bool removedMarker = durable_file::removeIfExists(m_markerPath);
    const bool removedTwin = durable_file::removeIfExists(temporaryPath());
    // The folder is synced only when a file was actually removed, so the removal itself survives a
    // crash.
    if (removedMarker || removedTwin)
        durable_file::syncDirectory(QFileInfo(m_markerPath).absolutePath());
}

} // namespace vellora
