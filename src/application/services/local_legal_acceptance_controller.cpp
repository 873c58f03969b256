/*
 * Keeps one legal acceptance record in the preference store and decides whether it still counts
 * for a given payload and account. `currentRecord` is the shared check: `hasCurrentAcceptance`
 * wraps it and `markSent` rewrites only the record it returns, while `recordAccepted` overwrites
 * whatever was stored.
 */
#include "local_legal_acceptance_controller.h"

#include "application/services/legal_document_catalog.h"
#include "core/utils/clock.h"

namespace vellora {

LocalLegalAcceptanceController::LocalLegalAcceptanceController(PreferenceStore& preferences,
                                                               const Clock& clock)
    : m_store(preferences)
    , m_clock(clock)
{}

bool LocalLegalAcceptanceController::hasCurrentAcceptance(
    const LegalAcceptancePayload& payload, const std::optional<QString>& accountId) const
{
    return currentRecord(payload, accountId).has_value();
}

std::optional<LocalLegalAcceptanceRecord>
LocalLegalAcceptanceController::currentRecord(const LegalAcceptancePayload& payload,
                                              const std::optional<QString>& accountId) const
{
    std::optional<LocalLegalAcceptanceRecord> record = m_store.read();
    if (!record || !record->matches(payload))
        return std::nullopt;
    // A record naming no account counts for any caller, nullopt included. One naming an account
    // counts only for that account: record "a" fails for "b" or for nullopt.
    if (record->accountId && record->accountId != accountId)
        return std::nullopt;
    return record;
}

void LocalLegalAcceptanceController::recordAccepted(const LegalAcceptancePayload& payload,
                                                    const QString& source,
                                                    const std::optional<QString>& accountId)
{
    m_store.write({
        .acceptance = payload,
        .acceptanceText = LegalDocumentCatalog::acceptanceSentence,
        .acceptedAt = now(),
        .syncStatus = LocalLegalAcceptanceSyncStatus::pending,
        .sentAt = std::nullopt,
        .source = source,
        .accountId = accountId,
    });
}

void LocalLegalAcceptanceController::markSent(const LegalAcceptancePayload& payload,
                                              const std::optional<QString>& accountId)
{
    std::optional<LocalLegalAcceptanceRecord> record = currentRecord(payload, accountId);
    if (!record)
        return;
    record->syncStatus = LocalLegalAcceptanceSyncStatus::sent;
    record->sentAt = now();
    // Binds a record accepted before sign-in to the sending account. A record that already names
    // an account keeps the same value, since `currentRecord` matched it.
    record->accountId = accountId;
    m_store.write(*record);
}

void LocalLegalAcceptanceController::clear()
{
    m_store.clear();
}

UtcTime LocalLegalAcceptanceController::now() const
{
    // The clock's millisecond count becomes the timestamp used for both `acceptedAt` and `sentAt`.
    return UtcTime(std::chrono::milliseconds(m_clock.nowMs()));
}

} // namespace vellora
