#pragma once

#include "presentation/screens/workspace_screen/account_deletion_command.h"
#include "presentation/theme/app_theme_data.h"

#include <QDialog>
#include <QFuture>

class QPushButton;

namespace vellora {

// "Request account deletion?": what a deletion means, with "Cancel", "Back up first" and
// "Continue". It answers once; any way of closing it other than a button is `cancel`.
class AccountDeletionIntroDialog final : public QDialog
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Request account deletion?");

    explicit AccountDeletionIntroDialog(QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* backupFirstButton() const { return m_backupFirst; }
    QPushButton* continueButton() const { return m_continue; }

signals:
    void answered(AccountDeletionIntroChoice choice);

private:
    QPushButton* m_cancel = nullptr;
    QPushButton* m_backupFirst = nullptr;
    QPushButton* m_continue = nullptr;
    AccountDeletionIntroChoice m_choice = AccountDeletionIntroChoice::cancel;
};

// Both dialogs open window-modal over `parent` and go once answered.
QFuture<AccountDeletionIntroChoice> showAccountDeletionIntroDialog(QWidget* parent);
// "Confirm deletion request" with "Cancel" and "Confirm Deletion Request" in the error colours;
// true only when the user confirms.
QFuture<bool> showAccountDeletionFinalConfirmationDialog(QWidget* parent,
                                                         const AppThemeData& theme);

} // namespace vellora
