#pragma once

#include "infrastructure/storage/app_storage_manager.h"

class QWidget;

namespace vellora {

// The folder picker of Qt (QFileDialog), modal over the given window.
class QtAppStorageManager final : public AppStorageManager
{
public:
    explicit QtAppStorageManager(QWidget* parentWindow = nullptr);

    std::optional<QString>
    pickRootDirectory(const QString& title,
                      const std::optional<QString>& initialDirectory = std::nullopt) override;

private:
    QWidget* m_parentWindow;
};

} // namespace vellora
