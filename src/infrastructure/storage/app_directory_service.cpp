/*
 * Builds the list for the directories drawer. The three library folders come from the storage
 * layout, then each platform folder that is known. Entries naming the same folder are merged into
 * one. Folders are compared by a key with cleaned, forward-slash paths, folded to lower case on
 * Windows.
 */
#include "infrastructure/storage/app_directory_service.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

QString directoryListingKey(const QString& path)
{
    // On Windows "C:\Data\" and "c:/data" give the same key; elsewhere case still tells folders
    // apart.
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(path));
#ifdef Q_OS_WIN
    return cleaned.toLower();
#else
    return cleaned;
#endif
}

} // namespace

AppDirectoryService::AppDirectoryService(AppStorageLayout layout, PlatformDirectories directories)
    : m_layout(std::move(layout))
    , m_directories(std::move(directories))
{}

QList<AppDirectoryDescriptor> AppDirectoryService::listDirectories() const
{
    QList<AppDirectoryDescriptor> listed{
        {m_layout.appRootPath(), u"App storage root"_s,
         u"Local library root that contains data.sqlite and app metadata"_s},
        {m_layout.attachmentsDirectoryPath(), u"Attachments"_s,
         u"Managed attachment files copied into the local library"_s},
        {m_layout.thumbnailsDirectoryPath(), u"Thumbnails"_s,
         u"Generated or cached preview images stored beside the library"_s},
    };
    const QString& support = m_directories.applicationSupport;
    // The support folder is skipped when it is the library root itself. The merge below keeps the
    // last label, so letting it through would relabel the root as "Platform app support".
    if (!support.isEmpty() &&
        directoryListingKey(support) != directoryListingKey(m_layout.appRootPath()))
        listed.append(
            {support, u"Platform app support"_s,
             u"OS-managed app directory for storage settings, logs, and staged imports"_s});
    if (m_directories.logs)
        listed.append({*m_directories.logs, u"Logs"_s,
                       u"Rotating application logs stored in the private app data directory"_s});
    if (m_directories.downloads)
        listed.append({*m_directories.downloads, u"Downloads"_s,
                       u"Primary destination when saving attachments"_s});
    if (m_directories.documents)
        listed.append({*m_directories.documents, u"Documents fallback"_s,
                       u"Fallback destination if Downloads is unavailable"_s});
    if (m_directories.temporary)
        listed.append(
            {*m_directories.temporary, u"Temporary fallback"_s,
             u"Last-resort destination if attachment downloads cannot be saved elsewhere"_s});

    // keys runs parallel to unique, so an index into one is an index into the other. If Downloads
    // and Documents are the same folder, one entry stays at the Downloads place with the
    // "Documents fallback" label and description.
    QList<AppDirectoryDescriptor> unique;
    QStringList keys;
    for (const AppDirectoryDescriptor& entry : listed) {
        const qsizetype seen = keys.indexOf(directoryListingKey(entry.path));
        if (seen < 0) {
            keys.append(directoryListingKey(entry.path));
            unique.append(entry);
        } else {
            unique[seen].label = entry.label;
            unique[seen].description = entry.description;
        }
    }
    return unique;
}

} // namespace vellora
