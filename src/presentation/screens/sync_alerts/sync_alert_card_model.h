#pragma once

#include "domain/models/rows/conflict_staging_entry.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vellora {

// A titled block of pretty-printed JSON.
struct SyncAlertSnapshotSection
{
    QString title;
    QString json;

    bool operator==(const SyncAlertSnapshotSection&) const = default;
};

// What one alert card shows, worked out from the staged entry.
struct SyncAlertCardModel
{
    QString title;
    QString kindLine;
    // Label and value, in order; "Account" and "Remote row version" only when known.
    std::vector<std::pair<QString, QString>> metaLines;
    // Instead of the remote section, when the push result carried no snapshot.
    std::optional<QString> remoteNotIncludedLine;
    std::vector<SyncAlertSnapshotSection> sections;
    QString explanation;
    // A repair of an automatic copy cannot be acknowledged.
    bool offersAcknowledge = true;

    static SyncAlertCardModel of(const ConflictStagingEntry& entry);
};

struct FailedSyncChange;

// What the card of a local change that failed for good shows, worked out from the change.
struct FailedSyncChangeCardModel
{
    QString title;
    QString kindLine;
    // Label and value, in order: the item's name when it is known, then the entity, the change,
    // when it failed and why (when the entry says).
    std::vector<std::pair<QString, QString>> metaLines;
    QString explanation;

    static FailedSyncChangeCardModel of(const FailedSyncChange& change);
};

QString syncEntityLabel(SyncEntityType type);
QString conflictKindLabel(ConflictKind kind);
// The JSON object of a snapshot text with two spaces per level, keys in their stored order; none
// for a missing or blank text or any value that is not an object.
std::optional<QString> prettySnapshotObject(const std::optional<QString>& json);

} // namespace vellora
