#pragma once

#include <QDBusConnection>
#include <QString>

namespace vellora::e2e {

// A connection of the test process to a bus given by address, closed when it is destroyed.
class BusConnection
{
public:
    explicit BusConnection(const QString& address);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    bool isConnected() const { return m_connection.isConnected(); }
    const QDBusConnection& connection() const { return m_connection; }

private:
    QString m_name;
    QDBusConnection m_connection;
};

} // namespace vellora::e2e
