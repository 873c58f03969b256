#pragma once

#include "infrastructure/preferences/local_legal_acceptance_store.h"

namespace vellora {

class Clock;

// Whether this device's user accepted the current legal documents, for which account, and
// whether the service has been told. A record counts for the signed-in account when it names
// that account or none yet (accepted before registering); another account must accept anew.
class LocalLegalAcceptanceController
{
public:
    LocalLegalAcceptanceController(PreferenceStore& preferences, const Clock& clock);

    bool hasCurrentAcceptance(const LegalAcceptancePayload& payload,
                              const std::optional<QString>& accountId) const;
    std::optional<LocalLegalAcceptanceRecord>
    currentRecord(const LegalAcceptancePayload& payload,
                  const std::optional<QString>& accountId) const;
    // Replaces any earlier record with a pending one accepted now.
    void recordAccepted(const LegalAcceptancePayload& payload, const QString& source,
                        const std::optional<QString>& accountId);
    // The service took it: the matching record becomes sent now, and is bound to the account.
    void markSent(const LegalAcceptancePayload& payload, const std::optional<QString>& accountId);
    void clear();

private:
    UtcTime now() const;

    SharedPreferencesLocalLegalAcceptanceStore m_store;
    const Clock& m_clock;
};

} // namespace vellora
