#pragma once

#include <QString>
#include <QStringList>

namespace vellora::e2e {

// The outside programs an end-to-end session runs, found on this machine (an empty path when
// missing). `scripts/install-deps test` installs them all.
struct E2eTools
{
    QString xvfb;
    QString dbusDaemon;
    QString accessibilityBusLauncher;
    QString xdotool;

    static const E2eTools& found();
    // The missing ones, named as a person installs them; empty when everything is there.
    QStringList missing() const;
};

} // namespace vellora::e2e
