#pragma once

#include "application/services/prompt_copy_toast.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vellora {

class Clock;
class ClockTimer;

enum class AppToastTone
{
    info,
    success,
    error,
};

// The tone of a toast asked for by the views, which name tones without the shell.
AppToastTone appToastToneOf(PromptCopyToastTone tone);

// One toast. Ids rise with every toast shown, so two toasts with the same text differ.
struct AppToastEntry
{
    int id = 0;
    QString message;
    AppToastTone tone = AppToastTone::info;

    bool operator==(const AppToastEntry&) const = default;
};

// The one toast of the process: a new one replaces the one shown, and each clears itself after
// its duration. The app scope owns it and hands it to whoever reports the outcome of a command;
// the host draws the current entry.
class AppToastController final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 defaultDurationMs = 5000;

    explicit AppToastController(Clock& clock, QObject* parent = nullptr);
    ~AppToastController() override;

    const std::optional<AppToastEntry>& current() const { return m_current; }

    // A message that is blank after trimming shows nothing and keeps the current toast.
    void show(const QString& message, qint64 durationMs = defaultDurationMs,
              AppToastTone tone = AppToastTone::info);
    void clear(bool notify = true);

signals:
    void changed();

private:
    std::unique_ptr<ClockTimer> m_clearTimer;
    std::optional<AppToastEntry> m_current;
    int m_nextId = 0;
};

} // namespace vellora
