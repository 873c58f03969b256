#pragma once

#include "bounded_process_output.h"
#include "core/logging/log_value.h"
#include "update_configuration.h"
#include "update_service.h"

#include <QObject>

#include <functional>

namespace vellora {

class Clock;

// The self-update of a Linux AppImage build: the updater the AppImage carries
// ("AppImageUpdate") says whether a newer release exists, the release is probed, and the
// updater replaces the AppImage in place. Only https update sources are accepted, and only an
// AppImage that carries a signature is updated, so that the updater can hold the new file to
// the same key. Every failure becomes an outcome and one warning; nothing throws.
class LinuxAppImageUpdateService final : public QObject, public UpdateService
{
    Q_OBJECT

public:
    struct Seams
    {
        LinuxAppImageRuntimeEnvironment& environment;
        LinuxAppImageUpdateFileSystem& fileSystem;
        LinuxAppImageUpdateProcessLauncher& launcher;
        LinuxAppImageUpdateRemoteProbe& remoteProbe;
    };
    // Makes the program safe to be replaced: checkpoint the library database, flush the log.
    using RestartGuard = std::function<void()>;

    static constexpr std::chrono::milliseconds probeTimeout{10'000};

    LinuxAppImageUpdateService(ResolvedUpdateConfiguration configuration, Seams seams,
                               RestartGuard restartGuard, Clock& clock,
                               ProcessWaitLimits limits = {}, QObject* parent = nullptr);
    ~LinuxAppImageUpdateService() override;

    // Resolved anew on every call.
    UpdateServiceStatus status() const override;
    QFuture<UpdateCheckResult> checkForUpdates(bool userInitiated) override;
    QFuture<UpdateCheckResult> startUpdate(bool userInitiated) override;
    QFuture<void> prepare() override;

    // The zsync address of the first non-blank line "zsync|<https address>" (the word in any
    // case, blanks around the parts allowed); nothing otherwise.
    static std::optional<QUrl> zsyncAddressFromUpdateInformation(const QString& information);

private:
    struct Context
    {
        QString appImagePath;
        QString updaterPath;
        QString workingDirectory;
    };
    struct ContextOrResult
    {
        std::optional<Context> context;
        UpdateCheckResult result;
    };

    ContextOrResult resolveContext();
    QFuture<bool> validateTarget(const Context& context, const CheckProcessResult& availability);
    QFuture<bool> verifySignature(const Context& context);
    QFuture<CheckProcessResult> run(const QString& executable, const QStringList& arguments,
                                    const QString& workingDirectory);
    void warn(const QString& message, LogDetails details,
              std::optional<LogValue> error = std::nullopt) const;

    ResolvedUpdateConfiguration m_configuration;
    Seams m_seams;
    RestartGuard m_restartGuard;
    BoundedProcessWaiter m_waiter;
};

} // namespace vellora
