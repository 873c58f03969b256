#include "accessibility_bus.h"

#include "bus_connection.h"
#include "e2e_tools.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

constexpr int addressCallTimeoutMs = 2000;

// The address the launcher gives out once it runs, or nothing yet.
QString askAddress(const QDBusConnection& sessionBus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                                       u"org.a11y.Bus"_s, u"GetAddress"_s);
    // The bus would start a second launcher of its own for a name not taken yet.
    call.setAutoStartService(false);
    const QDBusReply<QString> reply = sessionBus.call(call, QDBus::Block, addressCallTimeoutMs);
    return reply.isValid() ? reply.value() : QString();
}

} // namespace

AccessibilityBus::AccessibilityBus(const QProcessEnvironment& environment, const QDir& logFolder)
    : m_launcher(E2eTools::found().accessibilityBusLauncher, {u"--launch-immediately"_s},
                 environment, logFolder.filePath(u"at-spi-bus-launcher.log"_s))
{
    const BusConnection sessionBus(environment.value(u"DBUS_SESSION_BUS_ADDRESS"_s));
    if (!sessionBus.isConnected())
        throw std::runtime_error("cannot connect to the session bus");
    // Only a guard against a launcher that never comes up.
    const QDeadlineTimer guard(std::chrono::seconds(20));
    while (m_address.isEmpty() && !guard.hasExpired() && m_launcher.isRunning()) {
        m_address = askAddress(sessionBus.connection());
        if (m_address.isEmpty())
            QThread::msleep(50);
    }
    if (m_address.isEmpty())
        throw std::runtime_error("the accessibility bus did not come up; see "
                                 "at-spi-bus-launcher.log");
}

} // namespace vellora::e2e
