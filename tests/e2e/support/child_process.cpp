/*
 * Starts a helper program in a session of its own, sends its output to a log file, and ends its
 * whole process group from the destructor. The group id is recorded once the start succeeds; stop
 * signals the group with SIGTERM, then SIGKILL, and clears the id so a later stop does nothing.
 */
#include "child_process.h"

#include <QFileInfo>

#include <csignal>
#include <stdexcept>

#include <sys/types.h>
#include <unistd.h>

namespace vellora::e2e {

namespace {

constexpr int stopGraceMs = 3000;

// A negative pid addresses the whole process group; zero is skipped because kill with pid 0 would
// signal the caller's own group.
void signalGroup(qint64 group, int signal)
{
    if (group > 0)
        ::kill(-pid_t(group), signal);
}

} // namespace

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const QString& logPath,
                           StandardOutput output)
    : m_description(QFileInfo(program).fileName())
{
    m_process.setProcessEnvironment(environment);
    if (output == StandardOutput::toLog) {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(logPath);
    } else {
        m_process.setStandardErrorFile(logPath);
    }
    // A session of its own: the group can be ended as one, and a terminal's signals (Ctrl+C on
    // the test run) reach only the test, which then ends the group itself.
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10'000))
        throw std::runtime_error(
            QString(m_description + QStringLiteral(" did not start: ") + m_process.errorString())
                .toStdString());
    // After setsid in the child, its process id is also its group id, which signalGroup relies on.
    m_group = m_process.processId();
}

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::isRunning()
{
    // A zero wait lets QProcess notice a child that has ended, so the state read next is current.
    m_process.waitForFinished(0);
    return m_process.state() == QProcess::Running;
}

QString ChildProcess::description() const
{
    return m_description;
}

QByteArray ChildProcess::readFirstLine(QDeadlineTimer deadline)
{
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired())
            return {};
        // The wait is the time left but at least 1 ms, since a negative timeout would make
        // QProcess wait without limit.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return m_process.readLine().trimmed();
}

void ChildProcess::sendSignal(int signal) const
{
    // Signals the leader's pid only, so programs it started get no signal.
    if (m_group > 0)
        ::kill(pid_t(m_group), signal);
}

std::optional<ChildProcess::Ending> ChildProcess::waitForEnd(QDeadlineTimer deadline)
{
    // A process that has already ended is reported at once; otherwise nothing is returned when the
    // wait times out.
    if (m_process.state() != QProcess::NotRunning &&
        !m_process.waitForFinished(int(qMax<qint64>(1, deadline.remainingTime()))))
        return std::nullopt;
    return Ending{m_process.exitStatus() == QProcess::CrashExit, m_process.exitCode()};
}

QString ChildProcess::Ending::describe() const
{
    return crashed ? QStringLiteral("crashed") : QStringLiteral("exit code %1").arg(exitCode);
}

void ChildProcess::stop()
{
    if (m_group == 0)
        return;
    // The group gets up to three seconds after SIGTERM; the second SIGKILL is sent even after a
    // clean end, catching members that outlived the leader.
    signalGroup(m_group, SIGTERM);
    if (!m_process.waitForFinished(stopGraceMs))
        signalGroup(m_group, SIGKILL);
    // The leader may have ended while others of its group still run.
    signalGroup(m_group, SIGKILL);
    m_process.waitForFinished(stopGraceMs);
    // Zero marks the group as ended, so the destructor's call after an explicit stop returns at
    // once.
    m_group = 0;
}

} // namespace vellora::e2e
