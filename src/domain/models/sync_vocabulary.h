#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

// The enumerations that the sync bookkeeping tables store by value name. The names are a
// contract: SQL elsewhere compares the columns with literal names and the sync protocol sends
// them, so renaming a value changes both the database format and the protocol.
//
// For each enumeration E:
//   toStorageName(E)            the value's name, exactly as stored;
//   parseE(text)                the value of that exact name (case-sensitive, no trimming);
//   EFromStorage(text)          the same, throwing std::invalid_argument naming the text;
//   toTextForm(E)               "E.value", for diagnostics only, never stored or sent.
namespace vellora {

enum class SyncEntityType
{
    project,
    conversation,
    dialog,
    dialogVersion,
    tag,
    dialogTagLink,
    snippet,
    attachment,
};

enum class PendingMutationOperation
{
    create,
    update,
    deleteEntity,
    upsert,
    addLink,
    removeLink,
    createDialogVersion,
    setDirectConversationStatus,
};

enum class PendingMutationStatus
{
    queued,
    blocked,
    processing,
    retryScheduled,
    failed,
};

enum class SyncBootstrapState
{
    notStarted,
    initialSyncPending,
    initialSyncInProgress,
    ready,
    failed,
};

enum class AttachmentAvailabilityState
{
    available,
    missing,
    evicted,
};

enum class AttachmentTransferDirection
{
    upload,
    download,
};

enum class AttachmentTransferJobStatus
{
    queued,
    inProgress,
    retryScheduled,
    failed,
    completed,
};

enum class ConflictKind
{
    staleWrite,
    deleteConflict,
    uniquenessConflict,
    remoteDeleted,
    unknown,
};

enum class ConflictForkJobStatus
{
    pending,
    completed,
};

// Every value of each enumeration, in declared order.
inline constexpr std::array allSyncEntityTypes{
    SyncEntityType::project,       SyncEntityType::conversation, SyncEntityType::dialog,
    SyncEntityType::dialogVersion, SyncEntityType::tag,          SyncEntityType::dialogTagLink,
    SyncEntityType::snippet,       SyncEntityType::attachment,
};
inline constexpr std::array allPendingMutationOperations{
    PendingMutationOperation::create,
    PendingMutationOperation::update,
    PendingMutationOperation::deleteEntity,
    PendingMutationOperation::upsert,
    PendingMutationOperation::addLink,
    PendingMutationOperation::removeLink,
    PendingMutationOperation::createDialogVersion,
    PendingMutationOperation::setDirectConversationStatus,
};
inline constexpr std::array allPendingMutationStatuses{
    PendingMutationStatus::queued,     PendingMutationStatus::blocked,
    PendingMutationStatus::processing, PendingMutationStatus::retryScheduled,
    PendingMutationStatus::failed,
};
inline constexpr std::array allSyncBootstrapStates{
    SyncBootstrapState::notStarted,
    SyncBootstrapState::initialSyncPending,
    SyncBootstrapState::initialSyncInProgress,
    SyncBootstrapState::ready,
    SyncBootstrapState::failed,
};
inline constexpr std::array allAttachmentAvailabilityStates{
    AttachmentAvailabilityState::available,
    AttachmentAvailabilityState::missing,
    AttachmentAvailabilityState::evicted,
};
inline constexpr std::array allAttachmentTransferDirections{
    AttachmentTransferDirection::upload,
    AttachmentTransferDirection::download,
};
inline constexpr std::array allAttachmentTransferJobStatuses{
    AttachmentTransferJobStatus::queued,         AttachmentTransferJobStatus::inProgress,
    AttachmentTransferJobStatus::retryScheduled, AttachmentTransferJobStatus::failed,
    AttachmentTransferJobStatus::completed,
};
inline constexpr std::array allConflictKinds{
    ConflictKind::staleWrite,    ConflictKind::deleteConflict, ConflictKind::uniquenessConflict,
    ConflictKind::remoteDeleted, ConflictKind::unknown,
};
inline constexpr std::array allConflictForkJobStatuses{
    ConflictForkJobStatus::pending,
    ConflictForkJobStatus::completed,
};

#define VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(Enum)                                                  \
    QString toStorageName(Enum value);                                                             \
    QString toTextForm(Enum value);                                                                \
    std::optional<Enum> parse##Enum(const QString& name);                                          \
    Enum Enum##FromStorage(const QString& name);

VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(SyncEntityType)
VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(PendingMutationOperation)
VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(PendingMutationStatus)
VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(SyncBootstrapState)
VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(AttachmentAvailabilityState)
VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(AttachmentTransferDirection)
VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(AttachmentTransferJobStatus)
VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(ConflictKind)
VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS(ConflictForkJobStatus)

#undef VELLORA_DECLARE_SYNC_ENUM_FUNCTIONS

// Whether an outbox entry with this operation may only be pushed together with the server row
// version its change is based on: update, deleteEntity and setDirectConversationStatus.
bool requiresBaseRowVersion(PendingMutationOperation operation);

// Names one synced entity; compared by value, usable in sets.
struct SyncEntityReference
{
    SyncEntityType entityType;
    QString entityId;

    bool operator==(const SyncEntityReference& other) const = default;
};

inline size_t qHash(const SyncEntityReference& reference, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(reference.entityType), reference.entityId);
}

} // namespace vellora

template<>
struct std::hash<vellora::SyncEntityReference>
{
    size_t operator()(const vellora::SyncEntityReference& reference) const noexcept
    {
        return vellora::qHash(reference);
    }
};
