#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace vellora {

class AccountActionButton;
class Clock;

// What the locked screen does beyond showing itself.
struct LockedLibraryActions
{
    // Opens the account screen to log in.
    std::function<void()> openSignIn;
    // Empties the local library and reads the access state again.
    std::function<QFuture<void>()> discardLocalLibrary;
    // A toast: the text and whether it reports a failure.
    std::function<void(const QString& text, bool isError)> showNotice;
    // Whose life the discard's toast is tied to. A discard that succeeds opens the library, and
    // the gate replaces this screen at once; its toast still belongs to the window.
    QObject* noticeContext = nullptr;
};

// The library is bound to an account that is not signed in on this device: the user logs in
// with that account or discards the local library. The bound address is shown masked.
class LockedLibraryScreen final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString discardedMessage =
        QStringLiteral("Discarded the local library from this device.");
    static inline const QString discardFailedPrefix =
        QStringLiteral("Unable to discard the local library: ");

    LockedLibraryScreen(const std::optional<QString>& boundAccountEmail,
                        LockedLibraryActions actions, Clock& clock, const AppThemeData& theme,
                        QWidget* parent = nullptr);
    ~LockedLibraryScreen() override;

    bool isBusy() const { return m_busy; }
    // Asks to confirm, then discards; finishes when done or declined.
    QFuture<void> discard();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFuture<bool> confirmDiscard();
    void setBusy(bool busy);

    LockedLibraryActions m_actions;
    AppThemeData m_theme;
    QPushButton* m_signIn = nullptr;
    AccountActionButton* m_discard = nullptr;
    bool m_busy = false;
};

} // namespace vellora
