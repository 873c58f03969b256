/*
 * Validates the build's update settings into a status and, for the website check, derives the feed
 * and download addresses from the site base. resolve tests platform, enable flag, interval and
 * feed in that order and stops at the first failure. WebsiteUpdateConfiguration builds a feed
 * text, or "invalid" when the base fails, runs it through resolve, and also requires a parseable
 * running version before it keeps the feed and interval.
 */
#include "update_configuration.h"

#include "release_version.h"

#include "build_config.h"

namespace vellora {

namespace {

// An interval of 0 passes resolve; any value from 1 to 3599 seconds is rejected.
constexpr qint64 minimumCheckIntervalSeconds = 3600;

std::optional<QUrl> parsedUri(const QString& text)
{
    const QUrl uri(text, QUrl::StrictMode);
    if (!uri.isValid())
        return std::nullopt;
    return uri;
}

bool isValidSiteBase(const std::optional<QUrl>& base)
{
    return base && base->scheme() == QLatin1String("https") && !base->host().isEmpty() &&
           base->userInfo().isEmpty() && !base->hasQuery() && !base->hasFragment() &&
           (base->path().isEmpty() || base->path() == QLatin1String("/"));
}

// application/x-www-form-urlencoded: every byte but the unreserved ones is escaped (the plus
// sign of a version too), a space becomes "+".
QString formEncoded(const QString& value)
{
    // Passing " " as the exclude list leaves spaces unescaped so that the replace can turn them
    // into "+", while a literal "+" is escaped: "1.2.3+4" becomes "1.2.3%2B4".
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(" ").replace(' ', '+'));
}

} // namespace

bool isWebAddress(const QUrl& uri)
{
    return uri.isValid() && !uri.host().isEmpty() &&
           (uri.scheme() == QLatin1String("http") || uri.scheme() == QLatin1String("https"));
}

ResolvedUpdateConfiguration ResolvedUpdateConfiguration::resolve(const Input& input)
{
    ResolvedUpdateConfiguration result;
    result.platform = input.platform;
    result.channel = input.channelText.trimmed();
    if (result.channel.isEmpty())
        result.channel = QStringLiteral("stable");

    const auto finish = [&result](UpdateServiceStatus status) {
        result.status = status;
        return result;
    };

    if (input.platform == UpdateHostPlatform::other)
        return finish(UpdateServiceStatus::unsupportedPlatform);

    // Only the exact placeholder text skips the test; any other flag must trim and lower-case to
    // true or false, so "yes" or an empty flag is invalid.
    if (input.enableText != QLatin1String(absentEnableFlag)) {
        const QString enable = input.enableText.trimmed().toLower();
        if (enable == QLatin1String("false"))
            return finish(UpdateServiceStatus::disabledForBuild);
        if (enable != QLatin1String("true"))
            return finish(UpdateServiceStatus::invalidConfiguration);
    }

    // A Linux service without the website feed is ready with no interval or feed, so those keep
    // their defaults.
    if (!input.useWebsiteFeed && input.platform == UpdateHostPlatform::linux)
        return finish(UpdateServiceStatus::ready);

    bool parsed = false;
    const qint64 interval = input.intervalText.trimmed().toLongLong(&parsed);
    if (!parsed || interval < 0 || (interval > 0 && interval < minimumCheckIntervalSeconds))
        return finish(UpdateServiceStatus::invalidConfiguration);

    const QString feedText = input.feedText.trimmed();
    if (feedText.isEmpty())
        return finish(UpdateServiceStatus::notConfigured);
    const std::optional<QUrl> feed = parsedUri(feedText);
    if (!feed || !isWebAddress(*feed))
        return finish(UpdateServiceStatus::invalidConfiguration);

    result.feedUri = feed;
    result.checkIntervalSeconds = interval;
    return finish(UpdateServiceStatus::ready);
}

WebsiteUpdateConfiguration::WebsiteUpdateConfiguration(UpdateHostPlatform platform,
                                                       const BuildValues& values)
    : m_platform(platform)
    , m_buildMode(values.buildMode)
    , m_siteBaseAddress(values.siteBaseAddress)
    , m_runningVersion(values.runningVersion)
{
    const std::optional<QUrl> base = parsedUri(values.siteBaseAddress.trimmed());
    QString feedText = QStringLiteral("invalid");
    // When the base fails, feedText stays "invalid", which has no scheme or host and so fails
    // isWebAddress; no download address is set either.
    if (isValidSiteBase(base)) {
        const QString platformName = updatePlatformName(platform);
        feedText = base->resolved(QUrl(QStringLiteral("/php/") + platformName +
                                       QStringLiteral("_downloads.php")))
                       .toString(QUrl::FullyEncoded);
        QUrl download = base->resolved(
            QUrl(QStringLiteral("/download-") + platformName + QStringLiteral(".html")));
        // On linux with version 1.2.3+4 the query reads
        // "from=app&platform=linux&current=1.2.3%2B4".
        download.setQuery(QStringLiteral("from=app&platform=") + formEncoded(platformName) +
                              QStringLiteral("&current=") + formEncoded(values.runningVersion),
                          QUrl::StrictMode);
        m_downloadUri = download;
    }

    const ResolvedUpdateConfiguration resolved = ResolvedUpdateConfiguration::resolve({
        .intervalText = values.intervalText,
        .enableText = values.enableText,
        .feedText = feedText,
        .channelText = values.channelText,
        .platform = platform,
        .useWebsiteFeed = true,
    });
    m_channel = resolved.channel;
    m_status = resolved.status;
    // Without a parseable running version no offer can be compared, so the build counts as
    // invalidly configured.
    if (m_status == UpdateServiceStatus::ready && !ReleaseVersion::tryParse(m_runningVersion))
        m_status = UpdateServiceStatus::invalidConfiguration;
    // Feed and interval are kept only when ready, while a download address set above stays
    // whatever the status.
    if (m_status == UpdateServiceStatus::ready) {
        m_feedUri = resolved.feedUri;
        m_checkInterval = std::chrono::seconds(resolved.checkIntervalSeconds);
    }
}

WebsiteUpdateConfiguration WebsiteUpdateConfiguration::fromEnvironment(UpdateHostPlatform platform)
{
    return WebsiteUpdateConfiguration(
        platform, BuildValues{
                      .siteBaseAddress = QString::fromUtf8(build::releaseSite),
                      .runningVersion = QString::fromUtf8(build::appVersion),
                      .intervalText = QString::fromUtf8(build::updateCheckIntervalText),
                      .enableText = QString::fromUtf8(build::updateCheckEnabledText),
                      .channelText = QString::fromUtf8(build::releaseChannel),
                      .buildMode = UpdateBuildMode::release,
                  });
}

} // namespace vellora
