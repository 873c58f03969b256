#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vellora {

// The value of an environment variable; empty when unset.
class LinuxAppImageRuntimeEnvironment
{
public:
    virtual ~LinuxAppImageRuntimeEnvironment() = default;
    virtual QString value(const QString& name) const = 0;
};

class LinuxAppImageUpdateFileSystem
{
public:
    virtual ~LinuxAppImageUpdateFileSystem() = default;
    virtual bool fileExists(const QString& path) const = 0;
    // A regular file with at least one execute permission bit.
    virtual bool isExecutable(const QString& path) const = 0;
    virtual bool isDirectoryWritable(const QString& path) const = 0;
};

enum class ProcessStream
{
    standardOutput,
    standardError,
};

// A started child process. Events arrive on the event loop after setCallbacks.
class LinuxAppImageUpdateProcess
{
public:
    struct Callbacks
    {
        std::function<void(ProcessStream, const QByteArray&)> output;
        std::function<void(ProcessStream)> outputClosed;
        // Nothing when the process ended without an exit code (a crash).
        std::function<void(std::optional<int>)> exited;
    };

    virtual ~LinuxAppImageUpdateProcess() = default;
    virtual void setCallbacks(Callbacks callbacks) = 0;
    // True when the kill signal was delivered.
    virtual bool kill() = 0;
};

// Starts programs with an argument list (never through a shell). Both calls throw
// std::runtime_error when the program cannot be started.
class LinuxAppImageUpdateProcessLauncher
{
public:
    virtual ~LinuxAppImageUpdateProcessLauncher() = default;
    virtual std::unique_ptr<LinuxAppImageUpdateProcess> start(const QString& executable,
                                                              const QStringList& arguments,
                                                              const QString& workingDirectory) = 0;
    // Runs on after this process; nobody waits for it.
    virtual void startDetached(const QString& executable, const QStringList& arguments,
                               const QString& workingDirectory) = 0;
};

struct LinuxAppImageUpdateRemoteProbeResult
{
    bool available = false;
    std::optional<QUrl> zsyncUri;
    std::optional<QUrl> targetUri;
    std::optional<int> zsyncStatusCode;
    std::optional<int> targetStatusCode;
    std::optional<QString> reason;
};

// Checks that the release a zsync document names can actually be fetched. Never fails: every
// problem is an unavailable result with a reason.
class LinuxAppImageUpdateRemoteProbe
{
public:
    virtual ~LinuxAppImageUpdateRemoteProbe() = default;
    virtual QFuture<LinuxAppImageUpdateRemoteProbeResult>
    validateZsyncTarget(const QUrl& zsyncUri, std::chrono::milliseconds timeout) = 0;
};

} // namespace vellora
