/*
 * Checks the sync vocabulary enumerations. Each value maps to a storage name, and its text form is
 * the enumeration name, a dot and that name. The parse function returns an empty optional for
 * unknown text, while the FromStorage function throws std::invalid_argument. Matching is exact,
 * and a name shared by two enumerations is read by each one's own reader. It also checks which
 * operations need a base row version, and that entity references compare and hash by type and id
 * in both Qt and standard containers.
 */
#include "domain/models/sync_vocabulary.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Writes every value, reads it back and checks the declared names in order.
template<typename Enum, size_t Count, typename Parse, typename FromStorage>
void expectNames(const std::array<Enum, Count>& values, const QString& enumName,
                 const QStringList& names, Parse parse, FromStorage fromStorage)
{
    // An ASSERT failure returns from this helper at once, so names[i] below is never read past the
    // list's end.
    ASSERT_EQ(static_cast<qsizetype>(Count), names.size()) << enumName.toStdString();
    for (size_t i = 0; i < Count; ++i) {
        const Enum value = values[i];
        // The position in the all-values array must equal the enumerator's number, so each array
        // lists every value in declared order from zero.
        EXPECT_EQ(static_cast<size_t>(value), i);
        EXPECT_EQ(toStorageName(value), names[qsizetype(i)]);
        EXPECT_EQ(toTextForm(value), enumName + u'.' + names[qsizetype(i)]);
        // Both readers must turn the storage name back into the same value.
        EXPECT_EQ(parse(toStorageName(value)), value);
        EXPECT_EQ(fromStorage(toStorageName(value)), value);
    }
}

TEST(SyncVocabularyTest, EveryValueRoundTripsUnderItsDeclaredName)
{
    expectNames(allSyncEntityTypes, u"SyncEntityType"_s,
                {u"project"_s, u"conversation"_s, u"dialog"_s, u"dialogVersion"_s, u"tag"_s,
                 u"dialogTagLink"_s, u"snippet"_s, u"attachment"_s},
                parseSyncEntityType, SyncEntityTypeFromStorage);
    expectNames(allPendingMutationOperations, u"PendingMutationOperation"_s,
                {u"create"_s, u"update"_s, u"deleteEntity"_s, u"upsert"_s, u"addLink"_s,
                 u"removeLink"_s, u"createDialogVersion"_s, u"setDirectConversationStatus"_s},
                parsePendingMutationOperation, PendingMutationOperationFromStorage);
    expectNames(allPendingMutationStatuses, u"PendingMutationStatus"_s,
                {u"queued"_s, u"blocked"_s, u"processing"_s, u"retryScheduled"_s, u"failed"_s},
                parsePendingMutationStatus, PendingMutationStatusFromStorage);
    expectNames(allSyncBootstrapStates, u"SyncBootstrapState"_s,
                {u"notStarted"_s, u"initialSyncPending"_s, u"initialSyncInProgress"_s, u"ready"_s,
                 u"failed"_s},
                parseSyncBootstrapState, SyncBootstrapStateFromStorage);
    expectNames(allAttachmentAvailabilityStates, u"AttachmentAvailabilityState"_s,
                {u"available"_s, u"missing"_s, u"evicted"_s}, parseAttachmentAvailabilityState,
                AttachmentAvailabilityStateFromStorage);
    expectNames(allAttachmentTransferDirections, u"AttachmentTransferDirection"_s,
                {u"upload"_s, u"download"_s}, parseAttachmentTransferDirection,
                AttachmentTransferDirectionFromStorage);
    expectNames(allAttachmentTransferJobStatuses, u"AttachmentTransferJobStatus"_s,
                {u"queued"_s, u"inProgress"_s, u"retryScheduled"_s, u"failed"_s, u"completed"_s},
                parseAttachmentTransferJobStatus, AttachmentTransferJobStatusFromStorage);
    expectNames(allConflictKinds, u"ConflictKind"_s,
                {u"staleWrite"_s, u"deleteConflict"_s, u"uniquenessConflict"_s, u"remoteDeleted"_s,
                 u"unknown"_s},
                parseConflictKind, ConflictKindFromStorage);
    expectNames(allConflictForkJobStatuses, u"ConflictForkJobStatus"_s,
                {u"pending"_s, u"completed"_s}, parseConflictForkJobStatus,
                ConflictForkJobStatusFromStorage);
}

