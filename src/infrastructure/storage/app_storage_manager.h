#pragma once

#include <QString>

#include <optional>

namespace vellora {

// The native choose-a-folder dialog of the backup commands.
class AppStorageManager
{
public:
    virtual ~AppStorageManager() = default;

    // The chosen folder, or nothing when the user cancels. Throws AppStorageException
    // "Directory selection is not available on this platform." where there is no picker.
    virtual std::optional<QString>
    pickRootDirectory(const QString& confirmButtonText,
                      const std::optional<QString>& initialDirectory = std::nullopt) = 0;
};

} // namespace vellora
