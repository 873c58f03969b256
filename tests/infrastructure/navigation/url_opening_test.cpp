/*
 * Checks that ExternalUrlOpenService passes only http and https links with a host to its opener
 * and refuses every other link with one fixed message, using a recording opener to count what got
 * through. It also checks that PlatformExternalUrlOpener reports a launch function's true as
 * success, and reports both a false return and a thrown exception as the same failure naming the
 * URL.
 */
#include "infrastructure/navigation/external_url_opener.h"
#include "infrastructure/navigation/platform_external_url_opener.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Test double that records every URL it is handed and always reports success, so the recorded list
// shows what the service let through.
class RecordingUrlOpener final : public ExternalUrlOpener
{
public:
    ExternalUrlOpenResult open(const QUrl& url) override
    {
        opened << url;
        return {true, std::nullopt};
    }
    QList<QUrl> opened;
};

TEST(ExternalUrlOpenServiceTest, OpensOnlyWebLinksWithAHost)
{
    RecordingUrlOpener opener;
    ExternalUrlOpenService service(opener);
    for (const QString& link :
         {u"https://example.com/a?b=c"_s, u"HTTPS://example.com"_s, u"http://127.0.0.1:8080/"_s})
        EXPECT_TRUE(service.open(QUrl(link)).opened) << link.toStdString();

    const ExternalUrlOpenResult refused{false, u"Only http and https links can be opened."_s};
    for (const QString& link :
         {u"mailto:me@example.com"_s, u"file:///etc/passwd"_s, u"https:"_s, u"http:/no-host"_s,
          u"javascript:alert(1)"_s, u"ftp://example.com"_s, u"relative/path"_s, u""_s})
        EXPECT_EQ(service.open(QUrl(link)), refused) << link.toStdString();
    // Only the three accepted links reach the opener; refused links never do.
    EXPECT_EQ(opener.opened.size(), 3);
}

TEST(PlatformExternalUrlOpenerTest, ReportsARefusedOrFailedLaunch)
{
    const QUrl url(u"https://example.com/download"_s);
    const ExternalUrlOpenResult failed{false, u"Could not open https://example.com/download."_s};
    EXPECT_EQ(PlatformExternalUrlOpener([](const QUrl&) { return true; }).open(url),
              (ExternalUrlOpenResult{true, std::nullopt}));
    EXPECT_EQ(PlatformExternalUrlOpener([](const QUrl&) { return false; }).open(url), failed);
    EXPECT_EQ(PlatformExternalUrlOpener([](const QUrl&) -> bool {
                  throw std::runtime_error("no desktop");
              }).open(url),
              failed);
}

} // namespace
} // namespace vellora
