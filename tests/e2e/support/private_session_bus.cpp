/*
 * Starts a dbus-daemon as a foreground session bus in the given environment, logs it to dbus.log,
 * and takes the bus address from the first line the daemon prints.
 */
#include "private_session_bus.h"

#include "e2e_tools.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

PrivateSessionBus::PrivateSessionBus(const QProcessEnvironment& environment, const QDir& logFolder)
    : m_daemon(E2eTools::found().dbusDaemon,
               {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s},
               environment, logFolder.filePath(u"dbus.log"_s), ChildProcess::StandardOutput::kept)
{
    // With --print-address=1 the daemon writes its address as the first line of standard output;
    // reading it waits at most 20 seconds.
    m_address = QString::fromUtf8(m_daemon.readFirstLine(QDeadlineTimer(std::chrono::seconds(20))));
    // An empty address leaves no client anything to connect to, so construction fails here.
    if (m_address.isEmpty())
        throw std::runtime_error("dbus-daemon did not report its address; see dbus.log");
}

} // namespace vellora::e2e
