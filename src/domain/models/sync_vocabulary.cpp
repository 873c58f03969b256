/*
 * Maps each sync enumeration to and from the value names that the database stores and the sync
 * protocol sends. Each enumeration has one constant table listing its names in declared order, so
 * a value's underlying integer is its index in the table. The macro below defines each
 * enumeration's four conversion functions on top of its table. Parsing scans the table for an
 * exact match, and the storage variant turns a miss into an exception. requiresBaseRowVersion
 * sorts outbox operations by whether they carry a base row version.
 */
#include "domain/models/sync_vocabulary.h"

#include <QStringView>

#include <stdexcept>
#include <string>

namespace vellora {
namespace {

// The names of one enumeration, indexed by value.
template<typename Enum, size_t Count>
struct SyncEnumNames
{
    // Used only in the text form and in the exception message; it is never stored.
    QStringView enumName;
    // Entry i names the value whose underlying integer is i, so the list must follow the
    // enumeration's declaration order.
    std::array<QStringView, Count> valueNames;

    // std::array::at throws std::out_of_range for a value cast from an integer beyond the table,
    // instead of reading past it.
    QStringView nameOf(Enum value) const { return valueNames.at(static_cast<size_t>(value)); }

    std::optional<Enum> parse(const QString& name) const
    {
        // A linear scan with an exact, case-sensitive comparison. Example: in the status table
        // "retryScheduled" matches at index 3 and yields PendingMutationStatus::retryScheduled,
        // while "RetryScheduled" or " queued" yields std::nullopt.
        for (size_t i = 0; i < Count; ++i) {
            if (valueNames[i] == name)
                return static_cast<Enum>(i);
        }
        return std::nullopt;
    }

    Enum fromStorage(const QString& name) const
    {
        if (const auto value = parse(name))
            return *value;
        // Example: reading "queue" as a PendingMutationStatus throws with the message "queue" is
        // no value of PendingMutationStatus.
        throw std::invalid_argument("\"" + name.toStdString() + "\" is no value of " +
                                    enumName.toString().toStdString());
    }

    // Joins the enumeration name and the value name with a dot, e.g. SyncBootstrapState::ready
    // gives "SyncBootstrapState.ready".
    QString textForm(Enum value) const { return enumName + u'.' + nameOf(value); }
};

constexpr SyncEnumNames<SyncEntityType, 8> syncEntityTypeNames{
    u"SyncEntityType",
    {u"project", u"conversation", u"dialog", u"dialogVersion", u"tag", u"dialogTagLink", u"snippet",
     u"attachment"}};
constexpr SyncEnumNames<PendingMutationOperation, 8> pendingMutationOperationNames{
    u"PendingMutationOperation",
    {u"create", u"update", u"deleteEntity", u"upsert", u"addLink", u"removeLink",
     u"createDialogVersion", u"setDirectConversationStatus"}};
constexpr SyncEnumNames<PendingMutationStatus, 5> pendingMutationStatusNames{
    u"PendingMutationStatus", {u"queued", u"blocked", u"processing", u"retryScheduled", u"failed"}};
constexpr SyncEnumNames<SyncBootstrapState, 5> syncBootstrapStateNames{
    u"SyncBootstrapState",
    {u"notStarted", u"initialSyncPending", u"initialSyncInProgress", u"ready", u"failed"}};
constexpr SyncEnumNames<AttachmentAvailabilityState, 3> attachmentAvailabilityStateNames{
    u"AttachmentAvailabilityState", {u"available", u"missing", u"evicted"}};
constexpr SyncEnumNames<AttachmentTransferDirection, 2> attachmentTransferDirectionNames{
    u"AttachmentTransferDirection", {u"upload", u"download"}};
constexpr SyncEnumNames<AttachmentTransferJobStatus, 5> attachmentTransferJobStatusNames{
    u"AttachmentTransferJobStatus",
    {u"queued", u"inProgress", u"retryScheduled", u"failed", u"completed"}};
constexpr SyncEnumNames<ConflictKind, 5> conflictKindNames{
    u"ConflictKind",
    {u"staleWrite", u"deleteConflict", u"uniquenessConflict", u"remoteDeleted", u"unknown"}};
constexpr SyncEnumNames<ConflictForkJobStatus, 2> conflictForkJobStatusNames{
    u"ConflictForkJobStatus", {u"pending", u"completed"}};

} // namespace

// Defines one enumeration's four functions, each forwarding to its table. The static_assert stops
// compilation when the all-values array and the table differ in size. It checks only the counts,
// not the order of the names.
#define VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(Enum, names, allValues)                                 \
    static_assert(allValues.size() == names.valueNames.size());                                    \
    QString toStorageName(Enum value)                                                              \
    {                                                                                              \
        return names.nameOf(value).toString();                                                     \
    }                                                                                              \
    QString toTextForm(Enum value)                                                                 \
    {                                                                                              \
        return names.textForm(value);                                                              \
    }                                                                                              \
    std::optional<Enum> parse##Enum(const QString& name)                                           \
    {                                                                                              \
        return names.parse(name);                                                                  \
    }                                                                                              \
    Enum Enum##FromStorage(const QString& name)                                                    \
    {                                                                                              \
        return names.fromStorage(name);                                                            \
    }

// Token pasting produces names such as parseSyncEntityType and SyncEntityTypeFromStorage;
// toStorageName and toTextForm are overloads told apart by the argument type.
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(SyncEntityType, syncEntityTypeNames, allSyncEntityTypes)
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(PendingMutationOperation, pendingMutationOperationNames,
                                   allPendingMutationOperations)
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(PendingMutationStatus, pendingMutationStatusNames,
                                   allPendingMutationStatuses)
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(SyncBootstrapState, syncBootstrapStateNames,
                                   allSyncBootstrapStates)
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(AttachmentAvailabilityState, attachmentAvailabilityStateNames,
                                   allAttachmentAvailabilityStates)
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(AttachmentTransferDirection, attachmentTransferDirectionNames,
                                   allAttachmentTransferDirections)
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(AttachmentTransferJobStatus, attachmentTransferJobStatusNames,
                                   allAttachmentTransferJobStatuses)
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(ConflictKind, conflictKindNames, allConflictKinds)
VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS(ConflictForkJobStatus, conflictForkJobStatusNames,
                                   allConflictForkJobStatuses)

#undef VELLORA_DEFINE_SYNC_ENUM_FUNCTIONS

bool requiresBaseRowVersion(PendingMutationOperation operation)
{
    // Lists every enumerator and has no default case, so compilers that check switch coverage can
    // warn when a new operation is left unclassified.
    switch (operation) {
    case PendingMutationOperation::update:
    case PendingMutationOperation::deleteEntity:
    case PendingMutationOperation::setDirectConversationStatus:
        return true;
    case PendingMutationOperation::create:
    case PendingMutationOperation::upsert:
    case PendingMutationOperation::addLink:
    case PendingMutationOperation::removeLink:
    case PendingMutationOperation::createDialogVersion:
        return false;
    }
    // Reached only for a value outside the declared enumerators, such as one cast from an unknown
    // integer; such a value counts as needing no base version.
    return false;
}

} // namespace vellora
