#pragma once

#include "infrastructure/storage/backup_archive_picker.h"

class QWidget;

namespace vellora {

// QFileDialog for one ZIP archive, modal over the given window.
class QtBackupArchivePicker final : public BackupArchivePicker
{
public:
    explicit QtBackupArchivePicker(QWidget* parentWindow = nullptr);

    std::optional<QString> pickArchive(const std::optional<QString>& initialDirectory) override;

private:
    QWidget* m_parentWindow;
};

} // namespace vellora
