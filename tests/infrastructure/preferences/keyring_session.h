#pragma once

#include "support/future_wait.h"
#include "support/temp_dir.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <utility>

namespace vellora::test {

using namespace Qt::StringLiterals;

// A private D-Bus session for this test process, with or without gnome-keyring's Secret Service
// on it (unlocked, over a keyring folder of its own): the user's own keyring and session are
// never touched. The bus starts no service by itself. Both daemons are children of this process
// and end with the object.
class KeyringSession
{
public:
    ~KeyringSession()
    {
        for (QProcess* process : {&m_keyring, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    enum class SecretService
    {
        running,
        absent,
    };

    // Why the session could not be had, or nothing when it runs. Must be called before this
    // process first uses the session bus.
    std::optional<QString> start(SecretService secretService)
    {
        const QString busDaemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        const QString keyringDaemon = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
        if (busDaemon.isEmpty() || keyringDaemon.isEmpty())
            return u"dbus-daemon and gnome-keyring-daemon are needed"_s;

        QFile config(m_home.filePath(u"bus.conf"_s));
        if (!config.open(QIODevice::WriteOnly) ||
            config.write(busConfig.data(), busConfig.size()) != busConfig.size())
            return u"the bus configuration could not be written"_s;
        config.close();
        m_bus.start(busDaemon, {u"--config-file="_s + config.fileName(), u"--nofork"_s,
                                u"--print-address=1"_s});
        if (!m_bus.waitForStarted() || !waitUntil([&] { return m_bus.canReadLine(); }))
            return u"the D-Bus session did not start"_s;
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        if (secretService == SecretService::absent)
            return std::nullopt;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(address));
        for (const auto& [name, folder] :
             {std::pair(u"HOME"_s, u"home"_s), std::pair(u"XDG_DATA_HOME"_s, u"data"_s),
              std::pair(u"XDG_CONFIG_HOME"_s, u"config"_s),
              std::pair(u"XDG_RUNTIME_DIR"_s, u"run"_s)}) {
            QDir().mkpath(m_home.filePath(folder));
            environment.insert(name, m_home.filePath(folder));
        }
        QFile::setPermissions(m_home.filePath(u"run"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_keyring.setProcessEnvironment(environment);
        m_keyring.start(keyringDaemon,
                        {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
        if (!m_keyring.waitForStarted())
            return u"gnome-keyring-daemon did not start"_s;
        m_keyring.write("test-password");
        m_keyring.closeWriteChannel();

        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (!bus || !waitUntil([&] {
                return bus->isServiceRegistered(u"org.freedesktop.secrets"_s).value();
            }))
            return u"the Secret Service did not come up"_s;
        return std::nullopt;
    }

private:
    // A session bus that only routes: no activation of services, so no keyring starts unasked.
    static constexpr QByteArrayView busConfig =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";

    TempDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
};

} // namespace vellora::test
