#pragma once

#include "infrastructure/navigation/external_url_opener.h"

#include <functional>

namespace vellora {

// Opens URLs through QDesktopServices (the user's default browser).
class PlatformExternalUrlOpener final : public ExternalUrlOpener
{
public:
    // The launcher reports whether the system accepted the URL; defaults to QDesktopServices.
    using Launcher = std::function<bool(const QUrl& url)>;

    explicit PlatformExternalUrlOpener(Launcher launcher = {});

    ExternalUrlOpenResult open(const QUrl& url) override;

private:
    Launcher m_launcher;
};

} // namespace vellora
