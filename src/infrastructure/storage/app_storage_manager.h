#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace vellora {

// The native choose-a-folder dialog of the backup commands.
class AppStorageManager
{
public:
    virtual ~AppStorageManager() = default;

    // The chosen folder, or nothing when the user cancels (cancelled when the picker went
    // without an answer); `title` says what the folder is for, as the dialog's title and on its
    // accept button. Throws AppStorageException "Directory selection is not available on this
    // platform." where there is no picker.
    virtual QFuture<std::optional<QString>>
    pickRootDirectory(const QString& title,
                      const std::optional<QString>& initialDirectory = std::nullopt) = 0;
};

} // namespace vellora
