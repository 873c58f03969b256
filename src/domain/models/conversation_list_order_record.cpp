/*
 * Derives the conflict-copy label of a task-list row and hashes the row so it can key Qt
 * containers.
 */
#include "domain/models/conversation_list_order_record.h"

#include "core/utils/text_normalizer.h"
#include "domain/models/record_hash.h"

using namespace Qt::StringLiterals;

namespace vellora {

std::optional<QString> ConversationListOrderRecord::conflictCopyLabel() const
{
    // Either conflict id alone marks the record as a copy, the same test
    // conversation_pack::isOriginal negates.
    if (!conflictGroupId && !conflictOriginConversationId)
        return std::nullopt;
    // A device name of only whitespace trims to empty and so gets the plain label.
    const QString device =
        conflictSourceDeviceName ? TextNormalizer::trim(*conflictSourceDeviceName) : QString();
    if (device.isEmpty())
        return u"Conflict copy"_s;
    return QString(u"Conflict copy from "_s + device);
}

size_t qHash(const ConversationListOrderRecord& r, size_t seed)
{
    // Every field goes in, so records equal under the defaulted operator== always hash alike.
    return record_hash::combine(
        seed, r.id, r.projectId, r.status, r.derivedTitle, r.taskNotes, r.previewText, r.createdAt,
        r.updatedAt, r.lastActivityAt, r.completedAt, r.pinned, r.priority, r.openDialogCount,
        r.dialogCount, r.conflictGroupId, r.conflictOriginConversationId, r.conflictSourceDeviceId,
        r.conflictSourceDeviceName, r.conflictCreatedAt, r.conflictReason);
}

} // namespace vellora
