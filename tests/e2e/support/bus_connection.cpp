/*
 * Opens a D-Bus connection under a unique name and closes it by that name on destruction.
 */
#include "bus_connection.h"

#include <atomic>

namespace vellora::e2e {

namespace {

// Qt keys connections by name; the atomic counter keeps names distinct across threads.
QString nextConnectionName()
{
    static std::atomic<int> counter = 0;
    return QStringLiteral("vellora-e2e-%1").arg(++counter);
}

} // namespace

BusConnection::BusConnection(const QString& address)
    : m_name(nextConnectionName())
    , m_connection(QDBusConnection::connectToBus(address, m_name))
{}

BusConnection::~BusConnection()
{
    QDBusConnection::disconnectFromBus(m_name);
}

} // namespace vellora::e2e
