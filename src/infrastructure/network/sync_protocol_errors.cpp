/*
 * Builds the texts of the sync errors and maps a refused reply's JSON body onto the typed refusal
 * it names. syncProtocolExceptionFromResponseBody parses the body, gathers the code, message and
 * required action, and tests them in a fixed order. throwSyncRefusal throws what it chooses, or
 * falls back to SyncRequestFailedError with the status. formatSyncDuration and syncUriText give
 * the shared text pieces the messages use.
 */
#include "sync_protocol_errors.h"

#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/sync_reply_decoding.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// E.g. "sync generation mismatch at <uri>; current generation is <id>." The " at" part appears
// only when a URI is known, and an unnamed generation leaves nothing before the final period.
std::string generationMismatchText(const SyncGenerationMismatchException::Fields& fields)
{
    QString text = u"sync generation mismatch"_s;
    if (fields.uri)
        text += u" at "_s + syncUriText(*fields.uri);
    text += u"; current generation is "_s + fields.currentGenerationId + u'.';
    return text.toStdString();
}

// The first key with present normalized text wins, so "errorCode" is preferred over "error",
// "code" and "error_code".
std::optional<QString> firstErrorText(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (std::optional<QString> text = reply_field::normalizedText(object, key))
            return text;
    }
    return std::nullopt;
}

// The form in which codes and actions are compared: trimmed (already) and lower-cased.
QString tokenOf(const std::optional<QString>& text)
{
    // Absent text becomes an empty token, which matches none of the compared codes or actions.
    return text ? text->toLower() : QString();
}

std::optional<Json> errorObjectOf(const QByteArray& body)
{
    // A JsonFormatException is swallowed and a non-object value is dropped, so a malformed body
    // yields none instead of failing.
    try {
        Json value = decodeSyncReply(body, u"sync error response"_s);
        if (value.is_object())
            return value;
    } catch (const JsonFormatException&) {
    }
    return std::nullopt;
}

} // namespace

std::string syncRefusalText(const char* summary, const QUrl& uri)
{
    return QString(QString::fromUtf8(summary) + u" at "_s + syncUriText(uri) + u'.').toStdString();
}

SyncGenerationMismatchException::SyncGenerationMismatchException(Fields fields)
    : std::runtime_error(generationMismatchText(fields))
    , m_fields(std::move(fields))
{}

SyncPullProtocolException::SyncPullProtocolException(const QString& detail)
    : std::runtime_error(QString(u"invalid sync pull page: "_s + detail).toStdString())
    , m_detail(detail)
{}

// The millisecond duration converts to microseconds for formatSyncDuration; e.g. 10000 ms with no
// message gives "request timed out after 0:00:10.000000".
SyncTimeoutException::SyncTimeoutException(std::chrono::milliseconds duration,
                                           std::optional<QString> message)
    : std::runtime_error(
          message
              ? message->toStdString()
              : QString(u"request timed out after "_s + formatSyncDuration(duration)).toStdString())
    , m_duration(duration)
    , m_message(std::move(message))
{}

// E.g. name "baseUri", message "must be https" and value "<uri>" give "Invalid argument (baseUri):
// must be https: <uri>".
SyncClientArgumentError::SyncClientArgumentError(QString name, QString value,
                                                 const QString& message)
    : std::invalid_argument(
          QString(u"Invalid argument ("_s + name + u"): "_s + message + u": "_s + value)
              .toStdString())
    , m_name(std::move(name))
    , m_value(std::move(value))
{}

QString formatSyncDuration(std::chrono::microseconds duration)
{
    const qint64 total = duration.count();
    // Splitting the absolute value writes the sign once in front; e.g. -90500000 µs gives
    // "-0:01:30.500000". Hours are not wrapped, so 90 hours prints as "90:00:00.000000".
    const qint64 magnitude = total < 0 ? -total : total;
    const qint64 micros = magnitude % 1'000'000;
    const qint64 seconds = magnitude / 1'000'000 % 60;
    const qint64 minutes = magnitude / 60'000'000 % 60;
    const qint64 hours = magnitude / 3'600'000'000LL;
    return u"%1%2:%3:%4.%5"_s.arg(total < 0 ? u"-"_s : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QChar(u'0'))
        .arg(seconds, 2, 10, QChar(u'0'))
        .arg(micros, 6, 10, QChar(u'0'));
}

