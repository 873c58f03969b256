/*
 * Wraps a launcher function, defaulting to QDesktopServices, and turns its yes-or-no answer into a
 * result; a standard exception thrown by the launcher counts as no. On failure the user message
 * names the URL.
 */
#include "infrastructure/navigation/platform_external_url_opener.h"

#include <QDesktopServices>

#include <exception>

using namespace Qt::StringLiterals;

namespace vellora {

// An empty function, the default argument, falls back to the desktop launcher, so m_launcher is
// never empty.
PlatformExternalUrlOpener::PlatformExternalUrlOpener(Launcher launcher)
    : m_launcher(launcher ? std::move(launcher) : Launcher([](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    }))
{}

ExternalUrlOpenResult PlatformExternalUrlOpener::open(const QUrl& url)
{
    bool opened = false;
    try {
        opened = m_launcher(url);
    } catch (const std::exception&) {
        opened = false;
    }
    if (opened)
        return {true, std::nullopt};
    return {false, u"Could not open "_s + url.toString() + u"."_s};
}

} // namespace vellora
