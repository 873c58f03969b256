/*
 * Declares the adapter that reports the screens' command toasts through the toast controller. It
 * holds that controller by reference, so the controller must outlive it.
 */
#pragma once

#include "presentation/screens/workspace_drawer/command_toasts.h"

namespace vellora {

class AppToastController;

// The commands' toasts on the program's toast controller.
class AppCommandToasts final : public CommandToasts
{
public:
    explicit AppCommandToasts(AppToastController& controller);

    void show(const QString& message, PromptCopyToastTone tone, qint64 durationMs) override;
    std::optional<int> currentId() const override;
    void clearIfCurrent(int id, bool afterFrame) override;

private:
    AppToastController& m_controller;
};

} // namespace vellora
