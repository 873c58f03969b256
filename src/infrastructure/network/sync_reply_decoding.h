#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellora {

// Decodes a sync reply: UTF-8 bytes (malformed sequences refused) holding one JSON value of any
// kind. Fails with JsonFormatException naming `label`; an empty body is malformed JSON.
nlohmann::ordered_json decodeSyncReply(const QByteArray& body, const QString& label);

// Reads the fields of one object of a sync reply by the service's strict rules. Each failure is
// a ReplyFormatException "<subject> field \"<key>\" must be …", e.g. with the subject
// "sync pull". A missing key reads as null.
class SyncFieldReader
{
public:
    SyncFieldReader(const nlohmann::ordered_json& object, const char* subject);

    // A JSON string, as received (may be empty).
    QString string(const char* key) const;
    std::optional<QString> stringOrNull(const char* key) const;
    // A JSON string that is not blank after trimming, held as received.
    QString nonBlankString(const char* key) const;
    qint64 integer(const char* key) const;
    std::optional<qint64> integerOrNull(const char* key) const;
    bool boolean(const char* key) const;

    // The value under `key`; null when missing.
    const nlohmann::ordered_json& value(const char* key) const;
    [[noreturn]] void fail(const char* key, const char* rule) const;

private:
    const nlohmann::ordered_json& m_object;
    const char* m_subject;
};

} // namespace vellora
