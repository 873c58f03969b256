#pragma once

#include "child_process.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

namespace vellora::e2e {

// The D-Bus session bus of one end-to-end session, so nothing reaches the desktop session of the
// person running the tests.
class PrivateSessionBus
{
public:
    // `environment` holds the session's per-user folders and DISPLAY. Throws
    // std::runtime_error when the bus does not come up.
    PrivateSessionBus(const QProcessEnvironment& environment, const QDir& logFolder);

    // For DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return m_address; }

private:
    ChildProcess m_daemon;
    QString m_address;
};

} // namespace vellora::e2e
