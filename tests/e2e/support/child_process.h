#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellora::e2e {

// A helper program of an end-to-end session (display server, buses, the program under test),
// started in a process group of its own. Destroying it ends the whole group, so whatever the
// program started itself (the accessibility bus's own daemon, activated services) ends with it.
// Output goes to a log file; only a program that reports something on its standard output
// (`readFirstLine`) keeps that channel.
class ChildProcess
{
public:
    // How a program ended: its exit code, or the signal that killed it.
    struct Ending
    {
        bool crashed = false;
        int exitCode = 0;

        bool isClean() const { return !crashed && exitCode == 0; }
        QString describe() const;
    };

    enum class StandardOutput
    {
        toLog,
        kept
    };

    ChildProcess(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment, const QString& logPath,
                 StandardOutput output = StandardOutput::toLog);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isRunning();
    QString description() const;

    // The first line the program wrote on its standard output, without the line end, or an
    // empty text when it wrote none before the deadline or ended.
    QByteArray readFirstLine(QDeadlineTimer deadline);

    // Sends `signal` to the program alone, as the session does at a logout (SIGTERM).
    void sendSignal(int signal) const;
    // How the program ended once it has; nothing while it still runs at the deadline.
    std::optional<Ending> waitForEnd(QDeadlineTimer deadline);

    // Asks the group to end, and kills it when it has not ended after a short grace.
    void stop();

private:
    QProcess m_process;
    QString m_description;
    qint64 m_group = 0;
};

} // namespace vellora::e2e
