#pragma once

#include <QString>

#include <optional>

namespace vellora {

// The per-user folders of the platform that the library, its directory list and saved copies
// use. Absent members are folders the platform does not have.
struct PlatformDirectories
{
    QString applicationSupport;
    std::optional<QString> logs;
    std::optional<QString> downloads;
    std::optional<QString> documents;
    std::optional<QString> temporary;
};

// The folders of this platform, from QStandardPaths.
PlatformDirectories currentPlatformDirectories();

} // namespace vellora
