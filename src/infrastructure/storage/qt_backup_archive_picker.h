#pragma once

#include "infrastructure/storage/backup_archive_picker.h"

#include <functional>

class QWidget;

namespace vellora {

// QFileDialog for one ZIP archive, window-modal over the window that `dialogParent` names when
// asked (none: a window of its own); the dialog closes with that window.
class QtBackupArchivePicker final : public BackupArchivePicker
{
public:
    explicit QtBackupArchivePicker(std::function<QWidget*()> dialogParent = {});

    QFuture<std::optional<QString>>
    pickArchive(const std::optional<QString>& initialDirectory) override;

private:
    std::function<QWidget*()> m_dialogParent;
};

} // namespace vellora
