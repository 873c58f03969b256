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
class DataOperationProgressOverlay;

// What the locked screen does beyond showing itself.
struct LockedLibraryActions
{
    // Opens the account screen to log in.
    std::function<void()> openSignIn;
    // Empties the local library and reads the access state again.
    std::function<QFuture<void>()> discardLocalLibrary;
    // How many local changes the server has not received yet; empty counts none.
    std::function<int()> countUnsyncedChanges;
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
    // Asks to confirm (a second time, naming the loss, with local changes the server has not
    // received), then discards; finishes when done or declined. "Back up first" runs the backup
    // instead and ends there: the discard takes a new press.
    QFuture<void> discard();
    // The backup export that the discard's confirmation offers first; none offers none.
    void setBackUp(std::function<void()> backUp) { m_backUp = std::move(backUp); }
    // While a label is shown a data operation runs: the screen is covered and busy.
    void setProgressLabel(const std::optional<QString>& label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class DiscardChoice
    {
        cancel,
        backUpFirst,
        discard,
    };

    QFuture<DiscardChoice> askToDiscard(int unsyncedChanges);
    QFuture<bool> confirmLoss(int unsyncedChanges);
    QFuture<void> runDiscard();
    // While busy both buttons wait; a running discard also turns its button's spinner.
    void setBusy(bool busy, bool discarding);

    LockedLibraryActions m_actions;
    std::function<void()> m_backUp;
    AppThemeData m_theme;
    DataOperationProgressOverlay* m_progress = nullptr;
    QPushButton* m_signIn = nullptr;
    AccountActionButton* m_discard = nullptr;
    bool m_busy = false;
};

} // namespace vellora
