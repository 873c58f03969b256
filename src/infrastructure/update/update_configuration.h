#pragma once

#include "update_types.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace vellora {

// The build's update settings validated into a status. Everything but `ready` carries no feed
// and an interval of 0.
struct ResolvedUpdateConfiguration
{
    // The text a build leaves in the enable flag when it sets none; it counts as enabled.
    static constexpr char absentEnableFlag[] = "__vellora_update_env_absent__";

    UpdateHostPlatform platform = UpdateHostPlatform::other;
    UpdateServiceStatus status = UpdateServiceStatus::invalidConfiguration;
    QString channel;
    std::optional<QUrl> feedUri;
    qint64 checkIntervalSeconds = 0;

    struct Input
    {
        QString intervalText;
        QString enableText;
        QString feedText;
        QString channelText;
        UpdateHostPlatform platform = UpdateHostPlatform::other;
        // A self-updating AppImage needs no feed; the website configuration always asks for one.
        bool useWebsiteFeed = false;
    };
    static ResolvedUpdateConfiguration resolve(const Input& input);
};

// The configuration of the website release check: the feed and download page on the product
// site, derived once from the build's values.
class WebsiteUpdateConfiguration
{
public:
    struct BuildValues
    {
        QString siteBaseAddress;
        QString runningVersion;
        QString intervalText;
        QString enableText;
        QString channelText;
        UpdateBuildMode buildMode = UpdateBuildMode::release;
    };

    WebsiteUpdateConfiguration(UpdateHostPlatform platform, const BuildValues& values);

    // From the constants compiled into this build.
    static WebsiteUpdateConfiguration fromEnvironment(UpdateHostPlatform platform);

    UpdateHostPlatform platform() const { return m_platform; }
    UpdateBuildMode buildMode() const { return m_buildMode; }
    const QString& siteBaseAddress() const { return m_siteBaseAddress; }
    const QString& runningVersion() const { return m_runningVersion; }
    const QString& channel() const { return m_channel; }
    const std::optional<QUrl>& feedUri() const { return m_feedUri; }
    const std::optional<QUrl>& downloadUri() const { return m_downloadUri; }
    std::chrono::seconds checkInterval() const { return m_checkInterval; }
    UpdateServiceStatus status() const { return m_status; }

private:
    UpdateHostPlatform m_platform;
    UpdateBuildMode m_buildMode;
    QString m_siteBaseAddress;
    QString m_runningVersion;
    QString m_channel;
    std::optional<QUrl> m_feedUri;
    std::optional<QUrl> m_downloadUri;
    std::chrono::seconds m_checkInterval{0};
    UpdateServiceStatus m_status = UpdateServiceStatus::invalidConfiguration;
};

// True for an absolute http or https address with a host.
bool isWebAddress(const QUrl& uri);

} // namespace vellora
