#pragma once

#include "infrastructure/network/auth_session_records.h"

#include <QString>

#include <optional>

namespace vellora {

class PreferenceStore;

enum class LocalLegalAcceptanceSyncStatus
{
    pending, // accepted on this device, not yet confirmed by the service
    sent,
};

// One acceptance of the legal documents on this device.
struct LocalLegalAcceptanceRecord
{
    LegalAcceptancePayload acceptance;
    QString acceptanceText;
    UtcTime acceptedAt;
    LocalLegalAcceptanceSyncStatus syncStatus = LocalLegalAcceptanceSyncStatus::pending;
    std::optional<UtcTime> sentAt{};
    // "registration", "legalGate" or "workspaceLegalGate".
    std::optional<QString> source{};
    // The account it was accepted for; none before any account (registration) and in records
    // written before accounts were named.
    std::optional<QString> accountId{};

    // Same versions and hashes; app version, platform and locale are not compared.
    bool matches(const LegalAcceptancePayload& payload) const;
    bool operator==(const LocalLegalAcceptanceRecord&) const = default;
};

// The record as JSON text under "legal_acceptance.local_record". A record that cannot be read,
// whatever the reason, reads as none, and is left where it is.
class SharedPreferencesLocalLegalAcceptanceStore
{
public:
    static inline const QString preferenceKey = QStringLiteral("legal_acceptance.local_record");

    explicit SharedPreferencesLocalLegalAcceptanceStore(PreferenceStore& preferences);

    std::optional<LocalLegalAcceptanceRecord> read() const;
    // Throw std::runtime_error when the preferences cannot be written.
    void write(const LocalLegalAcceptanceRecord& record);
    void clear();

    static QString encode(const LocalLegalAcceptanceRecord& record);
    static std::optional<LocalLegalAcceptanceRecord> decode(const QString& text);

private:
    PreferenceStore& m_preferences;
};

} // namespace vellora
