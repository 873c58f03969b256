/*
 * Test doubles for the Linux AppImage update seams, each with public fields that a test sets
 * beforehand and inspects afterwards. FakeLauncher records every start call, including refused
 * ones. For a start that is not refused, it returns a FakeProcess whose script is chosen by the
 * first argument and queued on the launcher's context object, so the script runs on a later
 * event-loop turn. The script drives the process through its stored callbacks: output, closing
 * both streams, then an exit code. The environment, file-system and probe fakes return canned
 * answers, and the probe also remembers what it was asked.
 */
#pragma once

#include "infrastructure/update/linux_appimage_update_seams.h"

#include <QHash>
#include <QObject>

#include <stdexcept>

namespace vellora::test {

class FakeProcess final : public LinuxAppImageUpdateProcess
{
public:
    // These callbacks are the only way output, closeOutputs and finish reach the code under test,
    // so a script must not run before they are set.
    void setCallbacks(Callbacks callbacks) override { m_callbacks = std::move(callbacks); }
    // Only a flag is set and the process is never ended, so a hanging script stays hung and the
    // code under test must give up through its own timeouts.
    bool kill() override
    {
        m_killRequested = true;
        return m_killDelivers;
    }

    void output(ProcessStream stream, const QByteArray& bytes)
    {
        m_callbacks.output(stream, bytes);
    }
    void closeOutputs()
    {
        // Standard output is reported closed before standard error.
        m_callbacks.outputClosed(ProcessStream::standardOutput);
        m_callbacks.outputClosed(ProcessStream::standardError);
    }
    // Prints, closes both outputs and exits.
    void finish(int exitCode, const QByteArray& out = {})
    {
        // An empty out skips the output call, so a silent program produces no output event at all.
        if (!out.isEmpty())
            output(ProcessStream::standardOutput, out);
        closeOutputs();
        // The exit comes last, after both streams are closed.
        m_callbacks.exited(exitCode);
    }

    Callbacks m_callbacks;
    bool m_killRequested = false;
    // The value kill() reports back to the caller.
    bool m_killDelivers = true;
};

// What a started program does, once the waiter listens (on the next turn of the event loop).
using ProcessScript = std::function<void(FakeProcess&)>;

inline ProcessScript exitsWith(int code, QByteArray out = {})
{
    // Code and output are captured by value, so the script still works when it runs on a later
    // event-loop turn.
    return [code, out](FakeProcess& process) {
        process.finish(code, out);
    };
}
inline ProcessScript hangs()
{
    // Never outputs, closes or exits; it is also the script for any first argument without one.
    return [](FakeProcess&) {
    };
}

class FakeLauncher final : public LinuxAppImageUpdateProcessLauncher
{
public:
    struct Call
    {
        QString executable;
        QStringList arguments;
        QString workingDirectory;
    };

    std::unique_ptr<LinuxAppImageUpdateProcess> start(const QString& executable,
                                                      const QStringList& arguments,
                                                      const QString& workingDirectory) override
    {
        // Recording before the refusal check means a refused start still appears in m_started.
        m_started.push_back({executable, arguments, workingDirectory});
        // The first argument tells the updater calls apart, so scripts and refusals are both
        // looked up by it.
        const QString key = arguments.value(0);
        if (m_refuse.contains(key))
            throw std::runtime_error("cannot start");
        auto process = std::make_unique<FakeProcess>();
        // Ownership passes to the caller, so this pointer is only usable while the caller keeps
        // the process.
        m_lastProcess = process.get();
        const ProcessScript script = m_scripts.value(key, hangs());
        FakeProcess* raw = process.get();
        // Queuing delays the script until the caller has the process and has installed its
        // callbacks; the raw pointer requires the process to live until then.
        QMetaObject::invokeMethod(
            &m_context, [script, raw] { script(*raw); }, Qt::QueuedConnection);
        return process;
    }

    void startDetached(const QString& executable, const QStringList& arguments,
                       const QString& workingDirectory) override
    {
        // The throw comes before recording, so m_detached holds only launches that went through.
        if (m_refuseDetached)
            throw std::runtime_error("cannot launch");
        m_detached.push_back({executable, arguments, workingDirectory});
    }

    // Lists each start's first argument in call order, showing which updater calls ran and in what
    // sequence.
    QStringList firstArguments() const
    {
        QStringList result;
        for (const Call& call : m_started)
            result.push_back(call.arguments.value(0));
        return result;
    }

    // Keyed by the first argument: "-j", "--appimage-updateinformation", "--appimage-signature".
    QHash<QString, ProcessScript> m_scripts;
    QStringList m_refuse;
    bool m_refuseDetached = false;
    std::vector<Call> m_started;
    std::vector<Call> m_detached;
    FakeProcess* m_lastProcess = nullptr;
    // Receiver for the queued scripts.
    QObject m_context;
};

class FakeEnvironment final : public LinuxAppImageRuntimeEnvironment
{
public:
    // A missing name and one mapped to QString() both give a null QString, so the fake cannot tell
    // an unset variable from an empty one.
    QString value(const QString& name) const override { return m_values.value(name); }
    QHash<QString, QString> m_values;
};

class FakeFileSystem final : public LinuxAppImageUpdateFileSystem
{
public:
    // The path is ignored, so one flag decides the answer for every path the service asks about.
    bool fileExists(const QString&) const override { return m_exists; }
    bool isExecutable(const QString&) const override { return m_executable; }
    bool isDirectoryWritable(const QString&) const override { return m_writable; }
    bool m_exists = true;
    bool m_executable = true;
    bool m_writable = true;
};

class FakeRemoteProbe final : public LinuxAppImageUpdateRemoteProbe
{
public:
    QFuture<LinuxAppImageUpdateRemoteProbeResult>
    validateZsyncTarget(const QUrl& zsyncUri, std::chrono::milliseconds timeout) override
    {
        m_probed.push_back(zsyncUri);
        m_timeout = timeout;
        // Returns an already finished future, so no network wait is involved.
        return QtFuture::makeReadyFuture(m_result);
    }
    // Defaults to an available target, so only refusal tests need to change it.
    LinuxAppImageUpdateRemoteProbeResult m_result = availableTarget();

    static LinuxAppImageUpdateRemoteProbeResult availableTarget()
    {
        LinuxAppImageUpdateRemoteProbeResult result;
        result.available = true;
        return result;
    }
    std::vector<QUrl> m_probed;
    std::chrono::milliseconds m_timeout{0};
};

} // namespace vellora::test
