#pragma once

#include "linux_appimage_update_seams.h"

#include "infrastructure/network/http_client.h"

#include <QObject>

#include <functional>
#include <map>

namespace vellora {

class PlatformLinuxAppImageRuntimeEnvironment final : public LinuxAppImageRuntimeEnvironment
{
public:
    QString value(const QString& name) const override;
};

class IoLinuxAppImageUpdateFileSystem final : public LinuxAppImageUpdateFileSystem
{
public:
    bool fileExists(const QString& path) const override;
    bool isExecutable(const QString& path) const override;
    // Writes and removes a probe file, created new-only so that a planted file or link of the
    // same name is never written through.
    bool isDirectoryWritable(const QString& path) const override;
};

// Child processes through QProcess, with an argument list and no shell.
class IoLinuxAppImageUpdateProcessLauncher final : public LinuxAppImageUpdateProcessLauncher
{
public:
    std::unique_ptr<LinuxAppImageUpdateProcess> start(const QString& executable,
                                                      const QStringList& arguments,
                                                      const QString& workingDirectory) override;
    void startDetached(const QString& executable, const QStringList& arguments,
                       const QString& workingDirectory) override;
};

// Probes over a fresh HTTP client per probe, dropped (its connections with it) when the probe
// ends. Both the zsync address and the target it names must be https, redirects included.
class IoLinuxAppImageUpdateRemoteProbe final : public LinuxAppImageUpdateRemoteProbe
{
public:
    using HttpClientFactory = std::function<std::unique_ptr<HttpClient>()>;

    static constexpr qint64 maxZsyncBytes = 65'536;

    explicit IoLinuxAppImageUpdateRemoteProbe(HttpClientFactory makeClient);

    QFuture<LinuxAppImageUpdateRemoteProbeResult>
    validateZsyncTarget(const QUrl& zsyncUri, std::chrono::milliseconds timeout) override;

    // The "URL:" header of a zsync document, resolved against its address; nothing without one.
    static std::optional<QUrl> zsyncTarget(const QString& document, const QUrl& zsyncUri);

private:
    HttpClientFactory m_makeClient;
    // Every step of a probe runs on it, so none runs once the probe object is gone.
    QObject m_context;
    int m_lastClientId = 0;
    // Declared after the context: destroying a client cancels its probe, whose next step is
    // then posted to a context that is still there (and dropped with it).
    std::map<int, std::unique_ptr<HttpClient>> m_clients;
};

} // namespace vellora
