/*
 * Adds timestamp and task-project readers on top of SyncFieldReader for pulled snapshots. Times
 * accept what syncTimestampMs accepts; anything else goes to the reader's fail, which names the
 * allowed kinds. The project readers fall back to the default project row.
 */
#include "infrastructure/repositories/sync_snapshot_fields.h"

#include "core/utils/json_payload.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/network/sync_wire_records.h"

namespace vellora {

SyncSnapshotFields::SyncSnapshotFields(const nlohmann::ordered_json& snapshot)
    : m_snapshot(snapshot)
    , m_fields(snapshot, "sync pull snapshot")
{}

qint64 SyncSnapshotFields::requireTimestampMs(const char* key) const
{
    // fail raises the reader's ReplyFormatException, so nothing is returned after it.
    if (const std::optional<qint64> millis = syncTimestampMs(m_fields.value(key)))
        return *millis;
    m_fields.fail(key, "must be an integer or ISO-8601 timestamp.");
}

std::optional<qint64> SyncSnapshotFields::nullableTimestampMs(const char* key) const
{
    const nlohmann::ordered_json& value = m_fields.value(key);
    // Null, or a missing key, which reads as null, gives none before any parsing.
    if (value.is_null())
        return std::nullopt;
    if (const std::optional<qint64> millis = syncTimestampMs(value))
        return millis;
    m_fields.fail(key, "must be an integer, ISO-8601 timestamp, or null.");
}

QString SyncSnapshotFields::conversationProjectId() const
{
    // The task's project is the one field the service checks as a field of the change itself.
    const SyncFieldReader changeFields(m_snapshot, "sync pull");
    // This reader labels its errors as fields of the change, not of the snapshot; a missing or
    // null projectId gives the default project.
    return changeFields.stringOrNull("projectId").value_or(defaultProjectRowId());
}

std::optional<QString> SyncSnapshotFields::conversationProjectIdIfReadable() const
{
    const nlohmann::ordered_json& value = m_fields.value("projectId");
    // Unlike conversationProjectId, a projectId of another kind gives none here instead of
    // failing.
    if (value.is_null())
        return defaultProjectRowId();
    if (!value.is_string())
        return std::nullopt;
    return textOfJsonString(value);
}

std::optional<QString> SyncSnapshotFields::stringIfPresent(const char* key) const
{
    const nlohmann::ordered_json& value = m_fields.value(key);
    if (!value.is_string())
        return std::nullopt;
    return textOfJsonString(value);
}

} // namespace vellora
