/*
 * Turns the build-time push and pull URL texts into checked sync addresses and derives the other
 * service addresses from them by rewriting only the path. The push URL is the preferred base. Sync
 * addresses replace a trailing "push" or "pull" segment, while auth, legal and account addresses
 * replace everything from the last "sync" segment on. Every accessor checks the stored texts
 * again, so a bad setting throws SyncConfigurationError at each call, not at construction.
 */
#include "sync_endpoints_configuration.h"

#include "build_config.h"

#include "infrastructure/network/sync_client_uri.h"

namespace vellora {

namespace {

// Segments of the encoded path. Empty segments (a trailing or doubled "/") are dropped, so
// ".../sync/push/" derives the same addresses as ".../sync/push".
QStringList encodedPathSegments(const QUrl& url)
{
    // Splitting the encoded form keeps an escaped slash ("%2F") inside its segment instead of
    // treating it as a separator.
    return url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
}

QUrl withEncodedPathSegments(const QUrl& base, const QStringList& segments)
{
    QUrl result = base;
    // TolerantMode keeps the segments' existing percent escapes. The leading '/' makes the path
    // absolute, so an empty list gives "/".
    result.setPath(u'/' + segments.join(u'/'), QUrl::TolerantMode);
    return result;
}

std::optional<QUrl> checkedSyncUrl(const QString& value, const char* settingName)
{
    // A blank setting only means "not configured" and is not an error.
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::string name(settingName);
    // StrictMode makes malformed input invalid instead of silently correcting it, so it fails the
    // check below.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        throw SyncConfigurationError(name + " must be an absolute http(s) URL.");
    // Plain http passes only when isLoopbackHost accepts the host.
    if (scheme == u"http" && !isLoopbackHost(url.host()))
        throw SyncConfigurationError(name +
                                     " must use https; http is accepted only for loopback hosts.");
    return url;
}

} // namespace

SyncBuildSettings SyncBuildSettings::fromBuild()
{
    return SyncBuildSettings{
        .pushUrl = QString::fromUtf8(build::syncPushUrl),
        .pullUrl = QString::fromUtf8(build::syncPullUrl),
        .sessionKeyNamespace = QString::fromUtf8(build::keyNamespace),
    };
}

SyncEndpointsConfiguration::SyncEndpointsConfiguration(SyncBuildSettings settings)
    : m_settings(std::move(settings))
{}

std::optional<QUrl> SyncEndpointsConfiguration::syncPushUri() const
{
    // The setting's name goes into any error message.
    return checkedSyncUrl(m_settings.pushUrl, "VELLORA_SYNC_PUSH_URL");
}

std::optional<QUrl> SyncEndpointsConfiguration::syncPullUri() const
{
    return checkedSyncUrl(m_settings.pullUrl, "VELLORA_SYNC_PULL_URL");
}

std::optional<QUrl> SyncEndpointsConfiguration::syncBaseUri() const
{
    // The pull URL is used only when the push setting is blank; a push URL that fails the check
    // throws and does not fall back.
    if (auto push = syncPushUri())
        return push;
    return syncPullUri();
}

std::optional<QUrl> SyncEndpointsConfiguration::syncStateUri() const
{
    const auto base = syncBaseUri();
    if (!base)
        return std::nullopt;
    return syncEndpointFor(*base, {QStringLiteral("state")});
}

std::optional<QUrl> SyncEndpointsConfiguration::restoreResetStartUri() const
{
    const auto base = syncBaseUri();
    if (!base)
        return std::nullopt;
    return syncEndpointFor(*base, {QStringLiteral("restore-reset"), QStringLiteral("start")});
}

std::optional<AuthApiEndpoints> SyncEndpointsConfiguration::authApiEndpoints() const
{
    const auto base = syncBaseUri();
    if (!base)
        return std::nullopt;
    const auto auth = [&](const QStringList& segments) {
        return authEndpointFor(*base, segments);
    };
    const auto legal = [&](const QString& segment) {
        return apiEndpointFor(*base, {segment}, QStringLiteral("legal"));
    };
    return AuthApiEndpoints{
        .registration = auth({QStringLiteral("register")}),
        .login = auth({QStringLiteral("login")}),
        .refresh = auth({QStringLiteral("refresh")}),
        .logout = auth({QStringLiteral("logout")}),
        .emailVerificationConfirm =
            auth({QStringLiteral("email-verification"), QStringLiteral("confirm")}),
        .emailVerificationResend =
            auth({QStringLiteral("email-verification"), QStringLiteral("resend")}),
        .passwordResetRequest = auth({QStringLiteral("password-reset"), QStringLiteral("request")}),
        .passwordResetConfirm = auth({QStringLiteral("password-reset"), QStringLiteral("confirm")}),
        .legalStatus = legal(QStringLiteral("status")),
        .legalAcceptance = legal(QStringLiteral("acceptance")),
        .accountDeletionRequests =
            apiEndpointFor(*base, {QStringLiteral("deletion-requests")}, QStringLiteral("account")),
    };
}

std::optional<QString> SyncEndpointsConfiguration::authSessionKeyNamespace() const
{
    // Surrounding whitespace is dropped, and a blank namespace counts as none.
    const QString trimmed = m_settings.sessionKeyNamespace.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QUrl syncEndpointFor(const QUrl& base, const QStringList& segments)
{
    QStringList path = encodedPathSegments(base);
    if (!path.isEmpty() && (path.last() == u"push" || path.last() == u"pull"))
        path.removeLast();
    return withEncodedPathSegments(base, path + segments);
}

QUrl apiEndpointFor(const QUrl& base, const QStringList& segments, const QString& area)
{
    const QStringList path = encodedPathSegments(base);
    // The last "sync" wins: for "/sync/a/sync/push" the index is 2, giving "/sync/a/auth/...".
    const qsizetype syncIndex = path.lastIndexOf(QStringLiteral("sync"));
    if (syncIndex < 0) {
        throw SyncConfigurationError(QString(u"Sync URL " + base.toString() +
                                             u" must contain \"/sync/\" to derive auth endpoints.")
                                         .toStdString());
    }
    // Keeps the segments before "sync"; with "sync" first (index 0) the result is "/auth/login".
    return withEncodedPathSegments(base, path.first(syncIndex) + QStringList{area} + segments);
}

QUrl authEndpointFor(const QUrl& base, const QStringList& segments)
{
    return apiEndpointFor(base, segments, QStringLiteral("auth"));
}

} // namespace vellora
