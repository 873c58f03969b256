/*
 * Tests the legal-acceptance pieces from the bottom up: the catalog's document texts and hashes,
 * the store's JSON decoding and encoding of one acceptance record, and the controller that
 * records, binds and checks acceptances. The store cases all start from one sample record and
 * change it by a single text edit, so each differs from a readable record in exactly one way. The
 * controller tests share one in-memory preference store and a manual clock, so every call to
 * recordAccepted, markSent, currentRecord, hasCurrentAcceptance or clear sees what the calls
 * before it wrote.
 */
#include "application/services/local_legal_acceptance_controller.h"

#include "application/services/legal_document_catalog.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "support/manual_clock.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Store = SharedPreferencesLocalLegalAcceptanceStore;

// A record the store reads as valid. Every damaged case below is made from it by one text
// replacement, and encode is expected to reproduce it byte for byte, so its key order and spacing
// matter.
const QString recordJson =
    uR"({"acceptance":{"termsVersion":"t1","privacyVersion":"p1","termsDocumentHash":"th",)"
    uR"("privacyDocumentHash":"ph","acceptanceTextHash":"ah","locale":"en-US"},)"
    uR"("acceptanceText":"I agree.","acceptedAt":"2026-06-23T08:00:00.000Z",)"
    uR"("syncStatus":"pending","sentAt":null,"source":"registration","accountId":null})"_s;

// Returns the sample with every occurrence of `from` replaced by `to`; an empty `to` deletes the
// text, which is how a field is dropped.
QString withChange(const QString& from, const QString& to)
{
    // QString::replace edits in place, so the sample is copied first and stays intact for later
    // cases.
    QString changed = recordJson;
    return changed.replace(from, to);
}

TEST(LegalDocumentCatalogTest, IdentifiesTheShownTextsByTheirHashes)
{
    // The acceptance sentence is pinned to a fixed digest, so any change to its wording fails
    // here.
    EXPECT_EQ(LegalDocumentCatalog::sha256Hex(LegalDocumentCatalog::acceptanceSentence),
              u"9731980a4ea3086f0ee919a975aaf9a35ccdcefbf9980c7c7eb0e9ed69cc017a"_s);
    const struct
    {
        const QString& text;
        QString title;
        int sections;
    } documents[] = {
        {LegalDocumentCatalog::termsText(), u"Terms of Use and End User License Agreement"_s, 24},
        {LegalDocumentCatalog::privacyText(), u"Privacy Policy"_s, 18},
    };
    // Each document must open with its title, a blank line and the last-updated line, and must end
    // with a newline.
    for (const auto& document : documents) {
        EXPECT_TRUE(document.text.startsWith(document.title + u"\n\nLast updated: 2026-06-22\n"_s))
            << document.title.toStdString();
        // The multiline pattern matches lines that start with a number, a period, a space and a
        // non-space, so it counts numbered section headings: 24 in the terms and 18 in the privacy
        // policy.
        EXPECT_EQ(document.text.count(QRegularExpression(u"(?m)^\\d+\\. \\S"_s)), document.sections)
            << document.title.toStdString();
        EXPECT_TRUE(document.text.endsWith(u'\n'));
    }
    // The payload carries the hash of the catalog's own terms text as 64 hex characters, which is
    // the length of a SHA-256 digest, along with a fixed platform and no app version.
    const LegalAcceptancePayload payload = LegalDocumentCatalog::acceptancePayload(u"en-US"_s);
    EXPECT_EQ(payload.termsDocumentHash,
              LegalDocumentCatalog::sha256Hex(LegalDocumentCatalog::termsText()));
    EXPECT_EQ(payload.termsDocumentHash.size(), 64);
    EXPECT_EQ(payload.platform, u"WINDOWS"_s);
    EXPECT_FALSE(payload.appVersion);
}

