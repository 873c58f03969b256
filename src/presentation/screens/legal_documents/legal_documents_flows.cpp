/*
 * Shows the legal documents screen on a page navigator and turns its closing into futures: a
 * viewing flow, an acceptance flow that yields true only when the user accepted, and a check that
 * asks only when the session's current legal payload is not yet accepted for the account,
 * recording the acceptance afterwards. pushLegalScreen builds the screen, connects its close and
 * accept signals to popping it, and returns the navigator's future of the popped value.
 */
#include "presentation/screens/legal_documents/legal_documents_flows.h"

#include "application/services/auth_session_manager.h"
#include "application/services/local_legal_acceptance_controller.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "presentation/screens/legal_documents/resource_license_notice_registry.h"
#include "presentation/widgets/app_page_navigator.h"

#include <QPointer>

namespace vellora {

namespace {

// Pushes the screen and gives the value it was popped with.
QFuture<QVariant> pushLegalScreen(QWidget& context, LegalDocumentsScreenOptions options,
                                  const LegalDocumentsServices& services)
{
    AppPageNavigator* pages = AppPageNavigator::of(&context);
    // With no navigator the flow ends at once with an empty value, which the acceptance flow reads
    // as not accepted.
    if (!pages)
        return QtFuture::makeReadyFuture(QVariant());
    auto* screen =
        new LegalDocumentsScreen(options, services.notices, services.clock, pages->theme());
    // The navigator may be gone when a signal arrives; the guarded pointer then turns null and the
    // lambdas skip the pop.
    const QPointer<AppPageNavigator> navigator(pages);
    QObject::connect(screen, &LegalDocumentsScreen::closeRequested, screen, [navigator, screen] {
        if (navigator)
            navigator->maybePop(screen);
    });
    // Accepting pops with true, the value the acceptance flow checks for.
    QObject::connect(screen, &LegalDocumentsScreen::accepted, screen, [navigator, screen] {
        if (navigator)
            navigator->maybePop(screen, true);
    });
    return pages->push(screen);
}

} // namespace

const LegalDocumentsServices& programLegalDocumentsServices()
{
    // Function-local statics are made on the first call and shared by every later one.
    static const ResourceLicenseNoticeRegistry notices;
    static SystemClock clock;
    static const LegalDocumentsServices services{notices, clock};
    return services;
}

QFuture<void> showLegalDocumentsScreen(QWidget& context, LegalDocumentTab initialTab,
                                       const LegalDocumentsServices& services)
{
    // The popped value is dropped; the future only tells that the screen closed.
    return continueOn(
        &context,
        pushLegalScreen(context, {.acceptanceMode = false, .initialTab = initialTab}, services),
        [](QFuture<QVariant>) {});
}

QFuture<bool> showLegalAcceptanceScreen(QWidget& context, const LegalDocumentsServices& services)
{
    return continueOn(
        &context,
        pushLegalScreen(context, {.acceptanceMode = true, .initialTab = LegalDocumentTab::terms},
                        services),
        [](QFuture<QVariant> closed) {
            const std::optional<QVariant> result = resultOf(closed);
            // Only a Bool holding true counts as accepted; an empty value or any other type reads
            // as false.
            return result && result->typeId() == QMetaType::Bool && result->toBool();
        });
}

QFuture<bool> ensureCurrentLocalLegalAcceptance(QWidget& context, const AuthSessionManager& session,
                                                LocalLegalAcceptanceController& acceptances,
                                                const QString& source,
                                                const LegalDocumentsServices& services)
{
    const LegalAcceptancePayload payload = session.currentLegalAcceptancePayload();
    if (acceptances.hasCurrentAcceptance(payload, session.accountId()))
        return QtFuture::makeReadyFuture(true);
    // A hidden context gets false without showing a screen.
    if (!context.isVisible())
        return QtFuture::makeReadyFuture(false);
    return continueOn(&context, showLegalAcceptanceScreen(context, services),
                      [&session, &acceptances, payload, source](QFuture<bool> answered) {
                          if (!resultOf(answered).value_or(false))
                              return false;
                          // The acceptance is recorded only after the user accepted.
                          acceptances.recordAccepted(payload, source, session.accountId());
                          return true;
                      });
}

void markCurrentLocalLegalAcceptanceSent(const AuthSessionManager& session,
                                         LocalLegalAcceptanceController& acceptances)
{
    // The payload is read from the session again at this call, not taken from the earlier
    // acceptance.
    acceptances.markSent(session.currentLegalAcceptancePayload(), session.accountId());
}

} // namespace vellora
