#pragma once

#include "presentation/screens/sync_account/sync_account_presentation.h"
#include "presentation/widgets/docked_modal_sheet.h"

#include <QFuture>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace vellora {

class AccountActionButton;
class AppLogger;
class Clock;
class SyncAccountFactLines;

// Explains why sync is switched off for this library and its account, lists the facts, and
// offers only safe actions: sign the current account out, read the binding again, or keep
// working locally. Nothing here deletes or changes local data. The text follows the session and
// the binding while the sheet is open.
class LibraryBindingResolutionSheet final : public DockedModalSheet
{
    Q_OBJECT

public:
    static inline const QString sheetKey = QStringLiteral("syncAccountLibraryResolutionSheet");

    enum class Action
    {
        recheck,
        signOut,
    };

    struct Services
    {
        AuthSessionManager& session;
        LibrarySyncBindingController& binding;
        Clock& clock;
        AppLogger& logger;
        std::function<void(const sync_account_presentation::Notice&)> showNotice;
    };

    // Opens over `window` at once.
    LibraryBindingResolutionSheet(QWidget& window, Services services, const AppThemeData& theme);

    const std::optional<Action>& runningAction() const { return m_runningAction; }
    QFuture<void> recheck();
    QFuture<void> signOut();

protected:
    int panelHeight(int layerHeight) const override;

private:
    void refresh();
    QFuture<void> runAction(Action action, QFuture<void> body);

    Services m_services;
    std::optional<Action> m_runningAction;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    SyncAccountFactLines* m_facts = nullptr;
    AccountActionButton* m_signOut = nullptr;
    AccountActionButton* m_recheck = nullptr;
    AccountActionButton* m_continue = nullptr;
};

} // namespace vellora
