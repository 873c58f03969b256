/*
 * Lets only http or https URLs that have a host reach the injected opener. Any other link gets a
 * fixed refusal and never reaches the opener; the scheme test ignores case.
 */
#include "infrastructure/navigation/external_url_opener.h"

using namespace Qt::StringLiterals;

namespace vellora {

ExternalUrlOpenService::ExternalUrlOpenService(ExternalUrlOpener& opener)
    : m_opener(opener)
{}

bool ExternalUrlOpenService::supports(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

ExternalUrlOpenResult ExternalUrlOpenService::open(const QUrl& url)
{
    if (!supports(url))
        return {false, u"Only http and https links can be opened."_s};
    return m_opener.open(url);
}

} // namespace vellora
