#pragma once

#include "application/services/prompt_copy_toast.h"

#include <QString>

#include <optional>

namespace vellora {

// The program's one toast as the workspace's commands use it: show a message, and take back a
// message of their own while it is still the one shown.
class CommandToasts
{
public:
    static constexpr qint64 defaultDurationMs = 5000;

    virtual ~CommandToasts() = default;

    virtual void show(const QString& message, PromptCopyToastTone tone,
                      qint64 durationMs = defaultDurationMs) = 0;
    // The id of the toast shown now; none while none is.
    virtual std::optional<int> currentId() const = 0;
    // Clears the toast with `id` when it is still the one shown; with `afterFrame`, checks and
    // clears once the current frame has been drawn.
    virtual void clearIfCurrent(int id, bool afterFrame) = 0;
};

} // namespace vellora
