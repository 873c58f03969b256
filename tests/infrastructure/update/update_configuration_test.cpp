/*
 * Tests how raw build values become an update configuration. ResolvedUpdateConfiguration::resolve
 * turns the interval, enable, feed and channel texts plus the platform into a status, feed
 * address, channel and check interval. WebsiteUpdateConfiguration derives the feed and download
 * page from a site base address and the running version. websiteInput and shippedValues give a
 * valid Windows baseline, and each case changes one field and checks the outcome.
 */
#include "infrastructure/update/update_configuration.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

ResolvedUpdateConfiguration::Input websiteInput()
{
    return {.intervalText = QStringLiteral("86400"),
            .enableText = QStringLiteral("true"),
            .feedText = QStringLiteral("https://example.org/php/windows_downloads.php"),
            .channelText = QStringLiteral("stable"),
            .platform = UpdateHostPlatform::windows,
            .useWebsiteFeed = true};
}

TEST(ResolvedUpdateConfigurationTest, IntervalRules)
{
    struct Case
    {
        const char* interval;
        UpdateServiceStatus status;
        qint64 seconds;
    };
    // After trimming, the interval must be 0 or at least 3,600 s: 3,599 and 1 are invalid, and so
    // are negative, non-numeric and empty text.
    const Case cases[] = {
        {"0", UpdateServiceStatus::ready, 0},
        {"3599", UpdateServiceStatus::invalidConfiguration, 0},
        {"3600", UpdateServiceStatus::ready, 3600},
        {" 86400 ", UpdateServiceStatus::ready, 86400},
        {"1", UpdateServiceStatus::invalidConfiguration, 0},
        {"-3600", UpdateServiceStatus::invalidConfiguration, 0},
        {"daily", UpdateServiceStatus::invalidConfiguration, 0},
        {"", UpdateServiceStatus::invalidConfiguration, 0},
    };
    for (const Case& c : cases) {
        auto input = websiteInput();
        input.intervalText = QString::fromUtf8(c.interval);
        const auto resolved = ResolvedUpdateConfiguration::resolve(input);
        EXPECT_EQ(resolved.status, c.status) << c.interval;
        EXPECT_EQ(resolved.checkIntervalSeconds, c.seconds) << c.interval;
        // A feed address exists only when the status is ready, so an invalid interval also drops
        // the feed.
        EXPECT_EQ(resolved.feedUri.has_value(), c.status == UpdateServiceStatus::ready)
            << c.interval;
    }
}

TEST(ResolvedUpdateConfigurationTest, EnableFeedPlatformAndChannelRules)
{
    struct Case
    {
        const char* name;
        std::function<void(ResolvedUpdateConfiguration::Input&)> change;
        UpdateServiceStatus status;
    };
    const Case cases[] = {
        {"FALSE with blanks", [](auto& in) { in.enableText = QStringLiteral(" FALSE "); },
         UpdateServiceStatus::disabledForBuild},
        {"True", [](auto& in) { in.enableText = QStringLiteral("True"); },
         UpdateServiceStatus::ready},
        {"other word", [](auto& in) { in.enableText = QStringLiteral("yes"); },
         UpdateServiceStatus::invalidConfiguration},
        {"sentinel",
         [](auto& in) {
             // The sentinel for a missing enable flag counts as enabled.
             in.enableText = QString::fromLatin1(ResolvedUpdateConfiguration::absentEnableFlag);
         },
         UpdateServiceStatus::ready},
        {"disabled before a bad interval",
         [](auto& in) {
             // The enable flag is decided first, so a disabled build is reported even with an
             // unreadable interval.
             in.enableText = QStringLiteral("false");
             in.intervalText = QStringLiteral("x");
         },
         UpdateServiceStatus::disabledForBuild},
        {"empty feed", [](auto& in) { in.feedText = QStringLiteral("  "); },
         UpdateServiceStatus::notConfigured},
        {"ftp feed", [](auto& in) { in.feedText = QStringLiteral("ftp://example.org/f"); },
         UpdateServiceStatus::invalidConfiguration},
        {"feed without host", [](auto& in) { in.feedText = QStringLiteral("https:///f"); },
         UpdateServiceStatus::invalidConfiguration},
        {"http feed", [](auto& in) { in.feedText = QStringLiteral("http://example.org/f"); },
         UpdateServiceStatus::ready},
        {"other platform", [](auto& in) { in.platform = UpdateHostPlatform::other; },
         UpdateServiceStatus::unsupportedPlatform},
        {"linux without feed",
         [](auto& in) {
             // On Linux without the website feed, the feed and interval texts are ignored and the
             // status stays ready.
             in.platform = UpdateHostPlatform::linux;
             in.useWebsiteFeed = false;
             in.feedText.clear();
             in.intervalText = QStringLiteral("x");
         },
         UpdateServiceStatus::ready},
    };
    for (const Case& c : cases) {
        auto input = websiteInput();
        c.change(input);
        EXPECT_EQ(ResolvedUpdateConfiguration::resolve(input).status, c.status) << c.name;
    }

    auto blankChannel = websiteInput();
    blankChannel.channelText = QStringLiteral("  ");
    // A blank channel falls back to "stable".
    EXPECT_EQ(ResolvedUpdateConfiguration::resolve(blankChannel).channel, "stable");
    auto linux = websiteInput();
    linux.platform = UpdateHostPlatform::linux;
    linux.useWebsiteFeed = false;
    const auto selfUpdating = ResolvedUpdateConfiguration::resolve(linux);
    // With no feed the interval resolves to 0.
    EXPECT_FALSE(selfUpdating.feedUri);
    EXPECT_EQ(selfUpdating.checkIntervalSeconds, 0);
}

