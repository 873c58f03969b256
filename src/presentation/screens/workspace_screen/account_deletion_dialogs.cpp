/*
 * Builds the two account deletion dialogs and turns each into a future. `answerOf` starts a shared
 * promise, makes the dialog window-modal and delete-on-close, opens it, and settles the promise
 * from the dialog's answer signal. The intro dialog stores the chosen button in `m_choice` and
 * emits `answered` from `finished`, so its buttons, Escape and the window's close all go through
 * the same path. The final confirmation reuses `DeleteConfirmationDialog` with its own title, text
 * and button label.
 */
#include "presentation/screens/workspace_screen/account_deletion_dialogs.h"

#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"

#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vellora {

namespace {

constexpr int messageWidth = 420;

// A promise that the dialog's one answer settles; a dialog taken down unanswered cancels it.
template<typename T, typename Dialog, typename Signal>
QFuture<T> answerOf(Dialog* dialog, Signal answered)
{
    // The promise is shared because the connected lambda keeps a copy after this function returns;
    // when the dialog is deleted the connection and that copy go with it, which is what cancels an
    // unanswered promise.
    auto promise = std::make_shared<QPromise<T>>();
    // Started before the future is handed out, so callers see a running future.
    promise->start();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog is the context object, so the connection ends when the dialog is destroyed.
    QObject::connect(dialog, answered, dialog, [promise](T answer) {
        promise->addResult(answer);
        promise->finish();
    });
    // `open` returns at once instead of blocking, so the future is returned while the dialog is
    // still showing.
    dialog->open();
    return promise->future();
}

} // namespace

AccountDeletionIntroDialog::AccountDeletionIntroDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("accountDeletionIntroDialog"));
    setWindowTitle(title);
    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    // A push button without a kind is the outlined one.
    m_backupFirst = dialogActionButton(QStringLiteral("Back up first"), "", this);
    m_continue = dialogActionButton(QStringLiteral("Continue"), AppStyleClass::filledButton, this);
    const auto choose = [this](QPushButton* button, AccountDeletionIntroChoice choice) {
        connect(button, &QPushButton::clicked, this, [this, choice] {
            // Set before `accept`, because `accept` emits `finished` and its handler reads
            // `m_choice`.
            m_choice = choice;
            accept();
        });
    };
    choose(m_backupFirst, AccountDeletionIntroChoice::backupFirst);
    choose(m_continue, AccountDeletionIntroChoice::continueRequest);
    // Cancel rejects, and a rejected dialog answers `cancel` whatever `m_choice` holds.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every way of closing answers, and only once.
    connect(this, &QDialog::finished, this, [this](int result) {
        // Escape and closing the window also reject, so they answer `cancel` as well.
        emit answered(result == QDialog::Accepted ? m_choice : AccountDeletionIntroChoice::cancel);
    });

    QVBoxLayout* column = dialogColumn(*this, 20);
    column->addWidget(selectableDialogTexts(
        title,
        QStringLiteral("This will request deletion of your account and server-synchronized "
                       "library data. Deletion may take up to 30 days.\n\n"
                       "You will be logged out and normal sync access will be disabled while the "
                       "request is pending.\n\n"
                       "Back up anything you want to keep before continuing. This does not cancel "
                       "subscriptions managed by Apple, Google, or another store."),
        messageWidth, this));
    column->addLayout(dialogActionRow({m_cancel, m_backupFirst, m_continue}));
    // Cancel starts with the focus, so a key press before the user moves it lands on the least
    // harmful button.
    m_cancel->setFocus();
}

QFuture<AccountDeletionIntroChoice> showAccountDeletionIntroDialog(QWidget* parent)
{
    // Created without an owner of its own other than `parent`; the delete-on-close set in
    // `answerOf` frees it once it is closed.
    return answerOf<AccountDeletionIntroChoice>(new AccountDeletionIntroDialog(parent),
                                                &AccountDeletionIntroDialog::answered);
}

QFuture<bool> showAccountDeletionFinalConfirmationDialog(QWidget* parent, const AppThemeData& theme)
{
    auto* dialog = new DeleteConfirmationDialog(
        QStringLiteral("Confirm deletion request"),
        {QStringLiteral("Your account will be marked for deletion, active sessions will be "
                        "revoked, and normal sync access will be disabled while the request is "
                        "pending."),
         {}},
        theme, parent, QStringLiteral("Confirm Deletion Request"));
    dialog->setObjectName(QStringLiteral("accountDeletionConfirmationDialog"));
    dialog->deleteButton()->setObjectName(QStringLiteral("accountDeletionConfirmButton"));
    return answerOf<bool>(dialog, &DeleteConfirmationDialog::answered);
}

} // namespace vellora
