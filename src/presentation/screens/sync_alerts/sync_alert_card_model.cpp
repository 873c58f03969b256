/*
 * Turns a staged sync conflict, or a local change that failed for good, into the plain texts an
 * alert card displays: a title, a kind line, labelled meta lines, optional JSON sections and an
 * explanation. Snapshot texts are parsed as JSON objects and printed again with two-space
 * indentation. ordered_json keeps the keys in the order they were stored. A conflict that
 * SyncConflictService reports as an automatic-copy repair gets its own title, kind line and
 * explanation, and no acknowledge offer. The screen builds its widgets from these models.
 */
#include "presentation/screens/sync_alerts/sync_alert_card_model.h"

#include "application/services/failed_sync_change_service.h"
#include "application/services/sync_conflict_service.h"
#include "core/utils/time_utils.h"

#include <nlohmann/json.hpp>

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// Returns none for a missing, empty or whitespace-only text. Parsing runs with exceptions off, so
// invalid JSON gives a discarded value instead of throwing, and that also returns none. Valid JSON
// that is not an object, such as an array or a number, returns none too.
std::optional<Json> decodedObject(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    Json value = Json::parse(text->toStdString(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// True only when the remote snapshot is a marker object: "unavailable" must be the boolean true,
// and "reason" must be exactly the string compared here. A string "true" or any other reason
// counts as a real snapshot and is shown as a section.
bool remoteWasNotIncluded(const Json& remote)
{
    const auto unavailable = remote.find("unavailable");
    const auto reason = remote.find("reason");
    return unavailable != remote.end() && unavailable->is_boolean() && unavailable->get<bool>() &&
           reason != remote.end() && reason->is_string() &&
           reason->get<std::string>() == "stale_row_version_from_push_result";
}

QString pretty(const Json& object)
{
    return QString::fromStdString(object.dump(2));
}

} // namespace

QString syncEntityLabel(SyncEntityType type)
{
    switch (type) {
    case SyncEntityType::project:
        return QStringLiteral("Project");
    case SyncEntityType::conversation:
        return QStringLiteral("Task");
    case SyncEntityType::dialog:
        return QStringLiteral("Prompt");
    case SyncEntityType::dialogVersion:
        return QStringLiteral("Prompt version");
    case SyncEntityType::tag:
        return QStringLiteral("Tag");
    case SyncEntityType::dialogTagLink:
        return QStringLiteral("Prompt tag link");
    case SyncEntityType::snippet:
        return QStringLiteral("Snippet");
    case SyncEntityType::attachment:
        return QStringLiteral("Attachment");
    }
    // Reached only for a value outside the listed enumerators, which gets the generic label.
    return QStringLiteral("Item");
}

QString conflictKindLabel(ConflictKind kind)
{
    switch (kind) {
    case ConflictKind::staleWrite:
        return QStringLiteral("Stale change");
    case ConflictKind::deleteConflict:
        return QStringLiteral("Delete alert");
    case ConflictKind::uniquenessConflict:
        return QStringLiteral("Duplicate data alert");
    case ConflictKind::remoteDeleted:
        return QStringLiteral("Remote item deleted");
    case ConflictKind::unknown:
        break;
    }
    // unknown and any unlisted kind share the generic label.
    return QStringLiteral("Sync alert");
}

std::optional<QString> prettySnapshotObject(const std::optional<QString>& json)
{
    if (const std::optional<Json> object = decodedObject(json))
        return pretty(*object);
    return std::nullopt;
}

SyncAlertCardModel SyncAlertCardModel::of(const ConflictStagingEntry& entry)
{
    // Decided first because a repair replaces the title, the kind line and the explanation, and
    // removes the acknowledge offer.
    const bool repair = SyncConflictService::isAutoForkFallbackRepair(entry);
    SyncAlertCardModel model;
    model.title = repair ? QStringLiteral("Sync repair alert")
                         : syncEntityLabel(entry.entityType) + QStringLiteral(" sync alert");
    model.kindLine = repair ? QStringLiteral("Automatic copy needs attention")
                            : conflictKindLabel(entry.conflictKind);
    model.metaLines.emplace_back(QStringLiteral("Entity"),
                                 toStorageName(entry.entityType) + u':' + entry.entityId);
    model.metaLines.emplace_back(QStringLiteral("Detected"), formatTimestamp(entry.detectedAt));
    // An account id that is present but empty is left out, as is a remote row version that is
    // absent.
    if (entry.accountId && !entry.accountId->isEmpty())
        model.metaLines.emplace_back(QStringLiteral("Account"), *entry.accountId);
    if (entry.remoteRowVersion)
        model.metaLines.emplace_back(QStringLiteral("Remote row version"),
                                     QString::number(*entry.remoteRowVersion));

    // A not-included marker gives one explanatory line instead of a section. An unparseable or
    // non-object remote text gives neither. When both sections exist, the remote one comes before
    // the local one.
    if (const std::optional<Json> remote = decodedObject(entry.remoteSnapshotJson)) {
        if (remoteWasNotIncluded(*remote))
            model.remoteNotIncludedLine =
                QStringLiteral("Remote snapshot was not included with this push result.");
        else
            model.sections.push_back({QStringLiteral("Remote snapshot"), pretty(*remote)});
    }
    if (const std::optional<Json> local = decodedObject(entry.localSnapshotJson))
        model.sections.push_back({QStringLiteral("Local mutation"), pretty(*local)});

    model.explanation =
        repair ? QStringLiteral("The app could not finish preserving this local work as an "
                                "automatic copy. Conversation and prompt conflicts are normally "
                                "kept as separate copies.")
               : QStringLiteral("This alert records sync state that could not be handled "
                                "automatically. Acknowledge clears only this local alert; it "
                                "does not merge or repair data.");
    model.offersAcknowledge = !repair;
    return model;
}

FailedSyncChangeCardModel FailedSyncChangeCardModel::of(const FailedSyncChange& change)
{
    const FailedPendingMutation& entry = change.entry;
    FailedSyncChangeCardModel model;
    model.title = change.entityType
                      ? syncEntityLabel(*change.entityType) + QStringLiteral(" change not synced")
                      : QStringLiteral("Change not synced");
    model.kindLine = QStringLiteral("Could not sync");
    // The name line needs both the type and the name. Without either, the card starts at the
    // entity line.
    if (change.entityType && change.itemName) {
        // A prompt is known by its task's title.
        const QString label = change.entityType == SyncEntityType::dialog
                                  ? QStringLiteral("Prompt in task")
                                  : syncEntityLabel(*change.entityType);
        model.metaLines.emplace_back(label, *change.itemName);
    }
    model.metaLines.emplace_back(QStringLiteral("Entity"),
                                 entry.entityType + u':' + entry.entityId);
    model.metaLines.emplace_back(QStringLiteral("Change"), entry.operation);
    model.metaLines.emplace_back(QStringLiteral("Failed"), formatTimestamp(entry.failedAt));
    // Treats a blank text as absent and otherwise yields the trimmed text, so "  " gives no reason
    // and " Timeout " gives "Timeout".
    const auto given = [](const std::optional<QString>& text) {
        return text && !text->trimmed().isEmpty() ? std::optional(text->trimmed()) : std::nullopt;
    };
    const std::optional<QString> message = given(entry.errorMessage);
    const std::optional<QString> code = given(entry.errorCode);
    // Message "Timeout" with code "E42" gives "Timeout (E42)". Only one of them gives just that
    // one. Neither gives no Reason line.
    if (message && code)
        model.metaLines.emplace_back(QStringLiteral("Reason"),
                                     *message + QStringLiteral(" (") + *code + u')');
    else if (message || code)
        model.metaLines.emplace_back(QStringLiteral("Reason"), message ? *message : *code);
    model.explanation = QStringLiteral(
        "This change stays in your library, but it will not be sent again on its own. Retry "
        "sends it with the next sync. Drop takes it out of the sync queue and leaves the item "
        "here as it is.");
    return model;
}

} // namespace vellora
