#pragma once

#include "presentation/screens/legal_documents/legal_documents_screen.h"

#include <QFuture>

class QWidget;

namespace vellora {

class AuthSessionManager;
class Clock;
class LicenseNoticeRegistry;
class LocalLegalAcceptanceController;

// What the legal screen reads besides the catalogue: the notices and the clock its rings turn on.
struct LegalDocumentsServices
{
    const LicenseNoticeRegistry& notices;
    Clock& clock;
};
// The program's: the notices embedded in the build and the system clock.
const LegalDocumentsServices& programLegalDocumentsServices();

// Shows the documents to read on the page stack of `context`'s window; finishes when they are
// closed (at once when the window has no page stack).
QFuture<void>
showLegalDocumentsScreen(QWidget& context, LegalDocumentTab initialTab = LegalDocumentTab::terms,
                         const LegalDocumentsServices& services = programLegalDocumentsServices());

// Shows the documents to accept, on the terms; true only when the user pressed "Accept and
// Continue", false when the screen was closed any other way.
QFuture<bool>
showLegalAcceptanceScreen(QWidget& context,
                          const LegalDocumentsServices& services = programLegalDocumentsServices());

// True when this device holds an acceptance of the current documents for the signed-in account
// (or for none yet), else asks with the acceptance screen and records an acceptance under
// `source` ("registration", "legalGate", "workspaceLegalGate"). False when the user declined or
// `context` was no longer shown; cancelled when `context` went away while asking.
QFuture<bool> ensureCurrentLocalLegalAcceptance(
    QWidget& context, const AuthSessionManager& session,
    LocalLegalAcceptanceController& acceptances, const QString& source,
    const LegalDocumentsServices& services = programLegalDocumentsServices());

// The service has the acceptance of the current documents: the stored record says so.
void markCurrentLocalLegalAcceptanceSent(const AuthSessionManager& session,
                                         LocalLegalAcceptanceController& acceptances);

} // namespace vellora
