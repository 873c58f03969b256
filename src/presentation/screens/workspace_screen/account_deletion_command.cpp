/*
 * Runs an account deletion request as a chain of asynchronous waits. `run` checks the sign-in and
 * the legal gate, `askIntro` and `askConfirmation` wait on the two dialogs, and `runSteps` starts
 * the request, the release and the optional recheck one at a time, each from the completion of the
 * one before. Every wait goes through `whenFinished` with the command as context. A step that
 * throws stops the chain with one error toast; a cancelled step stops it silently; the success
 * toast follows only after the last step.
 */
#include "presentation/screens/workspace_screen/account_deletion_command.h"

#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/auth_api_errors.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"
#include "presentation/screens/workspace_screen/workspace_sync_command.h"

#include <utility>

namespace vellora {

namespace {

// The account service's own message is meant for the user; its debug form is not.
QString deletionFailureText(const std::exception_ptr& error)
{
    // Rethrowing lets the catch clauses below pick the message by the exception's type.
    try {
        std::rethrow_exception(error);
    } catch (const AuthApiException& apiError) {
        return apiError.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    // Something thrown that is not a `std::exception` gets this generic text.
    return QStringLiteral("Unknown error.");
}

} // namespace

AccountDeletionCommand::AccountDeletionCommand(AccountDeletionCommandServices services,
                                               QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

void AccountDeletionCommand::run()
{
    if (!m_services.isSignedIn()) {
        m_services.toasts.show(signedOutMessage, PromptCopyToastTone::error);
        return;
    }
    whenFinished(this, m_services.legalGate.ensureAccess(legalDeniedMessage),
                 [this](QFuture<bool> allowed) {
                     // `resultOf` yields an optional; comparing it with true treats a missing
                     // result like a refusal.
                     if (resultOf(std::move(allowed)) == true)
                         askIntro();
                 });
}

void AccountDeletionCommand::askIntro()
{
    whenFinished(this, m_services.askIntro(), [this](QFuture<AccountDeletionIntroChoice> chosen) {
        // A future without a result is handled as a cancel.
        switch (resultOf(std::move(chosen)).value_or(AccountDeletionIntroChoice::cancel)) {
        case AccountDeletionIntroChoice::continueRequest:
            askConfirmation();
            break;
        case AccountDeletionIntroChoice::backupFirst:
            // The request itself takes a new run from the drawer.
            m_services.backupData();
            break;
        case AccountDeletionIntroChoice::cancel:
            break;
        }
    });
}

void AccountDeletionCommand::askConfirmation()
{
    whenFinished(this, m_services.confirm(), [this](QFuture<bool> confirmed) {
        if (resultOf(std::move(confirmed)) != true)
            return;
        // The request runs before the release, so a refused request never signs the device out.
        std::vector<Step> steps{m_services.requestDeletion, m_services.releaseLibrary};
        // An empty `recheckAccess` is left out rather than called.
        if (m_services.recheckAccess)
            steps.push_back(m_services.recheckAccess);
        runSteps(std::move(steps), 0);
    });
}

void AccountDeletionCommand::runSteps(std::vector<Step> steps, std::size_t next)
{
    // Past the last step; with two steps this is reached at `next == 2`.
    if (next == steps.size()) {
        m_services.toasts.show(requestedMessage, PromptCopyToastTone::success, requestedToastMs);
        return;
    }
    const QFuture<void> step = startedFuture<void>(steps[next]);
    // The step list moves into each continuation and on to the next call, so it lives as long as
    // the chain.
    whenFinished(this, step, [this, steps = std::move(steps), next](QFuture<void> done) mutable {
        try {
            // Waiting on a finished future rethrows the exception it holds, which is how a failed
            // step is caught here.
            done.waitForFinished();
        } catch (...) {
            showFailure(std::current_exception());
            return;
        }
        // A cancelled step ends the chain without any toast.
        if (done.isCanceled())
            return;
        runSteps(std::move(steps), next + 1);
    });
}

void AccountDeletionCommand::showFailure(const std::exception_ptr& error)
{
    // An `AuthApiException` with message "M" gives "Unable to request account deletion: M".
    const QString message = failurePrefix + deletionFailureText(error);
    AppLogger::instance().warning(message, LogCategory::auth);
    m_services.toasts.show(message, PromptCopyToastTone::error);
}

} // namespace vellora
