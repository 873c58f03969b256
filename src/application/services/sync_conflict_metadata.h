#pragma once

#include "domain/models/sync_vocabulary.h"

#include <QString>

#include <optional>

namespace vellora {

// The longest device name a conflict copy keeps, in UTF-16 code units.
inline constexpr qsizetype conflictSourceDeviceNameMaxLength = 255;

// A device name as conflict copies store and send it: trimmed, none when blank, cut to its first
// 255 UTF-16 code units (254 when the 255th would open a surrogate pair, which is never split).
std::optional<QString> normalizeConflictSourceDeviceName(const QString& name);

// The key of one conflict, so that meeting it again reuses the copy made the first time.
struct ConflictDedupeKeyParts
{
    QString accountId;
    QString conversationId;
    SyncEntityType entityType = SyncEntityType::conversation;
    QString entityId;
    QString sourceDeviceId;
    qint64 remoteRowVersion = 0;
    std::optional<qint64> remoteCommitId{};
    QString conflictKind;
};
QString buildConflictDedupeKey(const ConflictDedupeKeyParts& parts);

} // namespace vellora
