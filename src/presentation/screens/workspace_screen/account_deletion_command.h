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
    // Forgets the held and the saved session.
    std::function<QFuture<void>()> clearLocalSession;
    // Has the library access evaluated again; empty where nothing decides it.
    std::function<QFuture<void>()> recheckAccess;
    CommandToasts& toasts;
};

// The drawer's "Request account deletion": the signed-in check, the legal gate, the two
// dialogs, then the request, the sign-out and the access recheck, each only after the one before
// it succeeded, so a refused request leaves the session as it was. The local library stays.
// Destroying the command (the screen went) ends it silently.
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
    static inline const QString requestedMessage = QStringLiteral(
        "Account deletion requested. Sync access is disabled while the request is pending.");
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