WebsiteUpdateConfiguration::BuildValues shippedValues()
{
    return {.siteBaseAddress = QStringLiteral("https://example.org"),
            .runningVersion = QStringLiteral("2.0.0+4"),
            .intervalText = QStringLiteral("86400"),
            .enableText = QStringLiteral("true"),
            .channelText = QStringLiteral("stable")};
}

TEST(WebsiteUpdateConfigurationTest, DerivesFeedAndDownloadPageFromTheSite)
{
    const WebsiteUpdateConfiguration configuration(UpdateHostPlatform::windows, shippedValues());
    EXPECT_EQ(configuration.status(), UpdateServiceStatus::ready);
    // The feed path is /php/<platform>_downloads.php on the site base address.
    EXPECT_EQ(configuration.feedUri()->toString(), "https://example.org/php/windows_downloads.php");
    EXPECT_EQ(
        configuration.downloadUri()->toString(QUrl::FullyEncoded),
        "https://example.org/download-windows.html?from=app&platform=windows&current=2.0.0%2B4");
    EXPECT_EQ(configuration.checkInterval(), std::chrono::seconds(86400));

    auto slash = shippedValues();
    // A trailing slash on the base address must not produce a doubled slash.
    slash.siteBaseAddress = QStringLiteral("https://example.org/");
    EXPECT_EQ(WebsiteUpdateConfiguration(UpdateHostPlatform::linux, slash).feedUri()->toString(),
              "https://example.org/php/linux_downloads.php");
}

TEST(WebsiteUpdateConfigurationTest, AnInvalidSiteGivesNoPageAndAnInvalidStatus)
{
    // The base address must be https with only scheme and host; a path, query, fragment, user
    // info, http, empty text or a missing host each give neither address.
    for (const char* base :
         {"https://example.org/releases", "https://example.org/?a=1", "https://example.org/#top",
          "https://user@example.org", "http://example.org", "", "https://"}) {
        auto values = shippedValues();
        values.siteBaseAddress = QString::fromUtf8(base);
        const WebsiteUpdateConfiguration configuration(UpdateHostPlatform::windows, values);
        EXPECT_EQ(configuration.status(), UpdateServiceStatus::invalidConfiguration) << base;
        EXPECT_FALSE(configuration.downloadUri()) << base;
        EXPECT_FALSE(configuration.feedUri()) << base;
    }
}

TEST(WebsiteUpdateConfigurationTest, RunningVersionWithoutBuildNumberIsInvalidButKeepsThePage)
{
    auto values = shippedValues();
    // A version without a build number makes the status invalid and removes the feed and interval,
    // yet the download page is still built.
    values.runningVersion = QStringLiteral("2.0.0");
    const WebsiteUpdateConfiguration configuration(UpdateHostPlatform::windows, values);
    EXPECT_EQ(configuration.status(), UpdateServiceStatus::invalidConfiguration);
    EXPECT_FALSE(configuration.feedUri());
    EXPECT_EQ(configuration.checkInterval(), std::chrono::seconds(0));
    EXPECT_TRUE(configuration.downloadUri());

    values = shippedValues();
    // Disabling takes precedence over the other checks.
    values.enableText = QStringLiteral("false");
    EXPECT_EQ(WebsiteUpdateConfiguration(UpdateHostPlatform::windows, values).status(),
              UpdateServiceStatus::disabledForBuild);
}

} // namespace
} // namespace vellora
