/*
 * Puts the commands' toast interface onto the process's toast controller. A show maps the tone and
 * passes the message and duration through. A clear by id acts only while that toast is still the
 * current one, either at once or on a later turn of the event loop.
 */
#include "app/app_command_toasts.h"

#include "app/app_toast_controller.h"

#include <QTimer>

namespace vellora {

namespace {

// Comparing ids leaves alone any newer toast shown since the command's own one.
void clearWhenCurrent(AppToastController& controller, int id)
{
    if (controller.current() && controller.current()->id == id)
        controller.clear();
}

} // namespace

AppCommandToasts::AppCommandToasts(AppToastController& controller)
    : m_controller(controller)
{}

void AppCommandToasts::show(const QString& message, PromptCopyToastTone tone, qint64 durationMs)
{
    m_controller.show(message, durationMs, appToastToneOf(tone));
}

std::optional<int> AppCommandToasts::currentId() const
{
    if (const auto& current = m_controller.current())
        return current->id;
    return std::nullopt;
}

void AppCommandToasts::clearIfCurrent(int id, bool afterFrame)
{
    if (!afterFrame)
        return clearWhenCurrent(m_controller, id);
    // Queued behind the paint of the current frame; the controller outlives every screen.
    AppToastController& controller = m_controller;
    // The lambda captures the controller reference rather than this, so the queued clear can still
    // run after this object is gone. Giving the controller as the timer's context drops the call
    // if the controller is destroyed first.
    QTimer::singleShot(0, &controller, [&controller, id] { clearWhenCurrent(controller, id); });
}

} // namespace vellora
