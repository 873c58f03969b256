#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

// The failures of the sync service's clients. The typed refusals share no common base (each is a
// type of its own, most of them one shape, `SyncRefusalException`):
// the sync engine catches each by type and turns it into a disposition of its own.
namespace vellora {

// The server's refusal texts as read from an error body: trimmed, letter case as received.
struct SyncErrorDetails
{
    std::optional<QString> code;
    std::optional<QString> message;
};

// "<summary> at <uri>.", the text of a refusal.
std::string syncRefusalText(const char* summary, const QUrl& uri);

// A refusal the server gave for one request, with its reply's details. Each kind is a type of its
// own (`Kind` names its summary), caught by type; the kinds share only this shape.
template<typename Kind>
class SyncRefusalException : public std::runtime_error
{
public:
    SyncRefusalException(SyncErrorDetails details, QUrl uri)
        : std::runtime_error(syncRefusalText(Kind::summary, uri))
        , m_details(std::move(details))
        , m_uri(std::move(uri))
    {}

    const std::optional<QString>& code() const { return m_details.code; }
    const std::optional<QString>& message() const { return m_details.message; }
    const QUrl& uri() const { return m_uri; }

private:
    SyncErrorDetails m_details;
    QUrl m_uri;
};

// The request was made in the name of another account or device than the token's.
struct SyncAuthContextMismatchKind
{
    static constexpr const char* summary = "sync auth context mismatch";
};
using SyncAuthContextMismatchException = SyncRefusalException<SyncAuthContextMismatchKind>;

// The account has to accept the current legal terms before it may sync again.
struct SyncLegalAcceptanceRequiredKind
{
    static constexpr const char* summary = "sync legal acceptance required";
};
class SyncLegalAcceptanceRequiredException
    : public SyncRefusalException<SyncLegalAcceptanceRequiredKind>
{
public:
    static constexpr int httpStatus = 428;

    using SyncRefusalException::SyncRefusalException;

    int statusCode() const { return httpStatus; }
};

// A restore was completed before its whole baseline arrived.
struct SyncRestoreBaselineIncompleteKind
{
    static constexpr const char* summary = "restore baseline is incomplete";
};
using SyncRestoreBaselineIncompleteException =
    SyncRefusalException<SyncRestoreBaselineIncompleteKind>;

// The library syncs under another generation than the account's active one. Also raised
// without a reply (no status, code, message or URI), so every one of those may be absent.
class SyncGenerationMismatchException : public std::runtime_error
{
public:
    struct Fields
    {
        // Empty when the server named none.
        QString currentGenerationId;
        std::optional<QString> requiredAction{};
        std::optional<QString> restoreId{};
        SyncErrorDetails details{};
        std::optional<int> statusCode{};
        std::optional<QUrl> uri{};
    };

    explicit SyncGenerationMismatchException(Fields fields);

    const QString& currentGenerationId() const { return m_fields.currentGenerationId; }
    const std::optional<QString>& requiredAction() const { return m_fields.requiredAction; }
    const std::optional<QString>& restoreId() const { return m_fields.restoreId; }
    const std::optional<QString>& code() const { return m_fields.details.code; }
    const std::optional<QString>& message() const { return m_fields.details.message; }
    std::optional<int> statusCode() const { return m_fields.statusCode; }
    const std::optional<QUrl>& uri() const { return m_fields.uri; }

private:
    Fields m_fields;
};

// The cloud copy is being replaced by a restored library.
struct SyncRestoreInProgressKind
{
    static constexpr const char* summary = "sync restore is in progress";
};
using SyncRestoreInProgressException = SyncRefusalException<SyncRestoreInProgressKind>;

// The server no longer speaks this program's sync protocol.
struct SyncClientUpdateRequiredKind
{
    static constexpr const char* summary = "sync client update required";
};
using SyncClientUpdateRequiredException = SyncRefusalException<SyncClientUpdateRequiredKind>;

// A pulled page that breaks the paging rules (raised by the pull service).
class SyncPullProtocolException : public std::runtime_error
{
public:
    explicit SyncPullProtocolException(const QString& detail);

    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

// A refusal whose body named no error of its own: the message carries the status and the URI,
// and the status stays readable, so a refusal that no retry can mend is not taken for a
// network that failed.
class SyncRequestFailedError : public std::runtime_error
{
public:
    SyncRequestFailedError(const std::string& message, int statusCode)
        : std::runtime_error(message)
        , m_statusCode(statusCode)
    {}

    int statusCode() const { return m_statusCode; }
    // A client error (4xx) other than a time-out (408) or a request to slow down (429): the
    // server will refuse the same request again.
    bool isPermanentRefusal() const;

private:
    int m_statusCode = 0;
};

// A sync request that had no reply within its time limit.
class SyncTimeoutException : public std::runtime_error
{
public:
    // Without a message the text is "request timed out after " + the duration.
    SyncTimeoutException(std::chrono::milliseconds duration, std::optional<QString> message);

    std::chrono::milliseconds duration() const { return m_duration; }
    const std::optional<QString>& message() const { return m_message; }

private:
    std::chrono::milliseconds m_duration;
    std::optional<QString> m_message;
};

// A sync client built with a value it cannot use; names the argument and keeps the value.
class SyncClientArgumentError : public std::invalid_argument
{
public:
    SyncClientArgumentError(QString name, QString value, const QString& message);

    const QString& name() const { return m_name; }
    const QString& value() const { return m_value; }

private:
    QString m_name;
    QString m_value;
};

// A duration as hours:minutes:seconds with six decimals: "0:00:10.000000".
QString formatSyncDuration(std::chrono::microseconds duration);

// The error that an error body names, one of the first six above.
using SyncProtocolError =
    std::variant<SyncAuthContextMismatchException, SyncLegalAcceptanceRequiredException,
                 SyncRestoreBaselineIncompleteException, SyncGenerationMismatchException,
                 SyncRestoreInProgressException, SyncClientUpdateRequiredException>;

// Reads the body of a refused request and chooses its error; none when the body names none or
// is no JSON object in UTF-8. Never fails.
std::optional<SyncProtocolError>
syncProtocolExceptionFromResponseBody(const QByteArray& body, const QUrl& uri, int statusCode);

// Throws the error the body names, else SyncRequestFailedError(subject + " failed with HTTP
// <status> at <uri>", status), e.g. with the subject "sync push".
[[noreturn]] void throwSyncRefusal(const QByteArray& body, const QUrl& uri, int statusCode,
                                   const QString& subject);

// The usual text form of a request URI in the errors' texts.
QString syncUriText(const QUrl& uri);

} // namespace vellora
