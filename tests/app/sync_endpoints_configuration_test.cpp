#include "app/sync_endpoints_configuration.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Pull and namespace default to empty, so a one-argument call exercises the push URL on its own.
SyncEndpointsConfiguration configuration(const QString& push, const QString& pull = {},
                                         const QString& keyNamespace = {})
{
    return SyncEndpointsConfiguration(SyncBuildSettings{push, pull, keyNamespace});
}

QString text(const std::optional<QUrl>& url)
{
    return url ? url->toString() : QStringLiteral("<none>");
}

TEST(SyncEndpointsConfigurationTest, DerivesEveryAddressFromThePushUrl)
{
    const auto config = configuration(QStringLiteral("https://h/api/v1/sync/push"),
                                      QStringLiteral("https://h/api/v1/sync/pull"));
    EXPECT_EQ(text(config.syncStateUri()), u"https://h/api/v1/sync/state");
    EXPECT_EQ(text(config.restoreResetStartUri()), u"https://h/api/v1/sync/restore-reset/start");

    const auto endpoints = config.authApiEndpoints();
    // ASSERT rather than EXPECT, because the table below dereferences `endpoints` and must not run
    // when it is empty.
    ASSERT_TRUE(endpoints);
    const std::pair<QUrl, const char*> expected[] = {
        {endpoints->registration, "https://h/api/v1/auth/register"},
        {endpoints->login, "https://h/api/v1/auth/login"},
        {endpoints->refresh, "https://h/api/v1/auth/refresh"},
        {endpoints->logout, "https://h/api/v1/auth/logout"},
        {endpoints->emailVerificationConfirm, "https://h/api/v1/auth/email-verification/confirm"},
        {endpoints->emailVerificationResend, "https://h/api/v1/auth/email-verification/resend"},
        {endpoints->passwordResetRequest, "https://h/api/v1/auth/password-reset/request"},
        {endpoints->passwordResetConfirm, "https://h/api/v1/auth/password-reset/confirm"},
        {endpoints->legalStatus, "https://h/api/v1/legal/status"},
        {endpoints->legalAcceptance, "https://h/api/v1/legal/acceptance"},
        {endpoints->accountDeletionRequests, "https://h/api/v1/account/deletion-requests"},
    };
    for (const auto& [url, want] : expected)
        EXPECT_EQ(url.toString(), QString::fromUtf8(want));
}

// One row per derivation scenario. `name` becomes the gtest case name, so it must be unique and
// use only letters, digits and underscores.
struct DerivationCase
{
    const char* name;
    const char* push;
    const char* pull;
    const char* state;
    const char* restoreReset;
    const char* login; // "<none>" when there is no account client
};

class SyncEndpointDerivationTest : public testing::TestWithParam<DerivationCase>
{};

TEST_P(SyncEndpointDerivationTest, DerivesStateRestoreResetAndAccountAddresses)
{
    const DerivationCase& c = GetParam();
    // The namespace is passed empty because it plays no part in URL derivation.
    const auto config =
        configuration(QString::fromUtf8(c.push), QString::fromUtf8(c.pull), QString());
    EXPECT_EQ(text(config.syncStateUri()), QString::fromUtf8(c.state));
    EXPECT_EQ(text(config.restoreResetStartUri()), QString::fromUtf8(c.restoreReset));
    const auto endpoints = config.authApiEndpoints();
    EXPECT_EQ(endpoints ? endpoints->login.toString() : QStringLiteral("<none>"),
              QString::fromUtf8(c.login));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncEndpointDerivationTest,
    testing::Values(
        DerivationCase{"bothEmpty", "", "", "<none>", "<none>", "<none>"},
        DerivationCase{"whiteSpaceOnly", "  \t", " ", "<none>", "<none>", "<none>"},
        DerivationCase{"onlyPull", "", "https://h/api/v1/sync/pull", "https://h/api/v1/sync/state",
                       "https://h/api/v1/sync/restore-reset/start", "https://h/api/v1/auth/login"},
        DerivationCase{"pushWinsOverPull", "https://a/x/sync/push", "https://b/y/sync/pull",
                       "https://a/x/sync/state", "https://a/x/sync/restore-reset/start",
                       "https://a/x/auth/login"},
        DerivationCase{"queryAndPortKept", "https://h:8443/api/v1/sync/push?tenant=7", "",
                       "https://h:8443/api/v1/sync/state?tenant=7",
                       "https://h:8443/api/v1/sync/restore-reset/start?tenant=7",
                       "https://h:8443/api/v1/auth/login?tenant=7"},
        DerivationCase{"twoSyncSegmentsUseTheLast", "https://h/sync/api/sync/push", "",
                       "https://h/sync/api/sync/state",
                       "https://h/sync/api/sync/restore-reset/start",
                       "https://h/sync/api/auth/login"},
        DerivationCase{"pathNotEndingInPushKeepsWholePath", "https://h/api/sync/v2", "",
                       "https://h/api/sync/v2/state", "https://h/api/sync/v2/restore-reset/start",
                       "https://h/api/auth/login"},
        DerivationCase{"trailingSlashIgnored", "https://h/api/v1/sync/push/", "",
                       "https://h/api/v1/sync/state", "https://h/api/v1/sync/restore-reset/start",
                       "https://h/api/v1/auth/login"},
        DerivationCase{"surroundingSpaceTrimmed", "  https://h/api/v1/sync/push \n", "",
                       "https://h/api/v1/sync/state", "https://h/api/v1/sync/restore-reset/start",
                       "https://h/api/v1/auth/login"},
        DerivationCase{"loopbackHttpForTests", "http://127.0.0.1:8080/api/v1/sync/push", "",
                       "http://127.0.0.1:8080/api/v1/sync/state",
                       "http://127.0.0.1:8080/api/v1/sync/restore-reset/start",
                       "http://127.0.0.1:8080/api/v1/auth/login"}),
    [](const testing::TestParamInfo<DerivationCase>& param) {
        // gtest needs a readable, unique suffix per instance; the case name supplies it.
        return std::string(param.param.name);
    });

