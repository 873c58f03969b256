/*
 * Trims and shortens device names for conflict copies, and builds the colon-joined key that
 * identifies one conflict so a repeat meets the same copy.
 */
#include "application/services/sync_conflict_metadata.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vellora {

std::optional<QString> normalizeConflictSourceDeviceName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.size() <= conflictSourceDeviceNameMaxLength)
        return trimmed;
    // Example: for a 300-unit name whose 255th unit, at index 254, is a high surrogate, 254 units
    // are kept, so the pair's low half is not orphaned.
    const bool splitsPair = trimmed.at(conflictSourceDeviceNameMaxLength - 1).isHighSurrogate();
    return trimmed.left(conflictSourceDeviceNameMaxLength - (splitsPair ? 1 : 0));
}

QString buildConflictDedupeKey(const ConflictDedupeKeyParts& parts)
{
    // The parts join in a fixed order. A missing commit id is written as commit-0, the same as an
    // explicit 0. Example: row version 7 with no commit gives …:row-7:commit-0:kind.
    return QStringList{parts.accountId,
                       parts.conversationId,
                       toStorageName(parts.entityType),
                       parts.entityId,
                       parts.sourceDeviceId,
                       u"row-"_s + QString::number(parts.remoteRowVersion),
                       u"commit-"_s + QString::number(parts.remoteCommitId.value_or(0)),
                       parts.conflictKind}
        .join(u':');
}

} // namespace vellora
