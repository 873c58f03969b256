/*
 * Maps prompt-copy tones to toast tones and keeps the single current toast. Its clear timer comes
 * from the injected clock and calls clear when it fires. Both show and clear stop that timer
 * before they change the entry.
 */
#include "app_toast_controller.h"

#include "core/utils/clock.h"

namespace vellora {

AppToastTone appToastToneOf(PromptCopyToastTone tone)
{
    switch (tone) {
    case PromptCopyToastTone::success:
        return AppToastTone::success;
    case PromptCopyToastTone::error:
        return AppToastTone::error;
    case PromptCopyToastTone::info:
        break;
    }
    return AppToastTone::info;
}

AppToastController::AppToastController(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clearTimer(clock.createTimer(this, [this] { clear(); }))
{}

AppToastController::~AppToastController() = default;

void AppToastController::show(const QString& message, qint64 durationMs, AppToastTone tone)
{
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty())
        return;
    // Stopped first, so that the old toast's timer never clears the new one.
    m_clearTimer->stop();
    // m_nextId goes up with each shown toast, so showing the same text twice still gives an
    // unequal entry, and the host builds a new card for it.
    m_current = AppToastEntry{m_nextId++, trimmed, tone};
    emit changed();
    m_clearTimer->start(durationMs);
}

void AppToastController::clear(bool notify)
{
    m_clearTimer->stop();
    if (!m_current)
        return;
    m_current.reset();
    if (notify)
        emit changed();
}

} // namespace vellora

#include "moc_app_toast_controller.cpp"