// `message` must equal the `SyncConfigurationError` text byte for byte.
struct RejectionCase
{
    const char* name;
    const char* push;
    const char* pull;
    const char* message;
};

class SyncUrlRejectionTest : public testing::TestWithParam<RejectionCase>
{};

TEST_P(SyncUrlRejectionTest, RejectsWithTheSettingsMessage)
{
    const RejectionCase& c = GetParam();
    const auto config = configuration(QString::fromUtf8(c.push), QString::fromUtf8(c.pull));
    // The calls run in order: push, then pull, then auth. The first one that throws leaves the try
    // block, so the expected message belongs to whichever check fails first. `FAIL` is reached
    // only if none of them throws.
    try {
        // What the storage scope asks when it builds the sync and account services.
        config.syncPushUri();
        config.syncPullUri();
        config.authApiEndpoints();
        FAIL() << "no error for " << c.push << " / " << c.pull;
    } catch (const SyncConfigurationError& error) {
        // `EXPECT_STREQ` compares C-string contents rather than pointers.
        EXPECT_STREQ(error.what(), c.message);
    }
}

// An invalid port (99999999) and an empty host both count as "not absolute http(s)". Plain http to
// a non-loopback host fails even when the push URL is valid. The noSyncSegment push passes the
// scheme check, and the error comes from the auth derivation, with the URL quoted in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncUrlRejectionTest,
    testing::Values(
        RejectionCase{"relativePush", "/api/v1/sync/push", "",
                      "VELLORA_SYNC_PUSH_URL must be an absolute http(s) URL."},
        RejectionCase{"ftpPush", "ftp://h/api/v1/sync/push", "",
                      "VELLORA_SYNC_PUSH_URL must be an absolute http(s) URL."},
        RejectionCase{"noHostPull", "", "https:///api/v1/sync/pull",
                      "VELLORA_SYNC_PULL_URL must be an absolute http(s) URL."},
        RejectionCase{"unparsablePull", "", "https://h:99999999/sync/pull",
                      "VELLORA_SYNC_PULL_URL must be an absolute http(s) URL."},
        RejectionCase{"plainHttpToARealHost", "http://sync.example.com/api/v1/sync/push", "",
                      "VELLORA_SYNC_PUSH_URL must use https; http is accepted only for loopback "
                      "hosts."},
        RejectionCase{"plainHttpPullEvenBesideGoodPush", "https://h/api/v1/sync/push",
                      "http://10.0.0.2/api/v1/sync/pull",
                      "VELLORA_SYNC_PULL_URL must use https; http is accepted only for loopback "
                      "hosts."},
        RejectionCase{"noSyncSegment", "https://h/api/v1/push", "",
                      "Sync URL https://h/api/v1/push must contain \"/sync/\" to derive auth "
                      "endpoints."}),
    [](const testing::TestParamInfo<RejectionCase>& param) {
        return std::string(param.param.name);
    });

// The state address only replaces the trailing "push" segment, so it works without "/sync/",
// whereas auth derivation would throw for this same URL.
TEST(SyncEndpointsConfigurationTest, StateAddressNeedsNoSyncSegment)
{
    const auto config = configuration(QStringLiteral("https://h/api/v1/push"));
    EXPECT_EQ(text(config.syncStateUri()), u"https://h/api/v1/state");
}

TEST(SyncEndpointsConfigurationTest, AcceptsLoopbackNamesForPlainHttp)
{
    for (const char* url : {"http://localhost/sync/push", "http://LOCALHOST:1/sync/push",
                            "http://[::1]:9/sync/push", "http://127.8.0.1/sync/push"}) {
        EXPECT_TRUE(configuration(QString::fromUtf8(url)).syncPushUri()) << url;
    }
}

// A namespace of only whitespace yields `nullopt` rather than an empty string, and surrounding
// spaces are removed from " beta".
TEST(SyncEndpointsConfigurationTest, SessionKeyNamespaceIsTrimmedAndEmptyMeansNone)
{
    EXPECT_EQ(configuration({}, {}, QStringLiteral("  ")).authSessionKeyNamespace(), std::nullopt);
    EXPECT_EQ(configuration({}, {}, QStringLiteral(" beta ")).authSessionKeyNamespace(),
              std::optional<QString>(QStringLiteral("beta")));
}

} // namespace
} // namespace vellora
