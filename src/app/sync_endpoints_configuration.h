#pragma once

#include "infrastructure/network/auth_api_endpoints.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace vellora {

// A build-time sync setting that cannot be used; the message names the setting.
class SyncConfigurationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The build-time texts the sync and account addresses come from. Tests build their own; the
// program uses fromBuild().
struct SyncBuildSettings
{
    QString pushUrl;
    QString pullUrl;
    QString sessionKeyNamespace;

    static SyncBuildSettings fromBuild();
};

// Every address of the sync service the program calls, derived from the push URL and the pull
// URL. Pure: each call evaluates the settings again, and equal settings give equal results.
// Addresses carry passwords and tokens, so only https is accepted, and http only for a
// loopback host (local test servers).
class SyncEndpointsConfiguration
{
public:
    explicit SyncEndpointsConfiguration(
        SyncBuildSettings settings = SyncBuildSettings::fromBuild());

    // The checked URLs, or nothing when the setting is empty. Throw SyncConfigurationError.
    std::optional<QUrl> syncPushUri() const;
    std::optional<QUrl> syncPullUri() const;
    // The push URL, else the pull URL.
    std::optional<QUrl> syncBaseUri() const;

    std::optional<QUrl> syncStateUri() const;
    std::optional<QUrl> restoreResetStartUri() const;
    // Throws SyncConfigurationError when the base address has no "sync" segment.
    std::optional<AuthApiEndpoints> authApiEndpoints() const;
    std::optional<QString> authSessionKeyNamespace() const;

private:
    SyncBuildSettings m_settings;
};

// The base address with its last segment dropped when it is "push" or "pull", then `segments`
// appended; everything but the path stays.
QUrl syncEndpointFor(const QUrl& base, const QStringList& segments);
// The base address with its path cut before the last "sync" segment, then `area` and `segments`
// appended. Throws SyncConfigurationError when there is no "sync" segment.
QUrl apiEndpointFor(const QUrl& base, const QStringList& segments, const QString& area);
QUrl authEndpointFor(const QUrl& base, const QStringList& segments);

} // namespace vellora
