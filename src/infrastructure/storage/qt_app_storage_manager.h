#pragma once

#include "infrastructure/storage/app_storage_manager.h"

#include <functional>

class QWidget;

namespace vellora {

// The folder picker of Qt (QFileDialog), window-modal over the window that `dialogParent` names
// when asked (none: a window of its own); the dialog closes with that window.
class QtAppStorageManager final : public AppStorageManager
{
public:
    explicit QtAppStorageManager(std::function<QWidget*()> dialogParent = {});

    QFuture<std::optional<QString>>
    pickRootDirectory(const QString& title,
                      const std::optional<QString>& initialDirectory = std::nullopt) override;

private:
    std::function<QWidget*()> m_dialogParent;
};

} // namespace vellora
