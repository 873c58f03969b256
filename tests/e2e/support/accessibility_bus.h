#pragma once

#include "child_process.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

namespace vellora::e2e {

// The accessibility bus (at-spi2's own bus and its registry) started on a session bus; Qt's
// accessibility bridge finds it there through org.a11y.Bus.
class AccessibilityBus
{
public:
    // `environment` names the session bus (DBUS_SESSION_BUS_ADDRESS) and the display. Throws
    // std::runtime_error when the bus does not come up.
    AccessibilityBus(const QProcessEnvironment& environment, const QDir& logFolder);

    // The accessibility bus's own address, for a client that reads the program.
    QString address() const { return m_address; }

private:
    ChildProcess m_launcher;
    QString m_address;
};

} // namespace vellora::e2e
