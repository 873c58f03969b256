#pragma once

#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/platform_directories.h"

#include <QList>
#include <QString>

namespace vellora {

// One folder of the directories drawer.
struct AppDirectoryDescriptor
{
    QString path;
    QString label;
    QString description;

    bool operator==(const AppDirectoryDescriptor& other) const = default;
};

// Lists the program's folders for the directories drawer.
class AppDirectoryService
{
public:
    explicit AppDirectoryService(AppStorageLayout layout,
                                 PlatformDirectories directories = currentPlatformDirectories());

    // In drawer order; a folder listed twice keeps its first place and its last label.
    QList<AppDirectoryDescriptor> listDirectories() const;

private:
    AppStorageLayout m_layout;
    PlatformDirectories m_directories;
};

} // namespace vellora
