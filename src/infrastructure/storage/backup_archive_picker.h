#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace vellora {

// The platform's choose-a-file dialog for one backup archive.
class BackupArchivePicker
{
public:
    virtual ~BackupArchivePicker() = default;

    // The chosen file, or nothing when the user cancels; cancelled when the picker went without
    // an answer.
    virtual QFuture<std::optional<QString>>
    pickArchive(const std::optional<QString>& initialDirectory) = 0;
};

} // namespace vellora
