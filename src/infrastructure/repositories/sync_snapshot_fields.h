#pragma once

#include "infrastructure/network/sync_reply_decoding.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellora {

// Reads the fields of a pulled entity snapshot by the sync service's strict rules. Each failure
// is a ReplyFormatException "sync pull snapshot field \"<key>\" must be …"; a missing key reads
// as null, so an optional field may be left out.
class SyncSnapshotFields
{
public:
    explicit SyncSnapshotFields(const nlohmann::ordered_json& snapshot);

    QString requireString(const char* key) const { return m_fields.string(key); }
    std::optional<QString> nullableString(const char* key) const
    {
        return m_fields.stringOrNull(key);
    }
    // A real number with a whole value counts as that integer.
    qint64 requireInt(const char* key) const { return m_fields.integer(key); }
    std::optional<qint64> nullableInt(const char* key) const { return m_fields.integerOrNull(key); }
    bool requireBool(const char* key) const { return m_fields.boolean(key); }
    // Milliseconds since the epoch, by the pull's rule for times (syncTimestampMs).
    qint64 requireTimestampMs(const char* key) const;
    std::optional<qint64> nullableTimestampMs(const char* key) const;

    // A task's project: "projectId" as received, the default project when null or missing.
    QString conversationProjectId() const;
    // The project a task snapshot names, or none when "projectId" is of any other kind.
    std::optional<QString> conversationProjectIdIfReadable() const;
    // The field when it is a string (of any content), else none.
    std::optional<QString> stringIfPresent(const char* key) const;

private:
    const nlohmann::ordered_json& m_snapshot;
    SyncFieldReader m_fields;
};

} // namespace vellora
