#pragma once

#include "application/services/prompt_copy_toast.h"
#include "infrastructure/update/update_types.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

namespace vellora {

class CommandToasts;
class UpdateService;

// The toast text of a check's outcome; none for outcomes that show nothing (an offer is shown by
// the update banner). `selfInstalling`: the service can install an update itself, so a failed
// check also points at the download.
std::optional<QString> updateCheckResultMessage(UpdateCheckOutcome outcome, bool selfInstalling);
PromptCopyToastTone updateCheckResultTone(UpdateCheckOutcome outcome);

// "Check for updates" from the drawer: says at once when this build cannot update, shows
// "Checking for updates..." while the check runs and then the result; one check at a time.
// Destroying the command (the screen went) drops the result and takes back its checking toast
// after the frame.
class UpdateCheckCommand final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 checkingToastDurationMs = 60'000;

    struct Options
    {
        // Whether the service installs an update itself (this desktop build's does not).
        bool selfInstalling = false;
        // Asks whether to start an update the service found; true: start it now.
        std::function<QFuture<bool>()> confirmStartUpdate{};
    };

    UpdateCheckCommand(UpdateService& service, CommandToasts& toasts, Options options,
                       QObject* parent = nullptr);
    ~UpdateCheckCommand() override;

    void run();
    bool isChecking() const { return m_checking; }

private:
    void finish(const UpdateCheckResult& result);
    void showResult(const UpdateCheckResult& result);
    void clearCheckingToast(bool afterFrame);

    UpdateService& m_service;
    CommandToasts& m_toasts;
    Options m_options;
    bool m_checking = false;
    std::optional<int> m_checkingToastId;
};

} // namespace vellora
