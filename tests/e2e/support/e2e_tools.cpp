/*
 * Locates the outside programs an end-to-end session needs, once per test process, and lists those
 * not found for a skip message.
 */
#include "e2e_tools.h"

#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

// at-spi2-core keeps its bus launcher outside PATH, where the distribution puts helpers.
QString findAccessibilityBusLauncher()
{
    // The first folder holding an executable launcher wins; an empty path means none was found.
    for (const QString& folder : {u"/usr/libexec"_s, u"/usr/lib/at-spi2-core"_s,
                                  u"/usr/lib/x86_64-linux-gnu/at-spi2-core"_s,
                                  u"/usr/lib/aarch64-linux-gnu/at-spi2-core"_s}) {
        const QFileInfo launcher(folder + u"/at-spi-bus-launcher"_s);
        if (launcher.isExecutable())
            return launcher.filePath();
    }
    return {};
}

} // namespace

const E2eTools& E2eTools::found()
{
    // A function-local static, so the search runs once, even across threads, and later calls share
    // the result.
    static const E2eTools tools{
        QStandardPaths::findExecutable(u"Xvfb"_s),
        QStandardPaths::findExecutable(u"dbus-daemon"_s),
        findAccessibilityBusLauncher(),
        QStandardPaths::findExecutable(u"xdotool"_s),
    };
    return tools;
}

QStringList E2eTools::missing() const
{
    // Names come in the order the tools are declared, and an empty list means every tool was
    // found.
    QStringList names;
    if (xvfb.isEmpty())
        names << u"Xvfb (xvfb)"_s;
    if (dbusDaemon.isEmpty())
        names << u"dbus-daemon (dbus-daemon)"_s;
    if (accessibilityBusLauncher.isEmpty())
        names << u"at-spi-bus-launcher (at-spi2-core)"_s;
    if (xdotool.isEmpty())
        names << u"xdotool (xdotool)"_s;
    return names;
}

} // namespace vellora::e2e
