#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace vellora {

class CloudLegalGate;
class CommandToasts;

// What the first dialog of an account deletion request answers.
enum class AccountDeletionIntroChoice
{
    continueRequest,
    backupFirst,
    cancel,
};

struct AccountDeletionCommandServices
{
    // Whether someone is signed in on this device now.
    std::function<bool()> isSignedIn;
    CloudLegalGate& legalGate;
    // Explains what a deletion means; `cancel` when closed without a choice.
    std::function<QFuture<AccountDeletionIntroChoice>()> askIntro;
    // The backup export, started and not waited for.
    std::function<void()> backupData;
    // The last word before the request; true only when the user confirms.
    std::function<QFuture<bool>()> confirm;
    std::function<QFuture<void>()> requestDeletion;
    // Signs this device out and releases the library from the account: what ties it to the
    // account goes (session, device id, sync bookkeeping), the content stays, and the library
    // opens as a local library from then on. Signs out even when the release fails.
    std::function<QFuture<void>()> releaseLibrary;
    // Has the library access evaluated again; empty where nothing decides it.
    std::function<QFuture<void>()> recheckAccess;
    CommandToasts& toasts;
};

// The drawer's "Request account deletion": the signed-in check, the legal gate, the two
// dialogs, then the request, the sign-out with the release of the library and the access
// recheck, each only after the one before it succeeded, so a refused request leaves the session
// as it was. The local library stays, and stays open: bound to an account that is going, it
// would otherwise be locked for good. Destroying the command (the screen went) ends it silently.
class AccountDeletionCommand final : public QObject
{
    Q_OBJECT

public:
    static inline const QString signedOutMessage =
        QStringLiteral("Log in before requesting account deletion.");
    static inline const QString legalDeniedMessage =
        QStringLiteral("Legal terms must be accepted before requesting account deletion.");
    static inline const QString failurePrefix =
        QStringLiteral("Unable to request account deletion: ");
    static inline const QString requestedMessage =
        QStringLiteral("Account deletion requested. Your library stays on this device as a "
                       "local library, no longer linked to the account.");
    static constexpr qint64 requestedToastMs = 7000;

    explicit AccountDeletionCommand(AccountDeletionCommandServices services,
                                    QObject* parent = nullptr);

    void run();

private:
    using Step = std::function<QFuture<void>()>;

    void askIntro();
    void askConfirmation();
    void runSteps(std::vector<Step> steps, std::size_t next);
    void showFailure(const std::exception_ptr& error);

    AccountDeletionCommandServices m_services;
};

} // namespace vellora