QString syncUriText(const QUrl& uri)
{
    // FullyEncoded percent-encodes the URI, so every error text names it in the same form.
    return uri.toString(QUrl::FullyEncoded);
}

std::optional<SyncProtocolError>
syncProtocolExceptionFromResponseBody(const QByteArray& body, const QUrl& uri, int statusCode)
{
    const std::optional<Json> object = errorObjectOf(body);
    if (!object)
        return std::nullopt;
    // The details keep their text in the letter case received; only the comparisons below use
    // lower-cased tokens, so "AUTH_CONTEXT_MISMATCH" still matches.
    const SyncErrorDetails details{
        .code = firstErrorText(*object, {"errorCode", "error", "code", "error_code"}),
        .message = firstErrorText(*object, {"errorMessage", "message"}),
    };
    const std::optional<QString> requiredAction =
        reply_field::normalizedText(*object, "requiredAction");
    const QString code = tokenOf(details.code);
    const QString action = tokenOf(requiredAction);

    // auth_context_mismatch counts only under 403, and legal_acceptance_required only under 428.
    // Under any other status they fall through to the later tests.
    if (statusCode == 403 && code == u"auth_context_mismatch")
        return SyncAuthContextMismatchException(details, uri);
    if (statusCode == 428 && code == u"legal_acceptance_required")
        return SyncLegalAcceptanceRequiredException(details, uri);
    if (code == u"restore_baseline_incomplete")
        return SyncRestoreBaselineIncompleteException(details, uri);
    // A required generation is a mismatch unless the action is "client_update_required"; in that
    // case it falls through to the update test at the end.
    if (code == u"sync_generation_mismatch" || action == u"reset_local_library" ||
        (code == u"sync_generation_required" && action != u"client_update_required")) {
        return SyncGenerationMismatchException({
            .currentGenerationId =
                reply_field::normalizedText(*object, "currentGenerationId").value_or(QString()),
            .requiredAction = requiredAction,
            .restoreId = reply_field::normalizedText(*object, "restoreId"),
            .details = details,
            .statusCode = statusCode,
            .uri = uri,
        });
    }
    // Order matters: code "restore_in_progress" with action "client_update_required" misses the
    // generation test and stops here as a restore in progress.
    if (code == u"restore_in_progress" || action == u"wait_or_reset" ||
        action == u"restore_in_progress")
        return SyncRestoreInProgressException(details, uri);
    if (code == u"client_update_required" || action == u"client_update_required")
        return SyncClientUpdateRequiredException(details, uri);
    // Any other code, including none, gives no typed error, and throwSyncRefusal then reports the
    // bare status.
    return std::nullopt;
}

void throwSyncRefusal(const QByteArray& body, const QUrl& uri, int statusCode,
                      const QString& subject)
{
    // std::visit throws the held alternative as its own type, so callers catch each kind
    // separately rather than the variant.
    if (std::optional<SyncProtocolError> error =
            syncProtocolExceptionFromResponseBody(body, uri, statusCode))
        std::visit([](auto& named) { throw named; }, *error);
    // E.g. subject "sync push" with status 409 gives "sync push failed with HTTP 409 at <uri>".
    throw SyncRequestFailedError(QString(subject + u" failed with HTTP "_s +
                                         QString::number(statusCode) + u" at "_s + syncUriText(uri))
                                     .toStdString(),
                                 statusCode);
}

bool SyncRequestFailedError::isPermanentRefusal() const
{
    // E.g. 400, 403, 404 and 422 are permanent; 408, 429, every 5xx and anything below 400 are
    // not.
    return m_statusCode >= 400 && m_statusCode <= 499 && m_statusCode != 408 && m_statusCode != 429;
}

} // namespace vellora
