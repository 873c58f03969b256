#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QObject>
#include <QPushButton>

#include <functional>

class QLabel;
class QToolButton;

namespace vellora {

class CircularProgressIndicator;
class Clock;

// A push button of the account forms: its icon gives way to a small spinning ring while its
// action runs. `filled` is the form's main action (white ring on the primary fill).
class AccountActionButton final : public QPushButton
{
    Q_OBJECT

public:
    enum class Look
    {
        filled,
        outlined,
        text,
    };

    AccountActionButton(const QString& iconName, Look look, Clock& clock, const AppThemeData& theme,
                        QWidget* parent = nullptr);

    // The label is the accessible name too.
    void setLabel(const QString& label);
    void setIconName(const QString& iconName);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyIcon();
    void placeRing();

    QString m_iconName;
    QColor m_iconColor;
    CircularProgressIndicator* m_ring = nullptr;
    bool m_busy = false;
};

// One asynchronous action of a form that may not run twice at once: `run` is refused while the
// previous run's future has not finished, and `finished` is called on `context` afterwards,
// however the future ended (a failure stays the host's).
class FormActionGuard
{
public:
    explicit FormActionGuard(QObject& context)
        : m_context(context)
    {}

    bool isRunning() const { return m_running; }
    // Marks the action running for the time of `start()` and of the future it gives; no
    // `start` runs nothing.
    void run(const std::function<QFuture<void>()>& start, std::function<void()> finished);

private:
    QObject& m_context;
    bool m_running = false;
};

// Makes Enter or keypad Enter, without Alt or Shift, anywhere in a form call `submit` and
// consumes it; every other key goes on. Install it on each focusable child of the form.
class FormEnterKeyFilter final : public QObject
{
public:
    FormEnterKeyFilter(std::function<void()> submit, QObject* parent);
    // Installs itself on `form` and every widget inside it.
    void installOn(QWidget& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_submit;
};

// The row under a code form's main button: "Resend code" (or its wait) across the width and the
// tonal "Back to login" icon button beside it.
struct CodeFormFooter
{
    AccountActionButton* resend = nullptr;
    QToolButton* backToLogin = nullptr;
    QWidget* row = nullptr;
};
CodeFormFooter makeCodeFormFooter(const QString& resendKey, const QString& backKey, Clock& clock,
                                  const AppThemeData& theme, QWidget& parent);

// A theme colour as a style sheet colour.
QString cssRgba(quint32 argb);

// The address a code was sent to, in bold body text.
QLabel* makeEmailLine(const QString& email, const QString& key, QWidget& parent);
// "* Also check your spam or junk folder" in small muted text.
QLabel* makeSpamNote(QWidget& parent);
// Focuses `target` when the form is first shown, and again after that frame while the form is
// still shown (a host may move the focus while it lays the form out).
void focusAfterFirstShow(QWidget& form, QWidget& target);

} // namespace vellora
