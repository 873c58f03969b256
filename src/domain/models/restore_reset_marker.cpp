/*
 * Reads and writes the restore-reset marker as JSON and tells which stage of the restore it is in.
 * fromJson checks each member's type in turn and throws RestoreResetMarkerFormatException at the
 * first bad one. decode turns any parse failure into that same exception. Expected counts keep the
 * order of their first write, and ordered_json keeps that order when reading and when writing.
 */
#include "domain/models/restore_reset_marker.h"

#include "core/utils/json_payload.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

// Every text-field failure goes through here, so the message says "must be a string" even when the
// value is a blank string.
[[noreturn]] void failField(const char* key)
{
    throw RestoreResetMarkerFormatException(u"restore marker field \""_s + QLatin1StringView(key) +
                                            u"\" must be a string."_s);
}

// A required text must be present, must be a JSON string and must not be blank after trimming; the
// text is returned untrimmed.
QString requiredText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        failField(key);
    QString text = textOfJsonString(*found);
    if (text.trimmed().isEmpty())
        failField(key);
    return text;
}

// A missing member and a null both mean none; a present member that is not a string throws, and an
// empty string is kept as an empty value.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        failField(key);
    return textOfJsonString(*found);
}

// Accepts integers and whole-valued floats, so 12.0 reads as 12 while 12.5, NaN or infinity
// throws; the 9.2e18 bound keeps the cast within qint64.
qint64 countOf(const QString& key, const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.2e18)
            return static_cast<qint64>(number);
    }
    throw RestoreResetMarkerFormatException(u"restore marker count \""_s + key +
                                            u"\" must be an integer."_s);
}

} // namespace

RestoreResetMarkerFormatException::RestoreResetMarkerFormatException(const QString& message)
    : std::runtime_error(message.toStdString())
{}

RestoreResetMarkerAccountMismatchException::RestoreResetMarkerAccountMismatchException()
    : std::runtime_error("restore reset belongs to a different or unknown account.")
{}

// A linear search; a missing key reads as 0, the same as a stored 0.
qint64 RestoreResetExpectedCounts::value(const QString& key) const
{
    const auto found = std::ranges::find(m_entries, key, &Entry::first);
    return found == m_entries.end() ? 0 : found->second;
}

// An existing key is updated in place and keeps its first position, so repeated sets do not change
// the written order.
void RestoreResetExpectedCounts::set(const QString& key, qint64 count)
{
    const auto found = std::ranges::find(m_entries, key, &Entry::first);
    if (found == m_entries.end())
        m_entries.emplace_back(key, count);
    else
        found->second = count;
}

// A marker that is not required is never active, whatever its phase.
bool RestoreResetMarker::isActive() const
{
    return restoreResetRequired && phase != completed && phase != failed;
}

// IMPORT_STARTED is active but not runnable; an unknown phase is active but neither runnable nor
// import preparation.
bool RestoreResetMarker::isRunnable() const
{
    return isActive() && (phase == localReplacedBackendResetRequired ||
                          phase == backendResetStarted || phase == baselineUploading);
}

bool RestoreResetMarker::isImportPreparation() const
{
    return isActive() && phase == importStarted;
}

// For example, "  abc " gives "abc"; an account id of only spaces counts as none.
std::optional<QString> RestoreResetMarker::normalizedAccountId() const
{
    if (!accountId)
        return std::nullopt;
    QString trimmed = accountId->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

RestoreResetMarker RestoreResetMarker::copyWith(const Changes& changes) const
{
    RestoreResetMarker copy = *this;
    if (changes.accountId)
        copy.accountId = changes.accountId;
    if (changes.phase)
        copy.phase = *changes.phase;
    if (changes.restoreId)
        copy.restoreId = changes.restoreId;
    if (changes.restoreResetRequired)
        copy.restoreResetRequired = *changes.restoreResetRequired;
    if (changes.syncGenerationId)
        copy.syncGenerationId = changes.syncGenerationId;
    return copy;
}

Json RestoreResetMarker::toJson() const
{
    // Counts are written as a nested object in entry order; with no counts the object is written
    // as {}.
    Json counts = Json::object();
    for (const auto& [key, count] : expectedCounts.entries())
        counts[key.toStdString()] = count;
    Json object = Json::object();
    object["restoreResetRequired"] = restoreResetRequired;
    object["clientRestoreId"] = jsonString(clientRestoreId);
    object["phase"] = jsonString(phase);
    object["expectedCounts"] = std::move(counts);
    object["accountId"] = jsonStringOrNull(accountId);
    object["backupFingerprint"] = jsonStringOrNull(backupFingerprint);
    object["backupCreatedAt"] = jsonStringOrNull(backupCreatedAt);
    object["restoreId"] = jsonStringOrNull(restoreId);
    object["syncGenerationId"] = jsonStringOrNull(syncGenerationId);
    object["failureReason"] = jsonStringOrNull(failureReason);
    return object;
}

QByteArray RestoreResetMarker::encode() const
{
    return encodeJson(toJson()).toUtf8();
}

RestoreResetMarker RestoreResetMarker::fromJson(const Json& value)
{
    // Members are checked in a fixed order, so the first bad one decides the message.
    if (!value.is_object())
        throw RestoreResetMarkerFormatException(u"restore reset marker must be a JSON object."_s);
    RestoreResetMarker marker;
    const auto required = value.find("restoreResetRequired");
    if (required == value.end() || !required->is_boolean())
        throw RestoreResetMarkerFormatException(
            u"restore marker field \"restoreResetRequired\" must be a boolean."_s);
    marker.restoreResetRequired = required->get<bool>();
    marker.clientRestoreId = requiredText(value, "clientRestoreId");
    marker.phase = requiredText(value, "phase");
    // A missing or non-object expectedCounts is ignored and leaves the counts empty, unlike the
    // required members.
    if (const auto counts = value.find("expectedCounts");
        counts != value.end() && counts->is_object()) {
        for (const auto& [key, count] : counts->items()) {
            const QString name = QString::fromStdString(key);
            // A single count that is not an integer makes the whole marker fail.
            marker.expectedCounts.set(name, countOf(name, count));
        }
    }
    marker.accountId = optionalText(value, "accountId");
    marker.backupFingerprint = optionalText(value, "backupFingerprint");
    marker.backupCreatedAt = optionalText(value, "backupCreatedAt");
    marker.restoreId = optionalText(value, "restoreId");
    marker.syncGenerationId = optionalText(value, "syncGenerationId");
    marker.failureReason = optionalText(value, "failureReason");
    return marker;
}

RestoreResetMarker RestoreResetMarker::decode(const QByteArray& text)
{
    // Any parse error becomes the format exception, so callers only have to catch one type; a
    // parsed value that is not an object is rejected by fromJson.
    Json value;
    try {
        value = decodeJsonValue(QString::fromUtf8(text), u"restore reset marker"_s);
    } catch (const std::exception&) {
        throw RestoreResetMarkerFormatException(u"restore reset marker must be a JSON object."_s);
    }
    return fromJson(value);
}

} // namespace vellora