// Only the unaltered sample may decode. Every damaged form, from a bad date to text that is not
// JSON at all, must come back as no record instead of throwing.
TEST(LocalLegalAcceptanceStoreTest, ADamagedRecordReadsAsNone)
{
    const struct
    {
        const char* name;
        QString text;
        bool readable;
    } cases[] = {
        {"as written", recordJson, true},
        {"acceptedAt not a date", withChange(u"2026-06-23T08:00:00.000Z"_s, u"soon"_s), false},
        {"no acceptance text hash", withChange(u"\"acceptanceTextHash\":\"ah\","_s, {}), false},
        {"blank terms version", withChange(u"\"t1\""_s, u"\"  \""_s), false},
        {"acceptance not an object",
         withChange(u"{\"termsVersion\""_s, u"[{\"termsVersion\""_s)
             .replace(u"\"en-US\"}"_s, u"\"en-US\"}]"_s),
         false},
        {"not JSON", u"{"_s, false},
        {"blank", u"  "_s, false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Store::decode(row.text).has_value(), row.readable) << row.name;
}

// An unknown sync status, even the upper-case form of a known one, decodes as pending. A record
// with no accountId key still decodes, and encoding it writes accountId as null in its usual
// place, so the output matches the full sample.
TEST(LocalLegalAcceptanceStoreTest, ReadsLooseFieldsAsTheRulesSay)
{
    const std::optional<LocalLegalAcceptanceRecord> shouting =
        Store::decode(withChange(u"\"pending\""_s, u"\"SENT\""_s));
    ASSERT_TRUE(shouting);
    EXPECT_EQ(shouting->syncStatus, LocalLegalAcceptanceSyncStatus::pending);
    EXPECT_FALSE(shouting->accountId);

    const std::optional<LocalLegalAcceptanceRecord> older =
        Store::decode(withChange(u",\"accountId\":null"_s, {}));
    ASSERT_TRUE(older) << "records from before accounts were named still read";
    EXPECT_EQ(older->source, u"registration"_s);
    EXPECT_EQ(Store::encode(*older), recordJson) << "written back in the same key order";
}

// Members are initialised in declaration order, so the preferences and clock exist before the
// controller that takes references to them. `current` is the catalog's payload for the present
// documents.
class LocalLegalAcceptanceControllerTest : public ::testing::Test
{
protected:
    InMemoryPreferenceStore preferences;
    test::ManualClock clock;
    LocalLegalAcceptanceController controller{preferences, clock};
    const LegalAcceptancePayload current = LegalDocumentCatalog::acceptancePayload(u"en-US"_s);
};

// An acceptance recorded under en-US still counts for pt-BR, so locale plays no part in matching.
// markSent with a payload naming other terms leaves the stored record pending and does not make
// those terms accepted.
TEST_F(LocalLegalAcceptanceControllerTest, AnAcceptanceCountsForTheDocumentsAndLocaleDoesNotMatter)
{
    EXPECT_FALSE(controller.hasCurrentAcceptance(current, std::nullopt));
    controller.recordAccepted(current, u"registration"_s, std::nullopt);
    EXPECT_TRUE(controller.hasCurrentAcceptance(LegalDocumentCatalog::acceptancePayload(u"pt-BR"_s),
                                                std::nullopt));

    LegalAcceptancePayload newerTerms = current;
    newerTerms.termsVersion = u"terms-2027-01-01"_s;
    controller.markSent(newerTerms, u"A"_s);
    const std::optional<LocalLegalAcceptanceRecord> record =
        controller.currentRecord(current, u"A"_s);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->syncStatus, LocalLegalAcceptanceSyncStatus::pending)
        << "the old record does not match the new documents";
    EXPECT_FALSE(controller.hasCurrentAcceptance(newerTerms, u"A"_s));
}

// Trace: the acceptance is recorded with no account, the clock moves 5000 ms, and markSent for A
// sets the status to sent, accountId to A and sentAt to the clock's time. B then finds no
// acceptance and cannot claim the record through markSent. After a new acceptance is recorded for
// B, only B counts, and clear removes that acceptance as well.
TEST_F(LocalLegalAcceptanceControllerTest, OneAccountsAcceptanceDoesNotCountForAnother)
{
    controller.recordAccepted(current, u"registration"_s, std::nullopt);
    clock.advance(5000);
    controller.markSent(current, u"A"_s);

    const std::optional<LocalLegalAcceptanceRecord> sent =
        controller.currentRecord(current, u"A"_s);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->syncStatus, LocalLegalAcceptanceSyncStatus::sent);
    EXPECT_EQ(sent->accountId, u"A"_s) << "sending binds the record to the account";
    EXPECT_EQ(sent->sentAt, UtcTime(std::chrono::milliseconds(clock.nowMs())));
    EXPECT_FALSE(controller.hasCurrentAcceptance(current, u"B"_s));

    controller.markSent(current, u"B"_s);
    EXPECT_EQ(controller.currentRecord(current, u"A"_s)->accountId, u"A"_s) << "B cannot take it";

    controller.recordAccepted(current, u"legalGate"_s, u"B"_s);
    EXPECT_TRUE(controller.hasCurrentAcceptance(current, u"B"_s));
    EXPECT_FALSE(controller.hasCurrentAcceptance(current, u"A"_s));
    controller.clear();
    EXPECT_FALSE(controller.hasCurrentAcceptance(current, u"B"_s));
}

} // namespace
} // namespace vellora
