/*
 * Feeds release-feed replies and version strings to the update code. A "feed" or "feed-typed"
 * input becomes an HTTP response that a WebsiteUpdateService evaluates once for each of three host
 * platforms, using an HTTP client that aborts if it is asked to send anything. A "version" input
 * is two texts split at the first NUL. Each text that parses must parse back to an equal version
 * from its own toString(). When both parse, comparing them in either order must give opposite
 * signs.
 */
#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "infrastructure/network/http_client.h"
#include "infrastructure/update/release_version.h"
#include "infrastructure/update/update_configuration.h"
#include "infrastructure/update/website_update_service.h"

#include <QFuture>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

// The release check never sends anything here: only evaluate() reads the replies.
class UnusedHttpClient final : public HttpClient
{
public:
    // fail is declared noreturn, so reaching this aborts the run instead of returning a future;
    // any request made during evaluation becomes a finding.
    QFuture<HttpResponse> send(const HttpRequest&) override
    {
        fail("the release check sent a request");
    }
};

// Fixed build values for the configuration: only the running version varies, and the channel text
// is left empty.
WebsiteUpdateConfiguration::BuildValues buildValues(const QString& runningVersion)
{
    return {
        .siteBaseAddress = u"https://vellora.example.test"_s,
        .runningVersion = runningVersion,
        .intervalText = u"86400"_s,
        .enableText = u"true"_s,
        .channelText = {},
    };
}

// Each call builds its own client and service, so the three platform evaluations do not share
// these objects.
UpdateCheckResult evaluated(const HttpResponse& response, const QString& runningVersion,
                            UpdateHostPlatform platform)
{
    UnusedHttpClient http;
    const WebsiteUpdateService service(
        WebsiteUpdateConfiguration(platform, buildValues(runningVersion)), http);
    return service.evaluate(response);
}

// A version that reads back reads the same from its normalised text.
void checkVersion(const QString& text)
{
    const std::optional<ReleaseVersion> version = ReleaseVersion::tryParse(text);
    if (!version)
        return;
    // The parsed version's text must itself parse and compare equal; the original input text goes
    // into the failure message.
    const std::optional<ReleaseVersion> again = ReleaseVersion::tryParse(version->toString());
    require(again && *again == *version, "a release version does not read back", text);
}

} // namespace

void updateFeed(QByteArrayView bytes)
{
    const FuzzInput input = FuzzInput::split(bytes);
    if (input.reader == "feed" || input.reader == "feed-typed") {
        HttpResponse response;
        // A zero number, which is also what a missing or unparsable number gives, means status
        // 200.
        response.statusCode = input.number == 0 ? 200 : input.number;
        response.body = input.payload;
        if (input.reader == "feed-typed") {
            // The first line of the payload is the Content-Type the site sent.
            const FuzzPair typed = FuzzPair::split(input.payload);
            // The header name is given in lower case, and the body becomes what follows the first
            // NUL.
            response.headers.emplace_back("content-type", typed.first);
            response.body = typed.second;
        }
        // The same response is evaluated with running version 2.0.0+4 for each platform.
        for (const UpdateHostPlatform platform :
             {UpdateHostPlatform::windows, UpdateHostPlatform::linux, UpdateHostPlatform::other})
            (void)evaluated(response, u"2.0.0+4"_s, platform);
    } else if (input.reader == "version") {
        const FuzzPair versions = FuzzPair::split(input.payload);
        checkVersion(textOf(versions.first));
        checkVersion(textOf(versions.second));
        const std::optional<ReleaseVersion> first =
            ReleaseVersion::tryParse(textOf(versions.first));
        const std::optional<ReleaseVersion> second =
            ReleaseVersion::tryParse(textOf(versions.second));
        // Only the sign of compareTo is checked. For example, 5 one way and -3 the other become 1
        // and -1, which agree.
        const auto sign = [](int order) {
            return (order > 0) - (order < 0);
        };
        if (first && second)
            require(sign(first->compareTo(*second)) == -sign(second->compareTo(*first)),
                    "release versions compare both ways differently");
    }
}

} // namespace vellora::fuzz