TEST(SyncVocabularyTest, ReadingIsExact)
{
    // Case changes, surrounding spaces, an empty string and names from other enumerations
    // ("project", "inProgress") must all be rejected.
    for (const QString& text : {u"Queued"_s, u"queued "_s, u" queued"_s, QString(), u"QUEUED"_s,
                                u"project"_s, u"inProgress"_s}) {
        EXPECT_EQ(parsePendingMutationStatus(text), std::nullopt) << text.toStdString();
        EXPECT_THROW(PendingMutationStatusFromStorage(text), std::invalid_argument);
    }
    EXPECT_EQ(PendingMutationStatusFromStorage(u"queued"_s), PendingMutationStatus::queued);
}

TEST(SyncVocabularyTest, FailedReadNamesTheStoredText)
{
    try {
        SyncEntityTypeFromStorage(u"Dialog"_s);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        // The error text must quote the stored text, here "Dialog", in double quotes.
        EXPECT_NE(std::string(error.what()).find("\"Dialog\""), std::string::npos) << error.what();
    }
}

TEST(SyncVocabularyTest, SharedNamesReadIntoTheColumnsOwnEnumeration)
{
    EXPECT_EQ(PendingMutationStatusFromStorage(u"retryScheduled"_s),
              PendingMutationStatus::retryScheduled);
    EXPECT_EQ(AttachmentTransferJobStatusFromStorage(u"retryScheduled"_s),
              AttachmentTransferJobStatus::retryScheduled);
    EXPECT_EQ(AttachmentTransferJobStatusFromStorage(u"failed"_s),
              AttachmentTransferJobStatus::failed);
    EXPECT_EQ(SyncBootstrapStateFromStorage(u"failed"_s), SyncBootstrapState::failed);
    EXPECT_EQ(ConflictForkJobStatusFromStorage(u"completed"_s), ConflictForkJobStatus::completed);
    // "blocked" belongs only to PendingMutationStatus, so the attachment job status reader must
    // throw on it.
    EXPECT_THROW(AttachmentTransferJobStatusFromStorage(u"blocked"_s), std::invalid_argument);
}

TEST(SyncVocabularyTest, RequiresBaseRowVersion)
{
    // Exactly these three of the eight operations need a base row version; the loop checks every
    // operation both ways.
    const QSet<PendingMutationOperation> requiring{
        PendingMutationOperation::update, PendingMutationOperation::deleteEntity,
        PendingMutationOperation::setDirectConversationStatus};
    for (const auto operation : allPendingMutationOperations)
        EXPECT_EQ(requiresBaseRowVersion(operation), requiring.contains(operation))
            << toStorageName(operation).toStdString();
}

TEST(SyncVocabularyTest, ReferencesCompareByValue)
{
    const SyncEntityReference d1{SyncEntityType::dialog, u"d1"_s};
    const SyncEntityReference sameD1{SyncEntityType::dialog, u"d1"_s};
    EXPECT_EQ(d1, sameD1);
    EXPECT_EQ(qHash(d1), qHash(sameD1));
    EXPECT_EQ(std::hash<SyncEntityReference>{}(d1), std::hash<SyncEntityReference>{}(sameD1));
    // Both the type and the case-sensitive id take part in equality.
    EXPECT_NE(d1, (SyncEntityReference{SyncEntityType::conversation, u"d1"_s}));
    EXPECT_NE(d1, (SyncEntityReference{SyncEntityType::dialog, u"D1"_s}));
    EXPECT_EQ((SyncEntityReference{SyncEntityType::tag, QString()}),
              (SyncEntityReference{SyncEntityType::tag, QString()}));

    const SyncEntityReference c1{SyncEntityType::conversation, u"c1"_s};
    // The two equal references collapse, so both set types hold two entries.
    EXPECT_EQ((QSet<SyncEntityReference>{d1, sameD1, c1}).size(), 2);
    EXPECT_EQ((std::unordered_set<SyncEntityReference>{d1, sameD1, c1}).size(), 2u);
}

} // namespace
} // namespace vellora
