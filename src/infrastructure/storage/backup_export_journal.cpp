/*
 * Keeps a JSON record of running backup exports in the application-support folder, so a later
 * start can delete what stopped exports left behind. record, forget and removeLeftovers each take
 * one process-wide mutex, read the whole record, change it and write it back whole. Concurrent
 * exports in one process therefore do not lose each other's entries. The file holds
 * {"exports":[{"destination":…,"snapshotFolder":…}]}, and an empty list deletes the file instead
 * of writing it. All three methods swallow errors; removeLeftovers logs them.
 */
#include "infrastructure/storage/backup_export_journal.h"

#include "core/logging/app_logger.h"
#include "infrastructure/storage/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Exports of one program may run on more than one thread.
std::mutex journalMutex;

const QString destinationMember = u"destination"_s;
const QString snapshotMember = u"snapshotFolder"_s;

// A missing or damaged record holds nothing.
QJsonArray readEntries(const QString& path)
{
    // A missing file, a failed read or JSON that is not an object with an "exports" array all give
    // an empty list, so a damaged record is overwritten on the next write rather than reported.
    if (!QFileInfo::exists(path))
        return {};
    try {
        return QJsonDocument::fromJson(durable_file::readAll(path))
            .object()
            .value(u"exports"_s)
            .toArray();
    } catch (const FileSystemError&) {
        return {};
    }
}

void writeEntries(const QString& path, const QJsonArray& entries)
{
    // An empty list deletes the file, so no record at all means no export is running.
    if (entries.isEmpty()) {
        durable_file::removeIfExists(path);
        return;
    }
    // The twin lies in the library root, which exports archive: it never stays.
    const QString twin = path + u".tmp"_s;
    try {
        // Written whole to the twin first and then renamed over the path, so the record is never
        // rewritten in place.
        durable_file::writeReplacing(
            twin,
            QJsonDocument(QJsonObject{{u"exports"_s, entries}}).toJson(QJsonDocument::Compact));
        durable_file::renameReplacing(twin, path);
    } catch (...) {
        // The twin is deleted before the error is rethrown; the callers' catch-all then drops the
        // error.
        QFile::remove(twin);
        throw;
    }
}

// Part files of exports: the hidden ".<archive>.part" and the temporary files the ZIP writer
// makes beside it.
void removePartFiles(const QString& folder, AppLogger& logger)
{
    // The pattern matches ".vellora_backup_X.zip.part" and any name extending it. Hidden is needed
    // for the leading dot, and NoSymLinks leaves links out of the list. A file that cannot be
    // removed is skipped silently.
    const QFileInfoList parts =
        QDir(folder).entryInfoList({u".vellora_backup_*.zip.part*"_s},
                                   QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& part : parts) {
        if (QFile::remove(part.filePath()))
            logger.info(u"removed the part file of a stopped backup export"_s, LogCategory::storage,
                        {{u"path"_s, part.filePath()}});
    }
}

void removeSnapshotFolder(const QString& folder, AppLogger& logger)
{
    const QFileInfo info(folder);
    // Only a real folder named "vellora_backup_*" is removed, so a record entry naming any other
    // path or a link removes nothing.
    if (!info.fileName().startsWith(u"vellora_backup_"_s) || !info.isDir() || info.isSymLink())
        return;
    if (QDir(folder).removeRecursively())
        logger.info(u"removed the snapshot folder of a stopped backup export"_s,
                    LogCategory::storage, {{u"path"_s, folder}});
}

} // namespace

// With no application-support path m_path stays empty, and every method then returns at once.
BackupExportJournal::BackupExportJournal(QString applicationSupportPath)
    : m_path(applicationSupportPath.isEmpty() ? QString()
                                              : QDir(applicationSupportPath).filePath(fileName))
{}

void BackupExportJournal::record(const QString& destinationFolder,
                                 const QString& snapshotFolder) const noexcept
{
    if (m_path.isEmpty())
        return;
    try {
        // The lock spans the read, change and write, so two exports recording at once keep both
        // entries.
        const std::lock_guard lock(journalMutex);
        QJsonArray entries = readEntries(m_path);
        entries.append(
            QJsonObject{{destinationMember, destinationFolder}, {snapshotMember, snapshotFolder}});
        writeEntries(m_path, entries);
    } catch (...) {
        // Unrecorded: a kill of this export then leaves its files behind.
    }
}

void BackupExportJournal::forget(const QString& snapshotFolder) const noexcept
{
    if (m_path.isEmpty())
        return;
    try {
        const std::lock_guard lock(journalMutex);
        QJsonArray entries = readEntries(m_path);
        // Walks backward so removeAt does not shift entries not yet visited; every entry with this
        // snapshot folder is dropped, duplicates included.
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            if (entries.at(i).toObject().value(snapshotMember).toString() == snapshotFolder)
                entries.removeAt(i);
        }
        writeEntries(m_path, entries);
    } catch (...) {
        // Left recorded: the next start finds nothing of it to remove.
    }
}

void BackupExportJournal::removeLeftovers(AppLogger& logger) const noexcept
{
    if (m_path.isEmpty())
        return;
    try {
        const std::lock_guard lock(journalMutex);
        const QJsonArray entries = readEntries(m_path);
        for (const QJsonValue& value : entries) {
            const QJsonObject entry = value.toObject();
            const QString destination = entry.value(destinationMember).toString();
            const QString snapshot = entry.value(snapshotMember).toString();
            if (!destination.isEmpty())
                removePartFiles(destination, logger);
            if (!snapshot.isEmpty())
                removeSnapshotFolder(snapshot, logger);
        }
        // The record is emptied even when some removal failed without throwing, e.g. a part file
        // QFile::remove could not delete, so that file is not tried again at the next start.
        writeEntries(m_path, {});
    } catch (...) {
        logger.warning(u"leftovers of stopped backup exports could not be removed"_s,
                       LogCategory::storage, {{u"path"_s, m_path}},
                       errorLogValue(std::current_exception()));
    }
}

} // namespace vellora
